#include "engine/mupdf/MuListDisposal.h"

#include "engine/PdfRender.h"
#include "engine/mupdf/MuContext.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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

// What was let go of while the program ends, kept undone: the process's end takes it, in a moment,
// without the frees (a second for heavy pages' paragraphs and objects) that would keep the quit
// waiting. Never destroyed, so that none of it is freed at the exit either; reachable, so that
// the leak check does not count it. Guarded by the disposal's mutex.
std::vector<std::function<void()>>& LeftToTheEnd()
{
    static auto* left = new std::vector<std::function<void()>>;
    return *left;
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
        if (ProgramEnding()) {
            LeftToTheEnd().push_back(std::move(drop));
            return;
        }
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
        if (ProgramEnding()) {
            // Only the drop under way is waited for; the rest is left to the process's end.
            for (auto& drop : d.drops)
                LeftToTheEnd().push_back(std::move(drop));
            d.awaiting -= int(d.drops.size());
            d.drops.clear();
        }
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
