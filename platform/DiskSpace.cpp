#include "platform/DiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

namespace {

// Less room than this left on the file system counts as full: a write fails there with a buffer
// of a few blocks still unwritten.
constexpr qint64 kNearlyFullBytes = 1 << 20;

bool SaysNoSpace(const QString& text)
{
    for (int code : {ENOSPC, EDQUOT})
        if (text.contains(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool WriteFailedForSpace(const QString& path, const QString& systemText)
{
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return SaysNoSpace(systemText) ||
           (volume.isValid() && volume.isReady() && volume.bytesAvailable() < kNearlyFullBytes);
}

QString WriteFailureText(const QString& path, const QString& systemText)
{
    const QFileInfo info(path);
    if (!WriteFailedForSpace(path, systemText))
        return systemText.isEmpty() ? QStringLiteral("The file could not be written.") : systemText;
    return QStringLiteral("The disk is full: there is not enough free space in %1 to write “%2”.")
        .arg(QDir::toNativeSeparators(info.absolutePath()), info.fileName());
}
