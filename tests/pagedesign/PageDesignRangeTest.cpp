// The pages a page-design command visits for a kind's range and odd/even choice.
#include "pagedesign/PageDesignCommands.h"

#include <gtest/gtest.h>

namespace {

// Page indexes count from zero with both ends included, and -1 leaves an end open. Odd and even go
// by one-based page numbers, so odd alone picks indexes 0, 2 and 4.
TEST(PageDesignRange, PagesOfRangeAndSubset)
{
    using V = std::vector<int>;
    // Neither flag set gives the same pages as both; an end of 99 stops at the last page.
    const struct {
        int count, start, end, odd, even;
        V pages;
    } cases[] = {
        {5, -1, -1, 1, 1, {0, 1, 2, 3, 4}},
        {5, -1, -1, 0, 0, {0, 1, 2, 3, 4}},
        {5, -1, -1, 1, 0, {0, 2, 4}},
        {5, -1, -1, 0, 1, {1, 3}},
        {5, 1, 3, 0, 1, {1, 3}},
        {5, 1, 3, 1, 0, {2}},
        {5, 3, -1, 1, 1, {3, 4}},
        {5, -1, 1, 1, 1, {0, 1}},
        {5, 2, 99, 1, 1, {2, 3, 4}},
        {5, 7, 9, 1, 1, {}},
        {0, -1, -1, 1, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagedesigncmd::PagesOfRange(c.count, c.start, c.end, c.odd, c.even), c.pages)
            << c.count << " " << c.start << ".." << c.end << " odd " << c.odd << " even " << c.even;
}

} // namespace
