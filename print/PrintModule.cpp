/*
 * Opens the print module on demand and tells whether its file is present, both through one shared
 * CProgramModule; a failed load gives null and a reason.
 */
#include "print/PrintModule.h"

#include "platform/ProgramModule.h"

namespace {

CProgramModule& Module()
{
    static CProgramModule module(kPrintModuleFile, kPrintModuleEntry);
    return module;
}

} // namespace

IPrintModule* LoadPrintModule(QString* error)
{
    QString why;
    IPrintModule* module = Module().Open<IPrintModule>(&why);
    if (!module) {
        // Only the first failure is logged, while each failing call still hands its reason to the
        // caller.
        static std::once_flag logged;
        std::call_once(logged, [&] { qWarning("printing is not available: %s", qPrintable(why)); });
        if (error)
            *error = why;
    }
    return module;
}

bool PrintModulePresent()
{
    // Asked by update-UI on every idle pass: the folders are looked at once.
    static const bool present = [] {
        const bool found = Module().Present();
        if (!found)
            qWarning("printing is not available: %s is missing (the print commands are disabled)", kPrintModuleFile);
        return found;
    }();
    return present;
}
