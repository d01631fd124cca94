// The page-range text: built from a thumbnail selection, parsed exactly as every page command reads
// it, and checked against the document before a command may change anything.
#include "pages/PageRanges.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<int, int>> Parse(const QString& text)
{
    std::vector<int> starts, counts;
    ParsePageRanges(text, &starts, &counts);
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < starts.size(); ++i)
        pairs.emplace_back(starts[i], counts[i]);
    return pairs;
}

TEST(PageRangeText, BuiltFromSelectionAndFocus)
{
    struct Case {
        std::vector<int> selection;
        int focus;
        const char* text;
    };
    const Case cases[] = {
        {{4, 0, 1, 2}, -1, "1-3,5,"},
        {{7, 9}, 0, "8,10,"},
        {{3}, 0, "4,"},
        {{}, 0, "1,"},
        {{}, -1, ""},
        {{2}, 7, "3,"},
        {{5, 4, 5, 3}, -1, "4-6,"},
        {{0, 1, 2, 3}, 2, "1-4,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPageRangeText(c.selection, c.focus), QString::fromLatin1(c.text)) << c.text;
}

TEST(PageRangeText, ParsedAsTheCommandsReadIt)
{
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        const char* text;
        P pairs;
    };
    const Case cases[] = {
        {"1,3,5-7,", {{0, 1}, {2, 1}, {4, 3}}},
        {"3", {}},                  // no comma: nothing
        {",3,", {}},                // a leading comma: nothing
        {"3,,", {{2, 1}, {-1, 1}}}, // an empty item is page 0
        {"-2-4,", {{-3, 1}}},       // a dash first reads as a sign
        {"5-,", {{4, -4}}},
        {"5-2,", {{4, -2}}},
        {" 7 ,", {{6, 1}}},
        {"abc,", {{-1, 1}}},
        {"2x-4y,", {{1, 3}}},                // digits up to the first other character
        {"99999999999,", {{2147483646, 1}}}, // saturates as the C run-time does
        {"1,2,3", {{0, 1}, {1, 1}}},         // text after the last comma is ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(QString::fromLatin1(c.text)), c.pairs) << c.text;
    EXPECT_EQ(Parse(NormalizeTypedPageRanges("-2-4")), (P{{1, 3}}));
    EXPECT_EQ(Parse(NormalizeTypedPageRanges(",3,,")), (P{{2, 1}}));
    EXPECT_EQ(Parse(NormalizeTypedPageRanges("3")), (P{{2, 1}}));
}

TEST(PageRangeText, CheckRefusesEachBadItemByName)
{
    struct Case {
        const char* text;
        const char* named; // the item the refusal names; "" when no item is named
    };
    // A document of six pages.
    const Case refused[] = {
        {"0,", "\"0\""},
        {"7,", "\"7\""},
        {"5-2,", "\"5-2\""},
        {"3-,", "\"3-\""},
        {",,", ""},
        {"abc,", "\"abc\""},
        {"99999999999,", "\"99999999999\""},
        {"1,2,9,", "\"9\""},
        {"", ""},
        {"3", ""},
        {"2-7,", "\"2-7\""},
        // Texts the parser reads only in part: never a page the user did not name.
        {" ,", ""},
        {"1-2-3,", "\"1-2-3\""},
        {"2.9,", "\"2.9\""},
        {"2,4x,", "\"4x\""},
        {"-2,", "\"-2\""},
        {"1 2,", "\"1 2\""},
        {"+3,", "\"+3\""},
    };
    for (const Case& c : refused) {
        std::vector<PageSpan> spans{{0, 1}};
        QString error;
        EXPECT_FALSE(CheckPageRanges(QString::fromLatin1(c.text), 6, &spans, &error)) << c.text;
        EXPECT_TRUE(spans.empty()) << c.text;
        EXPECT_FALSE(error.isEmpty()) << c.text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.named))) << c.text << " -> " << error.toStdString();
    }
    struct Good {
        const char* text;
        std::vector<PageSpan> spans;
    };
    const Good accepted[] = {
        {"2-3,5,", {{1, 2}, {4, 1}}},
        {"5,2,", {{1, 1}, {4, 1}}},     // sorted: the commands work from the lowest page
        {"1-3,2-5,", {{0, 5}}},         // overlapping items merge
        {"4,5,6,1,", {{0, 1}, {3, 3}}}, // touching items merge
        {"6,", {{5, 1}}},
        {" 1 - 6 ,", {{0, 6}}},
    };
    // Digits of other scripts read as the digits they are: an Arabic-Indic three is page 3.
    const struct {
        QString text;
        std::vector<PageSpan> spans;
    } scripts[] = {
        {QString::fromUtf8("\u0663,"), {{2, 1}}},
        {QString::fromUtf8("\u0661-\u0664,6,"), {{0, 4}, {5, 1}}},
        {QString::fromUtf8("\u0968,"), {{1, 1}}}, // Devanagari two
    };
    for (const auto& g : scripts) {
        std::vector<PageSpan> spans;
        QString error;
        EXPECT_TRUE(CheckPageRanges(g.text, 6, &spans, &error)) << g.text.toStdString();
        EXPECT_EQ(spans, g.spans) << g.text.toStdString();
    }
    for (const Good& g : accepted) {
        std::vector<PageSpan> spans;
        QString error;
        EXPECT_TRUE(CheckPageRanges(QString::fromLatin1(g.text), 6, &spans, &error)) << g.text;
        EXPECT_EQ(spans, g.spans) << g.text;
    }
    EXPECT_EQ(PagesOfSpans({{1, 2}, {4, 1}}), (std::vector<int>{1, 2, 4}));
}

} // namespace
