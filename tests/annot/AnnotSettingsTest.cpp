// Stored per-type defaults and the small helpers of annotation creators: names, PDF dates, angles.

#include "annot/AnnotSettings.h"
#include "annot/AnnotNames.h"
#include "annot/AnnotTypes.h"
#include "app/RegProfile.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Checks that per-type annotation settings survive a trip through the profile store and that bad
// stored values fall back to defaults, then checks the helpers for names, dates and angles. The
// store tests write either through CAnnotSettings and Save() or directly into the profile, and
// read back with a new CAnnotSettings, so that the values must come from the store. The fixture
// clears the section before and after each test, so an interrupted run cannot leak into the next.
// The helper tests need no fixture and compare results with fixed tables.
class AnnotSettingsStore : public ::testing::Test {
protected:
    void SetUp() override { profile.DeleteSection(QStringLiteral("AnnotSetting")); }
    void TearDown() override { profile.DeleteSection(QStringLiteral("AnnotSetting")); }
    CRegProfile profile{QStringLiteral("VorelPDFTest"), QStringLiteral("AnnotSettingsTest")};
};

TEST_F(AnnotSettingsStore, FirstStartGivesTheTypeDefaults)
{
    CAnnotSettings settings(profile);
    for (int type = 0; type <= 28; ++type) {
        SCOPED_TRACE(type);
        const AnnotSettingRecord* r = settings.GetRecord(type);
        EXPECT_EQ(r->type, type);
        EXPECT_EQ(r->borderWidth, 1);
        EXPECT_EQ(r->borderColor, GetDefaultAnnotColor(type));
        // Types 0 to 3 start at 80 % opacity, the others opaque.
        EXPECT_FLOAT_EQ(r->opacity, type <= 3 ? 0.8f : 1.0f);
        EXPECT_EQ(r->author, GetDefaultAnnotAuthor());
    }
}

TEST_F(AnnotSettingsStore, OpacitiesAndColoursReadBackExactlyAsSet)
{
    // 0.55, 0.33 and 0.05 need whole percents: kept in tenths, 0.33 would come back as 0.3. The
    // 0.0 and the colour 0x000000 show that a stored zero is not taken for a missing value.
    const struct {
        int type;
        float opacity;
        COLORREF border, fill;
    } cases[] = {
        {5, 0.55f, 0x123456, 0xFFFFFF}, {6, 0.7f, 0x000000, 0x00FF00},   {9, 0.0f, 0xFFFFFF, 0x000001},
        {10, 1.0f, 0x36EEFF, 0x3636EF}, {11, 0.33f, 0x008000, 0x800080}, {14, 0.05f, 0x010203, 0x0A0B0C},
    };
    {
        CAnnotSettings settings(profile);
        for (const auto& c : cases) {
            AnnotSettingRecord* r = settings.GetRecord(c.type);
            r->opacity = c.opacity;
            r->borderColor = c.border;
            r->fillColor = c.fill;
            // A different author for each type exposes mixed-up records, and the ë a store that
            // loses non-ASCII text.
            r->author = QStringLiteral("Zoë %1").arg(c.type);
            settings.Save(c.type);
        }
    }
    CAnnotSettings fresh(profile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const AnnotSettingRecord* r = fresh.GetRecord(c.type);
        EXPECT_FLOAT_EQ(r->opacity, c.opacity);
        EXPECT_EQ(r->borderColor, c.border);
        EXPECT_EQ(r->fillColor, c.fill);
        EXPECT_EQ(r->author, QStringLiteral("Zoë %1").arg(c.type));
    }
    // The five markup types share one key elsewhere; their defaults stay their own.
    EXPECT_NE(fresh.GetRecord(10)->borderColor, fresh.GetRecord(11)->borderColor);
}

TEST_F(AnnotSettingsStore, StoredValuesOutOfRangeReadAsDefaults)
{
    // The section and key names must match letter for letter those that CAnnotSettings reads. A
    // key it does not read also yields defaults, and its case would then prove nothing.
    const QString section = QStringLiteral("AnnotSetting\\Rectangle");
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"OpacityPercent", -5}, {"OpacityPercent", 900}, {"BoderColor", int(0x7F000000)}, {"FillColor", -2},
        {"BorderWith", -3},     {"BorderWith", 100000},  {"BoderColor", "red"},           {"OpacityPercent", "half"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that one bad value stands alone. All four fields are then
        // checked, since it must not disturb its neighbours either.
        profile.DeleteSection(QStringLiteral("AnnotSetting"));
        // A QVariant made from a string literal holds a QString, so "red" and "half" are stored as
        // text where a number is expected.
        if (c.value.typeId() == QMetaType::QString)
            profile.SetString(section, c.name, c.value.toString());
        else
            profile.SetInt(section, c.name, c.value.toInt());
        CAnnotSettings settings(profile);
        const AnnotSettingRecord* r = settings.GetRecord(5);
        EXPECT_FLOAT_EQ(r->opacity, 1.0f);
        EXPECT_EQ(r->borderColor, GetDefaultAnnotColor(5));
        EXPECT_EQ(r->fillColor, GetDefaultAnnotColor(5));
        EXPECT_EQ(r->borderWidth, 1);
    }
    // Tenths written by earlier versions still count.
    profile.DeleteSection(QStringLiteral("AnnotSetting"));
    // With OpacityPercent deleted, the older key is used: 6 tenths give 0.6.
    profile.SetInt(section, QStringLiteral("Opacity"), 6);
    EXPECT_FLOAT_EQ(CAnnotSettings(profile).GetRecord(5)->opacity, 0.6f);
}

TEST(AnnotTypeNames, DisplayNamesComeFromTheStringTableAndSettingKeysAreUnique)
{
    EXPECT_EQ(GetAnnotTypeDisplayName(5), QStringLiteral("Rectangle"));
    EXPECT_EQ(GetAnnotTypeDisplayName(28), QStringLiteral("Text Box"));
    // A type without an entry gives an empty string. The tables differ in reach: 29 has a key but
    // no display name.
    EXPECT_TRUE(GetAnnotTypeDisplayName(29).isEmpty());
    EXPECT_EQ(GetAnnotTypeKey(5), QStringLiteral("Annot_Rect"));
    EXPECT_EQ(GetAnnotTypeKey(29), QStringLiteral("Annot_APK"));
    EXPECT_TRUE(GetAnnotTypeKey(0).isEmpty());
    EXPECT_EQ(GetAnnotTypeSelName(6), QStringLiteral("Annot_Ellipse"));
    EXPECT_EQ(GetAnnotTypeSelName(13), QStringLiteral("Annot_Comment"));
    EXPECT_TRUE(GetAnnotTypeSelName(15).isEmpty());
    QSet<QString> keys;
    for (int t = 0; t < kAnnotTypeCount; ++t)
        keys.insert(GetAnnotTypeSettingKey(t));
    // The set drops duplicates, so the sizes agree only if no two types share a key and so
    // overwrite each other's settings.
    EXPECT_EQ(keys.size(), kAnnotTypeCount);
}

TEST(AnnotNames, NamesAreFreshUuidsAndDatesArePdfDates)
{
    const QString a = NewAnnotName(), b = NewAnnotName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$").match(a).hasMatch())
        << a.toStdString();
    const QByteArray now = FormatPdfDateNow();
    // Fourteen digits from year to second, then a signed offset such as +08'00'. A bare Z for UTC
    // would not match.
    EXPECT_TRUE(QRegularExpression(R"(^D:\d{14}[+-]\d\d'\d\d'$)").match(QString::fromLatin1(now)).hasMatch())
        << now.toStdString();
}

TEST(AnnotNames, PdfDatesShowWhatTheyHoldAndZeroesForTheRest)
{
    // Digits fill year, month, day, hour, minute and second in turn, and separators are passed
    // over. In D:202405061 the lone ninth digit becomes hour 01. D:24 stays year 0024 with no
    // century guessed, a missing month shows as 00, and the offset +08'00' is dropped without
    // converting the time.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "0000-00-00 00:00:00"},
        {"D:20240506123045+08'00'", "2024-05-06 12:30:45"},
        {"D:2024", "2024-00-00 00:00:00"},
        {"D:20240506", "2024-05-06 00:00:00"},
        {"2024-05-06 12:30:45", "2024-05-06 12:30:45"},
        {"D:202405061", "2024-05-06 01:00:00"},
        {"no digits", "0000-00-00 00:00:00"},
        {"D:24", "0024-00-00 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePdfDateString(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(AnnotNames, VectorAnglesRunFromZeroToPi)
{
    // The angle has no sign, so (1, -1) gives pi/4 just as (1, 1) does. The zero vector has no
    // direction and must give 0, not the NaN of a division by its length.
    const struct {
        float x, y, angle;
    } cases[] = {
        {1, 0, 0}, {0, 1, float(M_PI / 2)}, {-1, 0, float(M_PI)}, {1, 1, float(M_PI / 4)}, {1, -1, float(M_PI / 4)},
        {0, 0, 0}};
    for (const auto& c : cases) {
        const float v[2] = {c.x, c.y};
        EXPECT_NEAR(VectorAngleToXAxis(v), c.angle, 1e-5) << c.x << "," << c.y;
    }
}

} // namespace
