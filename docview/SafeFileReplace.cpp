#include "docview/SafeFileReplace.h"

#include "platform/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Work folders are named ".~$<target name>.<6 letters or digits>"; earlier versions left plain files
// of that name and ".<6 more>" inner files of the same shape.
QString WorkPrefix(const QString& fileName) { return QStringLiteral(".~$") + fileName + QLatin1Char('.'); }

bool IsWorkSuffix(const QString& suffix)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
    return shape.match(suffix).hasMatch();
}

// An advisory lock held on the work folder while its save runs: a folder whose lock can be taken
// belongs to a save that ended without cleaning up (killed, crashed, power lost).
class FolderLock {
public:
    explicit FolderLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Lock(bool wait) { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0; }

private:
    int m_fd;
};

} // namespace

int RemoveStaleWrites(const QString& target)
{
    const QFileInfo targetInfo(target);
    const QDir folder = targetInfo.absoluteDir();
    const QString prefix = WorkPrefix(targetInfo.fileName());
    int removed = 0;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix) || !IsWorkSuffix(name.mid(prefix.size())) || entry.isSymLink())
            continue;
        if (entry.isDir()) {
            FolderLock lock(entry.absoluteFilePath());
            if (!lock.Lock(false))
                continue; // a save is running in it
            if (QDir(entry.absoluteFilePath()).removeRecursively())
                ++removed;
        } else if (QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

WriteResult WriteBesideThenReplace(const QString& target, const std::function<WriteOutcome(const QString&)>& writer)
{
    WriteResult result;
    const QFileInfo targetInfo(target);
    const QDir folder = targetInfo.absoluteDir();
    if (!folder.exists()) {
        result.error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder.path()));
        return result;
    }
    RemoveStaleWrites(target);

    // A private work folder beside the target (same file system, so the final rename is atomic),
    // created exclusively under a unique name; whatever the writer makes stays inside it. Locked
    // while the save runs, removed with its content when it ends.
    QTemporaryDir work(folder.filePath(WorkPrefix(targetInfo.fileName()) + QStringLiteral("XXXXXX")));
    if (!work.isValid()) {
        result.error = QStringLiteral("Cannot write in the folder %1: %2")
                           .arg(QDir::toNativeSeparators(folder.path()), work.errorString());
        return result;
    }
    FolderLock lock(work.path());
    lock.Lock(false); // the folder is new and ours: nobody else holds it, so this never waits
    const QString temp = work.filePath(targetInfo.fileName());

    result.outcome = writer(temp);
    if (result.outcome != WriteOutcome::Written) {
        if (result.outcome == WriteOutcome::Failed && result.error.isEmpty())
            result.error = QStringLiteral("The file could not be written.");
        return result;
    }

    const QFileInfo written(temp);
    if (!written.exists() || written.size() == 0) {
        result.outcome = WriteOutcome::Failed;
        result.error = QStringLiteral("The file could not be written.");
        return result;
    }
    // The target's own mode, or the mode the user's umask gives a new file.
    SetModeForReplacing(temp, targetInfo.absoluteFilePath());

    // rename(2) replaces the target atomically: readers see the old or the new file, never a mix.
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(targetInfo.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        result.outcome = WriteOutcome::Failed;
        result.error = QStringLiteral("Cannot replace %1: %2")
                           .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    return result;
}
