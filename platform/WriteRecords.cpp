#include "platform/WriteRecords.h"

#include "platform/StandardFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A line naming a temporary starts with this; a saved file's line is its name alone (the form
// earlier versions wrote). Neither form's name (base64) holds a colon.
const QByteArray kTemporaryTag = QByteArrayLiteral("temp:");

QByteArray EncodedPath(const QString& path) { return QFile::encodeName(path).toBase64(); }

QString RandomLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString letters;
    for (int i = 0; i < 6; ++i)
        letters += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(62)]);
    return letters;
}

// Removes a temporary a record names: a file, or a folder with what it holds; never through a link.
int RemoveTemporary(const QString& path)
{
    struct stat st {};
    const QByteArray local = QFile::encodeName(path);
    if (::lstat(local.constData(), &st) != 0)
        return 0;
    if (S_ISDIR(st.st_mode))
        return QDir(path).removeRecursively() ? 1 : 0;
    if (S_ISREG(st.st_mode))
        return ::unlink(local.constData()) == 0 ? 1 : 0;
    return 0;
}

} // namespace

QString WriteRecordFolder()
{
    const QString data = GetAppDataFolder();
    if (data.isEmpty())
        return {};
    const QString folder = data + QStringLiteral("/saves");
    return QDir().mkpath(folder) ? folder : QString();
}

WriteRecord::WriteRecord(const QString& folder)
{
    const QString where = folder.isEmpty() ? WriteRecordFolder() : folder;
    if (where.isEmpty())
        return;
    QByteArray name = QFile::encodeName(where + QStringLiteral("/save-XXXXXX"));
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return;
    m_path = name;
    (void)::flock(m_fd, LOCK_EX);
}

WriteRecord::~WriteRecord()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(m_fd); // drops the lock
}

bool WriteRecord::Rewrite()
{
    if (m_fd < 0)
        return false;
    QByteArray content;
    for (const QByteArray& line : m_lines)
        content += line + '\n';
    return ::ftruncate(m_fd, 0) == 0 &&
           ::pwrite(m_fd, content.constData(), size_t(content.size()), 0) == content.size() && ::fdatasync(m_fd) == 0;
}

bool WriteRecord::NameSavedFile(const QString& target)
{
    m_lines.append(EncodedPath(target));
    return Rewrite();
}

bool WriteRecord::NameTemporary(const QString& path)
{
    m_lines.append(kTemporaryTag + EncodedPath(path));
    return Rewrite();
}

bool WriteRecord::ForgetTemporary(const QString& path)
{
    m_lines.removeAll(kTemporaryTag + EncodedPath(path));
    return Rewrite();
}

int RemoveAbandonedWork(const QString& recordFolder, const std::function<int(const QString&)>& removeSaveLeftovers)
{
    const QString folder = recordFolder.isEmpty() ? WriteRecordFolder() : recordFolder;
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QStringList records = QDir(folder).entryList({QStringLiteral("save-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : records) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only records this user made and nobody else may change name what goes.
        if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // its work is running, or the record is not ours
            continue;
        }
        QByteArray content;
        char block[4096];
        for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0 && content.size() < (1 << 16);)
            content.append(block, qsizetype(n));
        for (const QByteArray& line : content.split('\n')) {
            if (line.isEmpty())
                continue;
            if (line.startsWith(kTemporaryTag))
                removed += RemoveTemporary(QFile::decodeName(QByteArray::fromBase64(line.mid(kTemporaryTag.size()))));
            else if (removeSaveLeftovers)
                removed += removeSaveLeftovers(QFile::decodeName(QByteArray::fromBase64(line)));
        }
        ::unlink(path.constData());
        ::close(fd);
    }
    return removed;
}

RecordedTempFile::~RecordedTempFile() { Remove(); }

bool RecordedTempFile::Create(const QString& folder, const QString& prefix, const QString& suffix)
{
    Remove();
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/') + prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = base + RandomLetters() + suffix;
        // Named in the record before it exists, so that no moment leaves it unrecorded (without a
        // data folder there is no record: the file is made all the same).
        if (m_record.Valid() && !m_record.NameTemporary(name))
            return false;
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Opened again by its name: a file opened on a descriptor forgets its name.
            ::close(fd);
            m_name = name;
            setFileName(name);
            if (open(QIODevice::ReadWrite))
                return true;
            Remove();
            return false;
        }
        const int why = errno;
        m_record.ForgetTemporary(name); // not ours: another file has that name
        if (why != EEXIST) {
            errno = why;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

bool RecordedTempFile::RenameOver(const QString& target)
{
    if (m_name.isEmpty())
        return false;
    if (isOpen())
        close();
    if (std::rename(QFile::encodeName(m_name).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    m_record.ForgetTemporary(m_name);
    m_name.clear();
    return true;
}

void RecordedTempFile::Remove()
{
    if (isOpen())
        close();
    if (m_name.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_name).constData());
    m_record.ForgetTemporary(m_name);
    m_name.clear();
}

RecordedTempFolder::RecordedTempFolder(const QString& parent, const QString& prefix)
{
    const QString base = QDir(parent).absolutePath() + QLatin1Char('/') + prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = base + RandomLetters();
        if (m_record.Valid() && !m_record.NameTemporary(name))
            return;
        if (::mkdir(QFile::encodeName(name).constData(), 0700) == 0) {
            m_path = name;
            return;
        }
        const int why = errno;
        m_record.ForgetTemporary(name);
        if (why != EEXIST)
            return;
    }
}

RecordedTempFolder::~RecordedTempFolder()
{
    if (m_path.isEmpty())
        return;
    QDir(m_path).removeRecursively();
    m_record.ForgetTemporary(m_path);
}

int OpenNamelessFile(const QString& folder)
{
    for (const QString& where : {folder, QDir::tempPath()}) {
        if (where.isEmpty())
            continue;
        const int fd = ::open(QFile::encodeName(where).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
    }
    // A file system without nameless files: a name for the moment between making and removing it,
    // before anything is written.
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/.vorelpdf-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.constData());
    return fd;
}
