#pragma once
// The stored per-type defaults of new annotations, one record per type code 0 to 28, kept in the
// settings store under "AnnotSetting\<the type's fixed key>".

#include "platform/WinTypes.h"

#include <QString>

#include <array>
#include <memory>

class CRegProfile;

// A fill colour that means "no fill".
constexpr COLORREF kNoAnnotFill = 0xFFFFFFFF;

struct AnnotSettingRecord {
    int type = 0;
    int borderWidth = 1;
    int borderEffect = 0;
    int lineStartStyle = 0;
    int lineEndStyle = 0;
    COLORREF borderColor = 0x0000FF;
    COLORREF fillColor = 0x0000FF; // kNoAnnotFill: none
    float opacity = 1.0f;          // 0 to 1
    QString author;
    QString subject;

    // Values missing or out of range read as the type's defaults.
    void Load(CRegProfile& profile, int type);
    void Save(CRegProfile& profile, int type) const;
};

class CAnnotSettings {
public:
    // Loads every record from the profile, which must outlive the settings.
    explicit CAnnotSettings(CRegProfile& profile);
    ~CAnnotSettings();
    CAnnotSettings(const CAnnotSettings&) = delete;
    CAnnotSettings& operator=(const CAnnotSettings&) = delete;

    // The settings of the running application, made and loaded on first use.
    static CAnnotSettings* Instance();
    // Drops the instance (the annotation module at shut-down); a later Instance loads again.
    static void ReleaseInstance();

    // The record of a code 0 to 28 (other codes give the record of code 0).
    AnnotSettingRecord* GetRecord(int type);
    // Writes a record back to the profile.
    void Save(int type);

private:
    CRegProfile& m_profile;
    std::array<AnnotSettingRecord, 29> m_records;
};

// Whether a type's own colour is its fill colour (notes, text markups and every type outside the
// shapes 4 to 9) rather than its border colour.
bool IsFillColorType(int type);
// The colour the type's tool gives a new annotation, and where the panes store a chosen one: one
// field, so that what is chosen is what the next annotation gets.
COLORREF AnnotToolColour(const AnnotSettingRecord& record, int type);
void SetAnnotToolColour(AnnotSettingRecord& record, int type, COLORREF colour);

// The user's login name, the default author of new annotations.
QString GetDefaultAnnotAuthor();
