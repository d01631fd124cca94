#include "document/FileStamp.h"

#include "platform/CryptoModule.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

FileStamp FileStamp::Of(const QString& path)
{
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.valid = true;
    stamp.size = qint64(st.st_size);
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

QByteArray DigestOfFile(const QString& path, qint64 length, const std::atomic_bool* stop)
{
    QFile file(path);
    if (length < 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // The crypto library's SHA-256 uses the processor's vector and hash instructions: several
    // times fewer instructions a byte than the toolkit's portable one, for the same digest. The
    // toolkit's stands in when the crypto module is missing.
    ICryptoModule* crypto = CryptoModule();
    std::unique_ptr<ISha256> fast = crypto ? crypto->NewSha256() : nullptr;
    QCryptographicHash portable(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 left = length;
    while (left > 0) {
        if (stop && stop->load())
            return {};
        const qint64 n = file.read(block.data(), std::min<qint64>(left, block.size()));
        if (n <= 0)
            return {}; // shorter than `length`, or a read error
        if (!fast)
            portable.addData(QByteArrayView(block.constData(), n));
        else if (!fast->Update(block.constData(), size_t(n)))
            return {};
        left -= n;
    }
    return fast ? fast->Final() : portable.result();
}

void CFileDigest::Start(const QString& path, const FileStamp& stamp)
{
    Stop();
    m_value.clear();
    if (!stamp.valid)
        return;
    // A small file is read at once (a few milliseconds), so that a change made right after the
    // open is judged too. A larger one is read later; a change made before its reading ends
    // leaves the digest unknown, and the on-disk check then takes the file as changed.
    constexpr qint64 kReadAtOnce = 1 << 20;
    if (stamp.size <= kReadAtOnce) {
        m_value = DigestOfFile(path, stamp.size);
        if (!FileStamp::Of(path).Unchanged(stamp))
            m_value.clear();
        return;
    }
    m_path = path;
    m_stamp = stamp;
    m_held = true;
}

void CFileDigest::Release()
{
    if (!m_held)
        return;
    m_held = false;
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_result = std::async(std::launch::async, [path = m_path, stamp = m_stamp, stop = m_stop]() -> QByteArray {
        QByteArray digest = DigestOfFile(path, stamp.size, stop.get());
        // Changed before it was read to the end: the digest says nothing about what the
        // document read.
        return FileStamp::Of(path).Unchanged(stamp) ? digest : QByteArray();
    });
}

QByteArray CFileDigest::Result()
{
    Release();
    if (m_result.valid())
        m_value = m_result.get();
    return m_value;
}

void CFileDigest::Stop()
{
    m_held = false;
    if (m_stop)
        m_stop->store(true);
    if (m_result.valid()) {
        m_result.wait();
        m_result = std::future<QByteArray>();
    }
    m_stop.reset();
}
