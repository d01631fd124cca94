// Preparing the page list: booklet imposition, reversed sheets, odd and even pages, sheet counts.
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace printtest;

namespace {

// Zero-based page indices 0 to n-1, the form AddPage takes; the page shown as 1 is index 0.
std::vector<int> Range(int n)
{
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

struct BookletJob {
    // Init comes before a test sets its options, yet the job sees the later changes and edits the
    // same page list: Pages() reads the result back from options. The page-list steps tested here
    // need neither of the two null arguments.
    BookletJob() { job.Init(&options, nullptr, nullptr); }
    // Two pages side by side on each sheet.
    void TwoUp()
    {
        options.m_bMultiple = 1;
        options.m_nColumns = 2;
        options.m_nRows = 1;
    }
    CPrintOptions options;
    CPrintJob job;
    std::vector<int> Pages() const
    {
        std::vector<int> pages;
        for (const auto& e : options.m_arrPages)
            pages.push_back(e->m_nPage);
        return pages;
    }
};

TEST(PageList, BookletImposition)
{
    constexpr int B = -1;
    // Read each order in pairs, left half then right half of one side. With 8 pages and binding 1
    // the sides are (7,0), (1,6), (5,2), (3,4); binding 0 swaps the halves of each pair. Subset 1
    // keeps the first and third sides, subset 2 the second and fourth. Five pages are filled up to
    // eight, so indices 5 to 7 become B. A single page gives one side whatever the subset.
    struct Case {
        int pages, binding, subset;
        std::vector<int> order;
    } cases[] = {
        {8, 1, 0, {7, 0, 1, 6, 5, 2, 3, 4}},
        {8, 0, 0, {0, 7, 6, 1, 2, 5, 4, 3}},
        {8, 1, 1, {7, 0, 5, 2}},
        {8, 1, 2, {1, 6, 3, 4}},
        {8, 0, 1, {0, 7, 2, 5}},
        {8, 0, 2, {6, 1, 4, 3}},
        {4, 1, 0, {3, 0, 1, 2}},
        {4, 0, 0, {0, 3, 2, 1}},
        {4, 1, 1, {3, 0}},
        {4, 0, 2, {2, 1}},
        {5, 1, 0, {B, 0, 1, B, B, 2, 3, 4}},
        {5, 0, 0, {0, B, B, 1, 2, B, 4, 3}},
        {5, 1, 1, {B, 0, B, 2}},
        {5, 1, 2, {1, B, 3, 4}},
        {1, 1, 0, {B, 0}}, // the page on the right half for left binding
        {1, 0, 0, {0, B}},
        {1, 1, 1, {B, 0}},
        {1, 0, 2, {0, B}},
    };
    for (const auto& c : cases) {
        BookletJob b;
        b.TwoUp();
        b.options.SetLayout(kLayoutBooklet);
        b.options.m_nBookletBinding = c.binding;
        b.options.m_nBookletSubset = c.subset;
        for (int p : Range(c.pages))
            b.options.AddPage(p);
        b.job.ApplyBooklet(1);
        EXPECT_EQ(b.Pages(), c.order) << c.pages << " pages, binding " << c.binding << ", subset " << c.subset;
        // Each pair of entries counts as one sheet, so a full 8-page booklet gives 4.
        EXPECT_EQ(b.job.GetSheetCount(), int(c.order.size()) / 2);
    }
    // An empty list gets no blanks to fill it up.
    BookletJob empty;
    empty.job.ApplyBooklet(1);
    EXPECT_TRUE(empty.Pages().empty());
}

TEST(PageList, ReverseOddEvenAndBlanks)
{
    BookletJob b;
    b.TwoUp();
    for (int p : Range(5))
        b.options.AddPage(p);
    b.options.m_bReverse = 1;
    // The pending flag makes the reversal happen once: PreparePageList clears it, so a second call
    // doesn't turn the list back to front again.
    b.job.m_bReversePending = 1;
    b.job.PreparePageList();
    EXPECT_EQ(b.Pages(), (std::vector<int>{4, -1, 2, 3, 0, 1})); // sheets (5, blank), (3, 4), (1, 2)
    EXPECT_EQ(b.job.m_bReversePending, 0);
    b.job.PreparePageList(); // reversed once only
    EXPECT_EQ(b.Pages().front(), 4);

    // Odd and even go by page number, so 1 keeps indices 0, 2, 4. The blank (-1) survives both
    // filters in its place.
    for (const auto& [oddEven, kept] : {std::pair{1, std::vector<int>{0, -1, 2, 4}}, {2, {1, -1, 3, 5}}}) {
        BookletJob f;
        for (int p : {0, 1, -1, 2, 3, 4, 5})
            f.options.AddPage(p);
        f.options.m_nOddEven = oddEven;
        f.job.PreparePageList();
        EXPECT_EQ(f.Pages(), kept) << oddEven;
        for (const auto& e : f.options.m_arrPages)
            EXPECT_EQ(e->m_bPrintable, 1);
    }
    // The current page is never filtered away.
    BookletJob current;
    // Index 1 is page 2, which the odd filter would otherwise drop.
    current.options.AddPage(1);
    current.options.m_nRange = kRangeCurrentPage;
    current.options.m_nOddEven = 1;
    current.job.PreparePageList();
    EXPECT_EQ(current.Pages(), std::vector<int>{1});
}

TEST(PageList, SheetsAndPreviewFlags)
{
    BookletJob b;
    b.options.m_bMultiple = 1;
    b.options.m_nColumns = 3;
    b.options.m_nRows = 3;
    for (int p : Range(5000))
        b.options.AddPage(p);
    // An entry index, not a sheet number: with nine pages a sheet, entries 9 to 17 are flagged.
    b.options.m_nPreviewFirst = 9;
    b.job.PreparePageList();
    EXPECT_EQ(b.job.GetSheetCount(), 556); // ceil(5000 / 9)
    EXPECT_EQ(b.job.GetSheetOfEntry(4999), 555);
    EXPECT_EQ(b.job.GetSheetOfEntry(17), 1);
    int inPreview = 0;
    for (const auto& e : b.options.m_arrPages)
        inPreview += e->m_bInPreview;
    EXPECT_EQ(inPreview, 9);
    EXPECT_EQ(b.options.m_arrPages[9]->m_bInPreview, 1);
    EXPECT_EQ(b.options.m_arrPages[18]->m_bInPreview, 0);

    BookletJob none;
    none.job.PreparePageList();
    EXPECT_EQ(none.job.GetSheetCount(), 0);
    // The current-page range counts as one sheet even while the list is empty.
    none.options.m_nRange = kRangeCurrentPage;
    EXPECT_EQ(none.job.GetSheetCount(), 1);
}

} // namespace
