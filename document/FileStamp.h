#pragma once
// What a file was when a document read it: size, modification time and identity, and a digest of
// its content. Another program that overwrites the file in place, or replaces it, changes the
// stamp; the digest then tells a file that really changed from one only touched or copied over
// with the same bytes.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <future>
#include <memory>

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

// The digest of the first `length` bytes of the file at `path`; empty when the file is shorter,
// cannot be read, or `stop` was set.
QByteArray DigestOfFile(const QString& path, qint64 length, const std::atomic_bool* stop = nullptr);

// The digest of the whole file at `path`, which has `stamp` now, read at once whatever its size.
// Empty when the file changes (size, time or identity) before the reading ends: the digest then
// says nothing about what the document read.
QByteArray DigestOfStampedFile(const QString& path, const FileStamp& stamp);

// The digest of a document's file, taken as the document opens it. The engine reads a file on
// demand, so the digest is read from the file itself, on a worker thread started at once: the first
// page does not wait behind the reading of a large file, and the reading is over long before a
// later change of the file's time alone (a sync client, `touch`) could leave it unknown. A small
// file is read at once.
class CFileDigest {
public:
    CFileDigest() = default;
    ~CFileDigest() { Stop(); }
    CFileDigest(const CFileDigest&) = delete;
    CFileDigest& operator=(const CFileDigest&) = delete;

    // Starts reading the file at `path`, which has `stamp` now.
    void Start(const QString& path, const FileStamp& stamp);
    // The reading has ended (or was never started).
    bool IsRead() const;
    // The digest (waits for the reading to end); empty when unknown.
    QByteArray Result();
    void Stop();

private:
    std::shared_ptr<std::atomic_bool> m_stop;
    std::future<QByteArray> m_result;
    QByteArray m_value;
};
