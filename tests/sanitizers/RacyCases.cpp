// Deliberately racy cases (and one without a race) for the thread-sanitizer stage's self-check (scripts/sanitize.sh
// runs each with the stage's own options and suppressions and expects a report). Each is a race of a kind that happens
// where the program's threads meet the toolkit's: the stage must fail on it.
//   racy_cases pool            a runnable on the toolkit's thread pool and the window thread both
//                              write one value (the start page's thumbnails and the print
//                              preview run on such pools)
//   racy_cases event-loop      a worker and a handler the event loop calls on the window thread
//                              write one value, with no hand-over between them
//   racy_cases shared-release  a worker reads an object through a plain pointer while the window
//                              thread drops the last shared pointer to it
//   racy_cases handed-over     values handed over properly, through queued calls from a worker to
//                              the window thread and through the pool's tasks and its wait: no
//                              report may come of it
// Anything else prints the usage and exits 2. Each case exits 0 when it ran: the report is the
// sanitizer's to make.
#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Written by both sides of every case without a lock or an atomic (volatile, so that the compiler
// keeps stores nothing reads).
volatile int g_shared = 0;

__attribute__((noinline)) void WriteShared(int value) { g_shared = value; }

// Turns a flag without ordering anything else: relaxed atomics give the sanitizer no
// happens-before, so the plain accesses around them stay unordered.
void WaitFor(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

int PoolRace()
{
    QThreadPool pool;
    std::atomic<bool> started{false};
    pool.start([&] {
        WriteShared(1);
        started.store(true, std::memory_order_relaxed);
    });
    WaitFor(started);
    WriteShared(2);
    pool.waitForDone();
    return 0;
}

int EventLoopRace(QCoreApplication& app)
{
    std::atomic<bool> written{false};
    std::thread worker([&] {
        WriteShared(1);
        written.store(true, std::memory_order_relaxed);
    });
    QTimer::singleShot(0, &app, [&] {
        WaitFor(written);
        WriteShared(2);
        app.quit();
    });
    app.exec();
    worker.join();
    return 0;
}

struct Page {
    int number = 7;
};

__attribute__((noinline)) int ReadNumber(const Page* page) { return page->number; }

int SharedReleaseRace()
{
    auto page = std::make_shared<Page>();
    const Page* plain = page.get();
    std::atomic<bool> released{false};
    std::atomic<int> seen{0};
    std::thread worker([&] {
        WaitFor(released);
        // A use after the last release: the pointer no longer owns anything.
        seen.store(ReadNumber(plain), std::memory_order_relaxed);
    });
    page.reset();
    released.store(true, std::memory_order_relaxed);
    worker.join();
    return seen.load() == -1 ? 1 : 0;
}

// Each worker's call carries its own page to the window thread, which reads it there; then pooled
// tasks fill slots the window thread reads after waiting for the pool.
int HandedOver(QCoreApplication& app)
{
    int sum = 0;
    std::thread worker([&] {
        for (int i = 1; i <= 100; ++i) {
            auto page = std::make_shared<Page>();
            page->number = i;
            QMetaObject::invokeMethod(
                &app,
                [page, &sum, &app] {
                    sum += page->number;
                    if (page->number == 100)
                        app.quit();
                },
                Qt::QueuedConnection);
        }
    });
    app.exec();
    worker.join();
    QThreadPool pool;
    std::vector<int> squares(8);
    for (int i = 0; i < 8; ++i)
        pool.start([&squares, i] { squares[i] = i * i; });
    pool.waitForDone();
    for (int square : squares)
        sum += square;
    return sum == 5050 + 140 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "pool") == 0)
        return PoolRace();
    if (std::strcmp(which, "event-loop") == 0)
        return EventLoopRace(app);
    if (std::strcmp(which, "shared-release") == 0)
        return SharedReleaseRace();
    if (std::strcmp(which, "handed-over") == 0)
        return HandedOver(app);
    std::fprintf(stderr, "usage: racy_cases pool|event-loop|shared-release|handed-over\n");
    return 2;
}
