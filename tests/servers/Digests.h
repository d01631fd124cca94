#pragma once
// Digests as lower-case hexadecimal text, computed by OpenSSL (independent of the program's own).
#include <string>

namespace testservers {

std::string Md5Hex(const std::string& bytes);
std::string Sha256Hex(const std::string& bytes);

} // namespace testservers
