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
    // Runs the steps; returns the process exit code (0 when every step passed).
    int Run();

private:
    void Tick();
    bool RunStepsOutsideLoop();
    void Report(const ScriptLine& line, const Result& r);

    std::vector<ScriptLine> m_lines;
    Context& m_ctx;
    size_t m_next = 0;
    // How long a step may stay inside a modal loop it entered before the run fails.
    static constexpr qint64 kBlockedLimitMs = 60000;
    bool m_inStep = false;
    QElapsedTimer m_blockedSince; // since a tick found the current step inside a modal loop
    bool m_failed = false;
};

} // namespace drive
