#pragma once
// Folders as the system holds them: opened for a lock, and putting many written files on the disk at
// once (one sync of their file system instead of one sync per file, then the names given to them).

#include <QString>

// A folder opened for a sync or a lock (read-only, as a folder); closed when it goes.
class FolderHandle {
public:
    explicit FolderHandle(const QString& folder);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    // The descriptor; -1 when the folder could not be opened.
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Puts everything written to the file system that holds `folder` on the disk, in one call; false
// when the folder cannot be opened or the sync fails.
bool SyncFileSystemOf(const QString& folder);

// Puts the entries of `folder` (names made, renamed or removed in it) on the disk.
bool SyncFolderEntries(const QString& folder);
