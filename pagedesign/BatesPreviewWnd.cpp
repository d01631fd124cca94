#include "pagedesign/BatesPreviewWnd.h"

#include "engine/PdfPageDesigner.h"

#include <QPainter>

namespace {
const QColor kGround(0xE1, 0xE4, 0xE7);
}

CBatesPreviewWnd::CBatesPreviewWnd(IPdfEnginePageDesigner* designer, int kind, QWidget* parent)
    : CDynamicPreviewWnd(designer, kind, parent)
{
}

QSize CBatesPreviewWnd::PictureBounds() const
{
    // The page fills the height; a pixel each side is kept for the frame and outline.
    QSize bounds(width() - 2, height());
    const PdfRectF& points = VisiblePageSize();
    if (points.right > 0 && points.top > 0)
        bounds = bounds.boundedTo(
            QSize(int(points.right / 72 * logicalDpiX() + 0.5f), int(points.top / 72 * logicalDpiY() + 0.5f)));
    return bounds;
}

void CBatesPreviewWnd::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), kGround);
    const QImage& picture = GetPicture();
    if (picture.isNull())
        return;
    const QRectF place = PicturePlace();
    const QRect frame(int(place.left()) - 1, int(place.top()), int(place.width()) + 2, int(place.height()));
    painter.fillRect(frame, Qt::white);
    painter.drawImage(place.topLeft(), picture);
    // A one-pixel line on the frame's outermost pixels.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

#include "moc_BatesPreviewWnd.cpp"
