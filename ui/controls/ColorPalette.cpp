/*
 * Holds the colour, geometry and navigation rules of the picker as functions without state of
 * their own. Items are numbered down the columns, so (item - 1) / kRows is the column and the
 * remainder is the row. Colours, hit rectangles and key moves all depend on that numbering and
 * must change together.
 */
#include "ui/controls/ColorPalette.h"

#include "platform/Rounding.h"
#include "platform/VirtualKeys.h"

namespace ColorPalette {

namespace {

float HueToChannel(float m1, float m2, float x)
{
    // The callers shift the hue by a third of a turn, so one wrap each way brings x back into 0 to
    // 1.
    if (x < 0)
        x += 1;
    if (x > 1)
        x -= 1;
    // The channel rises in the first sixth of the circle, stays at m2 up to a half, falls until
    // two thirds and then stays at m1.
    if (6 * x < 1)
        return m1 + (m2 - m1) * 6 * x;
    if (2 * x < 1)
        return m2;
    if (3 * x < 2)
        return m1 + (m2 - m1) * (2.0f / 3.0f - x) * 6;
    return m1;
}

int ToByte(float c) { return RoundToInt(c * 255.0f); }

} // namespace

COLORREF HlsToRgb(int hue, int lightness, int saturation)
{
    const float h = float(hue) / 240.0f;
    const float l = float(lightness) / 240.0f;
    const float s = float(saturation) / 240.0f;
    if (s <= 0.0001f)
        return RGB(ToByte(l), ToByte(l), ToByte(l));
    // Example: hue 0, lightness 210, saturation 240 gives l = 0.875, m2 = 1 and m1 = 0.75, hence
    // the pink (255, 191, 191) of swatch 1.
    const float m2 = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float m1 = 2 * l - m2;
    return RGB(ToByte(HueToChannel(m1, m2, h + 1.0f / 3.0f)), ToByte(HueToChannel(m1, m2, h)),
               ToByte(HueToChannel(m1, m2, h - 1.0f / 3.0f)));
}

COLORREF SwatchColor(int item, COLORREF current)
{
    if (item == kTransparentItem)
        return RGB(255, 255, 255);
    if (item < kFirstSwatch || item > kLastSwatch)
        return current;
    const int column = (item - 1) / kRows;
    const int row = (item - 1) % kRows;
    // The last column is grey, from white at item 85 to black at item 91. In the others the column
    // sets the hue and the row the lightness: item 10 is column 1, row 2, so hue 20 and lightness
    // 150.
    if (column == kColumns - 1)
        return HlsToRgb(0, 240 - 40 * row, 0);
    return HlsToRgb(20 * column, 210 - 30 * row, 240);
}

int InitialHotItem(COLORREF color, bool transparent)
{
    if (transparent)
        return kTransparentItem;
    for (int item = kFirstSwatch; item <= kLastSwatch; ++item)
        if (SwatchColor(item, color) == color)
            return item;
    return kOtherItem;
}

CRect Layout::HitRect(int item) const
{
    if (item == kTransparentItem)
        return showTransparent ? CRect(2, 2, clientWidth - 2, 2 + itemHeight) : CRect();
    if (item == kOtherItem)
        return CRect(2, clientHeight - 2 - itemHeight, clientWidth - 2, clientHeight - 2);
    if (item < kFirstSwatch || item > kLastSwatch)
        return CRect();
    // Item 10 is column 1, row 2: without the transparent item its cell is (20, 38) to (38, 56).
    const int column = (item - 1) / kRows;
    const int row = (item - 1) % kRows;
    const int left = 2 + kCell * column;
    const int top = SwatchTop() + kCell * row;
    return CRect(left, top, left + kCell, top + kCell);
}

CRect Layout::BoxRect(int item) const
{
    if (item == kTransparentItem) {
        const int top = (itemHeight - 12) / 2 + 2;
        return CRect(221, top, 233, top + 12);
    }
    if (item == kOtherItem) {
        // Centres the box in the bottom row: with item height 18 it leaves 3 pixels above and
        // below.
        const int top = clientHeight - 2 - (itemHeight + 12) / 2;
        return CRect(221, top, 233, top + 12);
    }
    const CRect hit = HitRect(item);
    if (hit.IsRectEmpty())
        return hit;
    return CRect(hit.left + 3, hit.top + 3, hit.left + 15, hit.top + 15);
}

int Layout::ItemAt(const CPoint& pt) const
{
    // The empty rectangle of a hidden transparent item contains no point, so it cannot be hit.
    for (int item = kTransparentItem; item <= kOtherItem; ++item)
        if (HitRect(item).PtInRect(pt))
            return item;
    return -1;
}

CSize PopupSize(int itemHeight, bool showTransparent, int edge)
{
    // With edge 2 and item height 18 this gives 244 x 154, or 244 x 172 with the transparent item.
    return CSize(3 * edge + 4 + 234, 3 * edge + 4 + 126 + itemHeight + (showTransparent ? itemHeight : 0));
}

int MoveHot(int h, UINT vk, bool t)
{
    switch (vk) {
    case VK_LEFT:
        if (h == kTransparentItem)
            return kOtherItem;
        if (h == kOtherItem)
            return kLastSwatch;
        if (h == 1)
            return t ? kTransparentItem : kOtherItem;
        // Left from the first column goes to the last column one row higher: 2 becomes 85 and 7
        // becomes 90. Item 1 has no higher row and was handled above.
        if (h >= 2 && h <= 7)
            return h + 83;
        return h - 7;
    case VK_UP:
        if (h == kTransparentItem)
            return kTransparentItem;
        if (h == kOtherItem)
            return kLastSwatch;
        if ((h - 1) % kRows != 0)
            return h - 1;
        return t ? kTransparentItem : h;
    case VK_RIGHT:
        if (h == kTransparentItem)
            return 1;
        if (h == kOtherItem)
            return t ? kTransparentItem : 1;
        if (h == kLastSwatch)
            return kOtherItem;
        // The reverse step, from the last column to the first one row lower: 85 becomes 2 and 90
        // becomes 7.
        if (h >= 85)
            return (h % kRows) + 1;
        return h + 7;
    case VK_DOWN:
        if (h == kTransparentItem)
            return 1;
        if (h == kOtherItem)
            return kOtherItem;
        if (h % kRows == 0)
            return kOtherItem;
        return h + 1;
    default:
        return h;
    }
}

CRect PlacePopup(const CSize& size, const CRect& anchor, const CRect& screen)
{
    CRect rc(CPoint(anchor.left, anchor.bottom), size);
    // Too low: the popup moves above the anchor. With a screen bottom of 800, an anchor top of 700
    // and a height of 154, it spans 546 to 700.
    if (rc.bottom > screen.bottom)
        rc.OffsetRect(0, std::min(screen.bottom, anchor.top) - rc.bottom);
    // Too far right: the popup goes to the left of the anchor and up by the anchor's height, which
    // lines up the tops if it was placed below. An anchor lying wholly beyond the screen edge only
    // gets the popup pushed back to that edge.
    if (rc.right > screen.right) {
        if (screen.right < anchor.left)
            rc.OffsetRect(screen.right - rc.right, 0);
        else
            rc.OffsetRect(anchor.left - rc.right, -anchor.Height());
    }
    // Must follow the steps above, as they can lift the popup over the top of the screen.
    if (rc.top < screen.top)
        rc.OffsetRect(0, std::max(anchor.bottom, screen.top) - rc.top);
    if (rc.left < screen.left) {
        if (anchor.right < screen.left)
            rc.OffsetRect(screen.left - rc.left, 0);
        else
            rc.OffsetRect(anchor.right - rc.left, -anchor.Height());
    }
    return rc;
}

} // namespace ColorPalette
