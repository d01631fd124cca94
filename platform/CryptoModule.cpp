#include "platform/CryptoModule.h"

#include "platform/ProgramModule.h"

#include <QDebug>

ICryptoModule* CryptoModule()
{
    static CProgramModule module(kCryptoModuleFile, kCryptoModuleEntry);
    static ICryptoModule* const crypto = [] {
        auto entry = reinterpret_cast<ICryptoModule* (*)(int)>(module.Entry());
        ICryptoModule* made = entry ? entry(ICryptoModule::kVersion) : nullptr;
        if (!made)
            qWarning().noquote()
                << "platform: no crypto library:"
                << (entry ? QStringLiteral("%1 is of another version").arg(QString::fromLatin1(kCryptoModuleFile))
                          : module.Error());
        return made;
    }();
    return crypto;
}
