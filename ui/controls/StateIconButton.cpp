/*
 * Paints the picture for the current state, centred in the button's rectangle.
 */
#include "ui/controls/StateIconButton.h"

#include "ui/controls/SkinIcons.h"

#include <QPainter>

void CStateIconButton::Draw(QPainter& g) const
{
    // Any state outside 1 to 3 falls back to the normal picture.
    const int state = (m_nState >= 1 && m_nState <= 3) ? m_nState : kNormal;
    const QImage& image = m_images[state];
    // Without a picture even the background stays unpainted.
    if (image.isNull())
        return;
    g.fillRect(m_rect.ToQt(), ToQColor(m_crBack));
    const QSize size = PictureSize(image);
    const int x = (m_rect.Width() - size.width()) / 2 + m_rect.left;
    const int y = (m_rect.Height() - size.height()) / 2 + m_rect.top;
    g.drawImage(QRect(QPoint(x, y), size), image);
}
