#include "engine/mupdf/viewer/ViewerRenderQueue.h"

#include "engine/mupdf/MuContext.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vorel::viewer {

namespace {

constexpr int kWorkerNice = 5;

// The queues alive in the process, for HaltAll.
struct LiveQueues {
    std::mutex mutex;
    std::vector<ViewerRenderQueue*> queues;
};

LiveQueues& Live()
{
    static LiveQueues live;
    return live;
}

} // namespace

ViewerRenderQueue::ViewerRenderQueue(int threads)
{
    threads = std::max(1, threads);
    workers_.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { workerMain(); });
    std::lock_guard lock(Live().mutex);
    Live().queues.push_back(this);
}

ViewerRenderQueue::~ViewerRenderQueue()
{
    {
        std::lock_guard lock(Live().mutex);
        auto& queues = Live().queues;
        queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& job : queue_)
            job->abort = 1;
        queue_.clear();
        // Running renders stop at their next abort check instead of finishing.
        for (auto& job : running_)
            job->abort = 1;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

void ViewerRenderQueue::HaltAll()
{
    std::lock_guard lock(Live().mutex);
    for (ViewerRenderQueue* queue : Live().queues)
        queue->halt();
}

bool ViewerRenderQueue::AllHalted()
{
    std::lock_guard lock(Live().mutex);
    const auto& queues = Live().queues;
    return !queues.empty() &&
           std::all_of(queues.begin(), queues.end(), [](ViewerRenderQueue* queue) { return queue->haltedNow_.load(); });
}

void ViewerRenderQueue::halt()
{
    std::lock_guard lock(mutex_);
    halted_ = true;
    haltedNow_ = true;
    for (auto& job : queue_) {
        job->abort = 1;
        job->finished = true;
    }
    queue_.clear();
    for (auto& job : running_)
        job->abort = 1;
    if (running_.empty())
        idle_.notify_all();
}

std::shared_ptr<RenderJob> ViewerRenderQueue::Submit(int64_t priority, std::function<void(const std::atomic<int>&)> run)
{
    auto job = std::make_shared<RenderJob>();
    job->priority = priority;
    job->run = std::move(run);
    {
        std::lock_guard lock(mutex_);
        if (halted_) {
            job->abort = 1;
            job->finished = true;
            return job;
        }
        job->order = nextOrder_++;
        queue_.push_back(job);
    }
    wake_.notify_one();
    return job;
}

void ViewerRenderQueue::Abort(const std::shared_ptr<RenderJob>& job)
{
    if (!job)
        return;
    job->abort = 1;
    std::lock_guard lock(mutex_);
    auto it = std::find(queue_.begin(), queue_.end(), job);
    if (it != queue_.end()) {
        queue_.erase(it);
        job->finished = true;
    }
}

void ViewerRenderQueue::Reprioritise(const std::shared_ptr<RenderJob>& job, int64_t priority)
{
    std::lock_guard lock(mutex_);
    job->priority = priority;
}

void ViewerRenderQueue::Drain()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_.empty(); });
}

void ViewerRenderQueue::workerMain()
{
#ifdef __linux__
    // Background work: the user-interface thread (and the threads it waits on while painting)
    // should win the processor whenever it wants it.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kWorkerNice);
    pthread_setname_np(pthread_self(), "page-render"); // told apart from the window thread in profiles
#endif
    // Once the program ends, a render stops at its next picture, not at the end of its band: an
    // indexed image converted whole before it is scaled down holds a band for a second or more.
    mu::RefuseLargeBlocksWhen(&haltedNow_);
    for (;;) {
        std::shared_ptr<RenderJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            auto best = std::min_element(queue_.begin(), queue_.end(), [](const auto& a, const auto& b) {
                return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
            });
            job = *best;
            queue_.erase(best);
            running_.push_back(job);
        }
        if (!job->abort)
            job->run(job->abort);
        job->run = nullptr; // drop captured references on the worker, before the job is marked done
        job->finished = true;
        {
            std::lock_guard lock(mutex_);
            running_.erase(std::find(running_.begin(), running_.end(), job));
            if (queue_.empty() && running_.empty())
                idle_.notify_all();
        }
    }
}

} // namespace vorel::viewer
