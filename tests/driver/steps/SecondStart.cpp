// second-start [args...]: starts the real program (bin/vorelpdf) a second time with the same
// environment, as a user double-clicking a file would. It must hand its files to the running
// program and end with code 0; the running program keeps handling events meanwhile.
// Arguments naming files beside the script are made absolute.
#include "tests/driver/DriverStep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace {

struct SecondStart {
    std::unique_ptr<QProcess> process;
};

SecondStart& State()
{
    static SecondStart s;
    return s;
}

} // namespace

VOREL_DRIVER_STEP("second-start", "second-start [args...]", [](drive::Context& ctx, const QStringList& args) {
    SecondStart& s = State();
    if (ctx.turn == 0) {
        QStringList list;
        for (const QString& a : args) {
            const QString beside = QDir(ctx.scriptDir).filePath(a);
            list << (!QDir::isAbsolutePath(a) && QFileInfo::exists(beside) ? QFileInfo(beside).absoluteFilePath() : a);
        }
        s.process = std::make_unique<QProcess>();
        s.process->setProcessChannelMode(QProcess::ForwardedChannels);
        s.process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/vorelpdf"), list);
        if (!s.process->waitForStarted(int(drive::kStepLimitMs)))
            return drive::Result::Fail("cannot start " + s.process->program());
        return drive::Result::Again();
    }
    if (s.process->state() != QProcess::NotRunning) {
        if (ctx.Hung()) {
            s.process->kill();
            s.process->waitForFinished(5000);
            return drive::Result::Fail("the second start did not end: it did not find the running program");
        }
        return drive::Result::Again();
    }
    const int code = s.process->exitStatus() == QProcess::NormalExit ? s.process->exitCode() : -1;
    s.process.reset();
    return code == 0 ? drive::Result::Ok()
                     : drive::Result::Fail(QStringLiteral("the second start ended with %1").arg(code));
});
