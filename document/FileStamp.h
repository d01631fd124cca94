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

// The digest of a whole file. A small file is read at once; a larger one on a worker thread,
// which starts at Release() (the document's first pages drawn: the first page does not wait
// behind the read) or when the result is asked for. It counts only when the file still has the
// stamp it had at Start when the reading ends.
class CFileDigest {
public:
    CFileDigest() = default;
    ~CFileDigest() { Stop(); }
    CFileDigest(const CFileDigest&) = delete;
    CFileDigest& operator=(const CFileDigest&) = delete;

    // Takes the file at `path`, which has `stamp` now.
    void Start(const QString& path, const FileStamp& stamp);
    // Lets the reading of a larger file begin.
    void Release();
    // The digest (waits for the reading); empty when unknown.
    QByteArray Result();
    void Stop();

private:
    QString m_path;
    FileStamp m_stamp;
    bool m_held = false; // a larger file not yet given to the worker
    std::shared_ptr<std::atomic_bool> m_stop;
    std::future<QByteArray> m_result;
    QByteArray m_value;
};
