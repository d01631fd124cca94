// The page-range grammar: the texts people type, their fallback and the labels of a view.
#include "print/PageRange.h"
#include "docview/ViewHost.h"
#include "print/PrintOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<int> PageNumbers(const CPrintOptions& o)
{
    std::vector<int> pages;
    for (const auto& e : o.m_arrPages)
        pages.push_back(e->m_nPage + 1);
    return pages;
}

std::vector<int> Interval(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

TEST(PageRange, TypedTextsForTwentyPages)
{
    struct Case {
        QString text;
        std::vector<int> pages; // empty: invalid, the whole document
    } cases[] = {
        {"2,4-8,9-11", {2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"8-4", {8, 7, 6, 5, 4}},
        {"3,3", {3, 3}},
        {"1-3,2-4", {1, 2, 3, 2, 3, 4}},
        {"1,2,", {1, 2}},
        {"1 - 2", {1, 2}},
        {"1 2", {1}},
        {"2-4-6", {2, 3, 4}},
        {"20", {20}},
        {"", {}},
        {"-5", {}},
        {"5-", {}},
        {",5", {}},
        {"1,,2", {}},
        {"1--2", {}},
        {"1,a", {}},
        {"0", {}},
        {"21", {}},
        {"3-21", {}},
        {"1-0", {}},
        {"99999999999", {}},                       // beyond an int: never wrapped into a page
        {"1-4294967297", {}},                      // 2^32 + 1 would wrap to 1
        {QString::fromUtf8("\xd9\xa3"), {}},       // an Arabic-Indic three is no digit here
        {QString::fromUtf8("1,\xef\xbc\x92"), {}}, // nor a full-width two
    };
    for (const auto& c : cases) {
        CPrintOptions o;
        BuildPageListFromRange(c.text, 20, &o);
        const bool valid = !c.pages.empty();
        EXPECT_EQ(PageNumbers(o), valid ? c.pages : Interval(1, 20)) << c.text.toStdString();
        EXPECT_EQ(CheckPageRange(c.text, 20), valid) << c.text.toStdString();
    }
}

TEST(PageRange, PiecesAndFallback)
{
    QStringList pieces;
    EXPECT_TRUE(SplitPageRange("1, ,2", 20, &pieces));
    EXPECT_EQ(pieces, (QStringList{"1", " ", "2"}));
    EXPECT_FALSE(ValidateRangePieces(&pieces, 20)); // a piece of one space is no page
    EXPECT_EQ(pieces, QStringList{"1-20"});
    EXPECT_FALSE(SplitPageRange("1,,2", 20, &pieces));
    EXPECT_EQ(pieces, QStringList{"1-20"});

    // A document without pages gives an empty list whatever is typed.
    CPrintOptions o;
    BuildPageListFromRange("1", 0, &o);
    EXPECT_TRUE(o.m_arrPages.empty());
}

TEST(PageRange, TenThousandPiecesStayLinear)
{
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += QString::number(i % 5000 + 1) + ",";
    CPrintOptions o;
    BuildPageListFromRange(text, 5000, &o);
    ASSERT_EQ(o.m_arrPages.size(), 10000u);
    EXPECT_EQ(o.m_arrPages[5000]->m_nPage, 0);
    EXPECT_EQ(o.m_arrPages[9999]->m_nPage, 4999);
    EXPECT_TRUE(CheckPageRange(text, 5000));
    text += "5001";
    EXPECT_FALSE(CheckPageRange(text, 5000));
}

// A view whose pages are labelled i, ii, iii, then 1, 2, ...
class LabelledHost : public CBrxEdtNullViewHost {
public:
    int HasPageLabels() override { return 1; }
    int FindPageLabel(const QString& label) override
    {
        static const std::map<QString, int> labels{{"i", 0}, {"ii", 1}, {"iii", 2}, {"A-1", 3}};
        const auto it = labels.find(label.trimmed());
        return it == labels.end() ? -1 : it->second;
    }
};

TEST(PageRange, LabelsStandForTheirPages)
{
    LabelledHost host;
    CPrintOptions o;
    BuildPageListFromRange("ii-iii,5", 10, &o, &host);
    EXPECT_EQ(PageNumbers(o), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(CheckPageRange("i,iii", 10, &host));
    EXPECT_FALSE(CheckPageRange("i,iv", 10, &host)); // no such label and no number
    EXPECT_FALSE(CheckPageRange("ii-11", 10, &host));

    QString working = "iii-i";
    EXPECT_TRUE(CheckRangeSyntax(&working, 10, &host));
    EXPECT_EQ(working, "3-1");
}

} // namespace
