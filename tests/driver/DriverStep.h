#pragma once
// Steps of the scripted driver. Each step file registers its steps with VOREL_DRIVER_STEP; a
// step runs on the UI thread from a timer, so it also runs while a modal dialog's loop is
// active. A step returns Done, Again (run it again after a short pause in which the event loop
// sleeps until something arrives) or Failed with a message. A step that waits for a condition
// checks it and returns WaitFor(): it never sleeps or spins itself, and its only limit is the
// one that stops a hang. A step never turns the event loop itself (processEvents,
// sendPostedEvents): a modal dialog opened from inside it would run its loop inside the step,
// where no later step can answer it. It returns Again and lets the loop turn instead, and sends
// input that may open a dialog from the loop (a zero timer), as the click and key steps do.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

class CVorelPDFApp;
class QWidget;

namespace drive {

enum class Status { Done, Again, Failed };

// How long any one step may wait before the run counts it as hung. Only a hang stops at it: on a
// machine loaded to several times its cores a step takes as long as its work takes. The build
// makes each script's own time limit from it (cmake: VOREL_DRIVE_STEP_LIMIT_S).
#ifndef VOREL_DRIVE_STEP_LIMIT_S
#define VOREL_DRIVE_STEP_LIMIT_S 180
#endif
inline constexpr qint64 kStepLimitMs = qint64(VOREL_DRIVE_STEP_LIMIT_S) * 1000;
// The pause between two checks of a waiting step: long enough that the driver takes no processor
// from the program's workers, short against anything a step waits for.
inline constexpr int kRecheckMs = 3;
// A step's first turns come again at once: input a step sent from a zero timer is delivered
// before them, and its outcome is seen before the program may end.
inline constexpr int kQuickTurns = 2;

struct Result {
    Status status = Status::Done;
    QString message;
    static Result Ok(const QString& m = QString()) { return {Status::Done, m}; }
    static Result Again() { return {Status::Again, {}}; }
    static Result Fail(const QString& m) { return {Status::Failed, m}; }
};

// What steps share: the application, the output folder and a per-step scratch counter.
struct Context {
    CVorelPDFApp* app = nullptr;
    bool running = false; // inside the application's event loop
    QString outDir;
    QString scriptDir;
    int turn = 0;                               // how many times the current step has run (0 on its first run)
    QElapsedTimer stepClock;                    // started when the current step first runs
    int exitCode = 0;                           // the application's exit code once it has ended
    QString Resolve(const QString& path) const; // relative paths go below outDir
    // Milliseconds since the current step first ran: what a step waits on, with a limit that only
    // stops a hang (a count of turns says nothing about time on a loaded machine).
    qint64 Waited() const { return stepClock.elapsed(); }
    bool Hung() const { return Waited() > kStepLimitMs; }
    // A waiting step whose work visibly moves on (a progress window's count) is not hung, however
    // long the whole takes on a loaded machine: the hang limit counts from the last move on, and
    // the runner's watchdog hears of it too.
    void MovedOn()
    {
        stepClock.restart();
        movedOn = true;
    }
    bool movedOn = false; // set by MovedOn, taken by the runner
    // A waiting step that watches its work's progress window passes what the window shows (its
    // text and position, empty when none is up) on every check: a change counts as moving on.
    void NoteProgress(const QString& shown)
    {
        if (turn == 0)
            lastProgress.clear();
        if (shown != lastProgress) {
            lastProgress = shown;
            MovedOn();
        }
    }
    QString lastProgress; // what NoteProgress saw last
    // The turns of the script's loop from WatchTurns on (watch-turns, turns-begin): the longest
    // time between two of them is the longest the window left input waiting. The runner notes
    // every turn; a step's own time counts, as the program's work done inside a step (a zoom, a
    // command's handler reached directly) is the window's too.
    void WatchTurns()
    {
        turnClock.start();
        longestTurnNs = 0;
        turnsSeen = 0;
        longestTurnStep.clear();
    }
    // `step` is the script line whose step ran at the turn before this one: what the window did
    // in between answered it.
    void NoteTurn(const QString& step = {})
    {
        if (!turnClock.isValid())
            return;
        const qint64 elapsed = turnClock.nsecsElapsed();
        if (elapsed > longestTurnNs) {
            longestTurnNs = elapsed;
            longestTurnStep = step;
        }
        turnClock.start();
        ++turnsSeen;
    }
    // "longest turn X ms of N turns, after line L (step)", what the benches read.
    QString TurnReport() const;
    QElapsedTimer turnClock; // invalid while no watch runs
    qint64 longestTurnNs = 0;
    int turnsSeen = 0;
    QString longestTurnStep;
    // The window the user would look at: the active modal dialog or popup, else the main window.
    QWidget* TopWindow() const;
};

// What a waiting step returns while its condition does not hold yet: check again after the
// pause, or fail with `failure` once the step has waited past the hang limit.
inline Result WaitFor(const Context& ctx, const QString& failure)
{
    return ctx.Hung() ? Result::Fail(failure) : Result::Again();
}

using StepFn = std::function<Result(Context& ctx, const QStringList& args)>;

struct StepInfo {
    QString usage;
    StepFn run;
    bool needsRunningApp = true; // false: the step may run before start or after quit
};

std::map<QString, StepInfo>& Steps();

struct Registration {
    Registration(const char* name, const char* usage, StepFn fn, bool needsRunningApp = true)
    {
        Steps()[QString::fromLatin1(name)] = StepInfo{QString::fromLatin1(usage), std::move(fn), needsRunningApp};
    }
};

// Parses a number in decimal or 0x hex; FALSE when it is not one.
bool ParseUInt(const QString& text, unsigned* out);

} // namespace drive

#define VOREL_DRIVE_CAT2(a, b) a##b
#define VOREL_DRIVE_CAT(a, b) VOREL_DRIVE_CAT2(a, b)
// Registers a step: VOREL_DRIVER_STEP("name", "name <args>", [](drive::Context&, const QStringList&) {...});
// (__COUNTER__, not the line: several step files may compile as one unity batch.)
#define VOREL_DRIVER_STEP(...) static drive::Registration VOREL_DRIVE_CAT(vorelDriveStep_, __COUNTER__)(__VA_ARGS__)
