/*
 * Reverses and repeats page operations, raising observer notices around each step. Deletions,
 * insertions, replacements and box changes replay a recorded document change: Begin before the
 * edit, End after it, then Apply for either direction. Moves and rotations record no change; they
 * work out the opposite call and give it to the page organizer.
 */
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

// Range(3, 2) is {3, 4}; a negative count gives an empty list.
PageList Range(int first, int count)
{
    PageList list(std::max(count, 0));
    std::iota(list.begin(), list.end(), first);
    return list;
}

} // namespace

void CDocumentChangeUndo::Begin()
{
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    m_change.reset(engine ? PDSDK_BeginDocumentChange(engine) : nullptr);
}

void CDocumentChangeUndo::End()
{
    // Dropping a change that could not be completed makes Taken() false, so later undo and redo
    // leave the document and the views alone.
    if (m_change && !PDSDK_EndDocumentChange(m_change.get()))
        m_change.reset();
}

void CDocumentChangeUndo::Apply(bool after)
{
    if (m_change)
        PDSDK_ApplyDocumentChange(m_change.get(), after ? 1 : 0);
}

// Serves undo of a deletion and redo of an insertion: the notices are the same, and only the state
// asked for differs.
void CDeletePagesUndo::PutBack(bool after)
{
    if (!Taken())
        return;
    docnotify::BeforeInsertPages(m_doc, m_index, m_count);
    Apply(after);
    docnotify::AfterInsertPages(m_doc, m_index, m_count);
}

void CDeletePagesUndo::TakeOut(bool after)
{
    if (!Taken())
        return;
    docnotify::BeforeDeletePages(m_doc, m_index, m_count);
    Apply(after);
    docnotify::AfterDeletePages(m_doc, m_index, m_count);
}

void CReplacePagesUndo::Swap(bool after)
{
    if (!Taken())
        return;
    Apply(after);
    docnotify::AfterReplacePages(m_doc, m_index, nullptr, Range(m_index, m_count));
}

CMovePagesUndo::CMovePagesUndo(IDocServices* doc, int destination, PageList pages)
    : m_doc(doc), m_destination(destination), m_pages(std::move(pages))
{
}

// The destination counts positions before the move, so each moved page that stood below it shifts
// the block down by one. Pages {1, 3} moved to 5 start at 5 - 2 = 3.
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
        // Visits the entries by original index, since the list itself may be in any order.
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
            // With 6 pages and the list {3, 1}, page 1 goes first: two are parked and its rank is
            // 1, so it is taken from 6 - 2 + 1 = 5.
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
    // Released before the notice, so the organizer is no longer held while observers run.
    organizer.reset();
    docnotify::AfterMovePages(m_doc, m_destination, m_pages);
}

void CCropPagesUndo::CapturePage(int page)
{
    // A flag is tested, not the change itself: if Begin got no change, a later page must not start
    // one after earlier pages were already altered.
    if (!m_begun) {
        Begin();
        m_begun = true;
    }
    m_pages.push_back(page);
}

void CCropPagesUndo::DropLastPage()
{
    // The recorded change goes on; if the list ends up empty, Restore does nothing.
    if (!m_pages.empty())
        m_pages.pop_back();
}

void CCropPagesUndo::CaptureAfterPages() { End(); }

void CCropPagesUndo::Restore(bool after)
{
    if (m_pages.empty() || !Taken())
        return;
    for (int page : m_pages)
        BeforeRestorePage(page);
    Apply(after);
    AfterRestore();
}

void CCropPagesUndo::BeforeRestorePage(int page) { docnotify::BeforeSetPageBoxes(m_doc, page, nullptr, nullptr); }

// One notice stands for the whole list, so no single page index is given.
void CCropPagesUndo::AfterRestore() { docnotify::AfterSetPageBoxes(m_doc, -1, nullptr, nullptr); }

void CStampPagesUndo::AfterRestore()
{
    CCropPagesUndo::AfterRestore();
    docnotify::AfterPagesStamped(m_doc, Pages());
}

// Sets the stored rotation outright, not a turn relative to the present one. The old rotation is 0
// until SetOldRotation is called, so that call must come before an undo.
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
