/*
 * Runs a write on a worker thread and shows its progress from the calling thread. The writer
 * leaves range and position as flagged values under one mutex; the calling thread wakes, takes
 * them and passes them to the view with the mutex released. Settle makes the writer wait for one
 * such round, and a cancel travels back through an atomic flag.
 */
#include "document/SaveProgress.h"

#include <chrono>
#include <exception>
#include <thread>

namespace {
// How often the window thread pumps while nothing is reported: a frame or two, so the popup stays live.
constexpr auto kPumpInterval = std::chrono::milliseconds(30);
} // namespace

void CSavePause::Start(int intervalMs)
{
    m_intervalMs = intervalMs;
    m_start.start();
}

int CSavePause::NeedToPause()
{
    // A timer that was never started also answers 1 and starts here.
    if (!m_start.isValid() || m_start.elapsed() > m_intervalMs) {
        m_start.start();
        return 1;
    }
    return 0;
}

void CSaveProgress::SetRange(float lower, float upper)
{
    std::lock_guard lock(m_mutex);
    m_lower = lower;
    m_upper = upper;
    m_rangeChanged = true;
    m_changed.notify_all();
}

void CSaveProgress::SetPos(float pos)
{
    std::lock_guard lock(m_mutex);
    m_pos = pos;
    m_posChanged = true;
    m_changed.notify_all();
}

bool CSaveProgress::Settle()
{
    std::unique_lock lock(m_mutex);
    // Without a running loop nobody would set m_settled, and the wait below would never end.
    if (!m_running)
        return m_cancelled.load();
    m_settleAsked = true;
    m_settled = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_settled; });
    return m_cancelled.load();
}

void CSaveProgress::PumpOnce()
{
    std::unique_lock lock(m_mutex);
    const bool rangeChanged = std::exchange(m_rangeChanged, false);
    const bool posChanged = std::exchange(m_posChanged, false);
    // Read under the same lock as the position, so what was set before Settle is shown before the
    // writer is released.
    const bool settling = m_settleAsked;
    const float lower = m_lower, upper = m_upper, pos = m_pos;
    lock.unlock();

    if (rangeChanged)
        m_view->SetRange(int(lower), int(upper));
    if (posChanged)
        m_view->SetPos(int(pos));
    if (m_view->PumpAndCheckCancelled())
        m_cancelled = true;

    if (settling) {
        lock.lock();
        m_settleAsked = false;
        m_settled = true;
        m_changed.notify_all();
    }
}

void CSaveProgress::Run(const std::function<void()>& write)
{
    if (!m_view) {
        write();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
        m_done = false;
    }
    std::exception_ptr failure;
    std::thread writer([&] {
        try {
            write();
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is kept and
            // rethrown after the join.
            failure = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, kPumpInterval,
                               [this] { return m_done || m_settleAsked || m_posChanged || m_rangeChanged; });
            if (m_done)
                break;
        }
        PumpOnce();
    }
    writer.join();
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    // The loop breaks on m_done without pumping, so a last position still waiting is shown here;
    // after the join no lock is needed.
    if (m_posChanged)
        m_view->SetPos(int(m_pos));
    if (failure)
        std::rethrow_exception(failure);
}
