#pragma once
// The settings store. Sections are paths such as "CmnSettings\Lan" under the application's
// settings root (registry key "VorelPDF", profile name = the application title); each maps one to
// one onto a settings group. Values keep their type: integers, texts and bytes. Reading never
// creates anything; a value of the wrong type reads as the caller's default.

#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

class CRegProfile {
public:
    // Names taken from the running application on first use.
    CRegProfile();
    // Explicit names (tests, tools).
    CRegProfile(const QString& registryKey, const QString& profileName);
    virtual ~CRegProfile();
    CRegProfile(const CRegProfile&) = delete;
    CRegProfile& operator=(const CRegProfile&) = delete;

    int GetInt(const QString& section, const QString& name, int def);
    QString GetString(const QString& section, const QString& name, const QString& def);
    BOOL SetInt(const QString& section, const QString& name, int value);
    // A null text deletes the value.
    BOOL SetString(const QString& section, const QString& name, const QString& text);
    BOOL SetBinary(const QString& section, const QString& name, const QByteArray& bytes);
    QByteArray GetBinary(const QString& section, const QString& name);
    void DeleteValue(const QString& section, const QString& name);
    // Removes the section with all its sub-sections.
    void DeleteSection(const QString& section);
    int GetSubKeyCount(const QString& section);
    // Sub-section names in ascending order; empty text for an index out of range.
    QString GetSubKeyName(const QString& section, int index);
    // All sub-section names at once (a loop over GetSubKeyName lists the section each time).
    QStringList GetSubKeyNames(const QString& section);
    // Value names of the section in ascending order.
    QString GetKeyValueName(const QString& section, int index);

    // Floats as text "%4f" (1.5 -> "1.500000"); a missing or malformed text reads as def.
    BOOL SetFloat(const QString& section, const QString& name, double value);
    double GetFloat(const QString& section, const QString& name, double def);
    static QString FormatFloat(double value);

    // From here on the writes of this object are kept in memory and reach the store together at Flush (or
    // when the object goes): one file replace for a whole list instead of one per value. Until then the
    // setters answer only whether the store can be written; Flush answers whether it was.
    void DeferWrites();
    BOOL Flush();
    bool IsDeferred() const { return m_deferred; }

    // The file or registry location of the store (diagnostics, tests).
    QString GetStoreLocation();

private:
    bool InitKeyNames();
    QSettings* GetAppKey();
    // Renames a store that cannot be read to a dated name beside it; true when it was moved.
    static bool SetAsideUnreadableStore(const QString& path);
    static QString GroupOf(const QString& section);
    // Writes the changes through unless they are deferred; whether the store is sound.
    BOOL Commit(QSettings* s);

    QString m_registryKey;
    QString m_profileName;
    std::unique_ptr<QSettings> m_settings;
    bool m_deferred = false;
};

// Keeps a profile's writes in memory while it lives and writes them out together when it goes, so
// that an operation of many values (renumbering a list of records) replaces the store's file once
// rather than once per value. Within a batch that is already open, it leaves the writing to that
// outer batch.
class CRegProfileBatch {
public:
    explicit CRegProfileBatch(CRegProfile& profile) : m_profile(profile), m_outer(!profile.IsDeferred())
    {
        if (m_outer)
            m_profile.DeferWrites();
    }
    ~CRegProfileBatch()
    {
        if (m_outer)
            m_profile.Flush();
    }
    CRegProfileBatch(const CRegProfileBatch&) = delete;
    CRegProfileBatch& operator=(const CRegProfileBatch&) = delete;

private:
    CRegProfile& m_profile;
    bool m_outer;
};
