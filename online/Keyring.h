#pragma once
// The keyring module: the desktop's secret store (the Secret Service over D-Bus, through
// libsecret and GLib's D-Bus stack) loaded on the first secret asked for rather than at every
// start. Items are told apart by their schema and one text attribute.

#include <string>

namespace online {

class IKeyring {
public:
    // Raised whenever a member's meaning changes; a module of another version is not used.
    static constexpr int kVersion = 1;
    // False when no item matches or no secret service answers.
    virtual bool Lookup(const char* schema, const char* attribute, const char* value, std::string& secret) = 0;
    virtual bool Store(const char* schema, const char* attribute, const char* value, const char* label,
                       const char* secret) = 0;
    virtual void Clear(const char* schema, const char* attribute, const char* value) = 0;

protected:
    ~IKeyring() = default;
};

// The module's file and its entry: IKeyring* VorelKeyring(int version), null for a version it
// does not speak.
inline constexpr const char* kKeyringModuleFile = "vorel_online_keyring.so";
inline constexpr const char* kKeyringModuleEntry = "VorelKeyring";

// The keyring, loading the module on the first call; null when it is missing or does not load
// (said once in the log): the callers keep secrets in owner-only files then.
IKeyring* DesktopKeyring();

} // namespace online
