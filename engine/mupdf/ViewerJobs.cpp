#include "engine/mupdf/ViewerJobs.h"

#include <QMetaObject>

namespace vorel::viewer {

QRectF ContentFraction(const QImage& image)
{
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    int minX = img.width(), minY = img.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = row[x];
            if (qRed(p) < 245 || qGreen(p) < 245 || qBlue(p) < 245) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return QRectF(0, 0, 1, 1);
    const double w = img.width(), h = img.height();
    return QRectF(minX / w, minY / h, (maxX + 1 - minX) / w, (maxY + 1 - minY) / h);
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
