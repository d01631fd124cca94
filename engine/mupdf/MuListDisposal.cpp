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
    std::deque<PdfDisplayList*> lists;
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
        d.wake.wait(lock, [&] { return d.ending || !d.lists.empty(); });
        if (d.lists.empty())
            return; // ending, and nothing left
        PdfDisplayList* list = d.lists.front();
        d.lists.pop_front();
        lock.unlock();
        delete list;
        lock.lock();
        --d.awaiting;
    }
}

} // namespace

namespace mu {

void DisposeLater(PdfDisplayList* list)
{
    if (!list)
        return;
    Disposal& d = SharedDisposal();
    {
        std::lock_guard lock(d.mutex);
        if (!d.ending) {
            if (!d.thread.joinable())
                d.thread = std::thread([&d] { Run(d); });
            d.lists.push_back(list);
            ++d.awaiting;
            d.wake.notify_one();
            return;
        }
    }
    delete list; // the engine is going: nobody waits for this thread any more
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
