/*
 * Holds a date as separate fields plus a zone, and converts it from and to PDF date strings,
 * SYSTEMTIME and display text. Parsing overwrites fields from left to right and stops at the first
 * incomplete one, so what the object held before fills the rest. Conversions to system time go
 * through the C library, which reads the fields as local time; the stored zone takes no part in
 * them and appears only in the written texts.
 */
#include "app/PdfDate.h"

#include "app/Language.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace {

// Reads up to maxDigits consecutive digits from i on, leaving i after them; digits gets their count.
int ReadDigitRun(const QString& text, qsizetype& i, int maxDigits, int& digits)
{
    int value = 0;
    digits = 0;
    while (i < text.size() && digits < maxDigits && text[i].isDigit()) {
        value = value * 10 + text[i].digitValue();
        ++digits;
        ++i;
    }
    return value;
}

// struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
std::tm ToTm(const CPdfDate& d)
{
    std::tm tm{};
    tm.tm_year = int(d.year) - 1900;
    tm.tm_mon = int(d.month) - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    tm.tm_isdst = -1; // let the library decide whether daylight saving applies
    return tm;
}

} // namespace

CPdfDate::CPdfDate() { SetNow(); }

CPdfDate::CPdfDate(const QString& text)
{
    // Gives every field a value first, because Parse leaves alone what the text does not supply:
    // "D:2024" changes the year and keeps today's month, day and time.
    SetNow();
    Parse(text);
}

CPdfDate::CPdfDate(const SYSTEMTIME& st)
{
    year = st.wYear;
    month = std::uint8_t(st.wMonth);
    day = std::uint8_t(st.wDay);
    hour = std::uint8_t(st.wHour);
    minute = std::uint8_t(st.wMinute);
    second = std::uint8_t(st.wSecond);
    SetLocalZone();
}

void CPdfDate::SetNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    year = std::uint16_t(now.date().year());
    month = std::uint8_t(now.date().month());
    day = std::uint8_t(now.date().day());
    hour = std::uint8_t(now.time().hour());
    minute = std::uint8_t(now.time().minute());
    second = std::uint8_t(now.time().second());
    SetLocalZone();
}

// Needs the date and time fields set beforehand: it takes the local offset in force at that
// moment, so a summer date gets the summer offset.
void CPdfDate::SetLocalZone()
{
    std::tm tm = ToTm(*this);
    const std::time_t t = std::mktime(&tm);
    int offset = 0;
    if (t != std::time_t(-1))
        offset = QDateTime::fromSecsSinceEpoch(qint64(t)).offsetFromUtc();
    else
        offset = QDateTime::currentDateTime().offsetFromUtc();
    // The sign is kept apart because zoneHours cannot show it for offsets under an hour. An offset
    // of -12600 seconds gives true, -3 and 30; -1800 gives true, 0 and 30.
    zoneNegative = offset < 0;
    const int magnitude = offset < 0 ? -offset : offset;
    zoneHours = std::int8_t((zoneNegative ? -1 : 1) * (magnitude / 3600));
    zoneMinutes = std::uint8_t(magnitude % 3600 / 60);
}

// Reads "D:20240305102030-03'30'" as 5 March 2024, 10:20:30, with zoneNegative true, zoneHours -3
// and zoneMinutes 30. The prefix is skipped as non-digits, and text without a digit changes
// nothing.
void CPdfDate::Parse(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !text[i].isDigit())
        ++i;
    if (i >= n)
        return;
    // Year: up to four consecutive digits.
    int digits = 0;
    int value = ReadDigitRun(text, i, 4, digits);
    year = std::uint16_t(value);
    if (digits != 4 || i >= n)
        return;
    // Month, day, hour, minute, second: two digits each, skipping anything else.
    std::uint8_t* fields[] = {&month, &day, &hour, &minute, &second};
    for (std::uint8_t* field : fields) {
        value = 0;
        digits = 0;
        // Separators are passed over, so "2024-03-05 10:20:30" reads the same as the compact form.
        while (i < n && digits < 2) {
            if (text[i].isDigit()) {
                value = value * 10 + text[i].digitValue();
                ++digits;
            }
            ++i;
        }
        // A field cut short is dropped and keeps its earlier value.
        if (digits != 2)
            return;
        *field = std::uint8_t(value);
        if (i >= n)
            return;
    }
    // Zone: sign, hours, "'", minutes. Anything else (such as "Z") keeps the zone as it was.
    if (text[i] != QLatin1Char('-') && text[i] != QLatin1Char('+'))
        return;
    const bool negative = text[i] == QLatin1Char('-');
    ++i;
    value = ReadDigitRun(text, i, 2, digits);
    zoneNegative = negative;
    zoneHours = std::int8_t(negative ? -value : value);
    // Cleared so that a zone with hours alone does not keep the minutes of the earlier zone.
    zoneMinutes = 0;
    if (digits != 2 || i >= n)
        return;
    if (text[i] != QLatin1Char('\''))
        return;
    ++i;
    value = ReadDigitRun(text, i, 2, digits);
    zoneMinutes = std::uint8_t(value);
}

// Writes hours without their sign and takes it from either member, so a zone of minus 30 minutes
// comes out as -00'30'.
QString CPdfDate::ToPdfString() const
{
    const int absHours = zoneHours < 0 ? -int(zoneHours) : int(zoneHours);
    const bool negative = zoneNegative || zoneHours < 0;
    return QString::asprintf("D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", int(year), int(month), int(day), int(hour),
                             int(minute), int(second), negative ? '-' : '+', absHours, int(zoneMinutes));
}

std::time_t CPdfDate::ToTime() const
{
    std::tm tm = ToTm(*this);
    return std::mktime(&tm);
}

// Going through time_t and back normalises the fields, so 31 April becomes 1 May, and supplies the
// day of the week. On failure out is left untouched.
bool CPdfDate::ToSystemTime(SYSTEMTIME* out) const
{
    if (!out)
        return false;
    const std::time_t t = ToTime();
    if (t == std::time_t(-1))
        return false;
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    out->wYear = WORD(tm.tm_year + 1900);
    out->wMonth = WORD(tm.tm_mon + 1);
    out->wDayOfWeek = WORD(tm.tm_wday);
    out->wDay = WORD(tm.tm_mday);
    out->wHour = WORD(tm.tm_hour);
    out->wMinute = WORD(tm.tm_min);
    out->wSecond = WORD(tm.tm_sec);
    out->wMilliseconds = 0;
    return true;
}

// Uses the interface language's locale, so the month name matches the surrounding texts rather
// than the system's language.
QString FormatLocalDate(const SYSTEMTIME& st)
{
    return GetInterfaceLocale().toString(QDate(int(st.wYear), int(st.wMonth), int(st.wDay)), QLocale::LongFormat);
}

QString FormatLocalDateTime(const SYSTEMTIME& st)
{
    const QTime time(int(st.wHour), int(st.wMinute), int(st.wSecond));
    return FormatLocalDate(st) + QLatin1Char(' ') + GetInterfaceLocale().toString(time, QLocale::ShortFormat);
}

// Empty when the date cannot be converted. dateOnly wins over showZone, as a zone has no meaning
// without a time.
QString CPdfDate::FormatForDisplay(const CPdfDate& date, bool showZone, bool dateOnly)
{
    SYSTEMTIME st;
    if (!date.ToSystemTime(&st))
        return {};
    if (dateOnly)
        return FormatLocalDate(st);
    QString text = FormatLocalDateTime(st);
    if (showZone) {
        const bool negative = date.zoneNegative || date.zoneHours < 0;
        const int absHours = date.zoneHours < 0 ? -int(date.zoneHours) : int(date.zoneHours);
        // Adds the stored zone as it is, such as " -03:30"; the time before it is not shifted.
        text += QString::asprintf(" %c%02d:%02d", negative ? '-' : '+', absHours, int(date.zoneMinutes));
    }
    return text;
}
