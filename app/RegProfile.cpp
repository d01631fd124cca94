/*
 * Reads and writes typed settings through one QSettings object, opened on first use. Reads and
 * changes get it from GetAppKey, join section and name into a slash-separated key and check the
 * stored type before using a value. Changes end in Commit, which writes the store at once unless
 * DeferWrites is in force; then Flush or the destructor does it. Off Windows, a pair of conversion
 * functions keeps the store as one flat JSON object, and a store that cannot be parsed is renamed
 * before a fresh one is opened.
 */
#include "app/RegProfile.h"

#include "platform/WinApp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cerrno>
#include <cmath>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// On platforms without a registry the store is a JSON file, so integers, texts and bytes keep
// their types (an INI file would read every value back as text).
bool ReadJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray data = device.readAll();
    // An empty file is a valid empty store: WriteStoreOwnerOnly creates one of zero bytes ahead of
    // the first write.
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false; // QSettings then reports FormatError and starts empty
    const QJsonObject obj = doc.object();
    // Keys are whole paths such as "Recent File List/File1", so the object is flat. A nested
    // object counts only when it has the member "bytes"; booleans, arrays and nulls are left out
    // of the map.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isDouble())
            map.insert(it.key(), QVariant(qint32(v.toInteger())));
        else if (v.isString())
            map.insert(it.key(), v.toString());
        else if (v.isObject() && v.toObject().contains(QLatin1String("bytes")))
            map.insert(it.key(),
                       QByteArray::fromBase64(v.toObject().value(QLatin1String("bytes")).toString().toLatin1()));
    }
    return true;
}

bool WriteJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject obj;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant& v = it.value();
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            obj.insert(it.key(), qint64(v.toInt()));
            break;
        case QMetaType::QByteArray:
            // Wrapped in an object so that ReadJson can tell bytes from text: the bytes 01 02 03
            // become {"bytes": "AQID"}.
            obj.insert(it.key(),
                       QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(v.toByteArray().toBase64())}});
            break;
        default:
            obj.insert(it.key(), v.toString());
            break;
        }
    }
    return device.write(QJsonDocument(obj).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format StoreFormat()
{
#ifdef Q_OS_WIN
    return QSettings::NativeFormat;
#else
    // Runs once per process, because each registerFormat call takes another of the limited custom
    // formats QSettings has. setPath must come before the first QSettings of this format, as it
    // does not affect objects that already exist.
    static const QSettings::Format format = [] {
        const QSettings::Format f = QSettings::registerFormat(QStringLiteral("json"), ReadJson, WriteJson);
        // The user's XDG config home, also when Qt's test mode would redirect standard paths
        // into one folder shared by every test process.
        QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (home.isEmpty())
            home = QDir::homePath() + QStringLiteral("/.config");
        QSettings::setPath(f, QSettings::UserScope, home);
        return f;
    }();
    return format;
#endif
}

// The store holds the user's recent files, accounts and choices: only its owner reads it. A new
// store is made owner-only before the first write (the writer keeps an existing file's mode), and
// one left readable by others by an earlier version is closed.
void WriteStoreOwnerOnly(QSettings* s)
{
#ifndef Q_OS_WIN
    const QByteArray path = QFile::encodeName(s->fileName());
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        // Drops the group and other bits and keeps the owner's: 0644 & 077 is 044, not zero, so
        // the mode becomes 0600.
        if ((st.st_mode & 077) != 0)
            ::chmod(path.constData(), st.st_mode & 0700);
    } else if (errno == ENOENT && QDir().mkpath(QFileInfo(s->fileName()).absolutePath())) {
        // O_EXCL makes the open fail if another process has created the file since the stat; that
        // file is then left as it is.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
#endif
    s->sync();
}

bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
// A missing value is an invalid QVariant, which fails this test and IsText alike; that is how the
// getters come to return the caller's default.
bool IsInt(const QVariant& v)
{
    return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::LongLong;
}

} // namespace

CRegProfile::CRegProfile() = default;

CRegProfile::CRegProfile(const QString& registryKey, const QString& profileName)
    : m_registryKey(registryKey), m_profileName(profileName)
{
}

CRegProfile::~CRegProfile()
{
    // An object that never opened the store has no changes to write, and does not open it here.
    if (m_settings && m_deferred)
        WriteStoreOwnerOnly(m_settings.get());
    else if (m_settings)
        m_settings->sync();
}

bool CRegProfile::InitKeyNames()
{
    // Both names are needed: if either is empty, both are taken from the application. If one is
    // still empty after that, GetAppKey returns null and the next call tries again.
    if (!m_registryKey.isEmpty() && !m_profileName.isEmpty())
        return true;
    m_registryKey = QCoreApplication::organizationName();
    CWinApp* app = AfxGetApp();
    m_profileName = app ? app->GetAppName() : QCoreApplication::applicationName();
    return !m_registryKey.isEmpty() && !m_profileName.isEmpty();
}

QSettings* CRegProfile::GetAppKey()
{
    if (!m_settings && InitKeyNames()) {
        m_settings = std::make_unique<QSettings>(StoreFormat(), QSettings::UserScope, m_registryKey, m_profileName);
        // The constructor has already read the file, so the status tells whether parsing failed. A
        // second object is made only when the file was moved away; otherwise the first one stays,
        // with its error status.
        if (m_settings->status() == QSettings::FormatError && SetAsideUnreadableStore(m_settings->fileName())) {
            // Start a fresh store: the unreadable one is kept beside it for the user.
            m_settings = std::make_unique<QSettings>(StoreFormat(), QSettings::UserScope, m_registryKey, m_profileName);
        }
    }
    return m_settings.get();
}

bool CRegProfile::SetAsideUnreadableStore(const QString& path)
{
    const QFileInfo info(path);
    // On Windows the location is a registry path and not a file, so nothing is renamed there.
    if (!info.isFile())
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    // Two stores set aside within the same second would share a stamp; the later one gets "-2",
    // then "-3", so no kept file is in the way of the rename.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, aside)) {
        qWarning("settings store %s cannot be read and cannot be set aside", qPrintable(path));
        return false;
    }
    qWarning("settings store %s could not be read; kept as %s, starting afresh", qPrintable(path), qPrintable(aside));
    return true;
}

// "CmnSettings\Lan\" becomes "CmnSettings/Lan", the separator QSettings uses for groups. A section
// made only of separators comes out empty.
QString CRegProfile::GroupOf(const QString& section)
{
    QString g = section;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.endsWith(QLatin1Char('/')))
        g.chop(1);
    return g;
}

QString CRegProfile::GetStoreLocation()
{
    QSettings* s = GetAppKey();
    return s ? s->fileName() : QString();
}

int CRegProfile::GetInt(const QString& section, const QString& name, int def)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return def;
    const QVariant v = s->value(GroupOf(section) + QLatin1Char('/') + name);
    return IsInt(v) ? v.toInt() : def;
}

QString CRegProfile::GetString(const QString& section, const QString& name, const QString& def)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return def;
    const QVariant v = s->value(GroupOf(section) + QLatin1Char('/') + name);
    return IsText(v) ? v.toString() : def;
}

QByteArray CRegProfile::GetBinary(const QString& section, const QString& name)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return {};
    const QVariant v = s->value(GroupOf(section) + QLatin1Char('/') + name);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

BOOL CRegProfile::SetInt(const QString& section, const QString& name, int value)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty() || !s->isWritable())
        return FALSE;
    const QString key = GroupOf(section) + QLatin1Char('/') + name;
    const QVariant stored = s->value(key);
    // The type test matters as much as the comparison: a missing value also converts to 0, so
    // without it setting 0 for the first time would store nothing.
    if (IsInt(stored) && stored.toInt() == value)
        return s->status() == QSettings::NoError; // already there: no file replace for nothing
    s->setValue(key, QVariant(qint32(value)));
    return Commit(s);
}

BOOL CRegProfile::SetString(const QString& section, const QString& name, const QString& text)
{
    if (text.isNull()) {
        DeleteValue(section, name);
        return TRUE;
    }
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty() || !s->isWritable())
        return FALSE;
    const QString key = GroupOf(section) + QLatin1Char('/') + name;
    const QVariant stored = s->value(key);
    // A missing value converts to a null text, which compares equal to an empty one; IsText keeps
    // the first store of "" from being skipped.
    if (IsText(stored) && stored.toString() == text)
        return s->status() == QSettings::NoError;
    s->setValue(key, text);
    return Commit(s);
}

BOOL CRegProfile::SetBinary(const QString& section, const QString& name, const QByteArray& bytes)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty() || !s->isWritable())
        return FALSE;
    const QString key = GroupOf(section) + QLatin1Char('/') + name;
    const QVariant stored = s->value(key);
    // As in the other setters, the type is checked first, so that empty bytes are not taken for a
    // value that is missing.
    if (stored.typeId() == QMetaType::QByteArray && stored.toByteArray() == bytes)
        return s->status() == QSettings::NoError;
    s->setValue(key, bytes);
    return Commit(s);
}

void CRegProfile::DeleteValue(const QString& section, const QString& name)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return;
    const QString key = GroupOf(section) + QLatin1Char('/') + name;
    // A missing value causes no write. QSettings::remove also takes whatever lies below the key,
    // so a sub-section with the same name as the value goes with it.
    if (s->contains(key)) {
        s->remove(key);
        Commit(s);
    }
}

void CRegProfile::DeleteSection(const QString& section)
{
    QSettings* s = GetAppKey();
    // The trimmed name is tested, not the raw one: remove with an empty key clears every setting,
    // so a section of "\" alone has to stop here.
    if (!s || GroupOf(section).isEmpty())
        return;
    s->remove(GroupOf(section));
    Commit(s);
}

BOOL CRegProfile::Commit(QSettings* s)
{
    // While writes are deferred, the status returned says nothing yet about the pending changes
    // reaching the store.
    if (!m_deferred)
        WriteStoreOwnerOnly(s);
    return s->status() == QSettings::NoError;
}

void CRegProfile::DeferWrites() { m_deferred = true; }

BOOL CRegProfile::Flush()
{
    // Ends the deferral, so later setters write through again; a further batch needs its own
    // DeferWrites.
    m_deferred = false;
    QSettings* s = GetAppKey();
    if (!s)
        return FALSE;
    WriteStoreOwnerOnly(s);
    return s->status() == QSettings::NoError;
}

int CRegProfile::GetSubKeyCount(const QString& section)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return 0;
    // The group prefix stays on the shared QSettings until endGroup. Returning in between would
    // put this section in front of every later key.
    s->beginGroup(GroupOf(section));
    const int n = int(s->childGroups().size());
    s->endGroup();
    return n;
}

QString CRegProfile::GetSubKeyName(const QString& section, int index)
{
    const QStringList groups = GetSubKeyNames(section);
    return index >= 0 && index < groups.size() ? groups[index] : QString();
}

QStringList CRegProfile::GetSubKeyNames(const QString& section)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return {};
    s->beginGroup(GroupOf(section));
    const QStringList groups = s->childGroups();
    s->endGroup();
    return groups;
}

QString CRegProfile::GetKeyValueName(const QString& section, int index)
{
    QSettings* s = GetAppKey();
    if (!s || section.isEmpty())
        return {};
    s->beginGroup(GroupOf(section));
    const QStringList keys = s->childKeys();
    s->endGroup();
    return index >= 0 && index < keys.size() ? keys[index] : QString();
}

// The 4 is a minimum width, not a precision: six decimals are kept, so 0.1234567 is stored as
// "0.123457".
QString CRegProfile::FormatFloat(double value) { return QString::asprintf("%4f", value); }

BOOL CRegProfile::SetFloat(const QString& section, const QString& name, double value)
{
    return SetString(section, name, FormatFloat(value));
}

double CRegProfile::GetFloat(const QString& section, const QString& name, double def)
{
    const QString text = GetString(section, name, QString());
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}
