#include "document/FileStamp.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <memory>

#include <sys/stat.h>

// XXH3 compiled into this file: no library to load at start, and the hash inlined in the loop.
#define XXH_INLINE_ALL
#include <xxhash.h>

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

// A file this small is digested as the document opens it, on the window thread (well under a
// millisecond); a larger one on a worker.
constexpr qint64 kReadAtOnce = 1 << 20;

struct XxhStateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

} // namespace

// XXH3's 128-bit hash of every byte. The digest only tells a file whose stamp changed but whose
// bytes did not from one that really changed; it guards against no one, and is kept in memory
// only. A cryptographic hash costs ten cycles a byte on processors without hash instructions; this
// one a fraction of a cycle on any.
QByteArray DigestOfFile(const QString& path, qint64 length, const std::atomic_bool* stop)
{
    QFile file(path);
    const std::unique_ptr<XXH3_state_t, XxhStateFree> state(XXH3_createState());
    if (length < 0 || !state || XXH3_128bits_reset(state.get()) != XXH_OK || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray block(int(std::clamp<qint64>(length, 1, 1 << 20)), Qt::Uninitialized);
    qint64 left = length;
    while (left > 0) {
        if (stop && stop->load())
            return {};
        const qint64 n = file.read(block.data(), std::min<qint64>(left, block.size()));
        if (n <= 0)
            return {}; // shorter than `length`, or a read error
        if (XXH3_128bits_update(state.get(), block.constData(), size_t(n)) != XXH_OK)
            return {};
        left -= n;
    }
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state.get()));
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), int(sizeof canonical.digest));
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
