// The page commands of the thumbnails view and the organiser: delete and rotate over the checked
// page ranges, each one undo step; the commands whose dialogs this program does not have yet show
// disabled.
#include "navpanes/NavPageThumbnView.h"

#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/HostViewCommands.h"
#include "docview/VorelPDFDoc.h"
#include "engine/PdfPage.h"
#include "navpanes/NavCommandIds.h"
#include "navpanes/NavPaneTextIds.h"
#include "platform/MessageBox.h"

#include <numeric>

namespace {

// Closes an undo group however the command ends.
class UndoGroupScope {
public:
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
    UndoGroupScope(const UndoGroupScope&) = delete;
    UndoGroupScope& operator=(const UndoGroupScope&) = delete;

private:
    CUndoManager* m_undo;
};

} // namespace

void CBrxEdt_NavPageThumbnView::InstallPageCommands()
{
    auto hasPages = [this] { return m_doc && m_doc->GetEngineDocument() && m_doc->GetPageCount() > 0; };
    CCmdTarget::OnCommand(navcmd::kDeletePage, [this] { OnDeletePages(); });
    CCmdTarget::OnCommand(navcmd::kHostDelete, [this] { OnDeletePages(); });
    OnUpdateCommandUIRange(navcmd::kDeletePage, navcmd::kDeletePage,
                           [this, hasPages](CCmdUI* ui) { ui->Enable(hasPages() && m_doc->GetPageCount() > 1); });
    OnUpdateCommandUI(navcmd::kHostDelete,
                      [this, hasPages](CCmdUI* ui) { ui->Enable(hasPages() && m_doc->GetPageCount() > 1); });
    for (UINT id : {navcmd::kRotatePage, navcmd::kRotateLeft})
        CCmdTarget::OnCommand(id, [this] { OnRotateLeft(); });
    CCmdTarget::OnCommand(navcmd::kRotateRight, [this] { OnRotateRight(); });
    CCmdTarget::OnCommand(navcmd::kHostRotateLeft, [this] { RotatePagesLeft(); });
    CCmdTarget::OnCommand(navcmd::kHostRotateRight, [this] { RotatePagesRight(); });
    for (UINT id : {navcmd::kRotatePage, navcmd::kRotateLeft, navcmd::kRotateRight, navcmd::kHostRotateLeft,
                    navcmd::kHostRotateRight})
        OnUpdateCommandUI(id, [hasPages](CCmdUI* ui) { ui->Enable(hasPages()); });
    // Their dialogs come with the page dialogs; until then these show disabled.
    for (UINT id : {navcmd::kInsertBlank, navcmd::kInsertFromFile, navcmd::kReplacePage, navcmd::kExtractPage,
                    navcmd::kHostInsertBlank, navcmd::kHostInsertFromFile, navcmd::kHostReplace, navcmd::kHostExtract})
        OnUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
}

bool CBrxEdt_NavPageThumbnView::CheckedRangePages(std::vector<PageSpan>* spans)
{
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

void CBrxEdt_NavPageThumbnView::OnDeletePages()
{
    if (!m_doc || !m_doc->GetEngineDocument() || m_doc->GetPageCount() <= 1)
        return;
    if (!CheckDocPermission(m_doc, DocPermission::Assemble, this))
        return;
    std::vector<PageSpan> spans;
    if (!CheckedRangePages(&spans))
        return;
    const int pages =
        std::accumulate(spans.begin(), spans.end(), 0, [](int n, const PageSpan& s) { return n + s.count; });
    if (pages >= m_doc->GetPageCount()) {
        MessageBox(this, LoadLangString(navtext::kKeepOnePage), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    {
        // From the last range down, so every earlier range keeps its page numbers.
        UndoGroupScope group(m_doc->GetUndoManager(), QStringLiteral("Delete Pages"));
        for (auto it = spans.rbegin(); it != spans.rend(); ++it)
            m_doc->DeletePages(it->start, it->count);
        m_selection.clear();
        m_doc->SetModified(1);
    }
    PushRangeText();
}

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
    UndoGroupScope group(m_doc->GetUndoManager(), QStringLiteral("Rotate Pages"));
    for (const PageSpan& span : spans) {
        for (int p = span.start; p < span.start + span.count; ++p) {
            CBrxEdtPage* page = m_doc->GetPage(p);
            IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
            const int current = engine ? engine->GetRotation() : 0;
            m_doc->RotatePage(p, ((current + quarterTurns) % 4 + 4) % 4);
        }
    }
    m_doc->SetModified(1);
}
