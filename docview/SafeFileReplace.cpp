#include "docview/SafeFileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct TempRemover {
    QString path;
    ~TempRemover()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

WriteResult WriteBesideThenReplace(const QString& target, const std::function<WriteOutcome(const QString&)>& writer)
{
    WriteResult result;
    const QFileInfo targetInfo(target);
    const QDir folder = targetInfo.absoluteDir();
    if (!folder.exists()) {
        result.error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder.path()));
        return result;
    }

    // A unique name, created exclusively, so no other process can plant a file under it.
    QTemporaryFile reserve(folder.filePath(QStringLiteral(".~$%1.XXXXXX").arg(targetInfo.fileName())));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        result.error = QStringLiteral("Cannot write in the folder %1: %2")
                           .arg(QDir::toNativeSeparators(folder.path()), reserve.errorString());
        return result;
    }
    TempRemover temp{reserve.fileName()};
    reserve.close();

    result.outcome = writer(temp.path);
    if (result.outcome != WriteOutcome::Written) {
        if (result.outcome == WriteOutcome::Failed && result.error.isEmpty())
            result.error = QStringLiteral("The file could not be written.");
        return result;
    }

    const QFileInfo written(temp.path);
    if (!written.exists() || written.size() == 0) {
        result.outcome = WriteOutcome::Failed;
        result.error = QStringLiteral("The file could not be written.");
        return result;
    }
    if (targetInfo.exists())
        QFile::setPermissions(temp.path, QFile::permissions(target));
    else
        QFile::setPermissions(temp.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther);

    // rename(2) replaces the target atomically: readers see the old or the new file, never a mix.
    const QByteArray from = QFile::encodeName(temp.path);
    const QByteArray to = QFile::encodeName(targetInfo.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        result.outcome = WriteOutcome::Failed;
        result.error = QStringLiteral("Cannot replace %1: %2")
                           .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    temp.path.clear();
    return result;
}
