#include "engine/mupdf/viewer/ViewerJobs.h"

#include <QMetaObject>

namespace vorel::viewer {

namespace {

// Paper-white: every channel at least 245.
inline bool Blank(QRgb p) { return qRed(p) >= 245 && qGreen(p) >= 245 && qBlue(p) >= 245; }

bool RowBlank(const QRgb* row, int width)
{
    for (int x = 0; x < width; ++x)
        if (!Blank(row[x]))
            return false;
    return true;
}

} // namespace

QRectF ContentFraction(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); };
    // Blank rows from the top and the bottom, then in the rows between only the stretches outside
    // the columns already known to hold content: a page of text is read mostly at its margins.
    int minY = 0;
    while (minY < h && RowBlank(row(minY), w))
        ++minY;
    if (minY == h)
        return QRectF(0, 0, 1, 1);
    int maxY = h - 1;
    while (maxY > minY && RowBlank(row(maxY), w))
        --maxY;
    int minX = w, maxX = -1;
    for (int y = minY; y <= maxY; ++y) {
        const QRgb* line = row(y);
        for (int x = 0; x < minX; ++x)
            if (!Blank(line[x])) {
                minX = x;
                break;
            }
        for (int x = w - 1; x > maxX; --x)
            if (!Blank(line[x])) {
                maxX = x;
                break;
            }
    }
    const double dw = w, dh = h;
    return QRectF(minX / dw, minY / dh, (maxX + 1 - minX) / dw, (maxY + 1 - minY) / dh);
}

void ViewerResultBox::Post(ViewerResult result)
{
    bool post = false;
    {
        std::lock_guard lock(mutex);
        items.push_back(std::move(result));
        post = !posted;
        posted = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            notifier,
            [this] {
                if (onArrive)
                    onArrive();
            },
            Qt::QueuedConnection);
}

} // namespace vorel::viewer
