/*
 * Loads the crypto module on the first call and keeps the result, so a failed load stays null and
 * is never retried.
 */
#include "platform/CryptoModule.h"

#include "platform/ProgramModule.h"

#include <QDebug>

ICryptoModule* CryptoModule()
{
    static CProgramModule module(kCryptoModuleFile, kCryptoModuleEntry);
    static ICryptoModule* const crypto = [] {
        QString why;
        ICryptoModule* made = module.Open<ICryptoModule>(&why);
        if (!made)
            qWarning().noquote() << "platform: no crypto library:" << why;
        return made;
    }();
    return crypto;
}
