#pragma once
// Steps of the scripted driver. Each step file registers its steps with VOREL_DRIVER_STEP; a
// step runs on the UI thread from a zero timer, so it also runs while a modal dialog's loop is
// active. A step returns Done, Again (run it again on the next turn of the event loop) or
// Failed with a message. A step never turns the event loop itself (processEvents,
// sendPostedEvents): a modal dialog opened from inside it would run its loop inside the step,
// where no later step can answer it. It returns Again and lets the loop turn instead, and sends
// input that may open a dialog from the loop (a zero timer), as the click and key steps do.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class CVorelPDFApp;
class QWidget;

namespace drive {

enum class Status { Done, Again, Failed };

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
    // The window the user would look at: the active modal dialog or popup, else the main window.
    QWidget* TopWindow() const;
};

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
