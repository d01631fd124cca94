/*
 * Times the engine's pauses while a document is written, and turns each position report into a
 * cancel check.
 */
#include "docview/SaveProgress.h"

void CSavePause::Start(int intervalMs)
{
    m_intervalMs = intervalMs;
    m_start.start();
}

int CSavePause::NeedToPause()
{
    // Without an earlier Start, the first check pauses at once.
    if (!m_start.isValid() || m_start.elapsed() > m_intervalMs) {
        m_start.start();
        return 1;
    }
    return 0;
}

void CSaveProgress::SetRange(float lower, float upper)
{
    if (m_view)
        m_view->SetRange(int(lower), int(upper));
}

void CSaveProgress::SetPos(float pos)
{
    if (!m_view)
        return;
    m_view->SetPos(int(pos));
    if (m_view->PumpAndCheckCancelled())
        m_aborted = 1;
}
