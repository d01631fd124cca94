// expect-page-text <page> <text>: the active document's 1-based page holds the text as whole words,
// read through the engine (white space runs compare as one blank): "0001" is not found in "000001".
// expect-page-count <n>: the active document has n pages.
// wait-page-read <page>: below.
#include "app/interfaces/BrxEdtPage.h"
#include "docview/ViewPage.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfTextPage.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QRegularExpression>

namespace {

QString Simplified(const QString& s) { return s.simplified(); }

// Whether `want` stands in `text` with a blank or an end on each side.
bool HoldsWords(const QString& text, const QString& want)
{
    for (qsizetype at = text.indexOf(want); at >= 0; at = text.indexOf(want, at + 1)) {
        const qsizetype end = at + want.size();
        if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' '))
            return true;
    }
    return false;
}

IPdfEngineDocument* ActiveEngineDocument(drive::Context& ctx)
{
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    return doc ? doc->GetEngineDocument() : nullptr;
}

} // namespace

VOREL_DRIVER_STEP(
    "expect-page-text", "expect-page-text <page> <text>", [](drive::Context& ctx, const QStringList& args) {
        unsigned page = 0;
        if (args.size() < 2 || !drive::ParseUInt(args[0], &page) || page == 0)
            return drive::Result::Fail("expected a 1-based page and a text");
        IPdfEngineDocument* doc = ActiveEngineDocument(ctx);
        if (!doc)
            return drive::Result::Fail("no active document");
        if (int(page) > doc->GetPageCount())
            return drive::Result::Fail(QStringLiteral("the document has %1 pages").arg(doc->GetPageCount()));
        // The check reads under the document's lock as a user's command does: the views'
        // recordings are called off for it, not waited for.
        const RecordingsCalledOff calledOff(doc);
        EngineRef<IPdfEnginePage> p(doc->GetPage(int(page) - 1));
        EngineRef<IPdfEngineTextPage> text(p ? p->GetTextPage() : nullptr);
        if (!text || !text->Prepare())
            return drive::Result::Fail("the page's text cannot be read");
        const QString got = Simplified(text->GetText(0, text->GetCharCount() - 1));
        const QString want = Simplified(args.mid(1).join(QLatin1Char(' ')));
        if (want.isEmpty() || !HoldsWords(got, want))
            return drive::Result::Fail(QStringLiteral("page %1 reads \"%2\"").arg(page).arg(got.left(300)));
        return drive::Result::Ok();
    });

VOREL_DRIVER_STEP("expect-page-count", "expect-page-count <n>", [](drive::Context& ctx, const QStringList& args) {
    unsigned n = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &n))
        return drive::Result::Fail("expected a page count");
    IPdfEngineDocument* doc = ActiveEngineDocument(ctx);
    if (!doc)
        return drive::Result::Fail("no active document");
    return doc->GetPageCount() == int(n)
               ? drive::Result::Ok()
               : drive::Result::Fail(QStringLiteral("the document has %1 pages").arg(doc->GetPageCount()));
});

// wait-page-read <page> [paragraphs]: waits until the active page view has the text of its 1-based
// page, read aside as a pointer resting over the page has it read (the hand tool's press takes text
// only once it is read; a press before drags). With `paragraphs`, until it has the page's
// paragraphs, which a double click with Shift or Ctrl has read aside (it selects as they arrive).
VOREL_DRIVER_STEP("wait-page-read", "wait-page-read <page> [paragraphs]",
                  [](drive::Context& ctx, const QStringList& args) {
                      unsigned index = 0;
                      if (args.isEmpty() || args.size() > 2 || !drive::ParseUInt(args[0], &index) || index == 0 ||
                          (args.size() == 2 && args[1] != QLatin1String("paragraphs")))
                          return drive::Result::Fail("expected a 1-based page, then optionally paragraphs");
                      CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
                      CBrxEdtViewPage* page = view ? view->GetPage(int(index) - 1) : nullptr;
                      if (!page)
                          return drive::Result::Fail("no such page in the active page view");
                      if (args.size() == 2)
                          return page->IsParagraphsRead() ? drive::Result::Ok()
                                                          : drive::WaitFor(ctx, "the page's paragraphs were not read");
                      if (page->GetTextPageIfReady())
                          return drive::Result::Ok();
                      return drive::WaitFor(ctx, "the page's text was not read");
                  });
