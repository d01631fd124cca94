/*
 * Repeats a piece of work under the document's lock until a try ends without a change calling it
 * off. The loop takes a mark once changes are over, and RunOnce checks it before, during and after
 * the work. Being called off is reported apart from the answer, so a refusal or library error
 * alone is not retried. Since `run` may be called several times, it must start by clearing what an
 * earlier try gathered.
 */
#include "engine/mupdf/MuRecordingRun.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuStoppableDevice.h"
#include <optional>

namespace {

bool StopAsked(const std::atomic<int>* stop) { return stop && stop->load(std::memory_order_relaxed) != 0; }

// One try of RunAsRecording: *calledOff when a change called it off (the run's result is void).
bool RunOnce(MuDocMutex& mutex, const std::atomic<int>* stop, unsigned mark, bool* calledOff,
             const std::function<bool(fz_context*, fz_cookie*)>& run)
{
    auto windowCalledOff = [&] {
        const bool off = stop && mutex.CalledOff(mark);
        if (off)
            *calledOff = true;
        return off;
    };
    // Called off while another thread held the document (another pane's recording of a heavy page,
    // say): nothing to do any more, and the worker is free at once.
    if (!stop)
        mutex.lock();
    else if (!mutex.LockUnlessStopped(stop, mark)) {
        // The lock was not taken, for a stop or for a change: this records which, so the caller
        // knows whether to retry.
        windowCalledOff();
        return false;
    }
    std::unique_lock<MuDocMutex> lock(mutex, std::adopt_lock);
    if (StopAsked(stop) || windowCalledOff())
        return false;
    // Declared after the lock, so it ends before the lock is released.
    std::optional<MuDocMutex::RecordingHold> hold;
    if (stop)
        hold.emplace(mutex, mark);
    fz_cookie cookie = {};
    bool ok = false;
    {
        std::optional<mu::CookieWatch> watch;
        if (stop)
            watch.emplace([&] { return StopAsked(stop) || mutex.CalledOff(mark); }, &cookie);
        try {
            ok = run(mu::Ctx(), &cookie);
        } catch (const mu::Error&) {
            ok = false;
        }
    }
    // Looked at before `ok`: even a run that answered true is void if a change came meanwhile.
    if (windowCalledOff())
        return false;
    return ok && !std::atomic_ref<int>(cookie.abort).load() && !StopAsked(stop);
}

} // namespace

bool mu::RunAsRecording(MuDocMutex& mutex, const std::atomic<int>* stop,
                        const std::function<bool(fz_context*, fz_cookie*)>& run)
{
    if (!mu::BaseContext() || StopAsked(stop))
        return false;
    std::optional<MuDocMutex::RecordingUnderway> underway;
    if (stop)
        underway.emplace(mutex);
    for (;;) {
        unsigned mark = 0;
        if (stop) {
            if (!mutex.WaitForChanges(stop))
                return false;
            // Read before locking, so a change arriving between here and the lock still counts.
            mark = mutex.RecordingMark();
        }
        bool calledOff = false;
        const bool ok = RunOnce(mutex, stop, mark, &calledOff, run);
        // Without `stop` this flag stays false, so the loop makes one pass.
        if (!calledOff)
            return ok;
    }
}

bool mu::RunAsRecording(MuPage& page, const std::atomic<int>* stop,
                        const std::function<void(fz_context*, MuPage&, fz_cookie*)>& run)
{
    return RunAsRecording(page.DocMutex(), stop, [&](fz_context* ctx, fz_cookie* cookie) {
        // Asked under the lock and again on each try, since a change may have altered the page.
        if (!page.Pdf())
            return false;
        run(ctx, page, cookie);
        return true;
    });
}
