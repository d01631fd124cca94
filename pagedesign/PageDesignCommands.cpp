#include "pagedesign/PageDesignCommands.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "document/DesignSourceFile.h"
#include "document/DocAppLink.h"
#include "document/DocNotify.h"
#include "document/PageUndoItems.h"
#include "document/VorelPDFDoc.h"
#include "docview/DocTemplate.h"
#include "docview/HostViewCommands.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/EngineHandles.h"
#include "engine/PageDesignTokens.h"
#include "engine/PdfCreator.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

namespace pagedesigncmd {

namespace {

constexpr qint64 kPumpIntervalMs = 40;

IPdfEnginePageDesigner* DesignerOf(CVorelPDFView* view)
{
    IPdfEngineDocument* engine = view->GetDocument() ? view->GetDocument()->GetEngineDocument() : nullptr;
    return engine ? engine->GetPageDesigner() : nullptr;
}

int PageHasKind(IPdfEnginePageDesigner* designer, int page, int kind)
{
    switch (kind) {
    case kDesignBackground:
        return designer->PageHasBackground(page, 0);
    case kDesignWatermark:
        return designer->PageHasWatermark(page, 0);
    case kDesignHeaderFooter:
        return designer->PageHasHeaderFooter(page, 0);
    default:
        return designer->PageHasBates(page, 0);
    }
}

// A page of a protected PDF stamped as the design goes into the document as inserted pages do: kept
// under a protection as strong as its own, or less safely only when the user agrees. Without a
// readable source the designer itself refuses the stamp.
bool KeepsSourceProtection(CVorelPDFDoc* doc, const IPdfEnginePageDesigner* designer, int kind)
{
    const EngineDocumentRef source = OpenDesignSourceFile(designer, kind);
    // The document's protection is read under its lock, as a page operation reads it.
    const RecordingsCalledOff off(doc->GetEngineDocument());
    return !source || doc->KeepsProtectionOf(source.get(), true);
}

// The progress window of the stamping loops: modal, with a cancel button, over the main window.
std::unique_ptr<CBrxEdtProgressWnd> MakeProgress(const QString& text, int pageCount)
{
    auto progress = std::make_unique<CBrxEdtProgressWnd>(nullptr, text, FALSE, TRUE, TRUE);
    progress->SetText(text);
    progress->SetRange(0, pageCount, 1);
    progress->GoModal(QStringLiteral("Progress"), nullptr);
    return progress;
}

// Visits the pages under a cancellable progress window. `change` alters one page and says whether
// it did; the undo step keeps the pages changed as they were before. Pages `skip` names are
// visited but left alone. Returns the pages visited.
std::vector<int> VisitPages(const QString& text, IPdfEngineDocument* engine, const std::vector<int>& pages,
                            CStampPagesUndo* undo, const std::function<bool(int)>& skip,
                            const std::function<int(IPdfEnginePage*, int)>& change)
{
    auto progress = MakeProgress(text, engine->GetPageCount());
    std::vector<int> visited;
    // Messages are let through a few times a second, not after every page: a page is stamped far
    // quicker than the window repaints.
    QElapsedTimer sincePump;
    // The user's stamping reads and changes every page: the views' recordings wait for it rather
    // than the window for them (docs/ARCHITECTURE.md).
    RecordingsCalledOff off(engine);
    for (int i : pages) {
        progress->SetPos(i);
        if (visited.empty() || sincePump.elapsed() >= kPumpIntervalMs) {
            progress->PeekAndPump(TRUE);
            sincePump.start();
        }
        if (progress->IsCancelled())
            break;
        visited.push_back(i);
        EngineRef<IPdfEnginePage> page(engine->GetPage(i));
        if (!page || (skip && skip(i)))
            continue;
        if (!page->IsLoaded())
            page->Load();
        undo->CapturePage(i);
        if (change(page.get(), i))
            page->Regenerate();
        else
            undo->DropLastPage();
    }
    return visited;
}

// Ends a stamping or removal run: one undo step and the notices when pages changed.
void Finish(CVorelPDFView* view, std::unique_ptr<CStampPagesUndo> undo, const std::vector<int>& visited)
{
    CVorelPDFDoc* doc = view->GetDocument();
    // The copies of the changed pages for the undo step and the views' reading again end the
    // user's change: the recordings wait for them too.
    RecordingsCalledOff off(doc ? doc->GetEngineDocument() : nullptr);
    const bool changed = !undo->Pages().empty();
    if (changed) {
        undo->CaptureAfterPages();
        docapp::AddUndoItem(doc->GetUndoManager(), undo.release());
        doc->SetModified(1);
    }
    if (changed || !visited.empty())
        docnotify::AfterPagesStamped(doc, visited);
    if (CBrxEdt_PDFView* pageView = view->GetPDFView(); pageView && changed) {
        pageView->OnPagesChanged(pageView->GetCurrentPage());
        pageView->Invalidate();
    }
}

void AddOrUpdate(CVorelPDFView* view, const DesignCommand& c, int update)
{
    CVorelPDFDoc* doc = view->GetDocument();
    if (!doc || !CheckDocPermission(doc, DocPermission::Modify, view))
        return;
    CBrxEdt_PDFView* pageView = view->GetPDFView();
    IPdfEnginePageDesigner* designer = DesignerOf(view);
    CVorelPDFApp* app = GetVorelApp();
    if (!pageView || !designer || !app)
        return;
    if (app->RunPageDesignDialog(c.kind, designer, pageView->GetCurrentPage(), &update) != IDOK)
        return;
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    if (!engine || !KeepsSourceProtection(doc, designer, c.kind))
        return;
    const int count = engine->GetPageCount();
    int start = -1, end = -1, odd = 0, even = 0;
    designer->GetPageRange(c.kind, &start, &end, &odd, &even);
    const std::vector<int> pages = PagesOfRange(count, start, end, odd, even);

    const QString text = LoadLangString("VorelPDF", c.addingText);
    auto undo = std::make_unique<CStampPagesUndo>(doc, text);
    // Bates numbers never stack: the old set always goes first.
    const bool removeFirst = update || c.kind == kDesignBates;
    const std::vector<int> visited =
        VisitPages(text, engine, pages, undo.get(), nullptr, [&](IPdfEnginePage* page, int i) {
            const int removed = removeFirst ? designer->RemoveFromPage(page, c.kind) : 0;
            return designer->ApplyToPage(page, i, c.kind) | removed;
        });
    Finish(view, std::move(undo), visited);
}

void Remove(CVorelPDFView* view, const DesignCommand& c)
{
    CVorelPDFDoc* doc = view->GetDocument();
    if (!doc || !CheckDocPermission(doc, DocPermission::Modify, view) || !view->GetPDFView())
        return;
    IPdfEnginePageDesigner* designer = DesignerOf(view);
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    if (!designer || !engine)
        return;
    const QString text = LoadLangString("VorelPDF", IDS_REMOVING);
    auto undo = std::make_unique<CStampPagesUndo>(doc, text);
    std::vector<int> all(size_t(std::max(0, engine->GetPageCount())));
    std::iota(all.begin(), all.end(), 0);
    std::vector<int> visited = VisitPages(
        text, engine, all, undo.get(), [&](int i) { return !PageHasKind(designer, i, c.kind); },
        [&](IPdfEnginePage* page, int) { return designer->RemoveFromPage(page, c.kind); });
    // Page listeners hear of a removal only when something changed (the background always).
    if (undo->Pages().empty() && c.kind != kDesignBackground)
        visited.clear();
    Finish(view, std::move(undo), visited);
}

bool Available(CVorelPDFView* view, int kind, bool needsDialog)
{
    IPdfEnginePageDesigner* designer = DesignerOf(view);
    CVorelPDFApp* app = GetVorelApp();
    return designer && designer->CanStamp(kind) && (!needsDialog || (app && app->HasPageDesignDialog(kind)));
}

} // namespace

const std::vector<DesignCommand>& Commands()
{
    static const std::vector<DesignCommand> commands = {
        {ID_BACKGROUND_ADD, ID_BACKGROUND_UPDATE, ID_BACKGROUND_REMOVE, kDesignBackground, IDS_ADDING_BACKGROUND,
         ID_BACKGROUND},
        {ID_WATERMARK_ADD, ID_WATERMARK_UPDATE, ID_WATERMARK_REMOVE, kDesignWatermark, IDS_ADDING_WATERMARK,
         ID_WATERMARK},
        {ID_HEADER_FOOTER_ADD, ID_HEADER_FOOTER_UPDATE, ID_HEADER_FOOTER_REMOVE, kDesignHeaderFooter,
         IDS_ADDING_HEADER_FOOTER, ID_HEADER_FOOTER},
        {ID_BATES_NUMBERING_ADD, ID_BATES_NUMBERING_UPDATE, ID_BATES_NUMBERING_REMOVE, kDesignBates,
         IDS_ADDING_BATES_NUMBERING, ID_BATES_NUMBERING},
    };
    return commands;
}

QString ApplyToOwnDocument(IPdfEnginePageDesigner* designer, int kind, int action, const QString& outputPath)
{
    CVorelPDFApp* app = GetVorelApp();
    auto* docs = app ? dynamic_cast<CVorelPDFDocTemplate*>(app->GetDocumentTemplate()) : nullptr;
    IPdfEngineDocument* engine = designer ? designer->GetDocument() : nullptr;
    CVorelPDFDoc* doc = nullptr;
    for (int i = 0; docs && engine && i < docs->GetDocumentCount() && !doc; ++i)
        if (docs->GetDocument(i) && docs->GetDocument(i)->GetEngineDocument() == engine)
            doc = docs->GetDocument(i);
    CVorelPDFView* view = doc ? docs->FindView(doc) : nullptr;
    if (!view)
        return LoadLangString("VorelPDF", IDS_FILE_CANNOT_BE_OPENED);
    if (!CheckDocPermission(doc, DocPermission::Modify, view))
        return LoadLangString("VorelPDF", IDS_OUTPUT_NOT_WRITTEN);
    if (action != 2 && !KeepsSourceProtection(doc, designer, kind))
        return LoadLangString("VorelPDF", IDS_DESIGN_SOURCE_PROTECTED_MORE);
    const int count = engine->GetPageCount();
    int start = -1, end = -1, odd = 0, even = 0;
    if (action != 2)
        designer->GetPageRange(kind, &start, &end, &odd, &even);
    const std::vector<int> pages = PagesOfRange(count, start, end, odd, even);
    const bool removeFirst = action == 1 || kind == kDesignBates;
    auto undo = std::make_unique<CStampPagesUndo>(
        doc, LoadLangString("VorelPDF", action == 2 ? IDS_REMOVING : IDS_ADDING_WATERMARK));
    std::vector<int> visited;
    RecordingsCalledOff off(engine); // the user's stamping, as in VisitPages
    for (int i : pages) {
        EngineRef<IPdfEnginePage> page(engine->GetPage(i));
        visited.push_back(i);
        if (!page)
            continue;
        if (!page->IsLoaded())
            page->Load();
        undo->CapturePage(i);
        int changed = action == 2 || removeFirst ? designer->RemoveFromPage(page.get(), kind) : 0;
        if (action != 2)
            changed |= designer->ApplyToPage(page.get(), i, kind);
        if (changed)
            page->Regenerate();
        else
            undo->DropLastPage();
    }
    Finish(view, std::move(undo), visited);
    if (outputPath.isEmpty())
        return {};
    EngineRef<IPdfEngineCreator> creator(PDSDK_NewCreator());
    if (!creator || !creator->Begin(engine, 8) || !creator->SaveAs(outputPath, nullptr, nullptr))
        return creator && !creator->GetLastError().isEmpty() ? TranslateEngineReason(creator->GetLastError())
                                                             : LoadLangString("VorelPDF", IDS_OUTPUT_NOT_WRITTEN);
    return {};
}

std::vector<int> PagesOfRange(int pageCount, int start, int end, int odd, int even)
{
    return pagedesign::PagesOfRange(pageCount, start, end, odd, even);
}

} // namespace pagedesigncmd

void InstallPageDesignCommands(CVorelPDFView& view)
{
    using namespace pagedesigncmd;
    CVorelPDFView* v = &view;
    for (const DesignCommand& c : Commands()) {
        const auto withDialog = [v, c](CCmdUI* ui) { ui->Enable(Available(v, c.kind, true)); };
        const auto withoutDialog = [v, c](CCmdUI* ui) { ui->Enable(Available(v, c.kind, false)); };
        v->AddCommand(
            c.add, [v, c] { AddOrUpdate(v, c, 0); }, withDialog);
        // The Bates update is the add: its numbers are always replaced.
        v->AddCommand(
            c.update, [v, c] { AddOrUpdate(v, c, c.kind == kDesignBates ? 0 : 1); }, withDialog);
        v->AddCommand(
            c.remove, [v, c] { Remove(v, c); }, withoutDialog);
        // The button only opens the menu; it looks enabled while the menu offers something.
        v->AddCommand(c.button, nullptr, withoutDialog);
    }
}
