// expect-output <program> <args...> -- <text>: runs a program (no shell) in the output folder and
// passes when it exits with 0 and its output (stdout and stderr) holds the text. Nothing after
// "--" only checks the exit code. Runs at any time, so a script can judge a saved file after quit.
#include "tests/common/ProcessRun.h"
#include "tests/driver/DriverStep.h"

#include <QProcess>

VOREL_DRIVER_STEP(
    "expect-output", "expect-output <program> <args...> -- <text>",
    [](drive::Context& ctx, const QStringList& args) {
        const qsizetype sep = args.indexOf(QStringLiteral("--"));
        if (args.isEmpty() || sep <= 0)
            return drive::Result::Fail("expected a program, its arguments, -- and a text");
        QProcess p;
        p.setWorkingDirectory(ctx.Resolve(QStringLiteral(".")));
        p.setProcessChannelMode(QProcess::MergedChannels);
        QString failure;
        if (!vtest::RunToEnd(p, args[0], args.mid(1, sep - 1), int(drive::kStepLimitMs), &failure))
            return drive::Result::Fail(failure);
        const QString out = QString::fromUtf8(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return drive::Result::Fail(
                QStringLiteral("%1 exited with %2: %3").arg(args[0]).arg(p.exitCode()).arg(out.left(400)));
        const QString want = args.mid(sep + 1).join(QLatin1Char(' '));
        if (!out.contains(want))
            return drive::Result::Fail(QStringLiteral("the output lacks \"%1\": %2").arg(want, out.left(400)));
        return drive::Result::Ok();
    },
    false);
