#pragma once
// The user's small secrets (the sealed session file's key, the translation services' keys and
// secrets): kept by the desktop's secret store when one answers, else each in a file only its
// owner may read, in an owner-only folder of the application data. Never in the settings file.
// Every call may run on any thread and blocks for the time a secret store answer takes.
#include <QString>

class CRegProfile;

namespace online {

// name: letters, digits and '-' (it also names the file). False when nothing is stored.
bool LoadSecret(const QString& name, QString& value);
// An empty value removes the secret. False when neither the secret store nor the file took it.
bool SaveSecret(const QString& name, const QString& value);

// "<app data>/secrets", made owner-only when missing; empty when it cannot be made.
QString SecretFilesFolder();

// A secret that an earlier version kept in the settings as section\valueName: moved to the
// secret store (or its file) and deleted from the settings; its value, or an empty text when the
// settings hold none. A value that cannot be moved stays where it is and is still returned.
QString TakeSecretFromSettings(CRegProfile& profile, const QString& section, const QString& valueName,
                               const QString& secretName);

} // namespace online
