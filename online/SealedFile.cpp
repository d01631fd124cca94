/*
 * Makes session keys, seals and opens byte blocks with them, and writes and reads files that only
 * their owner may access. SealBytes and OpenSealedBytes share one layout, nonce then sealed text
 * then tag, and the same context, so a change to either must be made in both. The file functions
 * do not seal anything; the caller combines the two halves.
 */
#include "online/SealedFile.h"

#include "platform/CryptoModule.h"

#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace online {
namespace {

constexpr int kNonceBytes = ICryptoModule::kNonceBytes;
constexpr int kTagBytes = ICryptoModule::kTagBytes;
// Keys from NewSessionKey go straight to the crypto module, so a size that differs must stop the
// build.
static_assert(kSessionKeyBytes == ICryptoModule::kKeyBytes);
// Ties a sealed block to its use, so a block sealed for something else does not open here.
constexpr char kContext[] = "VorelPDF account session v1";

auto U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto U(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

} // namespace

QByteArray NewSessionKey()
{
    ICryptoModule* crypto = CryptoModule();
    QByteArray key(kSessionKeyBytes, Qt::Uninitialized);
    if (!crypto || !crypto->RandomBytes(U(key), kSessionKeyBytes))
        return {};
    return key;
}

// The result is longer than the input by kNonceBytes + kTagBytes, even for empty input. An empty
// result therefore means failure.
QByteArray SealBytes(const QByteArray& key, const QByteArray& plain)
{
    ICryptoModule* crypto = CryptoModule();
    if (!crypto || key.size() != kSessionKeyBytes)
        return {};
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned char* nonce = U(out);
    // The nonce must be filled before Seal uses it, which the order of the || operands ensures.
    // The context's length leaves out its closing zero.
    if (!crypto->RandomBytes(nonce, kNonceBytes) ||
        !crypto->Seal(U(key), nonce, QByteArray::fromRawData(kContext, int(sizeof kContext - 1)), U(plain),
                      int(plain.size()), nonce + kNonceBytes, nonce + kNonceBytes + plain.size()))
        return {};
    return out;
}

bool OpenSealedBytes(const QByteArray& key, const QByteArray& sealed, QByteArray& plain)
{
    plain.clear();
    ICryptoModule* crypto = CryptoModule();
    if (!crypto || key.size() != kSessionKeyBytes || sealed.size() < kNonceBytes + kTagBytes)
        return false;
    // Cannot be negative after the size test above; a block of just nonce and tag gives 0, an
    // empty text.
    const int textBytes = int(sealed.size()) - kNonceBytes - kTagBytes;
    QByteArray out(textBytes, Qt::Uninitialized);
    if (!crypto->Open(U(key), U(sealed), QByteArray::fromRawData(kContext, int(sizeof kContext - 1)),
                      U(sealed) + kNonceBytes, textBytes, U(sealed) + kNonceBytes + textBytes, U(out)))
        return false; // the tag did not match: altered, cut or another key
    plain = out;
    return true;
}

bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The temporary file gets the owner-only mode before any byte is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(bytes) != bytes.size())
        return false; // QSaveFile drops the temporary file when not committed
    // Only the commit replaces the file at the path, so an earlier failure leaves the old one as
    // it was.
    return file.commit();
}

bool ReadOwnerOnlyFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Checks the open descriptor, not the path, so the file tested is the one read. Any group or
    // other permission bit refuses it, and so does a size of 1048576 bytes or more.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
              (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size < 1024 * 1024;
    if (ok) {
        QFile file;
        // The descriptor stays with this function, which closes it once below whether or not the
        // read took place.
        ok = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        if (ok)
            bytes = file.readAll();
    }
    ::close(fd);
    return ok;
}

} // namespace online
