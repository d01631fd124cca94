/*
 * Draws a title bar button from its skin picture when there is one, otherwise as lines in code
 * around the centre of its rectangle.
 */
#include "frame/CaptionButton.h"
#include "resources/ResourceIds.h"

// Widens the base class's size where needed, leaving at least one pixel on each side of the icon.
void CCaptionButton::CalcSize(int* width, int* height, BOOL withText)
{
    CDrawButton::CalcSize(width, height, withText);
    *width = std::max(*width, m_iconW + 2);
    *height = std::max(*height, m_iconH + 2);
}

void CCaptionButton::Draw(CDC* dc)
{
    if (!StateImage(0).isNull()) {
        CDrawButton::Draw(dc);
        return;
    }
    QPainter* p = dc->GetPainter();
    if (!p || !m_visible)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (m_hover)
        p->fillRect(m_rect.ToQt(), m_id == ID_CAPTION_CLOSE ? QColor(232, 17, 35) : QColor(43, 46, 53));
    p->setPen(QPen(m_disabled ? QColor(90, 95, 104) : QColor(225, 228, 232), 1.3));
    p->setBrush(Qt::NoBrush);
    // Dividing by 2.0 keeps half pixels: a button 45 wide has its centre at 22.5.
    const QPointF c(m_rect.left + m_rect.Width() / 2.0, m_rect.top + m_rect.Height() / 2.0);
    switch (m_id) {
    case ID_CAPTION_MINIMIZE:
        p->drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        break;
    case ID_CAPTION_MAXIMIZE:
        p->drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
        break;
    // Any other id gets the cross, close among them.
    default:
        p->drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        p->drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() + 5, c.y() - 5));
        break;
    }
    p->restore();
}
