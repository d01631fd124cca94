// Number field text rules: typing filter, clean-up of typed and pasted text, parsing with
// either decimal separator, rounding half away from zero and formatting.
#include "ui/controls/NumberText.h"

#include <QLocale>
#include <climits>
#include <gtest/gtest.h>

using namespace NumberText;

TEST(NumberText, TypingFilter)
{
    EXPECT_TRUE(AcceptsChar(u'7', false, kInteger));
    EXPECT_FALSE(AcceptsChar(u'a', false, kInteger));
    EXPECT_TRUE(AcceptsChar(u'a', true, kInteger)); // Ctrl shortcuts
    // The filter sees a character without its position, so a misplaced minus as in "5-" is left to
    // Clean.
    EXPECT_TRUE(AcceptsChar(u'-', false, kInteger));
    EXPECT_TRUE(AcceptsChar(u'.', false, kDecimal));
    EXPECT_TRUE(AcceptsChar(u',', false, kDecimal));
    EXPECT_FALSE(AcceptsChar(u',', false, kInteger));
    // QChar::isDigit accepts this character, so the filter has to compare with the ASCII digits.
    EXPECT_FALSE(AcceptsChar(QChar(0x0663), false, kInteger)); // Arabic-Indic digit
}

TEST(NumberText, CleanCutsTextAtTheFirstCharacterThatIsNoPartOfANumber)
{
    // Decimal mode lets one foreign character stand as the separator, so "12a3" survives whole,
    // while "1.2.3" ends at the second point. Leading zeros go, but the one before a separator
    // stays. Text without digits becomes "0", yet empty text stays empty. The unit is put back
    // after a cut: "12a" gives "12%".
    struct Case {
        const char* in;
        int mode;
        char16_t unit;
        const char* out;
    } cases[] = {
        {"12a3", kInteger, 0, "12"},    {"12a3", kDecimal, 0, "12a3"},      {"1.2.3", kDecimal, 0, "1.2"},
        {"1,5", kDecimal, 0, "1,5"},    {"007", kInteger, 0, "7"},          {"0.5", kDecimal, 0, "0.5"},
        {"abc", kInteger, 0, "0"},      {"-5", kInteger, 0, "-5"},          {"5-", kInteger, 0, "5"},
        {"12a", kInteger, u'%', "12%"}, {"50%", kInteger, u'%', "50%"},     {"", kInteger, 0, ""},
        {"3.5", kInteger, 0, "3"},      {"1.2x", kFreeSeparator, 0, "1.2"},
    };
    // A unit of 0 in the table is passed as a null QChar, meaning no unit.
    for (const Case& c : cases)
        EXPECT_EQ(Clean(QString::fromUtf8(c.in), c.mode, c.unit ? QChar(c.unit) : QChar()), QString::fromUtf8(c.out))
            << c.in << " mode " << c.mode;
}

TEST(NumberText, ParsingReadsEitherSeparatorAndSurvivesHugeAndEmptyInput)
{
    EXPECT_DOUBLE_EQ(ParseDecimal("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(ParseDecimal("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(ParseDecimal("12a3"), 12.3);
    EXPECT_DOUBLE_EQ(ParseDecimal("-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(ParseDecimal("2.5%"), 2.5);
    EXPECT_DOUBLE_EQ(ParseDecimal(""), 0.0);
    EXPECT_DOUBLE_EQ(ParseDecimal("-"), 0.0);
    // Twenty digits exceed a 64-bit integer, so the digits cannot be gathered in one.
    EXPECT_DOUBLE_EQ(ParseDecimal("99999999999999999999"), 1e20);

    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger("-17x"), -17);
    EXPECT_EQ(ParseInteger("x"), 0);
    // Integers stop at the limits of int instead of wrapping round.
    EXPECT_EQ(ParseInteger("99999999999999"), INT_MAX);
    EXPECT_EQ(ParseInteger("-99999999999999"), INT_MIN);
}

TEST(NumberText, RoundingIsHalfAwayFromZero)
{
    // Adding a half and rounding down would give -2 here.
    EXPECT_DOUBLE_EQ(Round(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(Round(2.5, 0), 3.0);
    // 0.125 is exact in binary, so this is a true tie: 12.5 hundredths become 13.
    EXPECT_DOUBLE_EQ(Round(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(Round(1.234, 2), 1.23);
    // This comparison treats 0.0 and -0.0 as equal, so the sign is not tested.
    EXPECT_DOUBLE_EQ(Round(-0.004, 2), -0.0);
}

TEST(NumberText, FormattingTrimsZerosAndIgnoresTheLocale)
{
    // A default-constructed QLocale holds the current default, which is put back at the end for
    // later tests. German writes a decimal comma, so formatting by locale would show up as "1,5".
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatDecimal(1.5, true, QChar()), QString("1.5"));
    EXPECT_EQ(FormatDecimal(2.0, true, QChar()), QString("2"));
    EXPECT_EQ(FormatDecimal(100.0, true, u'%'), QString("100%"));
    EXPECT_EQ(FormatDecimal(1.5, false, QChar()), QString("1.500000"));
    EXPECT_EQ(FormatDecimal(-0.0, true, QChar()), QString("0"));
    EXPECT_EQ(FormatDecimal(1e17, true, QChar()), QString("100000000000000000")); // no digits lost
    EXPECT_EQ(FormatInteger(-3, u'"'), QString("-3\""));
    QLocale::setDefault(saved);
}
