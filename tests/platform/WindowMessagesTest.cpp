/*
 * Checks how a window receives sent and posted messages and timer ticks, and how it finds controls
 * by id. RecordingWnd notes what its handlers are given, and the tests compare those notes. The
 * notes have no lock, so they rely on handlers running on the window's own thread even when a
 * worker sends or posts.
 */
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "tests/common/TestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr UINT WM_TEST_PING = WM_USER + 7;

class RecordingWnd : public CWnd {
public:
    RecordingWnd()
    {
        // Doubling the LPARAM gives senders a result to check: 21 comes back as 42. Each message
        // overwrites threadOk, so it speaks for the last one only.
        OnMessage(WM_TEST_PING, [this](WPARAM w, LPARAM l) {
            received.push_back(int(w));
            threadOk = QThread::currentThread() == thread();
            return LRESULT(l * 2);
        });
    }
    std::vector<int> received;
    bool threadOk = false;
    std::vector<UINT_PTR> timerFires;

protected:
    void OnTimer(UINT_PTR id) override
    {
        timerFires.push_back(id);
        if (id == 2)
            KillTimer(2); // killing a timer from its own tick is safe
    }
};

TEST(WindowMessages, SendRunsNowAndReturnsTheResult)
{
    RecordingWnd w;
    EXPECT_EQ(w.SendMessage(WM_TEST_PING, 5, 21), 42);
    ASSERT_EQ(w.received.size(), 1u);
    EXPECT_EQ(w.received[0], 5);
}

TEST(WindowMessages, PostFromWorkerThreadsArrivesOnTheWindowThreadInOrder)
{
    RecordingWnd w;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            w.PostMessage(WM_TEST_PING, WPARAM(i), 0);
    });
    // With the worker finished before events run, all 50 messages are already queued, and the
    // empty list shows that posting alone calls no handler.
    worker.join();
    EXPECT_TRUE(w.received.empty()) << "posted messages must wait for the event loop";
    vtest::ProcessEvents();
    ASSERT_EQ(w.received.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(w.received[i], i);
    EXPECT_TRUE(w.threadOk);
}

TEST(WindowMessages, SendFromWorkerThreadBlocksUntilHandled)
{
    RecordingWnd w;
    std::atomic<LRESULT> result{0};
    std::thread worker([&] { result = w.SendMessage(WM_TEST_PING, 1, 4); });
    // The wait must come before the join: the worker is blocked until this thread handles its
    // message. Zero can mean "no answer yet" because the expected result is 4 * 2 = 8.
    EXPECT_TRUE(vtest::WaitUntil([&] { return result != 0; }));
    worker.join();
    EXPECT_EQ(result.load(), 8);
    EXPECT_TRUE(w.threadOk);
}

TEST(WindowMessages, MessagePostedToADestroyedWindowIsDropped)
{
    auto* w = new RecordingWnd;
    RecordingWnd alive;
    w->PostMessage(WM_TEST_PING, 1, 0);
    alive.PostMessage(WM_TEST_PING, 2, 0);
    delete w;
    vtest::ProcessEvents(); // must not touch the deleted window
    // The queue went on past the dropped message: the live window's message arrived, once.
    EXPECT_EQ(alive.received, std::vector<int>{2});
}

TEST(WindowTimers, TimersFireByIdAndStopWhenKilled)
{
    RecordingWnd w;
    w.SetTimer(1, 1);
    w.SetTimer(2, 1);
    (void)vtest::WaitUntil([&] { return std::count(w.timerFires.begin(), w.timerFires.end(), 1u) >= 3; });
    // Three ticks of timer 1 give timer 2, set to the same interval, time to fire again if its
    // kill had failed.
    EXPECT_GE(std::count(w.timerFires.begin(), w.timerFires.end(), 1u), 3);
    EXPECT_EQ(std::count(w.timerFires.begin(), w.timerFires.end(), 2u), 1) << "timer 2 was killed on its first tick";
    EXPECT_TRUE(w.KillTimer(1));
    EXPECT_FALSE(w.KillTimer(1));
    EXPECT_FALSE(w.HasTimer(2));
}

TEST(WindowTree, DialogItemsAreFoundByControlId)
{
    CWnd parent;
    auto* a = new CWnd(&parent);
    auto* inner = new CWnd(a);
    a->SetDlgCtrlID(1001);
    inner->SetDlgCtrlID(1002);
    EXPECT_EQ(parent.GetDlgItem(1001), a);
    // The second control is a grandchild of parent, so the lookup has to go below direct children.
    EXPECT_EQ(parent.GetDlgItem(1002), inner);
    EXPECT_EQ(parent.GetDlgItem(9), nullptr);
    EXPECT_EQ(inner->GetParent(), a);
}

} // namespace
