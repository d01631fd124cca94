/*
 * Each sync holds the folder open only while the kernel flushes its file system or its entries
 * through that descriptor.
 */
#include "platform/FolderSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

FolderHandle::FolderHandle(const QString& folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

FolderHandle::~FolderHandle()
{
    // A failed open left -1, so nothing is closed.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SyncFileSystemOf(const QString& folder)
{
    const FolderHandle handle(folder);
    return handle.Fd() >= 0 && ::syncfs(handle.Fd()) == 0;
}

bool SyncFolderEntries(const QString& folder)
{
    const FolderHandle handle(folder);
    return handle.Fd() >= 0 && ::fsync(handle.Fd()) == 0;
}
