#pragma once
// The colour picker's palette: 91 swatches in a 13 x 7 grid (column-major, items 1 to 91),
// item 0 "Transparency" and item 92 "Other Color...", their colours, hit rectangles, the
// arrow-key moves between them and the placement of the popup on the screen.

#include "platform/WinTypes.h"

namespace ColorPalette {

constexpr int kTransparentItem = 0;
constexpr int kFirstSwatch = 1;
constexpr int kLastSwatch = 91;
constexpr int kOtherItem = 92;
constexpr int kColumns = 13;
constexpr int kRows = 7;
constexpr int kCell = 18;

// HLS on a 0..240 scale to a colour, in single precision as the palette was defined.
COLORREF HlsToRgb(int hue, int lightness, int saturation);

// Colour of an item: 0 white, 1..91 the swatches, anything else `current`.
COLORREF SwatchColor(int item, COLORREF current);

// The item initially hot for a colour: the first swatch of that colour, else "Other Color...";
// 0 when the transparent flag is set.
int InitialHotItem(COLORREF color, bool transparent);

// Layout of the popup's client area for a given item height and client width.
struct Layout {
    int itemHeight = 18;
    bool showTransparent = false;
    int clientWidth = 0;
    int clientHeight = 0;

    int SwatchTop() const { return showTransparent ? itemHeight + 2 : 2; }
    CRect HitRect(int item) const;      // empty for items that are not shown
    CRect BoxRect(int item) const;      // the drawn 12 x 12 box
    int ItemAt(const CPoint& pt) const; // -1 for none
};

// Client size for an item height: 234 + 4 wide and 126 + 4 + item height high (+ item height
// with "Transparency"), plus the window edges.
CSize PopupSize(int itemHeight, bool showTransparent, int edge = 2);

// Hot item after an arrow key (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN).
int MoveHot(int hot, UINT vk, bool showTransparent);

// Top-left placement of a popup of size `size` under `anchor`, kept on `screen`.
CRect PlacePopup(const CSize& size, const CRect& anchor, const CRect& screen);

} // namespace ColorPalette
