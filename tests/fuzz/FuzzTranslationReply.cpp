// libFuzzer target: any bytes as a reply of each of the three translation services.

#include "online/TranslationReply.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    for (auto read : {ReadGoogleReply, ReadBaiduReply, ReadYoudaoReply}) {
        const TranslationReply r = read(reply);
        // Only a translation may be long; a service's error text is cut.
        if (r.outcome == TranslationReply::ServiceError && r.text.size() > 200)
            __builtin_trap();
        if (r.outcome == TranslationReply::NotAReply && !r.text.isEmpty())
            __builtin_trap();
    }
    return 0;
}
