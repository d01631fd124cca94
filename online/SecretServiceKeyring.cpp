// The keyring module's libsecret side (built apart from the online library, see Keyring.h).
#include "online/Keyring.h"
#include "platform/ProgramModule.h"

// GLib's headers use "signals" as a member name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

#include <memory>

namespace online {
namespace {

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct PasswordFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};

// A schema of one text attribute; made per call, as the synchronous calls keep no reference.
SecretSchema SchemaOf(const char* name, const char* attribute)
{
    SecretSchema schema{};
    schema.name = name;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {attribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {nullptr, SecretSchemaAttributeType(0)};
    return schema;
}

class CSecretServiceKeyring final : public IKeyring {
public:
    bool Lookup(const char* schemaName, const char* attribute, const char* value, std::string& secret) override
    {
        const SecretSchema schema = SchemaOf(schemaName, attribute);
        GError* raw = nullptr;
        std::unique_ptr<gchar, PasswordFree> found(
            secret_password_lookup_sync(&schema, nullptr, &raw, attribute, value, nullptr));
        std::unique_ptr<GError, ErrorFree> error(raw);
        if (error || !found)
            return false;
        secret = found.get();
        return true;
    }

    bool Store(const char* schemaName, const char* attribute, const char* value, const char* label,
               const char* secret) override
    {
        const SecretSchema schema = SchemaOf(schemaName, attribute);
        GError* raw = nullptr;
        const gboolean stored = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, label, secret, nullptr,
                                                           &raw, attribute, value, nullptr);
        std::unique_ptr<GError, ErrorFree> error(raw);
        return stored && !error;
    }

    void Clear(const char* schemaName, const char* attribute, const char* value) override
    {
        const SecretSchema schema = SchemaOf(schemaName, attribute);
        GError* raw = nullptr;
        secret_password_clear_sync(&schema, nullptr, &raw, attribute, value, nullptr);
        std::unique_ptr<GError, ErrorFree> error(raw);
    }
};

} // namespace
} // namespace online

VOREL_MODULE_ENTRY online::IKeyring* VorelKeyring(int version)
{
    return ModuleInterfaceFor<online::IKeyring, online::CSecretServiceKeyring>(version);
}
