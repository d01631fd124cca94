#pragma once
// Dates as PDF files write them: "D:YYYYMMDDHHmmSS+HH'mm'". Parsing keeps every field set before
// the first malformed part; the local zone is the real offset of the date concerned (daylight
// saving included).

#include "platform/SystemTime.h"

#include <QString>

#include <cstdint>
#include <ctime>

class CPdfDate {
public:
    CPdfDate();                              // now, local zone
    explicit CPdfDate(const QString& text);  // now, then Parse(text)
    explicit CPdfDate(const SYSTEMTIME& st); // that local time and its zone

    void SetNow();
    void Parse(const QString& text);
    QString ToPdfString() const;
    // The fields as local time, as calendar time; -1 when they cannot be converted.
    std::time_t ToTime() const;
    // Normalised (day 32 of January is 1 February) with the day of the week; FALSE on failure.
    bool ToSystemTime(SYSTEMTIME* out) const;
    static QString FormatForDisplay(const CPdfDate& date, bool showZone, bool dateOnly);

    std::uint16_t year = 1970;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::int8_t zoneHours = 0;    // magnitude carries the sign when it is not 0
    std::uint8_t zoneMinutes = 0; // 0-59
    bool zoneNegative = false;    // west of UTC, also when zoneHours is 0 (-00:30)

private:
    // The local zone's offset at the fields' own date and time.
    void SetLocalZone();
};

// A local date (and a space and the time) as the interface language writes it: the long date.
QString FormatLocalDate(const SYSTEMTIME& st);
QString FormatLocalDateTime(const SYSTEMTIME& st);
