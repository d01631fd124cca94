/*
 * Keeps small named secrets in the desktop keyring when it answers, and otherwise in one file per
 * name in the secrets folder. A load asks the keyring first and then the file. A save that
 * succeeds in one place also tries to remove the copy in the other, so that a later load does not
 * find an outdated value. The name is checked before either place is touched, because it serves
 * both as keyring attribute and as file name.
 */
#include "online/SecretStore.h"

#include "app/RegProfile.h"
#include "online/Keyring.h"
#include "online/SealedFile.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace online {
namespace {

// The schema and attribute of the secrets in the desktop's secret store.
constexpr const char* kSchema = "com.vorelpdf.Secret";
constexpr const char* kAttribute = "name";

// The pattern admits neither a slash nor a dot, so a name like "../x" is refused and cannot lead
// out of the folder.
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
    IKeyring* keyring = DesktopKeyring();
    std::string secret;
    if (!keyring || !keyring->Lookup(kSchema, kAttribute, name.constData(), secret))
        return false;
    value = QString::fromUtf8(secret.data(), qsizetype(secret.size()));
    std::fill(secret.begin(), secret.end(), '\0');
    return true;
}

bool KeyringStore(const QByteArray& name, const QByteArray& value)
{
    IKeyring* keyring = DesktopKeyring();
    const QByteArray label = "VorelPDF " + name;
    return keyring && keyring->Store(kSchema, kAttribute, name.constData(), label.constData(), value.constData());
}

void KeyringClear(const QByteArray& name)
{
    if (IKeyring* keyring = DesktopKeyring())
        keyring->Clear(kSchema, kAttribute, name.constData());
}

} // namespace

QString SecretFilesFolder()
{
    const QString base = GetAppDataFolder();
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("secrets"));
    const QByteArray native = QFile::encodeName(folder);
    // A folder that already exists is accepted here and examined below; any other failure, such as
    // a missing parent, yields no folder.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat describes a symbolic link itself, not its target, so a link in the folder's place
    // fails the directory test.
    struct stat st {};
    // A folder that others may enter or list, or that is not ours, is closed or refused.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    // 077 covers the bits of group and others: a folder with mode 0755 is narrowed to 0700, while
    // one with 0700 needs no chmod.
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
        // Either place may hold a copy, so removing a secret clears both.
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
