// Colour picker palette: swatch colours, the item hot at opening, hit testing, arrow-key moves
// and placement near the screen edges.
#include "ui/controls/ColorPalette.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace ColorPalette;

// Items 1 to 91 run down the columns, seven to a column, so an item is 1 + 7 * column + row: 25 is
// column 3, row 3, and 88 is row 3 of the last column, the grey one. Item 0 gives white, and
// numbers outside 0 to 91 give back the colour passed in.
TEST(ColorPalette, SwatchColoursAtTheCornersRedAndGreyColumn)
{
    struct Case {
        int item;
        COLORREF color;
    } cases[] = {
        {0, RGB(255, 255, 255)},  {1, RGB(255, 191, 191)},  {4, RGB(255, 0, 0)}, {25, RGB(127, 255, 0)},
        {85, RGB(255, 255, 255)}, {88, RGB(128, 128, 128)}, {91, RGB(0, 0, 0)},  {7, RGB(64, 0, 0)},
        {92, RGB(1, 2, 3)},       {-5, RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwatchColor(c.item, RGB(1, 2, 3)), c.color) << "item " << c.item;
}

TEST(ColorPalette, InitialHotItemFollowsColourAndTransparency)
{
    EXPECT_EQ(InitialHotItem(RGB(0, 0, 0), false), 91);
    EXPECT_EQ(InitialHotItem(RGB(255, 0, 0), false), 4);
    EXPECT_EQ(InitialHotItem(RGB(255, 255, 255), false), 85); // the first white swatch, not item 0
    // A colour that matches no swatch makes item 92 hot.
    EXPECT_EQ(InitialHotItem(RGB(1, 2, 3), false), 92);
    // Transparency takes precedence over the colour, which would otherwise give item 4.
    EXPECT_EQ(InitialHotItem(RGB(255, 0, 0), true), 0);
}

TEST(ColorPalette, HitRectanglesFollowTheGrid)
{
    const CSize size = PopupSize(18, true, 0);
    Layout with{18, true, size.cx, size.cy};
    // With cells of 18 and a margin of 2, the transparency row takes y from 2 to 20 and the grid
    // starts below it.
    EXPECT_EQ(with.HitRect(1), CRect(2, 20, 20, 38));
    EXPECT_EQ(with.HitRect(8), CRect(20, 20, 38, 38)); // column 1, row 0
    // The coloured box is inset by 3 on each side of its cell, leaving 12 by 12.
    EXPECT_EQ(with.BoxRect(8), CRect(23, 23, 35, 35));
    EXPECT_EQ(with.ItemAt(CPoint(10, 10)), 0);
    // y is 129, which is 109 below the top of the grid; 109 / 18 gives row 6, hence item 7.
    EXPECT_EQ(with.ItemAt(CPoint(5, 21 + 18 * 6)), 7);
    EXPECT_EQ(with.ItemAt(CPoint(10, size.cy - 5)), 92);
    EXPECT_EQ(with.ItemAt(CPoint(0, 0)), -1);

    Layout without{18, false, size.cx, PopupSize(18, false, 0).cy};
    EXPECT_TRUE(without.HitRect(0).IsRectEmpty());
    // Without the transparency row the grid moves up to y = 2, so the point that hit item 0 now
    // hits item 1.
    EXPECT_EQ(without.ItemAt(CPoint(10, 10)), 1);
}

// Left and Right move by seven and wrap into the neighbouring row: Left from 2 (row 1) goes to 85,
// the end of row 0, and Right from 90 (row 5) goes to 7, the start of row 6. Up and Down stay in
// the column and leave it for items 0 and 92. Without transparency, item 0 is skipped sideways,
// and Up from 8 stays put.
TEST(ColorPalette, ArrowKeysMoveAsTheTableSays)
{
    struct Case {
        int from;
        UINT vk;
        bool transparent;
        int to;
    } cases[] = {
        {0, VK_LEFT, true, 92},  {92, VK_LEFT, true, 91}, {1, VK_LEFT, true, 0},    {1, VK_LEFT, false, 92},
        {2, VK_LEFT, true, 85},  {7, VK_LEFT, true, 90},  {15, VK_LEFT, true, 8},   {0, VK_UP, true, 0},
        {92, VK_UP, true, 91},   {9, VK_UP, true, 8},     {8, VK_UP, true, 0},      {8, VK_UP, false, 8},
        {0, VK_RIGHT, true, 1},  {92, VK_RIGHT, true, 0}, {92, VK_RIGHT, false, 1}, {91, VK_RIGHT, true, 92},
        {85, VK_RIGHT, true, 2}, {90, VK_RIGHT, true, 7}, {1, VK_RIGHT, true, 8},   {0, VK_DOWN, true, 1},
        {92, VK_DOWN, true, 92}, {7, VK_DOWN, true, 92},  {91, VK_DOWN, true, 92},  {1, VK_DOWN, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveHot(c.from, c.vk, c.transparent), c.to) << c.from << " key " << c.vk;
    // Every move from every item stays on the palette.
    for (int h = 0; h <= 92; ++h)
        for (UINT vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
            const int to = MoveHot(h, vk, true);
            EXPECT_TRUE(to >= 0 && to <= 92) << h;
        }
}

TEST(ColorPalette, PlacementKeepsThePopupOnTheScreen)
{
    const CRect screen(0, 0, 1000, 800);
    const CSize size(240, 160);
    // Room below: under the button.
    EXPECT_EQ(PlacePopup(size, CRect(100, 100, 130, 120), screen), CRect(100, 120, 340, 280));
    // Near the bottom: above the button.
    EXPECT_EQ(PlacePopup(size, CRect(100, 750, 130, 770), screen), CRect(100, 590, 340, 750));
    // Near the right edge: ends at the button's left edge, moved up by its height.
    EXPECT_EQ(PlacePopup(size, CRect(900, 100, 930, 120), screen), CRect(660, 100, 900, 260));
    // Bottom right: above and left.
    const CRect corner = PlacePopup(size, CRect(950, 770, 980, 790), screen);
    // Only limits are checked here, so the popup must clear the button and the top of the screen
    // without being held to an exact place.
    EXPECT_LE(corner.bottom, 770);
    EXPECT_LE(corner.right, 950);
    EXPECT_GE(corner.top, 0);
}
