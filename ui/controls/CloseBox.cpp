/*
 * Tracks hover and press for a drawn close box and paints it. The owner passes the box rectangle
 * with each call and acts on the returned flags.
 */
#include "ui/controls/CloseBox.h"

#include "ui/controls/SkinPaint.h"

#include <QPainter>

void CCloseBox::Paint(QPainter& g, const CRect& box) const
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    if (m_hover) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(255, 98, 98));
        g.drawRoundedRect(box.ToQtF(), 3, 3);
    }
    DrawCloseCross(g, box, m_hover);
    g.restore();
}

bool CCloseBox::MouseMove(const CRect& box, CPoint pt)
{
    const bool hover = box.PtInRect(pt);
    if (hover == m_hover)
        return false;
    m_hover = hover;
    return true;
}

bool CCloseBox::ButtonUp(const CRect& box, CPoint pt)
{
    const bool pressed = m_pressed;
    // Any release ends the press, wherever it lands. Moving off the box and back in between does
    // not cancel it.
    m_pressed = false;
    return pressed && box.PtInRect(pt);
}
