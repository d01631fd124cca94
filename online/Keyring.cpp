#include "online/Keyring.h"

#include "platform/ProgramModule.h"

#include <QDebug>

namespace online {

IKeyring* DesktopKeyring()
{
    static CProgramModule module(kKeyringModuleFile, kKeyringModuleEntry);
    static IKeyring* const keyring = [] {
        auto entry = reinterpret_cast<IKeyring* (*)(int)>(module.Entry());
        IKeyring* made = entry ? entry(IKeyring::kVersion) : nullptr;
        if (!made)
            qWarning().noquote() << "online: no desktop secret store:"
                                 << (entry ? QStringLiteral("the keyring module is of another version")
                                           : module.Error());
        return made;
    }();
    return keyring;
}

} // namespace online
