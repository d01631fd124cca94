/*
 * Settles once, at construction, whether fills can go straight to memory, and keeps the pixel
 * pointer, row stride, origin and permitted region. Fill then scales a rectangle to device pixels,
 * cuts it to that region and has it written row by row. When a test fails, the pixel pointer stays
 * null and the painter does the filling. The kept values are not refreshed, so the painter's
 * transform, clip and opacity must stay as they were.
 */
#include "docview/SolidFill.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

QImage* WindowBuffer(QPainter& painter, double dpr, QPoint* at)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    // Both formats store an opaque pixel as the same 0xFFRRGGBB word, so one kind of write serves
    // either.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform t = painter.deviceTransform();
    // Only a scale of exactly dpr with a whole-pixel offset is accepted; a rotation, a further
    // zoom or an offset of 10.5 gives null.
    if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr || t.dx() != std::round(t.dx()) ||
        t.dy() != std::round(t.dy()))
        return nullptr;
    *at = QPoint(int(t.dx()), int(t.dy()));
    return image;
}

CSolidFiller::CSolidFiller(QPainter& painter) : m_painter(painter)
{
    // Whole device pixels a painter's pixel only: a fractional density rounds as the painter does.
    const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    m_scale = int(dpr);
    // A density of 1.5 truncates to 1, no longer equals dpr and leaves m_bits null.
    QImage* image = m_scale == dpr && m_scale >= 1 ? WindowBuffer(painter, dpr, &m_at) : nullptr;
    if (!image || painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    // What the paint may change: the painter's clip and the system's.
    m_allowed = QRegion(image->rect());
    if (painter.hasClipping())
        m_allowed &= painter.deviceTransform().map(painter.clipRegion());
    const QRegion system = painter.paintEngine()->systemClip();
    // An empty system clip is taken as no limit; intersecting with it would leave nothing to
    // paint.
    if (!system.isEmpty())
        m_allowed &= system;
    m_bounds = m_allowed.boundingRect();
    m_plain = m_allowed.rectCount() <= 1;
    // Asked for once: each non-const access to a picture's pixels runs its detach checks.
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
}

void CSolidFiller::Fill(const QRect& rect, QRgb colour)
{
    if (!m_bits) {
        m_painter.fillRect(rect, QColor(colour));
        return;
    }
    // With scale 2 and origin (10, 0), a 5 x 1 rectangle at (3, 4) becomes 10 x 2 at (16, 8).
    const QRect device(m_at.x() + rect.x() * m_scale, m_at.y() + rect.y() * m_scale, rect.width() * m_scale,
                       rect.height() * m_scale);
    const QRect inside = device.intersected(m_bounds);
    if (inside.isEmpty())
        return;
    const QRgb pixel = 0xFF000000u | colour;
    if (m_plain) {
        FillDevice(inside, pixel);
        return;
    }
    for (const QRect& a : m_allowed)
        if (const QRect piece = a.intersected(inside); !piece.isEmpty())
            FillDevice(piece, pixel);
}

// Nothing is checked here: the area must lie inside the image, which holds because m_allowed
// starts from the image's rectangle.
void CSolidFiller::FillDevice(const QRect& area, QRgb pixel)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride);
        // QRect::right() is the last column inside, while std::fill wants one past it.
        std::fill(line + area.left(), line + area.right() + 1, pixel);
    }
}
