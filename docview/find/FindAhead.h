#pragma once
// What is known of the matches of the find pane's text on each page, counted ahead of the pane's
// search position by worker threads (PDSDK_StartSearch). The pane still finds and shows every
// match through the page's own text page; the counts only let it pass pages without a match
// without reading them on the window's thread, and tell it when to wait instead.

#include "document/EngineHandles.h"
#include "engine/PdfSearch.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class IDocServices;

// The document as the counts were made for it; they hold while it stays the same.
struct FindDocState {
    IPdfEngineDocument* doc = nullptr; // null: nothing may be counted ahead
    int pages = 0;
    int modified = 0;
    int undoCount = 0;
    int undoPosition = 0;
    const void* lastUndo = nullptr;
    bool operator==(const FindDocState&) const = default;

    // `viewPages` is the page view's count; a view that does not show the document's pages one
    // for one gets no counts.
    static FindDocState Of(IDocServices* doc, int viewPages);
};

class CFindAhead : public QObject {
    Q_OBJECT
public:
    static constexpr int kUnknown = -2;
    static constexpr int kUnreadable = -1;

    CFindAhead() = default;
    ~CFindAhead() override;
    CFindAhead(const CFindAhead&) = delete;
    CFindAhead& operator=(const CFindAhead&) = delete;

    // Keeps what is known while the text, flags and document stay the same; else forgets it.
    void Use(const QString& text, int flags, const FindDocState& state);
    // Matches on the page: kUnknown, kUnreadable (the pane reads it itself) or a count.
    int Known(int page) const;
    // The pane's own count of a page it read.
    void Record(int page, int matches);
    // Has every page from `first` on in `direction` (1 or -1) that is not known yet counted, unless
    // the threads at work already cover them.
    void ReadAhead(int first, int direction);
    // True while counts are still to come.
    bool IsReading() const;
    // Stops the threads; what they counted stays known.
    void Stop();

signals:
    // Counts came in (one signal may stand for many).
    void CountsArrived();

private:
    void OnCount(int page, int matches);

    QString m_text;
    int m_flags = 0;
    FindDocState m_state;
    int m_pageCount = 0;
    std::unique_ptr<std::atomic<int>[]> m_counts;
    EngineRef<IPdfEngineSearch> m_search;
    std::atomic<int> m_remaining{0};
    std::atomic<bool> m_signalPosted{false};
    int m_first = -1;
    int m_direction = 0;
};
