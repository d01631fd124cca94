// The crypto module (platform/CryptoModule.h) over the system's crypto library.
#include "platform/CryptoModule.h"
#include "platform/ProgramModule.h"

#include <algorithm>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// Lets every early return of Seal and Open release the context; unique_ptr skips the deleter when
// the allocation gave null.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

auto U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Holds no state of its own: each call makes a fresh context, so nothing carries over between
// messages.
class COpenSslCrypto final : public ICryptoModule {
public:
    // A negative count is refused before the library sees it, and only a return of exactly 1
    // counts as success.
    bool RandomBytes(unsigned char* out, int count) override { return count >= 0 && RAND_bytes(out, count) == 1; }

    // AES-256-GCM, so the key is 32 bytes, and a nonce must never serve twice under one key. The
    // && chain stops at the first failure and fixes the order: the additional data goes in first,
    // with a null output because it is authenticated but not encrypted, and the tag can be fetched
    // only after the final step. The ciphertext is as long as the input, so out needs size bytes.
    bool Seal(const unsigned char* key, const unsigned char* nonce, const QByteArray& aad, const unsigned char* in,
              int size, unsigned char* out, unsigned char* tag) override
    {
        Cipher c(EVP_CIPHER_CTX_new());
        int n = 0, tail = 0;
        return c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
               EVP_EncryptUpdate(c.get(), nullptr, &n, U(aad), int(aad.size())) == 1 &&
               EVP_EncryptUpdate(c.get(), out, &n, in, size) == 1 &&
               EVP_EncryptFinal_ex(c.get(), out + n, &tail) == 1 &&
               EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    }

    // Mirrors Seal, but out is already filled when the final step compares the tag. On false the
    // caller must discard what out holds, as it has not been authenticated.
    bool Open(const unsigned char* key, const unsigned char* nonce, const QByteArray& aad, const unsigned char* in,
              int size, const unsigned char* tag, unsigned char* out) override
    {
        Cipher c(EVP_CIPHER_CTX_new());
        int n = 0, tail = 0;
        // The library takes the expected tag through a non-const pointer; it only reads it.
        unsigned char expected[kTagBytes];
        std::copy(tag, tag + kTagBytes, expected);
        return c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
               EVP_DecryptUpdate(c.get(), nullptr, &n, U(aad), int(aad.size())) == 1 &&
               EVP_DecryptUpdate(c.get(), out, &n, in, size) == 1 &&
               EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, expected) == 1 &&
               EVP_DecryptFinal_ex(c.get(), out + n, &tail) == 1;
    }
};

} // namespace

VOREL_MODULE_ENTRY ICryptoModule* VorelCrypto(int version)
{
    return ModuleInterfaceFor<ICryptoModule, COpenSslCrypto>(version);
}
