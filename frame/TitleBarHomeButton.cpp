/*
 * Sizes and paints the Home button by itself: while checked it first fills and outlines the tab
 * shape, then the text goes on top, and the base class's Draw is not called.
 */
#include "frame/TitleBarHomeButton.h"

#include <QPainterPath>

QPainterPath ActiveTabPath(const CRect& r)
{
    QPainterPath path;
    path.moveTo(r.left, r.bottom + 1);
    path.lineTo(r.left, r.top + 8);
    // The arc turns in an 8 px box, so the corner radius is 4: the side stops at top + 8 and arcTo
    // joins it by a straight line to top + 4, where the arc begins.
    path.arcTo(QRectF(r.left, r.top, 8, 8), 180, -90);
    path.lineTo(r.right - 8, r.top);
    path.arcTo(QRectF(r.right - 8, r.top, 8, 8), 90, -90);
    path.lineTo(r.right, r.bottom + 1);
    path.closeSubpath();
    return path;
}

void CTitleBarHomeButton::CalcSize(int* width, int* height, BOOL withText)
{
    CDrawButton::CalcSize(width, height, withText);
    *width += 8;
    *height += 4;
}

void CTitleBarHomeButton::Draw(CDC* dc)
{
    QPainter* p = dc->GetPainter();
    if (!p || !m_visible)
        return;
    if (m_checked) {
        const QPainterPath path = ActiveTabPath(m_rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->fillPath(path, ToQColor(m_bkColor));
        p->strokePath(path, QPen(Qt::white, 1.0));
        p->restore();
    }
    if (m_text.isEmpty() || !m_showText || !m_font)
        return;
    int tw = 0, th = 0;
    CalcTextSize(&tw, &th);
    const int x = m_rect.left + (m_rect.Width() - tw) / 2;
    const int y = m_rect.top + (m_rect.Height() - th) / 2 - 4;
    COLORREF color = m_textColor;
    if (m_hover)
        color = m_hoverTextColor;
    // Tested after the hover, so a checked button keeps its checked colour under the mouse.
    if (m_checked)
        color = m_checkedTextColor;
    p->save();
    p->setFont(*m_font);
    p->setPen(ToQColor(color & 0xFFFFFF));
    p->drawText(QRect(x, y, tw + 1, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    p->restore();
}
