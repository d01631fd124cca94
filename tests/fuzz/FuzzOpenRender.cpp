// libFuzzer target: any bytes through open and render of the first pages.

#include "engine/PdfEngine.h"
#include "tests/fuzz/OpenAndRender.h"
#include <QCoreApplication>
#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString scratch = [] {
        PDF_LoadSDK();
        SetEngineLogHook([](EngineLogLevel, const std::string&) {}); // broken input is expected to complain
        return QDir::temp().filePath(QStringLiteral("vorel-fuzz-%1.pdf").arg(QCoreApplication::applicationPid()));
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzzing::OpenAndRenderBytes(bytes, scratch);
    fuzzing::OpenAndRenderBytes(bytes, scratch, "user");
    return 0;
}
