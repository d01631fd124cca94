/*
 * Turns a failed check into text made of the check's name, the fault and a demangled stack, writes
 * it to the error stream at once and keeps it in a list for the process. Threads may report at the
 * same time: the list is used under its mutex, and the strict flag is atomic.
 */
#include "platform/LockReports.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <utility>

namespace vorel::lockcheck {

namespace {

struct Kept {
    std::mutex mutex;
    std::vector<std::string> reports;
};

std::atomic<bool>& TheStrictness()
{
    static std::atomic<bool> strict{false}; // the check's own setting, in the test builds only
    return strict;
}

Kept& TheReports()
{
    static Kept kept; // the check's own list, in the test builds only
    return kept;
}

// "binary(mangled+0x12) [0x...]" with the name demangled where it can be.
std::string Frame(const char* symbol)
{
    std::string line(symbol);
    const size_t open = line.find('('), plus = line.find('+', open);
    // A frame without a symbol name, such as app(+0x12), is left as it is.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return line;
    // In app(_Z3foov+0x12) open is 3 and plus is 11, so the name is _Z3foov and the line becomes
    // app(foo()+0x12).
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name)
        return line;
    return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

std::string StackFrom(int skip)
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    return skip < n ? FramesText(frames + skip, n - skip) : std::string();
}

} // namespace

std::string FramesText(void* const* frames, int count)
{
    // backtrace_symbols gives one allocated block holding the array and its strings, so one free
    // is enough; when it gives null, each frame is shown as a question mark.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "    " + (symbols ? Frame(symbols.get()[i]) : std::string("?")) + "\n";
    return text;
}

bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void SetStrict(bool strict) { TheStrictness().store(strict); }

bool Strict() { return TheStrictness().load(); }

void Report(const std::string& what, const char* check)
{
    // The first frames are StackFrom's and Report's own.
    const std::string report = std::string(check) + ": " + what + "\n" + StackFrom(2);
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    Kept& kept = TheReports();
    std::lock_guard guard(kept.mutex);
    kept.reports.push_back(report);
}

std::vector<std::string> Reports()
{
    Kept& kept = TheReports();
    std::lock_guard guard(kept.mutex);
    return kept.reports;
}

std::vector<std::string> TakeReports()
{
    Kept& kept = TheReports();
    std::lock_guard guard(kept.mutex);
    // Taking and emptying happen under one lock, so a report made meanwhile is either in this
    // result or left for the next.
    return std::exchange(kept.reports, {});
}

} // namespace vorel::lockcheck
