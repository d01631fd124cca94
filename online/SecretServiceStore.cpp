/*
 * Keeps the session as a single keyring item that holds the encoded record. Loading looks the item
 * up and decodes it, saving encodes and stores it, and clearing removes it. The keyring is asked
 * for anew in each call, and a null one counts as nothing stored or not saved.
 */
#include "online/SecretServiceStore.h"

#include "online/Keyring.h"

#include <algorithm>

namespace online {
namespace {

// One item per user: the schema's single attribute names it.
constexpr const char* kSessionSchema = "com.vorelpdf.AccountSession";
constexpr const char* kSessionAttribute = "kind";
constexpr const char* kKind = "session";

} // namespace

bool CSecretServiceSessionStore::Load(SessionRecord& record)
{
    record = SessionRecord();
    IKeyring* keyring = DesktopKeyring();
    std::string secret;
    if (!keyring || !keyring->Lookup(kSessionSchema, kSessionAttribute, kKind, secret))
        return false;
    const bool decoded = DecodeSessionRecord(secret, record);
    // This runs before the return on both outcomes, so a text that failed to decode is overwritten
    // as well.
    std::fill(secret.begin(), secret.end(), '\0');
    return decoded;
}

bool CSecretServiceSessionStore::Save(const SessionRecord& record)
{
    IKeyring* keyring = DesktopKeyring();
    const std::string text = EncodeSessionRecord(record);
    return keyring &&
           keyring->Store(kSessionSchema, kSessionAttribute, kKind, "VorelPDF account session", text.c_str());
}

void CSecretServiceSessionStore::Clear()
{
    if (IKeyring* keyring = DesktopKeyring())
        keyring->Clear(kSessionSchema, kSessionAttribute, kKind);
}

} // namespace online
