#include "engine/mupdf/MuListDisposal.h"

#include "engine/PdfRender.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#endif

namespace {

struct Disposal {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> drops;
    std::thread thread;
    bool ending = false;
    int awaiting = 0; // handed over, not yet deleted

    // A process that ends with the engine still loaded (a test program) ends the thread here.
    ~Disposal()
    {
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

Disposal& SharedDisposal()
{
    static Disposal disposal;
    return disposal;
}

void Run(Disposal& d)
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), "list-drop");
#endif
    std::unique_lock lock(d.mutex);
    for (;;) {
        d.wake.wait(lock, [&] { return d.ending || !d.drops.empty(); });
        if (d.drops.empty())
            return; // ending, and nothing left
        std::function<void()> drop = std::move(d.drops.front());
        d.drops.pop_front();
        lock.unlock();
        drop();
        drop = nullptr; // what it held goes here too, not under the lock
        lock.lock();
        --d.awaiting;
    }
}

} // namespace

namespace mu {

void DisposeLater(PdfDisplayList* list)
{
    if (list)
        DropLater([list] { delete list; });
}

void DropLater(std::function<void()> drop)
{
    Disposal& d = SharedDisposal();
    {
        std::lock_guard lock(d.mutex);
        if (!d.ending) {
            if (!d.thread.joinable())
                d.thread = std::thread([&d] { Run(d); });
            d.drops.push_back(std::move(drop));
            ++d.awaiting;
            d.wake.notify_one();
            return;
        }
    }
    drop(); // the engine is going: nobody waits for this thread any more
}

void EndDisposal()
{
    Disposal& d = SharedDisposal();
    std::thread thread;
    {
        std::lock_guard lock(d.mutex);
        d.ending = true;
        thread = std::move(d.thread);
    }
    d.wake.notify_all();
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(d.mutex);
    d.ending = false; // a later load starts it again
}

int ListsAwaitingDisposal()
{
    Disposal& d = SharedDisposal();
    std::lock_guard lock(d.mutex);
    return d.awaiting;
}

} // namespace mu
