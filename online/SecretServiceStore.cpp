#include "online/SecretServiceStore.h"

// GLib's headers use "signals" as a member name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

#include <memory>

namespace online {
namespace {

// One item per user: the schema's single attribute names it.
const SecretSchema* SessionSchema()
{
    static const SecretSchema schema = {
        "com.vorelpdf.AccountSession",
        SECRET_SCHEMA_NONE,
        {{"kind", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}}};
    return &schema;
}

constexpr const char* kKind = "session";

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct PasswordFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};

} // namespace

bool CSecretServiceSessionStore::Load(SessionRecord& record)
{
    record = SessionRecord();
    GError* raw = nullptr;
    std::unique_ptr<gchar, PasswordFree> secret(
        secret_password_lookup_sync(SessionSchema(), nullptr, &raw, "kind", kKind, nullptr));
    std::unique_ptr<GError, ErrorFree> error(raw);
    return !error && secret && DecodeSessionRecord(secret.get(), record);
}

bool CSecretServiceSessionStore::Save(const SessionRecord& record)
{
    GError* raw = nullptr;
    const std::string text = EncodeSessionRecord(record);
    const gboolean stored =
        secret_password_store_sync(SessionSchema(), SECRET_COLLECTION_DEFAULT, "VorelPDF account session", text.c_str(),
                                   nullptr, &raw, "kind", kKind, nullptr);
    std::unique_ptr<GError, ErrorFree> error(raw);
    return stored && !error;
}

void CSecretServiceSessionStore::Clear()
{
    GError* raw = nullptr;
    secret_password_clear_sync(SessionSchema(), nullptr, &raw, "kind", kKind, nullptr);
    std::unique_ptr<GError, ErrorFree> error(raw);
}

} // namespace online
