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
    QString why;
    IHttpTransport* transport = Module().Open<IHttpTransport>(&why);
    if (!transport && logText)
        *logText = why.toStdString();
    return transport;
}

bool HttpTransportPresent()
{
    // Asked by update-UI on every idle pass: the folders are looked at once.
    static const bool present = Module().Present();
    return present;
}

} // namespace online
