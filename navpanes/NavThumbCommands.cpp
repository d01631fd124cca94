// The page commands of the thumbnails view and the organiser: delete and rotate over the checked
// page ranges, each one undo step; extract, insert (blank pages or from a file) and replace through
// their dialogs.
#include "navpanes/NavPageThumbnView.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/HostViewCommands.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPage.h"
#include "navpanes/ThumbnailItem.h"
#include "pages/CropCommand.h"
#include "pages/PageDialogs.h"
#include "pages/SourcePdf.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <numeric>

namespace {

// Closes an undo group however the command ends.
class UndoGroupScope {
public:
    // A null manager is accepted and makes the scope do nothing. The manager is borrowed, so it
    // must outlive the scope.
    UndoGroupScope(CUndoManager* undo, const QString& name) : m_undo(undo)
    {
        if (m_undo)
            m_undo->BeginGroup(name, 1);
    }
    ~UndoGroupScope()
    {
        if (m_undo)
            m_undo->EndGroup();
    }
    // A copy would call EndGroup a second time for a single BeginGroup.
    UndoGroupScope(const UndoGroupScope&) = delete;
    UndoGroupScope& operator=(const UndoGroupScope&) = delete;

private:
    CUndoManager* m_undo;
};

} // namespace

// Binds the thumbnail and organiser command ids to shared handlers. The update handlers only
// decide what looks enabled; each page command tests the document again itself, because a command
// can also be sent directly, as OnKeyDown does with ID_THUMB_DELETE.
void CBrxEdt_NavPageThumbnView::InstallPageCommands()
{
    // The update handlers below capture this lambda by value: it is a local and is gone by the
    // time they run.
    auto hasPages = [this] { return m_doc && m_doc->GetEngineDocument() && m_doc->GetPageCount() > 0; };
    CCmdTarget::OnCommand(ID_THUMB_DELETE, [this] { OnDeletePages(); });
    CCmdTarget::OnCommand(ID_PAGES_DELETE, [this] { OnDeletePages(); });
    // Deleting needs at least two pages, since one has to remain; OnDeletePages repeats the test.
    OnUpdateCommandUIRange(ID_THUMB_DELETE, ID_THUMB_DELETE,
                           [this, hasPages](CCmdUI* ui) { ui->Enable(hasPages() && m_doc->GetPageCount() > 1); });
    OnUpdateCommandUI(ID_PAGES_DELETE,
                      [this, hasPages](CCmdUI* ui) { ui->Enable(hasPages() && m_doc->GetPageCount() > 1); });
    for (UINT id : {ID_THUMB_ROTATE, ID_THUMB_ROTATE_LEFT})
        CCmdTarget::OnCommand(id, [this] { OnRotateLeft(); });
    CCmdTarget::OnCommand(ID_THUMB_ROTATE_RIGHT, [this] { OnRotateRight(); });
    CCmdTarget::OnCommand(ID_PAGES_ROTATE_LEFT, [this] { RotatePagesLeft(); });
    CCmdTarget::OnCommand(ID_PAGES_ROTATE_RIGHT, [this] { RotatePagesRight(); });
    for (UINT id :
         {ID_THUMB_ROTATE, ID_THUMB_ROTATE_LEFT, ID_THUMB_ROTATE_RIGHT, ID_PAGES_ROTATE_LEFT, ID_PAGES_ROTATE_RIGHT})
        OnUpdateCommandUI(id, [hasPages](CCmdUI* ui) { ui->Enable(hasPages()); });
    // The organiser crops from the page it has in focus (the first selected one without a focus),
    // not from the page the hidden page view last showed.
    CCmdTarget::OnCommand(ID_PAGES_CROP, [this] {
        // m_focus is -1 when no page has the focus. With neither focus nor selection the crop
        // starts from page 0.
        const int page = m_focus >= 0 ? m_focus : m_selection.empty() ? 0 : m_selection.front();
        RunCropCommand(m_doc, page, this);
    });
    OnUpdateCommandUI(ID_PAGES_CROP, [this, hasPages](CCmdUI* ui) { ui->Enable(m_organizer && hasPages()); });
    for (UINT id : {ID_THUMB_EXTRACT, ID_PAGES_EXTRACT}) {
        CCmdTarget::OnCommand(id, [this] { OnExtractPages(); });
        OnUpdateCommandUI(id, [hasPages](CCmdUI* ui) { ui->Enable(hasPages()); });
    }
    for (UINT id : {ID_THUMB_INSERT_BLANK, ID_PAGES_INSERT_BLANK}) {
        CCmdTarget::OnCommand(id, [this] { OnInsertBlankPages(); });
        OnUpdateCommandUI(id, [hasPages](CCmdUI* ui) { ui->Enable(hasPages()); });
    }
    for (UINT id : {ID_THUMB_INSERT_FROM_FILE, ID_PAGES_INSERT_FROM_FILE}) {
        CCmdTarget::OnCommand(id, [this] { OnInsertFromFile(); });
        OnUpdateCommandUI(id, [hasPages](CCmdUI* ui) { ui->Enable(hasPages()); });
    }
    for (UINT id : {ID_THUMB_REPLACE, ID_PAGES_REPLACE}) {
        CCmdTarget::OnCommand(id, [this] { OnReplacePages(); });
        OnUpdateCommandUI(id, [hasPages](CCmdUI* ui) { ui->Enable(hasPages()); });
    }
}

// Turns the ranges a command should act on into spans. False means stop: silently when there is no
// range text, after a message when the text does not pass the check. m_doc is used without a test,
// so callers check it first.
bool CBrxEdt_NavPageThumbnView::CheckedRangePages(std::vector<PageSpan>* spans)
{
    // In the organiser the text in the range box decides, even where it differs from the
    // highlighted thumbnails. The pane, or an organiser without a source, uses the selection.
    const QString text = m_organizer && m_rangeSource ? m_rangeSource() : GetSelectionRanges();
    if (text.isEmpty() || text == QLatin1String(","))
        return false;
    QString error;
    if (!CheckPageRanges(text, m_doc->GetPageCount(), spans, &error)) {
        MessageBox(this, error, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Deletes the checked ranges as one undo step. All refusals come before the undo group opens, so a
// refused command leaves no empty step behind.
void CBrxEdt_NavPageThumbnView::OnDeletePages()
{
    if (!m_doc || !m_doc->GetEngineDocument() || m_doc->GetPageCount() <= 1)
        return;
    if (!CheckDocPermission(m_doc, DocPermission::Assemble, this))
        return;
    std::vector<PageSpan> spans;
    if (!CheckedRangePages(&spans))
        return;
    // Adds up the pages of all spans. In a 5-page document spans of 3 and 2 pages give 5, and the
    // command is refused because no page would be left.
    const int pages =
        std::accumulate(spans.begin(), spans.end(), 0, [](int n, const PageSpan& s) { return n + s.count; });
    if (pages >= m_doc->GetPageCount()) {
        MessageBox(this, LoadLangString(IDS_RANGE_KEEP_ONE_PAGE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    {
        // The change and the views' notices as one: pages being recorded give the document back
        // for it rather than keep the window waiting for the rest of their page.
        const RecordingsCalledOff calledOff(m_doc->GetEngineDocument());
        // From the last range down, so every earlier range keeps its page numbers.
        UndoGroupScope group(m_doc->GetUndoManager(), QStringLiteral("Delete Pages"));
        // With spans 1-2 and 5 (zero-based), page 5 goes first and then 1-2. The other way round,
        // the page meant by 5 would already have moved to 3.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it)
            m_doc->DeletePages(it->start, it->count);
        // The selection holds page positions, which after the deletion would name other pages or
        // lie past the end.
        m_selection.clear();
        m_doc->SetModified(1);
    }
    PushRangeText();
}

// Turns each page in the checked ranges relative to its own present rotation, so pages that stood
// differently still differ afterwards. quarterTurns may be negative. lastRangeFirst reverses the
// order of the ranges only; inside a range the pages still go upwards.
void CBrxEdt_NavPageThumbnView::RotatePages(int quarterTurns, bool lastRangeFirst)
{
    if (!m_doc || !m_doc->GetEngineDocument())
        return;
    // The host view's rotations check the permission as the pane's do.
    if (!CheckDocPermission(m_doc, DocPermission::Assemble, this))
        return;
    std::vector<PageSpan> spans;
    if (!CheckedRangePages(&spans))
        return;
    if (lastRangeFirst)
        std::reverse(spans.begin(), spans.end());
    // The turns read each page's rotation and change it: the recordings wait (docs/ARCHITECTURE.md).
    RecordingsCalledOff off(m_doc->GetEngineDocument());
    // Declared after off and therefore destroyed before it: the undo group is closed while off
    // still exists.
    UndoGroupScope group(m_doc->GetUndoManager(), QStringLiteral("Rotate Pages"));
    for (const PageSpan& span : spans) {
        for (int p = span.start; p < span.start + span.count; ++p) {
            CBrxEdtPage* page = m_doc->GetPage(p);
            IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
            // A page that cannot be had from the engine counts as unrotated.
            const int current = engine ? engine->GetRotation() : 0;
            // RotatePage gets the resulting rotation, not the turn. The second modulo is for
            // negative sums, since % keeps the sign in C++: 0 - 1 gives -1, then 3; 3 + 1 gives 0.
            m_doc->RotatePage(p, ((current + quarterTurns) % 4 + 4) % 4);
        }
    }
    m_doc->SetModified(1);
}

// Puts the chosen pages into a new untitled document and opens it. No undo group is opened here,
// and the modified mark goes to the new document instead of this one.
void CBrxEdt_NavPageThumbnView::OnExtractPages()
{
    if (!m_doc || !m_doc->GetEngineDocument())
        return;
    if (!CheckDocPermission(m_doc, DocPermission::ModifyAnnotate, this))
        return;
    m_doc->CheckAllPages();
    CExtractPageRangeDlg dlg(this);
    dlg.m_nCurPage = std::max(m_focus, 0);
    dlg.m_nPageCount = m_doc->GetPageCount();
    dlg.m_strInitRange = BuildPageRangeText(m_selection, m_focus);
    if (dlg.DoModal() != IDOK)
        return;
    // The pages go in the order typed, once every item is checked.
    const QString text = NormalizeTypedPageRanges(dlg.m_strRange);
    // These spans serve only the check. The page list below is built from the same text by
    // ParsePageRanges.
    std::vector<PageSpan> checked;
    QString error;
    if (!CheckPageRanges(text, m_doc->GetPageCount(), &checked, &error)) {
        MessageBox(this, error, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<int> starts, counts, pages;
    ParsePageRanges(text, &starts, &counts);
    // Starts 4, 0 with counts 2, 1 give the pages 4, 5, 0. Nothing is sorted.
    for (size_t i = 0; i < starts.size(); ++i)
        for (int k = 0; k < counts[i]; ++k)
            pages.push_back(starts[i] + k);
    // The subset can drop every page of a valid range, so emptiness is tested after it and not
    // before.
    pages = SubsetPages(pages, dlg.m_nSubset);
    if (pages.empty()) {
        MessageBox(this, LoadLangString(IDS_RANGE_EMPTY), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The reference owns the new document until release() below, so each early return on the way
    // frees it.
    EngineDocumentRef target(PDSDK_NewDocument());
    if (!target)
        return;
    IAppServices* app = GetAppServices();
    IDocServices* opened = nullptr;
    // Created with a count of 0, so the extracted pages are the only ones in it and the 1 by 1
    // size applies to no page. The tests run left to right: nothing is extracted into a document
    // that could not be created, and one left without pages is not opened.
    if (target->CreateNew(1.0f, 1.0f, 0) && m_doc->ExtractPages(pages, target.get()) && target->GetPageCount() > 0 &&
        app)
        opened = app->OpenEngineDocument(target.get(), LoadLangString(IDS_UNTITLED));
    // Here target still owns the document and frees it. Releasing it before this test would leak
    // it on failure.
    if (!opened)
        return;
    (void)target.release(); // the opened document owns it now
    opened->SetModified(1);
}

// Needs a focused page, which gives both the place and the size of the new pages. They are first
// made in a temporary document and then inserted from there.
void CBrxEdt_NavPageThumbnView::OnInsertBlankPages()
{
    if (!m_doc || !m_doc->GetEngineDocument() || m_focus < 0)
        return;
    if (!CheckDocPermission(m_doc, DocPermission::Assemble, this))
        return;
    float width = 0, height = 0;
    if (CThumbnailItem* item = GetItem(m_focus))
        item->GetPageSize(&width, &height);
    // Written as "not greater than zero" so that a NaN size takes the fallback as well. One bad
    // side replaces both, which keeps the proportions of a real page.
    if (!(width > 0) || !(height > 0)) {
        width = 612.0f; // US Letter while the page is not loaded
        height = 792.0f;
    }
    CInsertBlankPagesDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // Holds the count between 1 and the dialog's maximum whatever the dialog returns.
    const int count = std::clamp(dlg.m_nBlankCount, 1, CInsertBlankPagesDlg::kMaxBlankPages);
    const EngineDocumentRef blank(PDSDK_NewDocument());
    if (!blank)
        return;
    if (blank->CreateNew(width, height, count)) {
        // Sized by the pages the document really has, not by the count asked for. With the focus
        // on page 2 and 3 blank pages, the new ones become 2 to 4 and the focused page moves to 5.
        std::vector<int> pages(size_t(blank->GetPageCount()));
        std::iota(pages.begin(), pages.end(), 0);
        // The new pages go in before the focused page.
        if (m_doc->InsertPages(m_focus, blank.get(), pages, 1, 0, QString()))
            m_doc->SetModified(1);
    }
}

// Inserts all or some pages of another PDF. The source is opened before the dialog because the
// dialog needs its page count, and it stays open until the insertion is done.
void CBrxEdt_NavPageThumbnView::OnInsertFromFile()
{
    if (!m_doc || !m_doc->GetEngineDocument())
        return;
    if (!CheckDocPermission(m_doc, DocPermission::Assemble, this))
        return;
    const QString path = AskOpenFileName(this, QString(), LoadLangString(IDS_PDF_FILE_FILTER));
    if (path.isEmpty())
        return;
    m_doc->CheckAllPages();
    const EngineDocumentRef source = OpenSourcePdf(this, m_doc->Prompts(), path, m_doc->GetPathName());
    if (!source)
        return;
    // Proposes the foremost of the focused and selected pages: focus 4 with pages 6 and 2 selected
    // gives 2. The dialog may change it, so the insertion below uses dlg.m_nInsertAt.
    int position = std::max(m_focus, 0);
    for (int index : m_selection)
        position = std::min(position, index);
    CInsertFilesDlg dlg(this);
    dlg.m_strSourcePath = path;
    dlg.m_nTargetPageCount = m_doc->GetPageCount();
    dlg.m_nSourcePageCount = source->GetPageCount();
    dlg.m_nInsertAt = position;
    std::vector<int> pages;
    bool go = dlg.DoModal() == IDOK;
    if (go && dlg.m_bAllPages) {
        pages.resize(size_t(source->GetPageCount()));
        std::iota(pages.begin(), pages.end(), 0);
    } else if (go) {
        const QString text = NormalizeTypedPageRanges(dlg.m_strRange);
        std::vector<PageSpan> checked;
        QString error;
        // From here an empty page list stands for failure, and error holds the reason: either the
        // one from the range check or the empty-range text set below.
        if (CheckPageRanges(text, source->GetPageCount(), &checked, &error)) {
            std::vector<int> starts, counts;
            ParsePageRanges(text, &starts, &counts);
            for (size_t i = 0; i < starts.size(); ++i)
                for (int k = 0; k < counts[i]; ++k)
                    pages.push_back(starts[i] + k);
            pages = SubsetPages(pages, dlg.m_nSubset);
            // A source of one page is inserted even when the chosen subset would leave it out.
            if (pages.empty() && source->GetPageCount() == 1)
                pages.push_back(0);
            if (pages.empty())
                error = LoadLangString(IDS_RANGE_EMPTY);
        }
        if (pages.empty()) {
            MessageBox(this, error, QString(), MB_OK | MB_ICONWARNING);
            go = false;
        }
    }
    if (go) {
        // Once the dialogs are closed: the pages being recorded give the document back for the
        // change and the views' notices.
        const RecordingsCalledOff calledOff(m_doc->GetEngineDocument());
        if (m_doc->InsertPages(dlg.m_nInsertAt, source.get(), pages, 1, 0, QString()))
            m_doc->SetModified(1);
    }
    // Reached after a cancel or a bad range too, so the keyboard returns to the thumbnails however
    // the dialog ended.
    setFocus();
}

// Replaces a run of pages by pages of another PDF, as one undo step. The two runs may differ in
// length: surplus source pages are inserted, surplus target pages stay as they are.
void CBrxEdt_NavPageThumbnView::OnReplacePages()
{
    if (!m_doc || !m_doc->GetEngineDocument())
        return;
    if (!CheckDocPermission(m_doc, DocPermission::Modify, this) ||
        !CheckDocPermission(m_doc, DocPermission::Assemble, this))
        return;
    m_doc->CheckAllPages();
    // Proposes one unbroken run from the lowest to the highest page: focus 4 with 2 and 7 selected
    // gives 2 to 7, including the unselected pages between.
    int low = std::max(m_focus, 0), high = low;
    for (int index : m_selection) {
        low = std::min(low, index);
        high = std::max(high, index);
    }
    CReplacePagesDlg dlg(m_doc->Prompts(), m_doc->GetPathName(), this);
    dlg.m_nTargetPageCount = m_doc->GetPageCount();
    dlg.m_nFromPage = low;
    dlg.m_nToPage = std::min(high, m_doc->GetPageCount() - 1);
    dlg.m_strTargetName = m_doc->GetTitle();
    if (dlg.DoModal() != IDOK)
        return;
    // Takes the opened source over from the dialog. It has to live until both the insertion and
    // the replacement have read from it.
    const EngineDocumentRef source = dlg.TakeSource();
    if (!source)
        return;
    // Both ends belong to the range, hence the +1: pages 2 to 4 are 3 targets.
    const int targets = dlg.m_nToPage - dlg.m_nFromPage + 1;
    const int sources = dlg.m_nSourceToPage - dlg.m_nSourceFromPage + 1;
    {
        UndoGroupScope group(m_doc->GetUndoManager(), QStringLiteral("Replace Pages"));
        // Source pages beyond the replaced range go in after it; fewer source pages replace only as many.
        if (sources > targets) {
            // Targets 2 to 4 and sources 0 to 4: sources 3 and 4 go in at position 5, then 0, 1
            // and 2 replace 2, 3 and 4. Inserting behind the range leaves the target numbers
            // unchanged for the replacement.
            std::vector<int> surplus;
            for (int p = dlg.m_nSourceFromPage + targets; p <= dlg.m_nSourceToPage; ++p)
                surplus.push_back(p);
            m_doc->InsertPages(dlg.m_nFromPage + targets, source.get(), surplus, 1, 0, QString());
        }
        std::vector<int> replacing;
        // Stops at the shorter run. With 2 sources for 3 targets the third target page is kept.
        for (int k = 0; k < std::min(sources, targets); ++k)
            replacing.push_back(dlg.m_nSourceFromPage + k);
        m_doc->ReplacePages(dlg.m_nFromPage, source.get(), replacing);
        m_doc->SetModified(1);
    }
}
