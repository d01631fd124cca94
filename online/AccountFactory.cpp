#include "online/AccountFactory.h"

#include "app/RegProfile.h"
#include "online/AccountSession.h"
#include "online/SealedFile.h"
#include "online/SecretServiceStore.h"
#include "online/SecretStore.h"
#include "platform/StandardFolders.h"

namespace online {
namespace {

const QString kKeySection = QStringLiteral("Account");
const QString kKeyName = QStringLiteral("SessionKey");
const QString kSecretName = QStringLiteral("session-key");

} // namespace

QString SessionFilePath()
{
    const QString folder = GetAppDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/license");
}

QByteArray SessionFileKey()
{
    // Earlier versions kept the key in the settings, beside everything else: it moves out.
    CRegProfile profile;
    QString text = TakeSecretFromSettings(profile, kKeySection, kKeyName, kSecretName);
    if (text.isEmpty())
        LoadSecret(kSecretName, text);
    QByteArray key = QByteArray::fromBase64(text.toLatin1());
    if (key.size() == kSessionKeyBytes)
        return key;
    key = NewSessionKey();
    if (key.isEmpty() || !SaveSecret(kSecretName, QString::fromLatin1(key.toBase64())))
        return {};
    // Only a key that reads back can open the file next time.
    QString stored;
    return LoadSecret(kSecretName, stored) && QByteArray::fromBase64(stored.toLatin1()) == key ? key : QByteArray();
}

std::unique_ptr<ISessionStore> CreateDefaultSessionStore()
{
    return std::make_unique<CFallbackSessionStore>(
        std::make_unique<CSecretServiceSessionStore>(),
        std::make_unique<CSealedFileSessionStore>(SessionFilePath(), std::function<QByteArray()>(SessionFileKey)));
}

std::unique_ptr<IAccountService> CreateAccountService()
{
    // The secret store (and the key of the sealed file kept there) is first asked by the restore
    // of the stored session, which runs off the window thread, and only when a session was left
    // stored: a start without one loads none of it.
    return std::make_unique<CAccountSession>(
        std::make_unique<CDeferredSessionStore>(CreateDefaultSessionStore, std::make_unique<CSettingsSessionMark>()));
}

} // namespace online
