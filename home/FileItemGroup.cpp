/*
 * Arranges a group's entries as rows or tiles inside its rectangle and passes drawing on to those
 * in view. Layout sets the places and the group's bottom edge; moving an entry up or down swaps it
 * with its neighbour in the places they already have, without a new layout. The order of m_items
 * is the order on screen.
 */
#include "home/FileItemGroup.h"

#include "platform/DC.h"
#include "platform/Wnd.h"

#include <QPainter>

namespace {
constexpr int kInnerPadding = 4;
} // namespace

void CFileItemGroup::SetLayoutMode(int mode, bool relayout)
{
    m_mode = mode == kGrid ? kGrid : kList;
    if (relayout)
        Layout();
}

void CFileItemGroup::SetItemColors(COLORREF normal, COLORREF pressed, COLORREF hover)
{
    m_normal = normal;
    m_pressed = pressed;
    m_hover = hover;
}

void CFileItemGroup::Layout()
{
    const int left = m_rect.left + kInnerPadding;
    int x = left, y = m_rect.top + kInnerPadding;
    int bottom = m_rect.top;
    bool any = false;
    for (auto& item : m_items) {
        if (!item)
            continue;
        CRect rc;
        if (m_mode == kList) {
            rc = CRect(x, y, m_rect.right - kInnerPadding, y + m_rowHeight);
            y = rc.bottom + m_rowGap;
        } else {
            // A tile that would pass the right edge starts the next row (unless it is first in it).
            if (x != left && x + m_tileWidth > m_rect.right) {
                // For example, with tiles 200 wide, spacing 10, left 4 and a right edge of 640,
                // tiles stand at 4, 214 and 424; the next would end at 834 and starts a new row.
                x = left;
                y = bottom + m_spacing;
            }
            rc = CRect(x, y, x + m_tileWidth, y + m_tileHeight);
            x = rc.left + m_tileWidth + m_spacing;
        }
        item->SetRect(rc);
        bottom = rc.bottom;
        any = true;
    }
    // A group without entries keeps the bottom edge it had.
    if (any)
        m_rect.bottom = bottom;
}

void CFileItemGroup::Draw(CDC* dc)
{
    // Only the entries that reach into the painted area are drawn (a long list scrolls far out).
    QPainter* p = dc->GetPainter();
    // An empty rectangle stands for no known limit, and then nothing is skipped.
    const QRect clip = p && p->hasClipping() ? p->clipBoundingRect().toAlignedRect() : QRect();
    for (auto& item : m_items) {
        if (!clip.isEmpty() && !clip.intersects(item->GetRect().ToQt().adjusted(-2, -2, 2, 2)))
            continue;
        item->SetBkColor(m_normal);
        item->SetHoverBkColor(m_hover);
        item->SetPressedBkColor(m_pressed);
        item->Draw(dc);
    }
}

int CFileItemGroup::IndexOf(const CDrawButton* entry) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == entry)
            return int(i);
    return -1;
}

void CFileItemGroup::RemoveItem(CDrawButton* entry)
{
    const int i = IndexOf(entry);
    if (i < 0)
        return;
    // The entries after it keep their places until Layout runs again.
    m_items.erase(m_items.begin() + i);
    if (m_host)
        m_host->Invalidate(FALSE);
}

void CFileItemGroup::Exchange(int a, int b)
{
    // Both indices must be valid; the callers check that. The rectangles are copied first because
    // the first SetRect overwrites the place the other entry needs.
    const CRect ra = m_items[size_t(a)]->GetRect(), rb = m_items[size_t(b)]->GetRect();
    m_items[size_t(a)]->SetRect(rb);
    m_items[size_t(b)]->SetRect(ra);
    std::swap(m_items[size_t(a)], m_items[size_t(b)]);
    if (m_host)
        m_host->Invalidate(FALSE);
}

void CFileItemGroup::MoveItemDown(CDrawButton* entry)
{
    const int i = IndexOf(entry);
    if (i >= 0 && i + 1 < int(m_items.size()))
        Exchange(i, i + 1);
}

void CFileItemGroup::MoveItemUp(CDrawButton* entry)
{
    const int i = IndexOf(entry);
    // Greater than 0 rules out both the first entry and the -1 of an unknown one.
    if (i > 0)
        Exchange(i, i - 1);
}
