/*
 * Reads a file's size, modification time and identity through stat and compares such stamps; an
 * invalid stamp matches nothing, not even another invalid one.
 */
#include "docview/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

FileStamp FileStamp::Of(const QString& path)
{
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.valid = true;
    stamp.size = qint64(st.st_size);
    // Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    return stamp;
}

bool FileStamp::SameFile(const FileStamp& now) const
{
    return valid && now.valid && device == now.device && inode == now.inode;
}

bool FileStamp::Unchanged(const FileStamp& now) const
{
    return SameFile(now) && size == now.size && modifiedNs == now.modifiedNs;
}
