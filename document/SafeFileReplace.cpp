#include "document/SafeFileReplace.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include "platform/FileModes.h"
#include "platform/FolderSync.h"
#include "platform/WriteRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest file name the folder's file system takes (255 bytes on the usual ones).
long MaxNameBytes(const QString& folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? max : 255;
}

// Work folders are named ".~$<target name>.<6 letters or digits>", the name cut at a character so
// that the whole stays within the longest name the folder takes; earlier versions left plain files
// of that name and ".<6 more>" inner files of the same shape.
QString WorkPrefix(const QString& fileName, long maxBytes)
{
    const long room = maxBytes - 3 - 1 - 6 - 7; // ".~$", ".", the 6 letters, and ".<6 more>" of old files
    QString name = fileName;
    while (!name.isEmpty() && name.toUtf8().size() > room)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return QStringLiteral(".~$") + name + QLatin1Char('.');
}

// The file the writer writes inside the work folder: a short name, so that the writer's own
// temporary files beside it fit as well.
constexpr char kWorkFileName[] = "document.pdf";

bool IsWorkSuffix(const QString& suffix)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
    return shape.match(suffix).hasMatch();
}

// An advisory lock held on the work folder while its save runs: a folder whose lock can be taken
// belongs to a save that ended without cleaning up (killed, crashed, power lost).
class FolderLock {
public:
    explicit FolderLock(const QString& path) : m_folder(path) {}
    // Closing the folder drops the lock.
    bool Lock(bool wait) { return m_folder.Fd() >= 0 && ::flock(m_folder.Fd(), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0; }

private:
    FolderHandle m_folder;
};

bool IsAccessError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// What a symbolic link holds, as written (the toolkit's own answer is already folded as text).
QString LinkText(const QString& link)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), text.data(), size_t(text.size()));
    if (n <= 0 || n >= text.size())
        return {};
    text.truncate(n);
    return QFile::decodeName(text);
}

QString Absolute(const QString& path)
{
    return QFileInfo(path).isAbsolute() ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

// `absolute` with its folder named as the system reaches it (canonically) and its last name as
// given; empty when the last name is none ("", ".", "..") or the folder cannot be reached
// (*loop: because links on the way go round).
QString InReachedFolder(const QString& absolute, bool* loop)
{
    *loop = false;
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    const QString name = absolute.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    char real[PATH_MAX];
    const QString parent = slash > 0 ? absolute.left(slash) : QStringLiteral("/");
    if (!::realpath(QFile::encodeName(parent).constData(), real)) {
        *loop = errno == ELOOP;
        return {};
    }
    const QString folder = QFile::decodeName(real);
    return (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + name;
}

} // namespace

QString SaveRecordFolder() { return WriteRecordFolder(); }

int RemoveUnfinishedSaves(const QString& recordFolder)
{
    // The work folders beside each recorded file, found by their shape as a later save finds them.
    return RemoveAbandonedWork(recordFolder, [](const QString& saved) { return RemoveStaleWrites(saved); });
}

QString ResolveLinks(const QString& path)
{
    QString current = Absolute(path);
    // Each name is looked up as the system looks it up: a ".." after a folder that is itself a
    // link leaves the folder the link leads to, so nothing is folded as text. The system's own
    // limit of links in a row ends a chain that goes round.
    for (int hop = 0; hop <= 40; ++hop) {
        char real[PATH_MAX];
        if (::realpath(QFile::encodeName(current).constData(), real))
            return QFile::decodeName(real);
        if (errno == ELOOP)
            return {};
        // Not there (yet): its folder must be (a missing one is reported as missing by the
        // writer), and its last name may be a link that leads on.
        bool loop = false;
        const QString file = InReachedFolder(current, &loop);
        if (file.isEmpty())
            return loop ? QString() : current;
        struct stat st {};
        if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return file;
        const QString next = LinkText(file);
        if (next.isEmpty())
            return file;
        current = QFileInfo(next).isAbsolute() ? next : QFileInfo(file).path() + QLatin1Char('/') + next;
    }
    return {};
}

bool LeadsInsideFolder(const QString& path, const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(Absolute(path)).constData(), &st) != 0)
        return errno == ENOENT; // a new name: made where it stands
    if (!S_ISLNK(st.st_mode))
        return true;
    const QString reached = ResolveLinks(path);
    char real[PATH_MAX];
    if (reached.isEmpty() || !QFileInfo::exists(reached) || !::realpath(QFile::encodeName(folder).constData(), real))
        return false;
    const QString root = QFile::decodeName(real);
    return reached.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QString AbsoluteNameAsReached(const QString& path)
{
    const QString absolute = Absolute(path);
    static const QRegularExpression dots(QStringLiteral("(^|/)\\.\\.?(/|$)"));
    if (!absolute.contains(dots))
        return QDir::cleanPath(absolute);
    // A ".." after a folder that is a link leaves the folder the link leads to.
    bool loop = false;
    const QString file = InReachedFolder(absolute, &loop);
    return file.isEmpty() ? QDir::cleanPath(absolute) : file;
}

int RemoveStaleWrites(const QString& target)
{
    const QFileInfo targetInfo(target);
    const QDir folder = targetInfo.absoluteDir();
    const QString prefix = WorkPrefix(targetInfo.fileName(), MaxNameBytes(folder.path()));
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

int RemoveStaleWritesIn(const QStringList& folders)
{
    int removed = 0;
    QStringList seen;
    for (const QString& path : folders) {
        const QString folder = QDir(path).absolutePath();
        if (folder.isEmpty() || seen.contains(folder) || !QFileInfo(folder).isDir())
            continue;
        seen << folder;
        const QStringList works =
            QDir(folder).entryList({QStringLiteral(".~$*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& work : works) {
            // ".~$<name>.XXXXXX": the stale writes of <name> (cut names match their own cut).
            const QString name = work.mid(3, work.size() - 3 - 7);
            removed += RemoveStaleWrites(QDir(folder).filePath(name));
        }
    }
    return removed;
}

WriteResult WriteBesideThenReplace(const QString& target, const std::function<WriteOutcome(const QString&)>& writer)
{
    WriteResult result;
    // Through a symbolic link the file it leads to is written, and the link stays a link.
    const QString reached = ResolveLinks(target);
    if (reached.isEmpty()) {
        result.error = LoadLangString(IDS_SAVE_LINK_LOOP).arg(QDir::toNativeSeparators(target));
        return result;
    }
    // A link that leads nowhere would make a file in whatever folder it names, which the user never
    // chose: saved only under a name of its own.
    if (const QFileInfo link(target); link.isSymLink() && !QFileInfo::exists(reached)) {
        result.error = LoadLangString(IDS_SAVE_LINK_DANGLING).arg(QDir::toNativeSeparators(target));
        return result;
    }
    const QFileInfo targetInfo(reached);
    const QDir folder = targetInfo.absoluteDir();
    if (!folder.exists()) {
        result.error = LoadLangString(IDS_SAVE_FOLDER_MISSING).arg(QDir::toNativeSeparators(folder.path()));
        return result;
    }
    struct stat before {};
    const QByteArray targetPath = QFile::encodeName(targetInfo.absoluteFilePath());
    const bool exists = ::stat(targetPath.constData(), &before) == 0;
    // Replacing the file by rename needs only the folder's permission; the file's own says whether
    // the user meant it to be changed.
    if (exists && ::access(targetPath.constData(), W_OK) != 0) {
        result.outcome = WriteOutcome::NotWritable;
        result.error = LoadLangString(IDS_SAVE_FILE_READ_ONLY).arg(QDir::toNativeSeparators(target));
        return result;
    }
    // A file the user may write in a folder that takes no new file: replacing it by rename is
    // impossible, and writing over it in place would leave it half written by any failure.
    if (::access(QFile::encodeName(folder.path()).constData(), W_OK | X_OK) != 0 && IsAccessError(errno)) {
        result.outcome = WriteOutcome::FolderNotWritable;
        result.error = LoadLangString(IDS_SAVE_FOLDER_NOT_WRITABLE).arg(QDir::toNativeSeparators(folder.path()));
        return result;
    }
    RemoveStaleWrites(targetInfo.absoluteFilePath());

    // Recorded before the work folder exists, so that a killed save's folder is found wherever it is.
    WriteRecord record;
    record.NameSavedFile(targetInfo.absoluteFilePath());
    // A private work folder beside the target (same file system, so the final rename is atomic),
    // created exclusively under a unique name; whatever the writer makes stays inside it. Locked
    // while the save runs, removed with its content when it ends.
    QTemporaryDir work(
        folder.filePath(WorkPrefix(targetInfo.fileName(), MaxNameBytes(folder.path())) + QStringLiteral("XXXXXX")));
    if (!work.isValid()) {
        if (IsAccessError(errno))
            result.outcome = WriteOutcome::FolderNotWritable;
        result.error = LoadLangString(IDS_SAVE_FOLDER_NOT_WRITABLE).arg(QDir::toNativeSeparators(folder.path()));
        return result;
    }
    FolderLock lock(work.path());
    lock.Lock(false); // the folder is new and ours: nobody else holds it, so this never waits
    const QString temp = work.filePath(QString::fromLatin1(kWorkFileName));

    result.outcome = writer(temp);
    if (result.outcome != WriteOutcome::Written) {
        if (result.outcome == WriteOutcome::Failed && result.error.isEmpty())
            result.error = LoadLangString(IDS_SAVE_NOT_WRITTEN);
        return result;
    }

    const QFileInfo written(temp);
    if (!written.exists() || written.size() == 0) {
        result.outcome = WriteOutcome::Failed;
        result.error = LoadLangString(IDS_SAVE_NOT_WRITTEN);
        return result;
    }
    if (exists && (before.st_uid != ::geteuid() || before.st_gid != ::getegid())) {
        // The new file takes the old one's place whole: its owner and group too, where this user
        // may give them (root may; others keep their own, which is fine for their files).
        const QByteArray tempPath = QFile::encodeName(temp);
        if (::chown(tempPath.constData(), before.st_uid, before.st_gid) != 0 && errno == EPERM)
            (void)::chown(tempPath.constData(), uid_t(-1), before.st_gid);
    }
    // The target's own mode, or the mode the user's umask gives a new file.
    SetModeForReplacing(temp, targetInfo.absoluteFilePath());

    // rename(2) replaces the target atomically: readers see the old or the new file, never a mix.
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(targetInfo.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        result.outcome = WriteOutcome::Failed;
        result.error = LoadLangString(IDS_SAVE_NOT_REPLACED)
                           .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    return result;
}
