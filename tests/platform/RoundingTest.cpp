// Rounding to whole pixels: halves go up on both sides of zero, out-of-range values clamp.

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(RoundingTest, RoundsToNearestWithHalvesUpward)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const struct {
        double in;
        int out;
    } cases[] = {
        {0.0, 0},      {0.49, 0},    {0.5, 1},      {1.5, 2},     {2.5, 3},      {2.4999, 2},       {-0.0, 0},
        {-0.4, 0},     {-0.5, 0},    {-0.51, -1},   {-1.3, -1},   {-1.5, -1},    {-1.7, -2},        {-2.5, -2},
        {-99.6, -100}, {1e12, kMax}, {-1e12, kMin}, {kInf, kMax}, {-kInf, kMin}, {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << "RoundToInt(" << c.in << ")";
}

TEST(RoundingTest, SixtyFourBitCoordinatesRoundByTheSameRule)
{
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    const struct {
        double in;
        long long out;
    } cases[] = {
        {0.5, 1},     {-0.5, 0},     {-1.5, -1},        {1e12 + 0.5, 1000000000001LL}, {-1e12 - 0.5, -1000000000000LL},
        {1e19, kMax}, {-1e19, kMin}, {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt64(c.in), c.out) << "RoundToInt64(" << c.in << ")";
}

TEST(RoundingTest, ShiftByWholePixelsKeepsTheRoundedShape)
{
    // A box edge at x rounds to the same pixel distance from its shifted copy on both sides of 0.
    for (double x = -3.0; x <= 3.0; x += 0.25)
        EXPECT_EQ(RoundToInt(x - 5) + 5, RoundToInt(x)) << x;
}

} // namespace
