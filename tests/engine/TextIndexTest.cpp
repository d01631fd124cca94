// Matching rules of the character index on text that base-14 test pages cannot carry: ligature
// code points, soft hyphens at line ends, and whole-word edges.

#include "engine/PdfTextPage.h"
#include "engine/mupdf/search/MuTextIndex.h"

#include <gtest/gtest.h>

namespace {

// One line per string; each character gets a 6 x 10 box left to right.
MuTextIndex Build(std::initializer_list<std::u32string> lines)
{
    MuTextIndex index;
    float y = 700;
    for (const std::u32string& line : lines) {
        index.BeginLine();
        float x = 72;
        for (char32_t c : line) {
            index.AddChar(c, PdfRectF{x, y, x + 6, y + 10});
            x += 6;
        }
        y -= 14;
    }
    index.Finish();
    return index;
}

TEST(TextIndexTest, MatchingRulesTable)
{
    const MuTextIndex index = Build({U"The of\uFB01ce files", U"informa\u00AD", U"tion  ends here-", U"after"});
    struct Case {
        const char* needle;
        int flags;
        int count;
        int first; // first index of the first match, -1 to skip
    };
    const Case cases[] = {
        {"office", 0, 1, 4}, // the ligature spells "fi"
        {"office", kPdfFindWholeWord, 1, 4},
        {"fi", 0, 2, 6},           // inside the ligature, then "files"
        {"information", 0, 1, 16}, // soft hyphen and line break vanish
        {"information", kPdfFindWholeWord, 1, 16},
        {"tion ends", 0, 1, -1},   // two spaces match one
        {"here- after", 0, 1, -1}, // a plain hyphen at a line end stays
        {"hereafter", 0, 0, -1},
        {"THE", kPdfFindMatchCase, 0, -1},
        {"THE", 0, 1, 0},
        {"he", kPdfFindWholeWord, 0, -1},
        {"here", kPdfFindWholeWord, 1, -1}, // '-' ends the word
        {"s\nafter", 0, 0, -1},             // a needle line break is whitespace: "s after" is absent
    };
    for (const Case& c : cases) {
        const auto matches = index.FindAll(QString::fromUtf8(c.needle), c.flags);
        EXPECT_EQ(int(matches.size()), c.count) << c.needle;
        if (c.first >= 0 && !matches.empty()) {
            EXPECT_EQ(matches.front().first, c.first) << c.needle;
        }
    }
}

TEST(TextIndexTest, LineBreaksReadAsCrLfAndHaveNoBox)
{
    const MuTextIndex index = Build({U"ab", U"", U"cd"});
    // The empty line leaves no trace: one break between the two lines with text.
    ASSERT_EQ(index.Count(), 5);
    EXPECT_TRUE(index.IsBreak(2));
    EXPECT_EQ(index.Text(0, 4), "ab\r\ncd");
    EXPECT_EQ(index.Text(2, 2), "\r\n");
    EXPECT_EQ(index.RangeRects(0, 4).size(), 2u);
    EXPECT_EQ(index.RangeRects(2, 2).size(), 0u);
    EXPECT_EQ(index.WordBoundary(2, -1), 2);
    EXPECT_EQ(index.lines().size(), 2u);
}

} // namespace
