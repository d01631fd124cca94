#pragma once
// Putting many written files on the disk at once: one sync of their file system instead of one sync
// per file, then the names given to them.

#include <QString>

// Puts everything written to the file system that holds `folder` on the disk, in one call; false
// when the folder cannot be opened or the sync fails.
bool SyncFileSystemOf(const QString& folder);

// Puts the entries of `folder` (names made, renamed or removed in it) on the disk.
bool SyncFolderEntries(const QString& folder);
