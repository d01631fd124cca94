#include "online/SealedFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace online {
namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Ties a sealed block to its use, so a block sealed for something else does not open here.
constexpr char kContext[] = "VorelPDF account session v1";

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

auto U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto U(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

} // namespace

QByteArray NewSessionKey()
{
    QByteArray key(kSessionKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(U(key), kSessionKeyBytes) != 1)
        return {};
    return key;
}

QByteArray SealBytes(const QByteArray& key, const QByteArray& plain)
{
    if (key.size() != kSessionKeyBytes)
        return {};
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned char* nonce = U(out);
    if (RAND_bytes(nonce, kNonceBytes) != 1)
        return {};
    Cipher c(EVP_CIPHER_CTX_new());
    int n = 0, tail = 0;
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, U(key), nonce) != 1 ||
        EVP_EncryptUpdate(c.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kContext),
                          int(sizeof kContext - 1)) != 1 ||
        EVP_EncryptUpdate(c.get(), nonce + kNonceBytes, &n, U(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), nonce + kNonceBytes + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, nonce + kNonceBytes + plain.size()) != 1)
        return {};
    return out;
}

bool OpenSealedBytes(const QByteArray& key, const QByteArray& sealed, QByteArray& plain)
{
    plain.clear();
    if (key.size() != kSessionKeyBytes || sealed.size() < kNonceBytes + kTagBytes)
        return false;
    const int textBytes = int(sealed.size()) - kNonceBytes - kTagBytes;
    QByteArray out(textBytes, Qt::Uninitialized);
    QByteArray tag = sealed.right(kTagBytes);
    Cipher c(EVP_CIPHER_CTX_new());
    int n = 0, tail = 0;
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, U(key), U(sealed)) != 1 ||
        EVP_DecryptUpdate(c.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kContext),
                          int(sizeof kContext - 1)) != 1 ||
        EVP_DecryptUpdate(c.get(), U(out), &n, U(sealed) + kNonceBytes, textBytes) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, U(tag)) != 1 ||
        EVP_DecryptFinal_ex(c.get(), U(out) + n, &tail) != 1)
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
    return file.commit();
}

bool ReadOwnerOnlyFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
              (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size < 1024 * 1024;
    if (ok) {
        QFile file;
        ok = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        if (ok)
            bytes = file.readAll();
    }
    ::close(fd);
    return ok;
}

} // namespace online
