/*
 * Shows a path in the desktop's file manager, or reports it to a handler that stands in for the
 * desktop. Both entry points make the path absolute first, then try the handler, then give up
 * silently in a session without a desktop. Showing a file starts dbus-send and returns at once,
 * with opening the folder as the fallback.
 */
#include "platform/FileManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

std::function<void(const QString&, const QString&)>& Handler()
{
    static std::function<void(const QString&, const QString&)> handler;
    return handler;
}

bool HeadlessSession()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void OpenFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

} // namespace

void SetFileManagerHandler(std::function<void(const QString&, const QString&)> handler)
{
    Handler() = std::move(handler);
}

void ShowFileInFileManager(const QString& path)
{
    // Nothing here checks that the file exists; a relative path is resolved against the working
    // directory, so the handler gets an absolute one.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (Handler()) {
        Handler()(QStringLiteral("show"), absolute);
        return;
    }
    if (HeadlessSession())
        return;
    // The freedesktop file-manager interface selects the item; the path goes as one argument,
    // never through a shell. Without such a file manager the folder opens instead.
    const QString folder = QFileInfo(absolute).absolutePath();
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty()) {
        OpenFolder(folder);
        return;
    }
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, [process, folder](int code, QProcess::ExitStatus status) {
        if (code != 0 || status != QProcess::NormalExit)
            OpenFolder(folder);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, folder](QProcess::ProcessError error) {
        // Other errors are left to the finished handler: a crash is followed by finished with
        // CrashExit, and acting here too would open the folder twice.
        if (error == QProcess::FailedToStart) {
            OpenFolder(folder);
            process->deleteLater();
        }
    });
    // The --print-reply option makes dbus-send wait for the answer, so its exit code can tell the
    // finished handler whether the call failed.
    process->start(
        dbusSend,
        {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--type=method_call"),
         QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
         QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
         QStringLiteral("array:string:") + QUrl::fromLocalFile(absolute).toString(), QStringLiteral("string:")});
}

void OpenFolderInFileManager(const QString& folder)
{
    const QString absolute = QDir(folder).absolutePath();
    if (Handler()) {
        Handler()(QStringLiteral("open"), absolute);
        return;
    }
    if (!HeadlessSession())
        OpenFolder(absolute);
}
