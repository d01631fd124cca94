#pragma once
// What a file was when a document read it: size, modification time and identity. Another program
// that overwrites the file in place, or replaces it, changes the stamp; the document then knows
// that the file no longer holds what it opened.

#include <QString>
#include <QtGlobal>

struct FileStamp {
    bool valid = false; // the file existed when stamped
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    static FileStamp Of(const QString& path);
    // The same file (not replaced by another) with the same size and time.
    bool Unchanged(const FileStamp& now) const;
    // The same file object, whatever its content: a file replaced by a new one (renamed over it,
    // removed) is not, and the open file still holds what it held.
    bool SameFile(const FileStamp& now) const;
};
