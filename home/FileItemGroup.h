#pragma once
// The ordered entries of one drawn file list, laid out as rows or as a grid of tiles inside the
// group's rectangle, which owns them: removing or reordering goes through the group, and nobody
// keeps an entry past it.

#include "ui/DrawButton.h"

class CFileItemGroup : public CDrawButtonGroup {
public:
    explicit CFileItemGroup(CWnd* host) : CDrawButtonGroup(host, TRUE) {}

    enum LayoutMode : int { kList = 0, kGrid = 1 };
    void SetLayoutMode(int mode, bool relayout);
    void SetTileSize(int width, int height)
    {
        m_tileWidth = width;
        m_tileHeight = height;
    }
    void SetRowHeight(int height) { m_rowHeight = height; }
    void SetRowGap(int gap) { m_rowGap = gap; }
    // The gap between tiles, across and down.
    void SetItemGap(int gap) { SetSpacing(gap); }
    void SetItemColors(COLORREF normal, COLORREF pressed, COLORREF hover);

    // Rows: (left + 4, y, right - 4, y + row height), each row gap below the last. Tiles: from
    // the top left, a tile that would pass the right edge starts the next row. The rectangle's
    // bottom becomes the last entry's bottom.
    void Layout() override;
    // Keeps the rectangle; Layout places the entries.
    void SetRect(const CRect& rc, BOOL) override { m_rect = rc; }
    void Draw(CDC* dc) override;

    int IndexOf(const CDrawButton* entry) const;
    // Removes and deletes the entry; the host repaints.
    void RemoveItem(CDrawButton* entry);
    // Exchange places (and rectangles) with the next or previous entry; nothing at the ends.
    void MoveItemDown(CDrawButton* entry);
    void MoveItemUp(CDrawButton* entry);

private:
    void Exchange(int a, int b);

    int m_mode = kList;
    int m_rowHeight = 48;
    int m_tileWidth = 80, m_tileHeight = 120;
    int m_rowGap = 8;
    COLORREF m_normal = RGB(255, 255, 255), m_pressed = RGB(255, 255, 255), m_hover = RGB(255, 255, 255);
};
