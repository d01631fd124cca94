/*
 * Ciphers and hashes whole buffers in memory with MuPDF's primitives, each call starting from a
 * fresh local state, so nothing carries over between calls.
 */
#include "engine/EngineCrypto.h"

#include "engine/mupdf/MuPdf.h"

// MuPDF's cipher and digest functions need no context, so these are safe on any thread without
// the engine being loaded.

void PDSDK_ArcFourCryptBlock(unsigned char* buffer, std::size_t length, const unsigned char* key, std::size_t keyLength)
{
    // Such input leaves the buffer unchanged, and the caller gets no sign of it.
    if (!buffer || length == 0 || !key || keyLength == 0)
        return;
    fz_arc4 state;
    fz_arc4_init(&state, key, keyLength);
    // Output overwrites input; RC4 is symmetric, so a second call with the same key restores the
    // bytes.
    fz_arc4_encrypt(&state, buffer, buffer, length);
}

QByteArray PDSDK_Md5(const QByteArray& data)
{
    fz_md5 state;
    fz_md5_init(&state);
    fz_md5_update(&state, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    unsigned char digest[16];
    fz_md5_final(&state, digest);
    // The explicit length keeps zero bytes inside the raw digest, which would otherwise end the
    // string early.
    return QByteArray(reinterpret_cast<const char*>(digest), 16);
}

QByteArray PDSDK_Sha256(const QByteArray& data)
{
    fz_sha256 state;
    fz_sha256_init(&state);
    fz_sha256_update(&state, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    unsigned char digest[32];
    fz_sha256_final(&state, digest);
    return QByteArray(reinterpret_cast<const char*>(digest), 32);
}
