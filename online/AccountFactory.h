#pragma once
// The program's one account session and where it keeps its session between runs.
#include "app/AccountService.h"
#include "online/SessionStore.h"

#include <QString>
#include <memory>

namespace online {

// "<app data>/VorelPDF/license": the sealed file used when no secret store answers.
QString SessionFilePath();
// The key of the sealed file, kept as the secret "session-key" (see SecretStore.h; a key that an
// earlier version left in the setting Account\SessionKey moves there); a new random one is made
// and stored on first use. Empty when it cannot be kept.
QByteArray SessionFileKey();
// The desktop's secret store first, the sealed file after it.
std::unique_ptr<ISessionStore> CreateDefaultSessionStore();
std::unique_ptr<IAccountService> CreateAccountService();

} // namespace online
