/*
 * Hashes a byte string with OpenSSL and spells the digest in lower-case hexadecimal.
 */
#include "tests/servers/Digests.h"

#include <openssl/evp.h>

namespace testservers {
namespace {

std::string Digest(const EVP_MD* md, const std::string& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out, &n, md, nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string s;
    // Two digits a byte, high half first: 0x0a gives "0a", so MD5's 16 bytes make 32 characters.
    for (unsigned i = 0; i < n; ++i) {
        s += hex[out[i] >> 4];
        s += hex[out[i] & 15];
    }
    return s;
}

} // namespace

std::string Md5Hex(const std::string& bytes) { return Digest(EVP_md5(), bytes); }
std::string Sha256Hex(const std::string& bytes) { return Digest(EVP_sha256(), bytes); }

} // namespace testservers
