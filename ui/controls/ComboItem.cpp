/*
 * Paints one entry of a list: background, text and, if it has sub-items, a chevron pointing right.
 */
#include "ui/controls/ComboItem.h"

#include <QPainter>

void CBrxEdtComboItem::Draw(QPainter& g, int offset) const
{
    CRect rc = m_rect;
    rc.OffsetRect(0, offset);
    g.fillRect(rc.ToQt(), ToQColor(m_bHot ? m_crHot : m_bChosen ? m_crChosen : m_crNormal));
    if (m_pFont)
        g.setFont(*m_pFont);
    // The disabled grey wins over the chosen-text colour.
    g.setPen(m_bEnabled ? ToQColor(m_bChosen ? m_crChosenText : RGB(0, 0, 0)) : ToQColor(RGB(152, 152, 152)));
    g.drawText(QRect(rc.left + 12, rc.top, rc.Width() - 12, rc.Height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
    if (HasSubItems()) {
        const int top = rc.top + (rc.Height() - 12) / 2;
        // The chevron is 8 pixels square inside a 12-pixel slot: with the right edge at 200 it
        // spans 178 to 186.
        const QRectF box(rc.right - 24 + 2, top + 2, 12 - 4, 12 - 4);
        g.save();
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(QPen(ToQColor(RGB(128, 128, 128)), 2.0));
        const QPointF pts[3] = {box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()};
        g.drawPolyline(pts, 3);
        g.restore();
    }
}
