// Merging the engine's range rectangles into one markup quad per text line.

#include "docview/TextMarkupQuads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the two steps from text rectangles to markup quads: a table of cases runs through the
// merge into line rectangles, then two finished rectangles are turned into corner points. Both
// compare exactly, order included.
bool Same(const PdfRectF& a, const PdfRectF& b)
{
    // A NaN equals nothing, itself included, so a NaN edge that got through the merge fails here.
    return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

TEST(TextMarkupQuads, RectanglesMergeIntoOneLineRectangleUntilALineBreakOrAStepBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<PdfRectF> in;
        // The step back is measured from the previous right edge: 90 to 50 is 40 points and
        // splits, 90 to 88.5 is 1.5 and joins. After that split the later rectangle is expected
        // first.
        std::vector<PdfRectF> out;
    } cases[] = {
        {"nothing", {}, {}},
        {"one word", {{10, 700, 40, 712}}, {{10, 700, 40, 712}}},
        {"words of one line join", {{10, 700, 40, 712}, {43, 699, 80, 713}}, {{10, 699, 80, 713}}},
        {"three lines, top first",
         {{10, 700, 90, 712}, {10, 680, 70, 692}, {10, 660, 30, 672}},
         {{10, 700, 90, 712}, {10, 680, 70, 692}, {10, 660, 30, 672}}},
        {"a step back of more than 2 points on one baseline starts a new rectangle",
         {{10, 700, 90, 712}, {50, 700, 120, 712}},
         {{50, 700, 120, 712}, {10, 700, 90, 712}}},
        {"a step back within 2 points joins", {{10, 700, 90, 712}, {88.5f, 700, 120, 712}}, {{10, 700, 120, 712}}},
        {"superscript slightly higher joins", {{10, 700, 90, 712}, {91, 705, 96, 713}}, {{10, 700, 96, 713}}},
        {"unusable boxes are left out",
         {{nan, 700, 40, 712}, {10, 700, 40, 712}, {50, 720, 40, 700}},
         {{10, 700, 40, 712}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = MergeTextMarkupLines(c.in);
        // Stops the whole test on a wrong count, since the loop indexes c.out by got's size.
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(Same(got[i], c.out[i]))
                << i << ": " << got[i].left << " " << got[i].bottom << " " << got[i].right << " " << got[i].top;
    }
}

TEST(TextMarkupQuads, QuadPointsRunUpperLeftUpperRightLowerLeftLowerRight)
{
    const auto points = TextMarkupQuadPoints({{10, 700, 90, 712}, {10, 680, 70, 692}});
    ASSERT_EQ(points.size(), 8u);
    // Stored as x, y pairs: point 5, the second rectangle's upper right, is want[10] and want[11],
    // (70, 692).
    const float want[16] = {10, 712, 90, 712, 10, 700, 90, 700, 10, 692, 70, 692, 10, 680, 70, 680};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(points[i].x, want[2 * i]) << i;
        EXPECT_EQ(points[i].y, want[2 * i + 1]) << i;
    }
}

} // namespace
