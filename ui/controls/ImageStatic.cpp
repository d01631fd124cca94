/*
 * Keeps the first picture that loads and stretches it over the control when painted.
 */
#include "ui/controls/ImageStatic.h"

#include <QPainter>

CBrxEdtImageStatic::CBrxEdtImageStatic(QWidget* parent) : CSkinControl(parent) {}

int CBrxEdtImageStatic::LoadImage(const QString& path)
{
    if (!m_image.isNull())
        return 0;
    // A failed load leaves m_image null, so a later call can try again.
    QImage image;
    if (!image.load(path))
        return -1;
    m_image = image;
    Invalidate();
    return 0;
}

void CBrxEdtImageStatic::DrawControl(QPainter& g, const CRect& rc)
{
    if (!m_image.isNull())
        g.drawImage(rc.ToQt(), m_image);
}

#include "moc_ImageStatic.cpp"
