#include "platform/FolderSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder opened for a sync; closed when it goes.
class FolderHandle {
public:
    explicit FolderHandle(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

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
