// libFuzzer target: any bytes as the update description, and as a pair of version texts.

#include "online/UpdateManifest.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    UpdateInfoRecord record;
    if (ParseUpdateManifest(text, QStringLiteral("2.1.0.0015"), 10, &record)) {
        // What is offered can be fetched over https and checked afterwards.
        if (!record.fileUrl.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) || record.size.isEmpty() ||
            (record.sha256.isEmpty() && record.md5.size() != 32))
            __builtin_trap();
        if (CompareVersionText(QStringLiteral("2.1.0.0015"), record.version) != -1)
            __builtin_trap();
    }
    // The first line against the rest, both ways round: the answers must mirror each other.
    const size_t cut = text.find('\n');
    const QString a = QString::fromUtf8(text.substr(0, cut));
    const QString b = cut == std::string::npos ? QString() : QString::fromUtf8(text.substr(cut + 1));
    const int ab = CompareVersionText(a, b), ba = CompareVersionText(b, a);
    if (ab == 2 ? ba != 2 : ab != -ba)
        __builtin_trap();
    return 0;
}
