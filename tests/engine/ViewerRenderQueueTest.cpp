// The viewer's worker queue: priority order, abort before and during a run, shut-down with work
// still queued.
#include "engine/mupdf/viewer/ViewerRenderQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

using vorel::viewer::ViewerRenderQueue;

TEST(ViewerRenderQueue, RunsByPriorityAndSkipsAbortedJobs)
{
    ViewerRenderQueue queue(1);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::promise<void> started;
    // The only worker waits here, so everything below is queued before anything else runs.
    queue.Submit(0, [&, gate](const std::atomic<int>&) {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait();

    std::mutex m;
    std::vector<int> order;
    auto record = [&](int id) {
        return [&, id](const std::atomic<int>&) {
            std::lock_guard lock(m);
            order.push_back(id);
        };
    };
    queue.Submit(30, record(30));
    auto dropped = queue.Submit(10, record(10));
    queue.Submit(20, record(20));
    auto raised = queue.Submit(40, record(5));
    queue.Submit(20, record(21)); // equal priorities keep their order
    queue.Abort(dropped);
    queue.Reprioritise(raised, 5);
    EXPECT_TRUE(dropped->finished);
    EXPECT_EQ(dropped->abort.load(), 1);

    release.set_value();
    queue.Drain();
    EXPECT_EQ(order, (std::vector<int>{5, 20, 21, 30}));
}

TEST(ViewerRenderQueue, AbortReachesARunningJobAndShutDownDropsTheRest)
{
    std::atomic<int> ran{0};
    std::atomic<bool> sawAbort{false};
    {
        ViewerRenderQueue queue(2);
        std::promise<void> started;
        auto running = queue.Submit(0, [&](const std::atomic<int>& abort) {
            started.set_value();
            while (!abort.load()) // a render polling its abort flag
                std::this_thread::yield();
            sawAbort = true;
        });
        started.get_future().wait();
        queue.Abort(running);
        queue.Drain();
        EXPECT_TRUE(sawAbort);
        EXPECT_TRUE(running->finished);

        std::promise<void> bothStarted[2];
        for (int i = 0; i < 2; ++i)
            queue.Submit(0, [&, i](const std::atomic<int>& abort) {
                bothStarted[i].set_value();
                while (!abort.load())
                    std::this_thread::yield();
            });
        for (auto& p : bothStarted)
            p.get_future().wait();
        for (int i = 0; i < 50; ++i)
            queue.Submit(1, [&](const std::atomic<int>&) { ++ran; });
        // Both workers are busy until aborted: the destructor must abort them, drop the queued
        // jobs and join, rather than wait for work that would never end.
    }
    EXPECT_EQ(ran.load(), 0);
}

TEST(ViewerRenderQueue, HaltStopsEveryLiveQueueAtOnceAndSparesLaterOnes)
{
    std::atomic<int> ran{0};
    ViewerRenderQueue pageView(1), thumbnails(1);
    std::promise<void> started[2];
    std::atomic<int> stopped{0};
    ViewerRenderQueue* queues[] = {&pageView, &thumbnails};
    for (int i = 0; i < 2; ++i) {
        queues[i]->Submit(0, [&, i](const std::atomic<int>& abort) {
            started[i].set_value();
            while (!abort.load())
                std::this_thread::yield();
            ++stopped;
        });
        queues[i]->Submit(1, [&](const std::atomic<int>&) { ++ran; });
    }
    for (auto& p : started)
        p.get_future().wait();
    EXPECT_FALSE(ViewerRenderQueue::AllHalted());
    ViewerRenderQueue::HaltAll();
    EXPECT_TRUE(ViewerRenderQueue::AllHalted());
    // Both running jobs are told at once, not as each queue goes; what was queued never runs,
    // and what comes later is stopped as it arrives.
    pageView.Drain();
    thumbnails.Drain();
    EXPECT_EQ(stopped.load(), 2);
    auto late = pageView.Submit(0, [&](const std::atomic<int>&) { ++ran; });
    EXPECT_TRUE(late->finished);
    EXPECT_EQ(late->abort.load(), 1);
    pageView.Drain();
    EXPECT_EQ(ran.load(), 0);
    // A queue made afterwards (the program started again in the same process) works as usual.
    ViewerRenderQueue next(1);
    EXPECT_FALSE(ViewerRenderQueue::AllHalted());
    next.Submit(0, [&](const std::atomic<int>&) { ++ran; });
    next.Drain();
    EXPECT_EQ(ran.load(), 1);
}
