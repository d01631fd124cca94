#include "docview/find/FindAhead.h"

#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfDocument.h"

#include <QMetaObject>

#include <vector>

FindDocState FindDocState::Of(IDocServices* doc, int viewPages)
{
    FindDocState state;
    IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
    if (!engine || engine->GetPageCount() != viewPages)
        return state;
    state.doc = engine;
    state.pages = viewPages;
    state.modified = doc->IsModified();
    // Every change the user makes to pages or annotations is recorded for undo.
    if (CUndoManager* undo = doc->GetUndoManager()) {
        state.undoCount = undo->GetCount();
        state.undoPosition = undo->GetPosition();
        state.lastUndo = state.undoCount > 0 ? undo->GetItem(state.undoCount - 1) : nullptr;
    }
    return state;
}

CFindAhead::~CFindAhead() { Stop(); }

void CFindAhead::Use(const QString& text, int flags, const FindDocState& state)
{
    if (m_counts && text == m_text && flags == m_flags && state == m_state)
        return;
    Stop();
    m_text = text;
    m_flags = flags;
    m_state = state;
    m_pageCount = state.doc ? state.pages : 0;
    m_counts = std::make_unique<std::atomic<int>[]>(size_t(m_pageCount));
    for (int i = 0; i < m_pageCount; ++i)
        m_counts[i].store(kUnknown);
}

int CFindAhead::Known(int page) const { return page >= 0 && page < m_pageCount ? m_counts[page].load() : kUnknown; }

void CFindAhead::Record(int page, int matches)
{
    if (page >= 0 && page < m_pageCount)
        m_counts[page].store(matches);
}

void CFindAhead::ReadAhead(int first, int direction)
{
    if (!m_state.doc || first < 0 || first >= m_pageCount || m_text.isEmpty())
        return;
    direction = direction < 0 ? -1 : 1;
    // The threads hand out pages in order: one already past `first` covers everything after it.
    if (IsReading() && direction == m_direction && (direction > 0 ? first >= m_first : first <= m_first))
        return;
    Stop();
    PdfSearchRequest request;
    request.text = m_text;
    request.flags = m_flags;
    // The window's own record of changes is surer than the engine's view of its file.
    request.openDocumentOnly = m_state.modified != 0;
    for (int page = first; page >= 0 && page < m_pageCount; page += direction)
        if (Known(page) == kUnknown)
            request.pages.push_back(page);
    if (request.pages.empty())
        return;
    m_first = first;
    m_direction = direction;
    m_remaining = int(request.pages.size());
    m_search.reset(PDSDK_StartSearch(m_state.doc, request, [this](int page, int matches) { OnCount(page, matches); }));
    if (!m_search)
        m_remaining = 0;
}

bool CFindAhead::IsReading() const { return m_search && m_remaining.load() > 0; }

void CFindAhead::Stop()
{
    m_search.reset(); // waits for the threads: no count comes after this
    m_remaining = 0;
}

// On a worker thread.
void CFindAhead::OnCount(int page, int matches)
{
    if (page >= 0 && page < m_pageCount) {
        int unknown = kUnknown;
        // The pane's own reading of a page stands.
        m_counts[page].compare_exchange_strong(unknown, matches < 0 ? kUnreadable : matches);
    }
    --m_remaining;
    if (!m_signalPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_signalPosted = false;
                emit CountsArrived();
            },
            Qt::QueuedConnection);
    }
}

#include "moc_FindAhead.cpp"
