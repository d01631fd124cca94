/*
 * Keeps the per-type defaults of new annotations in memory and moves them to and from the profile.
 * The first Instance call creates the profile and the settings, whose constructor loads a record
 * for each type code. Callers change a record through the pointer GetRecord gives them, and
 * nothing reaches the profile until Save is called for that code. ReleaseInstance ends the life of
 * those pointers.
 */
#include "annot/AnnotSettings.h"

#include "annot/AnnotTypes.h"
#include "app/RegProfile.h"
#include "platform/Rounding.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

QString SectionOf(int type) { return QStringLiteral("AnnotSetting\\") + GetAnnotTypeSettingKey(type); }

// A stored integer inside [low, high], else def.
int ReadInRange(CRegProfile& profile, const QString& section, const char* name, int def, int low, int high)
{
    const int v = profile.GetInt(section, QString::fromLatin1(name), def);
    // An out-of-range value is replaced, not clamped: a stored border width of 200 reads as 1, not
    // 144. def itself may lie outside the range, which lets callers use -1 to mean that nothing
    // usable was stored.
    return v >= low && v <= high ? v : def;
}

constexpr int kMaxBorderWidth = 144;
constexpr int kMaxLineStyle = 64;

struct AnnotSettingsHolder {
    // settings holds a reference to profile, so it is declared second and thus destroyed first.
    std::unique_ptr<CRegProfile> profile;
    std::unique_ptr<CAnnotSettings> settings;
};

AnnotSettingsHolder& Holder()
{
    static AnnotSettingsHolder holder;
    return holder;
}

} // namespace

bool IsFillColorType(int type) { return type < 4 || type > 9; }

COLORREF AnnotToolColour(const AnnotSettingRecord& record, int type)
{
    return IsFillColorType(type) ? record.fillColor : record.borderColor;
}

void SetAnnotToolColour(AnnotSettingRecord& record, int type, COLORREF colour)
{
    (IsFillColorType(type) ? record.fillColor : record.borderColor) = colour;
}

QString GetDefaultAnnotAuthor()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name.left(1024);
}

void AnnotSettingRecord::Load(CRegProfile& profile, int code)
{
    const QString section = SectionOf(code);
    const int defColour = int(GetDefaultAnnotColor(code));
    type = ReadInRange(profile, section, "Type", code, code, code);
    // The spellings BorderWith and BoderColor are the stored keys; Load and Save must keep using
    // the same ones or saved values are no longer found.
    borderWidth = ReadInRange(profile, section, "BorderWith", 1, 0, kMaxBorderWidth);
    borderEffect = ReadInRange(profile, section, "BorderEffect", 0, 0, kMaxLineStyle);
    lineStartStyle = ReadInRange(profile, section, "LineStartStyle", 0, 0, kMaxLineStyle);
    lineEndStyle = ReadInRange(profile, section, "LineEndStyle", 0, 0, kMaxLineStyle);
    borderColor = COLORREF(ReadInRange(profile, section, "BoderColor", defColour, 0, 0xFFFFFF));
    // A stored -1 converts to 0xFFFFFFFF, which is kNoAnnotFill; Save writes that value back as
    // -1.
    fillColor = COLORREF(ReadInRange(profile, section, "FillColor", defColour, -1, 0xFFFFFF)); // -1: no fill
    // Opacity is kept in whole percent; tenths written by earlier versions are still read.
    const int defPercent = RoundToInt(GetDefaultAnnotOpacity(code) * 100);
    int percent = ReadInRange(profile, section, "OpacityPercent", -1, 0, 100);
    if (percent < 0) {
        const int tenths = ReadInRange(profile, section, "Opacity", -1, 0, 10);
        percent = tenths >= 0 ? tenths * 10 : defPercent;
    }
    opacity = float(percent) / 100.0f;
    // The fallback is the author already in the record, so the constructor fills in the login name
    // before it calls Load.
    author = profile.GetString(section, QStringLiteral("Author"), author);
    subject = profile.GetString(section, QStringLiteral("Subject"), QString());
}

void AnnotSettingRecord::Save(CRegProfile& profile, int code) const
{
    const QString section = SectionOf(code);
    profile.SetInt(section, QStringLiteral("Type"), type);
    profile.SetInt(section, QStringLiteral("BorderWith"), borderWidth);
    profile.SetInt(section, QStringLiteral("BorderEffect"), borderEffect);
    profile.SetInt(section, QStringLiteral("LineStartStyle"), lineStartStyle);
    profile.SetInt(section, QStringLiteral("LineEndStyle"), lineEndStyle);
    profile.SetInt(section, QStringLiteral("BoderColor"), int(borderColor & 0xFFFFFF));
    profile.SetInt(section, QStringLiteral("FillColor"), fillColor == kNoAnnotFill ? -1 : int(fillColor & 0xFFFFFF));
    // A NaN would pass through std::clamp, so non-finite opacities become 1.0 instead.
    const float clamped = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    // 85 percent is stored as OpacityPercent 85 and Opacity 8; Load prefers the percent, so the
    // dropped 5 is not lost on reading back.
    const int percent = RoundToInt(clamped * 100);
    profile.SetInt(section, QStringLiteral("OpacityPercent"), percent);
    // Earlier versions read tenths.
    profile.SetInt(section, QStringLiteral("Opacity"), percent / 10);
    profile.SetString(section, QStringLiteral("Author"), author);
    profile.SetString(section, QStringLiteral("Subject"), subject);
}

CAnnotSettings::CAnnotSettings(CRegProfile& profile) : m_profile(profile)
{
    const QString author = GetDefaultAnnotAuthor();
    const QString subject = GetAnnotTypeDisplayName(0);
    for (int code = 0; code < int(m_records.size()); ++code) {
        AnnotSettingRecord& r = m_records[size_t(code)];
        r.type = 0;
        r.author = author;
        r.subject = subject;
        r.Load(m_profile, code);
    }
}

// Nothing is saved here: edits to a record that Save did not write are lost with the instance.
CAnnotSettings::~CAnnotSettings() = default;

CAnnotSettings* CAnnotSettings::Instance()
{
    AnnotSettingsHolder& h = Holder();
    if (!h.settings) {
        if (!h.profile)
            h.profile = std::make_unique<CRegProfile>();
        h.settings = std::make_unique<CAnnotSettings>(*h.profile);
    }
    return h.settings.get();
}

void CAnnotSettings::ReleaseInstance()
{
    AnnotSettingsHolder& h = Holder();
    h.settings.reset();
    h.profile.reset();
}

AnnotSettingRecord* CAnnotSettings::GetRecord(int type)
{
    // Never null: an unknown code shares record 0, so writing through the pointer then changes the
    // defaults of code 0, while Save ignores such a code.
    return &m_records[type >= 0 && type < int(m_records.size()) ? size_t(type) : 0];
}

void CAnnotSettings::Save(int type)
{
    if (type >= 0 && type < int(m_records.size()))
        m_records[size_t(type)].Save(m_profile, type);
}
