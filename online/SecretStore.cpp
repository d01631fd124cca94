#include "online/SecretStore.h"

#include "app/RegProfile.h"
#include "online/SealedFile.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// GLib's headers use "signals" as a member name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace online {
namespace {

const SecretSchema* SecretsSchema()
{
    static const SecretSchema schema = {
        "com.vorelpdf.Secret",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}}};
    return &schema;
}

struct SecretErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct SecretTextFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};

bool ValidName(const QString& name)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return shape.match(name).hasMatch();
}

QString SecretFilePath(const QString& name)
{
    const QString folder = SecretFilesFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool KeyringLoad(const QByteArray& name, QString& value)
{
    GError* raw = nullptr;
    std::unique_ptr<gchar, SecretTextFree> secret(
        secret_password_lookup_sync(SecretsSchema(), nullptr, &raw, "name", name.constData(), nullptr));
    std::unique_ptr<GError, SecretErrorFree> error(raw);
    if (error || !secret)
        return false;
    value = QString::fromUtf8(secret.get());
    return true;
}

bool KeyringStore(const QByteArray& name, const QByteArray& value)
{
    GError* raw = nullptr;
    const QByteArray label = "VorelPDF " + name;
    const gboolean stored =
        secret_password_store_sync(SecretsSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.constData(),
                                   nullptr, &raw, "name", name.constData(), nullptr);
    std::unique_ptr<GError, SecretErrorFree> error(raw);
    return stored && !error;
}

void KeyringClear(const QByteArray& name)
{
    GError* raw = nullptr;
    secret_password_clear_sync(SecretsSchema(), nullptr, &raw, "name", name.constData(), nullptr);
    std::unique_ptr<GError, SecretErrorFree> error(raw);
}

} // namespace

QString SecretFilesFolder()
{
    const QString base = GetAppDataFolder();
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("secrets"));
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // A folder that others may enter or list, or that is not ours, is closed or refused.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return folder;
}

bool LoadSecret(const QString& name, QString& value)
{
    value.clear();
    if (!ValidName(name))
        return false;
    if (KeyringLoad(name.toLatin1(), value))
        return true;
    const QString path = SecretFilePath(name);
    QByteArray bytes;
    if (path.isEmpty() || !ReadOwnerOnlyFile(path, bytes))
        return false;
    value = QString::fromUtf8(bytes);
    bytes.fill('\0');
    return true;
}

bool SaveSecret(const QString& name, const QString& value)
{
    if (!ValidName(name))
        return false;
    const QByteArray key = name.toLatin1();
    const QString path = SecretFilePath(name);
    if (value.isEmpty()) {
        KeyringClear(key);
        if (!path.isEmpty())
            QFile::remove(path);
        return true;
    }
    QByteArray utf8 = value.toUtf8();
    bool stored = KeyringStore(key, utf8);
    if (stored) {
        if (!path.isEmpty())
            QFile::remove(path); // an older copy in a file would otherwise outlive this one
    } else {
        // No secret store: a file only the owner reads, and no stale copy in the keyring.
        KeyringClear(key);
        stored = !path.isEmpty() && WriteOwnerOnlyFile(path, utf8);
    }
    utf8.fill('\0');
    return stored;
}

QString TakeSecretFromSettings(CRegProfile& profile, const QString& section, const QString& valueName,
                               const QString& secretName)
{
    const QString value = profile.GetString(section, valueName, QString());
    if (value.isEmpty())
        return {};
    if (SaveSecret(secretName, value))
        profile.DeleteValue(section, valueName);
    return value;
}

} // namespace online
