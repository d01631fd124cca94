// wait-find: waits until a step of the active page view's find pane has ended (the pages it
// left to the worker threads are counted and the match shown, or none found).
// wait-find replace [text]: the same for a step of the search pane's search-and-replace form
// (its pages read aside and the hit shown, or none found); says the page, and with `text` the
// words the hit marks, failing unless they are `text`.
#include "docview/FindPane.h"
#include "docview/PageViewInput.h"
#include "docview/ViewPage.h"
#include "engine/PdfTextPage.h"
#include "navpanes/search/SearchReplaceDlg.h"
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

// The search-and-replace form the active document's window shows.
CSearchReplaceDlg* ShownReplaceForm(drive::Context& ctx)
{
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    CVorelPDFDocTemplate* t = drive::DocTemplate(ctx);
    CVorelPDFView* host = doc && t ? t->FindView(doc) : nullptr;
    if (!host)
        return nullptr;
    for (CSearchReplaceDlg* form : host->findChildren<CSearchReplaceDlg*>())
        if (form->isVisible())
            return form;
    return nullptr;
}

// The words of the page's text whose characters lie in the hit marked on it.
QString MarkedText(CBrxEdtViewPage* page)
{
    const PdfRectF hit = page ? page->GetHighlightRect() : PdfRectF{};
    IPdfEngineTextPage* text = hit.IsEmpty() ? nullptr : page->GetTextPage();
    QString marked;
    for (int i = 0; text && i < text->GetCharCount(); ++i) {
        PdfRectF box;
        if (!text->GetCharBox(i, &box))
            continue;
        const float x = (box.left + box.right) / 2, y = (box.bottom + box.top) / 2;
        if (x >= hit.left && x <= hit.right && y >= hit.bottom && y <= hit.top)
            marked += text->GetTextAt(i, 1);
    }
    return marked.simplified();
}

drive::Result WaitForReplaceForm(drive::Context& ctx, const QStringList& args)
{
    CSearchReplaceDlg* form = ShownReplaceForm(ctx);
    if (!form)
        return drive::Result::Fail("the search-and-replace form is not shown (click-button 34349)");
    if (form->IsReading())
        return drive::WaitFor(ctx, "the form's step did not end");
    const int page = form->GetPosition();
    if (args.size() < 2)
        return drive::Result::Ok(QStringLiteral("page %1").arg(page + 1));
    // The words are read from the page's text: on a heavy page a read the window waits for, so
    // only when they are to be checked (a road measures its turns before the check).
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    const QString marked = MarkedText(view && page >= 0 ? view->GetPage(page) : nullptr);
    const QString said = QStringLiteral("page %1 marks \"%2\"").arg(page + 1).arg(marked);
    if (marked != args.mid(1).join(QLatin1Char(' ')).simplified())
        return drive::Result::Fail(said);
    return drive::Result::Ok(said);
}

VOREL_DRIVER_STEP("wait-find", "wait-find [replace [text]]", [](drive::Context& ctx, const QStringList& args) {
    if (!args.isEmpty() && args[0] == QLatin1String("replace"))
        return WaitForReplaceForm(ctx, args);
    if (!args.isEmpty())
        return drive::Result::Fail("the only argument is replace");
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    CPageViewInput* input = view ? CPageViewInput::Of(view) : nullptr;
    CFindTextDlg* pane = input ? input->GetFindPane() : nullptr;
    if (!pane)
        return drive::Result::Fail("the find pane was never opened");
    if (!pane->IsSearching())
        return drive::Result::Ok(QStringLiteral("search page %1").arg(pane->GetSearchPage() + 1));
    return drive::WaitFor(ctx, "the search did not end");
});

} // namespace
