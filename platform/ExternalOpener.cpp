#include "platform/ExternalOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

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
    if (Hook())
        return Hook()(kind, target);
    if (HeadlessSession())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

void SetExternalOpenHook(ExternalOpenHook hook) { Hook() = std::move(hook); }

bool OpenWebAddressExternally(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return Hand(ExternalOpenKind::WebAddress, QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)), url);
}

bool OpenFolderExternally(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
        return false;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    return Hand(ExternalOpenKind::Folder, path, QUrl::fromLocalFile(path));
}

bool RevealFileFolder(const QString& filePath)
{
    if (filePath.isEmpty() || !QFileInfo(filePath).isAbsolute())
        return false;
    return OpenFolderExternally(QFileInfo(filePath).absolutePath());
}
