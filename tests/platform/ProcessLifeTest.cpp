// Waiting for an external program by its signs of life: one that works, reads or writes, itself or
// through a command it ran, is waited for however long it takes; only one that shows none for the
// stall limit is killed.
#include "platform/ProcessLife.h"
#include "tests/common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProcessLife, OnlyAProgramWithoutSignsOfLifeCountsAsHung)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lines = dir.filePath(QStringLiteral("lines.txt"));
    ASSERT_FALSE(vtest::WriteTestFile(lines, QByteArray("line\n").repeated(12)).isEmpty());
    const int stallMs = 1000;
    struct Case {
        const char* what;
        QString script;
        ProcessEnd end;
        int exitCode;
        QByteArray errors;
        int atLeastMs; // how long it lasts at the least: past the limit, so a wrong verdict would show
    } cases[] = {
        {"silent", QStringLiteral("exec sleep 600"), ProcessEnd::Hung, 0, {}, stallMs},
        {"busy without output",
         QStringLiteral("end=$((SECONDS+3)); while [ $SECONDS -lt $end ]; do :; done"),
         ProcessEnd::Finished,
         0,
         {},
         2 * stallMs},
        {"a dot now and then", QStringLiteral("for i in $(seq 12); do printf . >&2; sleep 0.25; done"),
         ProcessEnd::Finished, 0, QByteArray(12, '.'), 2 * stallMs},
        // It shows no life of its own while it waits for the command it ran.
        {"waits for a busy command",
         QStringLiteral("bash -c 'end=$((SECONDS+3)); while [ $SECONDS -lt $end ]; do :; done'; true"),
         ProcessEnd::Finished,
         0,
         {},
         2 * stallMs},
        {"reads its input slowly",
         QStringLiteral("while read -r line; do sleep 0.25; done < '%1'").arg(lines),
         ProcessEnd::Finished,
         0,
         {},
         2 * stallMs},
        {"ends with a failure", QStringLiteral("echo refused >&2; exit 3"), ProcessEnd::Finished, 3, "refused\n", 0},
        {"cannot start", {}, ProcessEnd::NotStarted, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        QByteArray errors;
        QElapsedTimer clock;
        clock.start();
        const QString program = c.script.isEmpty() ? dir.filePath(QStringLiteral("missing")) : QStringLiteral("bash");
        EXPECT_EQ(RunWhileAlive(p, program, {QStringLiteral("-c"), c.script}, stallMs, &errors), c.end);
        EXPECT_EQ(errors, c.errors);
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        if (c.end == ProcessEnd::Finished) {
            EXPECT_EQ(p.exitCode(), c.exitCode);
        }
        EXPECT_EQ(p.state(), QProcess::NotRunning);
    }
}
