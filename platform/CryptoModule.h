#pragma once
// The crypto module: random bytes and AES-256-GCM from the system's crypto library, loaded on
// first use. The library is large (some 21,000 relocations, most of them looked up through every
// library the program names), and a start that opens a long file needs none of it before the
// first page is drawn.

#include <QByteArray>

class ICryptoModule {
public:
    // Raised whenever a member's meaning changes; a module of another version is not used.
    static constexpr int kVersion = 2;
    static constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

    // Bytes from the library's cryptographically strong generator.
    virtual bool RandomBytes(unsigned char* out, int count) = 0;
    // AES-256-GCM of `size` bytes from `in` into `out` (the same size) with `aad` bound to them;
    // Seal writes the tag, Open checks it and fails on any mismatch.
    virtual bool Seal(const unsigned char* key, const unsigned char* nonce, const QByteArray& aad,
                      const unsigned char* in, int size, unsigned char* out, unsigned char* tag) = 0;
    virtual bool Open(const unsigned char* key, const unsigned char* nonce, const QByteArray& aad,
                      const unsigned char* in, int size, const unsigned char* tag, unsigned char* out) = 0;

protected:
    ~ICryptoModule() = default;
};

// The module's file and its entry: ICryptoModule* VorelCrypto(int version), null for a version it
// does not speak.
inline constexpr const char* kCryptoModuleFile = "vorel_platform_crypto.so";
inline constexpr const char* kCryptoModuleEntry = "VorelCrypto";

// The crypto module, loaded on the first call (from any thread); null when it is missing or does
// not load, said once in the log.
ICryptoModule* CryptoModule();
