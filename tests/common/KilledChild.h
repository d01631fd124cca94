#pragma once
// Work killed in the middle: the test program runs one of its own disabled cases as a child, which
// starts the work and says "ready" once its files exist, and kills it there with SIGKILL, as a
// crash or a kill by the user would end it.

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace vtest {

// In the child: says that the work has its files now, and waits to be killed.
[[noreturn]] inline void ReadyToBeKilled()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

// Runs the disabled case `test` ("Suite.DISABLED_Child") of this program with `env` added to the
// environment until it is ready, then kills it. Empty when that went so; else why not, with what
// the child said.
inline QString KillChildWhenReady(const QString& test, const QProcessEnvironment& env)
{
    QProcess child;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    child.setProcessEnvironment(all);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"});
    if (!child.waitForStarted(kHangLimitMs))
        return QStringLiteral("the child did not start");
    QByteArray said;
    WaitUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("ready") || child.state() != QProcess::Running;
    });
    if (!said.contains("ready")) {
        child.kill();
        child.waitForFinished(kHangLimitMs);
        return QString::fromLocal8Bit(said + child.readAllStandardError());
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    if (!child.waitForFinished(kHangLimitMs))
        return QStringLiteral("the killed child did not end");
    return {};
}

} // namespace vtest
