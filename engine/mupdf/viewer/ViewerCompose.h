#pragma once
// Pixel work of the viewer's surface on 32-bit images (RGB32 or premultiplied ARGB32), done here
// rather than through QPainter: the raster engine hands fills taller than a few dozen rows to a
// thread pool and waits for it, which stalls the user-interface thread on a busy machine.
// Rectangles are clipped to both images; nothing outside them is touched.

#include <QImage>
#include <QRect>
#include <QRgb>

namespace vorel::viewer {

// Fills `rect` with an opaque colour.
void FillPixels(QImage& target, const QRect& rect, QRgb colour);
// Copies `source` pixels of `from` so that from.topLeft() lands on `at`, made opaque.
void CopyPixels(QImage& target, QPoint at, const QImage& source, const QRect& from);
// Moves the whole picture by (dx, dy); the uncovered strips keep stale pixels.
void ShiftPixels(QImage& image, int dx, int dy);
// Draws the part of `source` that falls in `clip`, `source` being stretched (bilinear) over
// the rectangle at (left, top) of size width x height, which may reach far outside the target.
void ScalePixels(QImage& target, const QRect& clip, const QImage& source, double left, double top, double width,
                 double height);
// A smaller copy of `source` (RGB32): every pixel the average of the source pixels it covers.
// Null when `size` is empty or larger than the source.
QImage ShrinkPixels(const QImage& source, QSize size);

} // namespace vorel::viewer
