// The tests' runner of checker programs (vtest::RunTool): what a program writes on either output,
// its exit code, a crash, a program that is not there and one that hangs come back as they happened.
#include "tests/common/ProcessRun.h"

#include <QtGlobal>

#include <gtest/gtest.h>

TEST(ToolRun, OutputsExitCodesAndFailuresComeBackAsTheProgramLeftThem)
{
    // A program started by the runner sees the test's environment (the PATH stubs rely on it).
    qputenv("VOREL_TOOL_RUN_PROBE", "from the test");
    const QByteArray big(300000, 'b');
    struct Case {
        const char* what;
        QString program;
        QStringList args;
        int exitCode;
        QByteArray out, err;
    } cases[] = {
        {"both outputs and an exit code", "sh", {"-c", "printf out; printf err >&2; exit 3"}, 3, "out", "err"},
        {"an empty input: cat ends at once", "sh", {"-c", "cat; echo done"}, 0, "done\n", ""},
        {"the environment", "sh", {"-c", "printf %s \"$VOREL_TOOL_RUN_PROBE\""}, 0, "from the test", ""},
        // More than a pipe holds on the error output before the other: read one after the other,
        // both would wait for ever.
        {"large outputs",
         "sh",
         {"-c", "head -c 300000 /dev/zero | tr '\\0' b >&2; head -c 300000 /dev/zero | tr '\\0' b"},
         0,
         big,
         big},
        {"a crash has no exit code", "sh", {"-c", "kill -9 $$"}, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vtest::ProcessResult r = vtest::RunTool(c.program, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out.toUtf8(), c.out);
        EXPECT_EQ(r.err.toUtf8(), c.err);
    }
    const vtest::ProcessResult missing = vtest::RunTool("vorel-no-such-program", {});
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("did not start")) << missing.err.toStdString();
    // A program that does not end in time is killed and gives no output.
    const vtest::ProcessResult hung = vtest::RunTool("sh", {"-c", "printf partial; exec sleep 60"}, 300);
    EXPECT_EQ(hung.exitCode, -1);
    EXPECT_TRUE(hung.out.isEmpty());
    EXPECT_TRUE(hung.err.contains("did not end")) << hung.err.toStdString();
    qunsetenv("VOREL_TOOL_RUN_PROBE");
}
