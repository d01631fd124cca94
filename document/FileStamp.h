#pragma once
// What a file was when a document read it: size, modification time and identity, and a digest of
// its content. Another program that overwrites the file in place, or replaces it, changes the
// stamp; the digest then tells a file that really changed from one only touched or copied over
// with the same bytes.

#include <QByteArray>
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

// The digest of the first `length` bytes of the file at `path`; empty when the file is shorter or
// cannot be read.
QByteArray DigestOfFile(const QString& path, qint64 length);

// The digest of the whole file at `path`, which has `stamp` now, read at once whatever its size:
// the document reads its file when it opens it, and a later change of the file's time alone (a
// sync client, `touch`) must not leave the digest unknown. Empty when the file changes (size, time
// or identity) before the reading ends: the digest then says nothing about what the document read.
QByteArray DigestOfStampedFile(const QString& path, const FileStamp& stamp);
