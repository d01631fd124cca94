#pragma once
// Reads a driver script and runs its steps in order inside the application's event loop.
// Syntax: one step per line, words separated by blanks, "double quotes" around words with
// blanks (\" and \\ inside them), ${NAME} for environment variables, "#" starts a comment
// line. The first step is "start".

#include "tests/driver/DriverStep.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace drive {

struct ScriptLine {
    int lineNumber = 0;
    QString text;
    QStringList words;
};

// Replaces ${NAME} by the environment variable NAME (empty when unset).
QString ExpandEnvironment(const QString& word);
// Splits a script; FALSE with a message for an unterminated quote.
bool ParseScript(const QString& text, std::vector<ScriptLine>* out, QString* error);

class ScriptRunner : public QObject {
    Q_OBJECT
public:
    ScriptRunner(std::vector<ScriptLine> lines, Context& ctx);
    ~ScriptRunner() override;
    // Runs the steps; returns the process exit code (0 when every step passed).
    int Run();

private:
    void Tick();
    bool RunStepsOutsideLoop();
    void Report(const ScriptLine& line, const Result& r);
    // Tells the watchdog the window thread is alive and the current step moving on.
    void FeedWatchdog();
    // The watchdog thread: ends the run, naming the step, when no step has ended for well over
    // the hang limit (the window thread itself is stuck, so no step can fail).
    void Watch();

    std::vector<ScriptLine> m_lines;
    Context& m_ctx;
    std::atomic<size_t> m_next{0};
    bool m_inStep = false;
    // The step waits, before its first run, for input the program keeps for later to be applied.
    bool m_keptBack = false;
    QElapsedTimer m_blockedSince; // since a tick found the current step inside a modal loop
    QString m_lastTickStep;       // "line N (step)": the step the previous turn ran, for the turn watch
    bool m_failed = false;
    std::thread m_watchdog;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    std::chrono::steady_clock::time_point m_lastReport; // under m_watchMutex
    bool m_watchEnd = false;                            // under m_watchMutex
};

} // namespace drive
