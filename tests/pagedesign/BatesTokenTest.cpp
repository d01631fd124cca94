// The Bates number token: the four shapes round-trip, start texts give digit count and value,
// texts that are not tokens leave the caller's values alone.

#include "pagedesign/BatesToken.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Pins down the text form of a Bates number: how prefix, start text and suffix become a token, how
// the token is split again, and how a typed start yields a digit width and a value. The tests are
// tables of inputs and expected results, with outputs preset to marker letters so that a value
// written or left alone can be told apart.
TEST(BatesToken, ShapesRoundTrip)
{
    // Leading zeros survive only as the width: "000017" is stored as 6 and 17. With a suffix but
    // no prefix the prefix field stays as an empty one, giving "##", so that "-X" is not read back
    // as a prefix.
    const struct {
        const char *prefix, *start, *suffix, *token;
        const char* digits; // as parsed back
        const char* value;
    } cases[] = {
        {"ABC-", "0001", "-X", "<<Bates Number#4#1#ABC-#-X>>", "4", "1"},
        {"ABC-", "0001", "", "<<Bates Number#4#1#ABC->>", "4", "1"},
        {"", "0001", "-X", "<<Bates Number#4#1##-X>>", "4", "1"},
        {"", "0001", "", "<<Bates Number#4#1>>", "4", "1"},
        {"INV-", "000017", "", "<<Bates Number#6#17#INV->>", "6", "17"},
        {"", "abc", "", "<<Bates Number#4#0>>", "4", "0"},
        {"", "12345678901234", "", "<<Bates Number#14#12345678901234>>", "14", "12345678901234"},
    };
    for (const auto& c : cases) {
        const QString token = pagedesign::MakeBatesToken(c.prefix, c.start, c.suffix);
        EXPECT_EQ(token.toStdString(), c.token);
        QString digits = "x", start = "x", prefix = "x", suffix = "x";
        ASSERT_TRUE(pagedesign::ParseBatesToken(token, &digits, &start, &prefix, &suffix)) << c.token;
        EXPECT_EQ(digits.toStdString(), c.digits) << c.token;
        EXPECT_EQ(start.toStdString(), c.value) << c.token;
        EXPECT_EQ(prefix.toStdString(), c.prefix) << c.token;
        EXPECT_EQ(suffix.toStdString(), c.suffix) << c.token;
    }
    // Trailing '#' and '>' cannot survive the closing of the token.
    EXPECT_EQ(pagedesign::MakeBatesToken("A#", "1", ""), "<<Bates Number#4#1#A>>");
}

TEST(BatesToken, StartTextGivesDigitsAndValue)
{
    // The width is the length of the whole text, at least 4: "  42x" gives 5 although its value is
    // 42. A number too large for 64 bits stops at the maximum, while its width remains 20.
    const struct {
        const char* text;
        int digits;
        qint64 value;
    } cases[] = {
        {"12", 4, 12},       {"000012", 6, 12},
        {"abc", 4, 0},       {"1", 4, 1},
        {"12345", 5, 12345}, {"-5", 4, -5},
        {"  42x", 5, 42},    {"99999999999999999999", 20, std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        const pagedesign::BatesStart s = pagedesign::ParseBatesStart(c.text);
        EXPECT_EQ(s.digits, c.digits) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
    }
    EXPECT_EQ(pagedesign::BatesStartText(17, 6), "000017");
    // The minus sign takes up one of the four places and the zeros go in front of it.
    EXPECT_EQ(pagedesign::BatesStartText(-5, 4), "00-5");
    // The width is a minimum, so longer numbers are not cut.
    EXPECT_EQ(pagedesign::BatesStartText(123456, 4), "123456");
}

TEST(BatesToken, OtherTextsChangeNothing)
{
    for (const char* text : {"", "Page 3", "<<Bates Number>>", "Bates Number#"}) {
        QString digits = "d", start = "s", prefix = "p", suffix = "x";
        pagedesign::ParseBatesToken(text, &digits, &start, &prefix, &suffix);
        EXPECT_EQ(digits + start + prefix + suffix, "dspx") << text;
    }
    QString digits, start, prefix, suffix;
    ASSERT_TRUE(pagedesign::ParseBatesToken("<<Bates Number#4#7##Z>>", &digits, &start, &prefix, &suffix));
    EXPECT_EQ(QStringList({digits, start, prefix, suffix}), QStringList({"4", "7", "", "Z"}));
}

} // namespace
