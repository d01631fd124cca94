#include "document/PageUndoItems.h"

#include "document/DocNotify.h"

#include <algorithm>
#include <numeric>

namespace {

EngineRef<IPdfEnginePageOrganizer> OrganizerOf(IDocServices* doc)
{
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    return EngineRef<IPdfEnginePageOrganizer>(engine ? engine->GetPageOrganizer() : nullptr);
}

PageList Range(int first, int count)
{
    PageList list(std::max(count, 0));
    std::iota(list.begin(), list.end(), first);
    return list;
}

} // namespace

void CDeletePagesUndo::CaptureRange(IPdfEngineDocument* doc, int index, int count, std::vector<PageCloneRef>* out)
{
    out->clear();
    for (int k = index; k < index + count; ++k) {
        if (PdfPageHandle handle = PageHandleAt(doc, k))
            out->emplace_back(PDSDK_ClonePageHandler(handle));
        else
            out->emplace_back(nullptr);
    }
}

void CDeletePagesUndo::CapturePages() { CaptureRange(m_doc->GetEngineDocument(), m_index, m_count, &m_clones); }

PageList CDeletePagesUndo::WriteBack(const std::vector<PageCloneRef>& clones)
{
    PageList written;
    IPdfEngineDocument* engine = m_doc->GetEngineDocument();
    for (int k = m_index; k < m_index + int(clones.size()); ++k) {
        const PdfPageHandlerClone* clone = clones[k - m_index].get();
        PdfPageHandle handle = PageHandleAt(engine, k);
        if (handle && clone && PDSDK_CopyPageHandler(handle, clone))
            written.push_back(k);
    }
    return written;
}

void CDeletePagesUndo::ReinsertPages()
{
    EngineDocumentRef scratch(PDSDK_NewDocument());
    if (!scratch || !scratch->CreateNew(1.0f, 1.0f, m_count))
        return;
    auto organizer = OrganizerOf(m_doc);
    if (!organizer)
        return;
    const PageList all = Range(0, scratch->GetPageCount());
    docnotify::BeforeInsertPages(m_doc, m_index, int(all.size()));
    organizer->InsertPages(m_index, scratch.get(), all.data(), int(all.size()));
    organizer.reset();
    docnotify::AfterInsertPages(m_doc, m_index, int(all.size()));
    const PageList restored = WriteBack(m_clones);
    docnotify::AfterReplacePages(m_doc, m_index, scratch.get(), restored);
}

void CDeletePagesUndo::RemovePages()
{
    auto organizer = OrganizerOf(m_doc);
    if (!organizer)
        return;
    docnotify::BeforeDeletePages(m_doc, m_index, m_count);
    organizer->DeletePages(m_index, m_count);
    organizer.reset();
    docnotify::AfterDeletePages(m_doc, m_index, m_count);
}

void CReplacePagesUndo::CaptureNewPages() { CaptureRange(m_doc->GetEngineDocument(), m_index, m_count, &m_newClones); }

void CReplacePagesUndo::Undo() { docnotify::AfterReplacePages(m_doc, m_index, nullptr, WriteBack(m_clones)); }

void CReplacePagesUndo::Redo() { docnotify::AfterReplacePages(m_doc, m_index, nullptr, WriteBack(m_newClones)); }

CMovePagesUndo::CMovePagesUndo(IDocServices* doc, int destination, PageList pages)
    : CDeletePagesUndo(doc, pages.empty() ? 0 : pages.front(), int(pages.size())), m_destination(destination),
      m_pages(std::move(pages))
{
}

int CMovePagesUndo::BlockStart() const
{
    int before = 0;
    for (int p : m_pages)
        if (p < m_destination)
            ++before;
    return m_destination - before;
}

void CMovePagesUndo::Undo()
{
    IPdfEngineDocument* engine = m_doc->GetEngineDocument();
    if (!engine || m_pages.empty())
        return;
    const int total = engine->GetPageCount();
    const int n = int(m_pages.size());
    const PageList block = Range(BlockStart(), n);
    docnotify::BeforeMovePages(m_doc, m_pages.front(), block);
    // Park the moved block at the end; then every page below the next original index is in place, so each page
    // goes straight back to its original index, lowest first.
    if (auto organizer = OrganizerOf(m_doc)) {
        organizer->MovePages(total, block.data(), n);
        // Parked pages stay at the end in list order; an entry's place is its rank among those still parked.
        std::vector<bool> placed(n, false);
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return m_pages[a] < m_pages[b]; });
        for (int i : order) {
            int rank = 0;
            for (int j = 0; j < i; ++j)
                if (!placed[j])
                    ++rank;
            int parkedCount = 0;
            for (int j = 0; j < n; ++j)
                if (!placed[j])
                    ++parkedCount;
            const int from = total - parkedCount + rank;
            organizer->MovePages(m_pages[i], &from, 1);
            placed[i] = true;
        }
    }
    docnotify::AfterMovePages(m_doc, m_pages.front(), block);
}

void CMovePagesUndo::Redo()
{
    auto organizer = OrganizerOf(m_doc);
    if (!organizer || m_pages.empty())
        return;
    docnotify::BeforeMovePages(m_doc, m_destination, m_pages);
    organizer->MovePages(m_destination, m_pages.data(), int(m_pages.size()));
    organizer.reset();
    docnotify::AfterMovePages(m_doc, m_destination, m_pages);
}

void CCropPagesUndo::CapturePages()
{
    IPdfEngineDocument* engine = m_doc->GetEngineDocument();
    m_clones.clear();
    for (int p : m_pages) {
        PdfPageHandle handle = PageHandleAt(engine, p);
        m_clones.emplace_back(handle ? PDSDK_ClonePageHandler(handle) : nullptr);
    }
}

void CCropPagesUndo::CapturePage(int page)
{
    PdfPageHandle handle = PageHandleAt(m_doc->GetEngineDocument(), page);
    m_pages.push_back(page);
    m_clones.emplace_back(handle ? PDSDK_ClonePageHandler(handle) : nullptr);
}

void CCropPagesUndo::DropLastPage()
{
    if (m_pages.empty())
        return;
    m_pages.pop_back();
    m_clones.pop_back();
}

void CCropPagesUndo::CaptureAfterPages()
{
    IPdfEngineDocument* engine = m_doc->GetEngineDocument();
    m_afterClones.clear();
    for (int p : m_pages) {
        PdfPageHandle handle = PageHandleAt(engine, p);
        m_afterClones.emplace_back(handle ? PDSDK_ClonePageHandler(handle) : nullptr);
    }
}

void CCropPagesUndo::Restore(const std::vector<PageCloneRef>& clones)
{
    if (clones.empty())
        return;
    IPdfEngineDocument* engine = m_doc->GetEngineDocument();
    for (size_t i = 0; i < m_pages.size() && i < clones.size(); ++i) {
        PdfPageHandle handle = PageHandleAt(engine, m_pages[i]);
        if (!handle || !clones[i])
            continue;
        BeforeRestorePage(m_pages[i]);
        PDSDK_CopyPageHandler(handle, clones[i].get());
    }
    AfterRestore();
}

void CCropPagesUndo::BeforeRestorePage(int page) { docnotify::BeforeSetPageBoxes(m_doc, page, nullptr, nullptr); }

void CCropPagesUndo::AfterRestore() { docnotify::AfterSetPageBoxes(m_doc, -1, nullptr, nullptr); }

void CStampPagesUndo::AfterRestore()
{
    CCropPagesUndo::AfterRestore();
    docnotify::AfterPagesStamped(m_doc, Pages());
}

void CPagePropertyUndo::Apply(int rotation)
{
    auto organizer = OrganizerOf(m_doc);
    if (!organizer)
        return;
    docnotify::BeforeRotatePage(m_doc, m_page, rotation);
    organizer->SetRotation(m_page, rotation);
    organizer.reset();
    docnotify::AfterRotatePage(m_doc, m_page, rotation);
}
