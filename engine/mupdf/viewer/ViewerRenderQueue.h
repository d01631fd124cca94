#pragma once
// Worker threads for the viewer. Jobs run in priority order (lower first); each carries an abort
// flag that the viewer raises when the job's result would no longer be used. The library context
// of every worker is its own clone (made on the worker's first engine call).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorel::viewer {

struct RenderJob {
    std::atomic<int> abort{0};
    std::atomic<bool> finished{false};
    int64_t priority = 0;
    uint64_t order = 0; // FIFO among equal priorities
    std::function<void(const std::atomic<int>& abort)> run;
};

class ViewerRenderQueue {
public:
    explicit ViewerRenderQueue(int threads);
    ~ViewerRenderQueue(); // drops what is queued, aborts what runs, and joins the workers

    ViewerRenderQueue(const ViewerRenderQueue&) = delete;
    ViewerRenderQueue& operator=(const ViewerRenderQueue&) = delete;

    std::shared_ptr<RenderJob> Submit(int64_t priority, std::function<void(const std::atomic<int>&)> run);
    // Raises the job's abort flag and takes it off the queue when it has not started.
    void Abort(const std::shared_ptr<RenderJob>& job);
    // Changes the priority of a queued job.
    void Reprioritise(const std::shared_ptr<RenderJob>& job, int64_t priority);
    // Waits until no job is queued or running (used at shut-down and by tests).
    void Drain();
    // Stops every live queue at once, as the program ends: what is queued is dropped, what runs
    // is told to stop, and later jobs are stopped as they arrive. The workers of every view then
    // end their current step together, not one view's after another's as the views go.
    static void HaltAll();
    // Whether every live queue was halted (false when none lives).
    static bool AllHalted();

private:
    void workerMain();
    void halt();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<RenderJob>> queue_; // unordered; picked by priority
    std::vector<std::shared_ptr<RenderJob>> running_;
    uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    bool halted_ = false;                // every job is stopped as it is submitted
    std::atomic<bool> haltedNow_{false}; // the same, read by the workers' allocations
    std::vector<std::thread> workers_;
};

} // namespace vorel::viewer
