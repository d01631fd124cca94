#pragma once
// The program's one account session and where it keeps its session between runs.
#include "app/AccountService.h"
#include "online/SessionStore.h"

#include <QString>
#include <memory>

namespace online {

// "<app data>/VorelPDF/license": the sealed file used when no secret store answers.
QString SessionFilePath();
// The key of the sealed file, from the setting Account\SessionKey; a new random one is made and
// stored on first use. Empty when the settings cannot keep it.
QByteArray SessionFileKey();
// The desktop's secret store first, the sealed file after it.
std::unique_ptr<ISessionStore> CreateDefaultSessionStore();
std::unique_ptr<IAccountService> CreateAccountService();

} // namespace online
