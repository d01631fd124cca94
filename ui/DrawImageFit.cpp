/*
 * Decodes the picture file afresh on each call and paints it through the CDC's QPainter, with one
 * scale for both axes; the finished-job pictures take the same path.
 */
#include "ui/DrawImageFit.h"

#include "platform/DC.h"
#include "ui/controls/SkinIcons.h"

#include <QImage>
#include <QPainter>

void DrawImageFileFit(const QString& path, int left, int top, int right, int bottom, CDC* dc, int topLeft)
{
    const QImage image(path);
    // A null image has zero width and height, which the scale below would divide by.
    if (image.isNull() || !dc || !dc->GetPainter() || right <= left || bottom <= top)
        return;
    // The tighter side decides: a 200x100 picture in a 100x100 box gets min(0.5, 1.0) = 0.5, so
    // 100x50, centred 25 below the top.
    const double scale = std::min(double(right - left) / image.width(), double(bottom - top) / image.height());
    const int w = int(image.width() * scale), h = int(image.height() * scale);
    const int x = topLeft ? left : left + ((right - left) - w) / 2;
    const int y = topLeft ? top : top + ((bottom - top) - h) / 2;
    QPainter* p = dc->GetPainter();
    // Keeps the smoothing hint from staying on for the painter's later drawing.
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(QRect(x, y, w, h), image);
    p->restore();
}

void DrawDonePictures(CDC* dc, const QRect& successPlace, const QRect& folderPlace)
{
    const std::pair<const QRect&, const char*> pictures[] = {{successPlace, "CompressPDF/successIcon.png"},
                                                             {folderPlace, "CompressPDF/cmps_folder.png"}};
    // QRect::right() is left + width - 1, while the fit takes exclusive edges: left 10, width 50
    // gives 59, passed as 60.
    for (const auto& [r, file] : pictures)
        DrawImageFileFit(SkinPath(QString::fromLatin1(file)), r.left(), r.top(), r.right() + 1, r.bottom() + 1, dc, 0);
}
