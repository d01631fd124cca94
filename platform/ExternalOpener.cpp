/*
 * Checks a request to leave the program, then passes it to the installed hook or, without one, to
 * the desktop. Most requests go through Hand; ShowFileInFolder makes the same choice itself
 * because its desktop step starts a dbus-send process instead of opening a URL. False means the
 * request was refused or could not be handed over, while true from the desktop does not prove that
 * anything appeared.
 */
#include "platform/ExternalOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

ExternalOpenHook& Hook()
{
    static ExternalOpenHook hook;
    return hook;
}

bool HeadlessSession()
{
    // A session without a desktop has no browser or file manager to hand anything to.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool Hand(ExternalOpenKind kind, const QString& target, const QUrl& url)
{
    // The hook comes before the headless check, so an offscreen run still sees its requests.
    if (Hook())
        return Hook()(kind, target);
    if (HeadlessSession())
        return false;
    return QDesktopServices::openUrl(url);
}

// The freedesktop file-manager interface selects the item; the path goes as one argument, never
// through a shell. Without such a file manager the folder opens instead.
bool ShowItemOnDesktop(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    // The folder is captured by value because the lambda runs from the process's signals, after
    // this function has returned.
    const auto openFolder = [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    // No parent owns the process: it deletes itself when it finishes or fails to start. Qt emits
    // no finished signal after FailedToStart, so both handlers are needed and only one of them
    // opens the folder.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process,
                     [process, openFolder](int code, QProcess::ExitStatus status) {
                         if (code != 0 || status != QProcess::NormalExit)
                             openFolder();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, openFolder](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            openFolder();
            process->deleteLater();
        }
    });
    process->start(dbusSend,
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--type=method_call"),
                    QStringLiteral("--dest=org.freedesktop.FileManager1"),
                    QStringLiteral("/org/freedesktop/FileManager1"),
                    QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                    QStringLiteral("array:string:") + QUrl::fromLocalFile(file).toString(), QStringLiteral("string:")});
    // The answer is given before dbus-send has finished; a later failure leads to the folder
    // opening, not to false.
    return true;
}

} // namespace

void SetExternalOpenHook(ExternalOpenHook hook) { Hook() = std::move(hook); }

bool OpenWebAddressExternally(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A "mailto:" or "file:" address fails on its scheme, and "http:page" fails because it names
    // no host.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return Hand(ExternalOpenKind::WebAddress, QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)), url);
}

bool OpenFolderExternally(const QString& folder)
{
    const QFileInfo info(folder);
    // A relative path is refused rather than resolved against whatever the working directory
    // happens to be.
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
        return false;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    return Hand(ExternalOpenKind::Folder, path, QUrl::fromLocalFile(path));
}

bool RevealFileFolder(const QString& filePath)
{
    if (filePath.isEmpty() || !QFileInfo(filePath).isAbsolute())
        return false;
    // The file itself need not exist: "/out/a.png" asks for "/out", which must be an existing
    // folder.
    return OpenFolderExternally(QFileInfo(filePath).absolutePath());
}

bool ShowFileInFolder(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.isAbsolute() || !info.isFile())
        return false;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (Hook())
        return Hook()(ExternalOpenKind::FileInFolder, path);
    if (HeadlessSession())
        return false;
    return ShowItemOnDesktop(path);
}

bool OpenFileExternally(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.isAbsolute() || !info.isFile())
        return false;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    return Hand(ExternalOpenKind::File, path, QUrl::fromLocalFile(path));
}
