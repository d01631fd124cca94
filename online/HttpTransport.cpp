#include "online/HttpTransport.h"

#include "platform/ProgramModule.h"

namespace online {
namespace {

CProgramModule& Module()
{
    static CProgramModule module(kHttpModuleFile, kHttpModuleEntry);
    return module;
}

} // namespace

IHttpTransport* LoadHttpTransport(std::string* logText)
{
    auto entry = reinterpret_cast<IHttpTransport* (*)(int)>(Module().Entry());
    IHttpTransport* transport = entry ? entry(IHttpTransport::kVersion) : nullptr;
    if (!transport && logText) {
        const QString why = Module().Error();
        *logText =
            (why.isEmpty() ? QStringLiteral("%1 is of another version").arg(QString::fromLatin1(kHttpModuleFile)) : why)
                .toStdString();
    }
    return transport;
}

bool HttpTransportPresent()
{
    // Asked by update-UI on every idle pass: the folders are looked at once.
    static const bool present = Module().Present();
    return present;
}

} // namespace online
