/*
 * Two function-local statics keep the first call's outcome, null included, for every later caller:
 * a failed load is warned of once and not tried again.
 */
#include "online/Keyring.h"

#include "platform/ProgramModule.h"

#include <QDebug>

namespace online {

IKeyring* DesktopKeyring()
{
    static CProgramModule module(kKeyringModuleFile, kKeyringModuleEntry);
    static IKeyring* const keyring = [] {
        QString why;
        IKeyring* made = module.Open<IKeyring>(&why, QStringLiteral("the keyring module is of another version"));
        if (!made)
            qWarning().noquote() << "online: no desktop secret store:" << why;
        return made;
    }();
    return keyring;
}

} // namespace online
