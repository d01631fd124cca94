// PDF date texts: parse and format tables, zones with daylight saving and negative minutes.
#include "app/PdfDate.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs a test under a given TZ, restoring the previous one.
class ZoneScope {
public:
    // An unset TZ and an empty TZ both read back as an empty array, so m_had records which it was;
    // without it the destructor could not choose between putting the old value back and removing
    // the variable.
    explicit ZoneScope(const char* tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // Changing the environment alone does not reach the C library's cached zone data; tzset
        // makes it read TZ again.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // Runs after the variable is back, so the cached zone matches the restored environment.
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Expected values of a parsed date. The sign of the zone sits in zoneHours and again in negative,
// while zoneMinutes stays positive: -05'30' is -5, 30, true. The flag is what tells -00'30' from
// +00'30', as an hour of 0 carries no sign.
struct Fields {
    int year, month, day, hour, minute, second, zoneHours, zoneMinutes;
    bool negative;
};

void ExpectFields(const CPdfDate& d, const Fields& f, const char* text)
{
    EXPECT_EQ(d.year, f.year) << text;
    EXPECT_EQ(d.month, f.month) << text;
    EXPECT_EQ(d.day, f.day) << text;
    EXPECT_EQ(d.hour, f.hour) << text;
    EXPECT_EQ(d.minute, f.minute) << text;
    EXPECT_EQ(d.second, f.second) << text;
    EXPECT_EQ(d.zoneHours, f.zoneHours) << text;
    EXPECT_EQ(d.zoneMinutes, f.zoneMinutes) << text;
    EXPECT_EQ(d.zoneNegative, f.negative) << text;
}

TEST(PdfDate, ParseAndFormatTable)
{
    ZoneScope utc("UTC");
    const struct {
        const char* in;
        Fields fields;
        const char* out; // null: same as in
    } cases[] = {
        {"D:20240305140709+08'00'", {2024, 3, 5, 14, 7, 9, 8, 0, false}, nullptr},
        {"D:19991231235959-05'30'", {1999, 12, 31, 23, 59, 59, -5, 30, true}, nullptr},
        {"D:20240305140709-00'30'", {2024, 3, 5, 14, 7, 9, 0, 30, true}, nullptr},
        {"D:20240305140709+00'00'", {2024, 3, 5, 14, 7, 9, 0, 0, false}, nullptr},
        {"2024-03-05 14:07:09+01'00'", {2024, 3, 5, 14, 7, 9, 1, 0, false}, "D:20240305140709+01'00'"},
        {"D:20240305140709+08", {2024, 3, 5, 14, 7, 9, 8, 0, false}, "D:20240305140709+08'00'"},
    };
    for (const auto& c : cases) {
        CPdfDate d(QString::fromLatin1(c.in));
        ExpectFields(d, c.fields, c.in);
        // A null out demands an exact round trip. The two rows with their own out show the normal
        // form: dashes and the space are dropped, "D:" is put in front and a zone of "+08" is
        // completed to "+08'00'".
        EXPECT_EQ(d.ToPdfString(), QString::fromLatin1(c.out ? c.out : c.in));
    }
}

TEST(PdfDate, PartialTextsKeepTheFieldsTheyDoNotSupply)
{
    ZoneScope utc("UTC");
    // Each case parses into its own copy of this date, so a field the text leaves out shows up as
    // the base value and not as a default.
    CPdfDate base;
    base.Parse("D:20240305140709+08'00'");

    CPdfDate yearOnly = base;
    yearOnly.Parse("D:1998");
    ExpectFields(yearOnly, {1998, 3, 5, 14, 7, 9, 8, 0, false}, "D:1998");

    CPdfDate zulu = base;
    zulu.Parse("D:20200101000000Z");
    ExpectFields(zulu, {2020, 1, 1, 0, 0, 0, 8, 0, false}, "Z keeps the zone");

    CPdfDate shortYear = base;
    // Two digits are taken as the year 98 itself, with no century added.
    shortYear.Parse("D:98");
    EXPECT_EQ(shortYear.year, 98);
    EXPECT_EQ(shortYear.month, 3);

    CPdfDate none = base;
    none.Parse("no digits here");
    EXPECT_EQ(none.ToPdfString(), base.ToPdfString());
}

TEST(PdfDate, LocalZoneIsTheOffsetOfThatDateWithDaylightSaving)
{
    {
        ZoneScope berlin("Europe/Berlin");
        // SYSTEMTIME lists the day of the week between month and day, so the third value is not
        // the day. It stays 0 here although 15 January 2024 was a Monday; the expected text does
        // not depend on it.
        SYSTEMTIME winter{2024, 1, 0, 15, 12, 0, 0, 0};
        SYSTEMTIME summer{2024, 7, 0, 15, 12, 0, 0, 0};
        EXPECT_EQ(CPdfDate(winter).ToPdfString(), QString("D:20240115120000+01'00'"));
        EXPECT_EQ(CPdfDate(summer).ToPdfString(), QString("D:20240715120000+02'00'"));
    }
    {
        ZoneScope india("Asia/Kolkata");
        SYSTEMTIME st{2024, 3, 0, 5, 8, 0, 0, 0};
        CPdfDate d(st);
        EXPECT_EQ(d.zoneHours, 5);
        EXPECT_EQ(d.zoneMinutes, 30);
    }
    {
        // POSIX zone half an hour west of UTC: the sign must survive a zero hour part.
        ZoneScope west("XXX0:30");
        SYSTEMTIME st{2024, 3, 0, 5, 8, 0, 0, 0};
        CPdfDate d(st);
        EXPECT_EQ(d.ToPdfString(), QString("D:20240305080000-00'30'"));
        EXPECT_TRUE(CPdfDate::FormatForDisplay(d, true, false).endsWith(" -00:30"));
    }
}

TEST(PdfDate, SystemTimeIsNormalisedAndDisplayUsesTheLocale)
{
    ZoneScope utc("UTC");
    CPdfDate d("D:20240132100000+00'00'"); // day 32 of January
    SYSTEMTIME st;
    // The lines below read st, which is filled only by this call, so a failure has to end the test
    // here.
    ASSERT_TRUE(d.ToSystemTime(&st));
    // January has 31 days, so day 32 carries over to 1 February.
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 4); // Thursday
    const QString full = CPdfDate::FormatForDisplay(d, true, false);
    EXPECT_TRUE(full.endsWith(" +00:00")) << full.toStdString();
    const QString dateOnly = CPdfDate::FormatForDisplay(d, false, true);
    EXPECT_EQ(dateOnly, "Thursday, February 1, 2024") << "the whole long date of the built-in texts' English";
    EXPECT_TRUE(full.startsWith(dateOnly + " "));
}

} // namespace
