// vorelpdf-drive: runs the real program headless under a script (see tests/README.md).
//   vorelpdf-drive [--out DIR] [--keep-env] SCRIPT
#include "platform/LockReports.h"
#include "tests/driver/ScriptRunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    QString outDir = QDir::currentPath();
    QString scriptPath;
    bool keepEnv = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outDir = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep-env"))
            keepEnv = true;
        else
            scriptPath = QString::fromLocal8Bit(argv[i]);
    }
    if (scriptPath.isEmpty()) {
        std::fprintf(stderr, "usage: vorelpdf-drive [--out DIR] [--keep-env] SCRIPT\n");
        return 2;
    }
    // A private settings, data and runtime home, so runs never touch the user's own files or
    // meet a running instance of the program.
    std::unique_ptr<QTemporaryDir> home;
    if (!keepEnv) {
        home = std::make_unique<QTemporaryDir>();
        const QByteArray h = home->path().toLocal8Bit();
        qputenv("XDG_CONFIG_HOME", h + "/config");
        qputenv("XDG_DATA_HOME", h + "/data");
        qputenv("XDG_CACHE_HOME", h + "/cache");
        qputenv("XDG_RUNTIME_DIR", h + "/run");
        QDir().mkpath(home->path() + "/run");
        // A private documents folder too (what the compress command writes into), named for the
        // scripts as ${VOREL_DRIVE_DOCUMENTS}.
        QDir().mkpath(home->path() + "/config");
        QDir().mkpath(home->path() + "/Documents");
        QFile dirs(home->path() + "/config/user-dirs.dirs");
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + h + "/Documents\"\n");
        dirs.close();
        qputenv("VOREL_DRIVE_DOCUMENTS", h + "/Documents");
        QFile::setPermissions(home->path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Nor the user's keyring: without a session bus the account keeps its session in the
        // private data home.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The driver's own arguments are not the program's: hand Qt only the driver's name.
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);

    // The scripts walk the roads a user takes: every request of the window thread that could meet a
    // recording is named on every run, not only when one happens to be under way.
    vorel::lockcheck::SetStrict(true);

    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(scriptPath));
        return 2;
    }
    std::vector<drive::ScriptLine> lines;
    QString error;
    if (!drive::ParseScript(QString::fromUtf8(script.readAll()), &lines, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(scriptPath), qPrintable(error));
        return 2;
    }
    QDir().mkpath(outDir);
    drive::Context ctx;
    ctx.outDir = outDir;
    ctx.scriptDir = QFileInfo(scriptPath).absolutePath();
    drive::ScriptRunner runner(std::move(lines), ctx);
    return runner.Run();
}
