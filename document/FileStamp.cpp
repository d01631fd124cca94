#include "document/FileStamp.h"

#include "platform/CryptoModule.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <chrono>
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

namespace {

// A file this small is digested as the document opens it, on the window thread (a few milliseconds).
constexpr qint64 kReadAtOnce = 1 << 20;
// Loading the crypto module costs about 17 M instructions (callgrind) and 4-6 ms; the toolkit's
// SHA-256 takes about 79 instructions and 5 ns a byte against the crypto library's 28 without
// the processor's hash instructions and 2 with them. Up to this size the toolkit's digest costs
// no more instructions than the module's load and less time.
constexpr qint64 kToolkitDigest = 256 << 10;

} // namespace

QByteArray DigestOfFile(const QString& path, qint64 length, const std::atomic_bool* stop)
{
    QFile file(path);
    if (length < 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // The crypto library's SHA-256 uses the processor's vector and hash instructions: several
    // times fewer instructions a byte than the toolkit's portable one, for the same digest. The
    // toolkit's stands in when the crypto module is missing, and digests a small file.
    ICryptoModule* crypto = length > kToolkitDigest ? CryptoModule() : nullptr;
    std::unique_ptr<ISha256> fast = crypto ? crypto->NewSha256() : nullptr;
    QCryptographicHash portable(QCryptographicHash::Sha256);
    QByteArray block(int(std::clamp<qint64>(length, 1, 1 << 20)), Qt::Uninitialized);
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

QByteArray DigestOfStampedFile(const QString& path, const FileStamp& stamp)
{
    if (!stamp.valid)
        return {};
    const QByteArray digest = DigestOfFile(path, stamp.size);
    return FileStamp::Of(path).Unchanged(stamp) ? digest : QByteArray();
}

void CFileDigest::Start(const QString& path, const FileStamp& stamp)
{
    Stop();
    m_value.clear();
    if (!stamp.valid)
        return;
    if (stamp.size <= kReadAtOnce) {
        m_value = DigestOfStampedFile(path, stamp);
        return;
    }
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_result = std::async(std::launch::async, [path, stamp, stop = m_stop]() -> QByteArray {
        QByteArray digest = DigestOfFile(path, stamp.size, stop.get());
        return FileStamp::Of(path).Unchanged(stamp) ? digest : QByteArray();
    });
}

bool CFileDigest::IsRead() const
{
    return !m_result.valid() || m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

QByteArray CFileDigest::Result()
{
    if (m_result.valid())
        m_value = m_result.get();
    return m_value;
}

void CFileDigest::Stop()
{
    if (m_stop)
        m_stop->store(true);
    if (m_result.valid()) {
        m_result.wait();
        m_result = std::future<QByteArray>();
    }
    m_stop.reset();
}
