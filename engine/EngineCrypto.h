#pragma once
// Cipher and digest helpers of the engine: RC4 in place, MD5 and SHA-256.

#include <QByteArray>

#include <cstddef>

// RC4 over buffer in place under key; the same call enciphers and deciphers.
void PDSDK_ArcFourCryptBlock(unsigned char* buffer, std::size_t length, const unsigned char* key,
                             std::size_t keyLength);
// Digests of data: 16 bytes (MD5), 32 bytes (SHA-256).
QByteArray PDSDK_Md5(const QByteArray& data);
QByteArray PDSDK_Sha256(const QByteArray& data);
