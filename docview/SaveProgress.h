#pragma once
// The engine's pause check and progress sink while a document is written.

#include "engine/EngineCallbacks.h"

#include <QElapsedTimer>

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

class CSaveProgress : public CTransferCallback {
public:
    explicit CSaveProgress(ISaveProgressView* view) : m_view(view) {}
    int IsCancelled() override { return m_aborted; }
    void SetRange(float lower, float upper) override;
    void SetPos(float pos) override;

private:
    ISaveProgressView* m_view;
    int m_aborted = 0;
};
