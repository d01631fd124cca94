#pragma once
// Running an external program to its end, shared by the test programs, the test servers and the
// scripted driver (header only: the servers and the driver do not link the test support library).

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vtest {

// How long a test waits for an external program before it counts as hung: below the test's own
// limit (300 s), so that the failure names the program.
constexpr int kToolHangLimitMs = 240000;

// Starts program with args in p (set up by the caller: channels, working folder) and waits until
// it ends. A program takes as long as its work needs on a loaded machine: only one still running
// after hangMs is killed, and what it had written is not its answer. FALSE with the reason in
// *failure when it does not start or end; its exit code and output are the caller's to judge.
inline bool RunToEnd(QProcess& p, const QString& program, const QStringList& args, int hangMs, QString* failure)
{
    p.start(program, args);
    if (!p.waitForStarted(hangMs)) {
        *failure = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return false;
    }
    if (!p.waitForFinished(hangMs)) {
        p.kill();
        p.waitForFinished(-1);
        *failure = QStringLiteral("%1 did not end within %2 s").arg(program).arg(hangMs / 1000);
        return false;
    }
    return true;
}

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs an external program (qpdf, pdftotext, mutool ...) and waits for it to end. A program that
// does not start or end (within the hang limit, then killed) gives exit code -1, no output and
// the reason in err.
inline ProcessResult RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    ProcessResult r;
    if (!RunToEnd(p, program, args, kToolHangLimitMs, &r.err))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace vtest
