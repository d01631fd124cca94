#pragma once
// The engine's pause check and progress sink while a document is written.

#include "engine/EngineCallbacks.h"

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// Answers "pause now" once the interval has passed since Start, so the engine reports progress regularly.
class CSavePause : public IEnginePause {
public:
    void Start(int intervalMs);
    int NeedToPause() override;

private:
    int m_intervalMs = 50;
    QElapsedTimer m_start;
};

// What shows the progress of a save and lets the user cancel it (the progress popup, or a test's stand-in).
class ISaveProgressView {
public:
    virtual ~ISaveProgressView() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    // Lets pending input run (Esc and the cancel button included); true once the user has cancelled.
    virtual bool PumpAndCheckCancelled() = 0;
};

// Runs a write on a worker thread while the window thread keeps the progress view up to date and pumps its
// events. The engine holds the document's lock for the whole write; were the events pumped on the writing
// thread, anything they ran that waits for a thread needing that lock would never return. Here the window
// thread holds no engine lock while it pumps, and the writer never waits for the window thread while it
// holds one.
class CSaveProgress : public CTransferCallback {
public:
    explicit CSaveProgress(ISaveProgressView* view) : m_view(view) {}

    // Window thread: runs `write` (which reports through this object) on a worker and returns when it is done.
    // Without a view the write runs on the calling thread: there is nothing to pump.
    void Run(const std::function<void()>& write);

    // Writer side: never blocks, never touches the view.
    int IsCancelled() override { return m_cancelled.load() ? 1 : 0; }
    void SetRange(float lower, float upper) override;
    void SetPos(float pos) override;
    // Writer side, holding no engine lock: waits until the window thread has shown the last position and looked
    // for a cancel once more, so a cancel given while the file was being written is honoured before the file
    // replaces anything. True when cancelled.
    bool Settle();

private:
    void PumpOnce();

    ISaveProgressView* m_view;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex.
    bool m_running = false;
    bool m_done = false;
    bool m_rangeChanged = false;
    bool m_settleAsked = false;
    bool m_settled = false;
    float m_lower = 0, m_upper = 0, m_pos = 0;
    bool m_posChanged = false;
};
