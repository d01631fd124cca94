#pragma once
// Opaque rectangles written straight into the pixels of the picture a paint goes into, when that is
// a 32-bit picture in memory (the window's buffer): the painter's own fill costs a fraction of a
// microsecond a call, and the frames of a selection of thousands of objects are a dozen rectangles
// each. Any other paint device gets the painter's fills, with the same pixels.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>

class QPainter;

// The window's buffer when `painter` paints into a picture in memory at `dpr` device pixels a
// pixel, with its pixel of the painter's origin in `at`; null otherwise.
QImage* WindowBuffer(QPainter& painter, double dpr, QPoint* at);

// Fills rectangles (painter's pixels) inside the painter's clip, a later one over an earlier one.
// Nothing else may paint through the painter while a filler is in use.
class CSolidFiller {
public:
    explicit CSolidFiller(QPainter& painter);
    void Fill(const QRect& rect, QRgb colour);

private:
    void FillDevice(const QRect& area, QRgb pixel);

    QPainter& m_painter;
    uchar* m_bits = nullptr; // null: through the painter
    qsizetype m_stride = 0;
    int m_scale = 1;
    QPoint m_at;
    QRegion m_allowed; // device pixels the paint may change
    QRect m_bounds;
    bool m_plain = true; // m_allowed is one rectangle
};
