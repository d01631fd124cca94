#include "ui/PdfIcon.h"

#include "ui/IconDocument.h"
#include "ui/SkinImage.h"

#include "VorelVersion.h"

#include <QGuiApplication>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

qreal PixelRatio()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

QImage RenderAtRatio(const CIconDocument& doc, int index, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const qreal ratio = PixelRatio();
    QImage image = doc.RenderPage(index, int(std::lround(width * ratio)), int(std::lround(height * ratio)));
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

QImage Rotated(const QImage& image, int angle)
{
    if (angle % 360 == 0 || image.isNull())
        return image;
    // Turn about the centre and keep the size, so the frame of the picture does not wobble.
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF s = image.deviceIndependentSize();
    p.translate(s.width() / 2, s.height() / 2);
    p.rotate(angle);
    p.translate(-s.width() / 2, -s.height() / 2);
    p.drawImage(QPointF(0, 0), image);
    return out;
}

} // namespace

CSize LogicalSize(const QImage& image)
{
    if (image.isNull())
        return {0, 0};
    const QSizeF s = image.deviceIndependentSize();
    return {int(std::lround(s.width())), int(std::lround(s.height()))};
}

QImage RenderPdfIconToBitmap(const QString& path, int pageIndex, int width, int height)
{
    CIconDocument doc(path);
    if (!doc.IsLoaded() || pageIndex < 0 || pageIndex >= doc.GetPageCount())
        return {};
    return RenderAtRatio(doc, pageIndex, width, height);
}

QImage RenderIconToBitmap(const QString& relativePath, int width, int height)
{
    if (relativePath.isEmpty())
        return {};
    QString rel = relativePath;
    rel.replace('\\', '/');
    return RenderPdfIconToBitmap(CSkinImageManager::Instance()->GetSkinFolder() + rel, 0, width, height);
}

BOOL LoadPdfStateIcons(const QString& path, int width, int height, QImage* normal, QImage* hover, QImage* pressed,
                       QImage* disabled)
{
    CIconDocument doc(path);
    if (!doc.IsLoaded())
        return FALSE;
    QImage* targets[4] = {normal, hover, pressed, disabled};
    for (QImage* s : targets)
        if (s)
            *s = QImage();
    const int count = doc.GetPageCount();
    for (int i = 0; i < std::min(count, 4); ++i) {
        QImage* target = targets[i];
        if (i == 1 && count == 2)
            target = pressed;
        if (target)
            *target = RenderAtRatio(doc, i, width, height);
    }
    return TRUE;
}

BOOL LoadPdfIconPages(const QString& path, int width, int height, int count, QImage* out)
{
    CIconDocument doc(path);
    if (!doc.IsLoaded())
        return FALSE;
    for (int i = 0; i < count; ++i)
        out[i] = i < doc.GetPageCount() ? RenderAtRatio(doc, i, width, height) : QImage();
    return TRUE;
}

void DrawPdfIcon(CDC* dc, CPoint pt, const QString& path, int pageIndex, int angle, int width, int height)
{
    if (!dc || !dc->IsValid())
        return;
    QImage image = RenderPdfIconToBitmap(path, pageIndex, width, height);
    if (image.isNull())
        return;
    dc->DrawImage(pt.x, pt.y, Rotated(image, angle));
}

void DrawPdfIconCentered(CDC* dc, const CRect& rc, const QString& path, int pageIndex, int angle, int width, int height)
{
    const int x = rc.Width() > width ? (rc.Width() - width) / 2 : 0;
    const int y = rc.Height() > height ? (rc.Height() - height) / 2 : 0;
    DrawPdfIcon(dc, CPoint(x, y), path, pageIndex, angle, width, height);
}

QString FormatFileVersion(int major, int minor, int build, int revision, bool withBuild)
{
    if (withBuild)
        return QString::asprintf("%d.%d.%d.%04d", major, minor, build, revision);
    return QString::asprintf("%d.%d.%d", major, minor, build);
}

QString GetFileVersionText(bool withBuild)
{
    return FormatFileVersion(VOREL_VERSION_MAJOR, VOREL_VERSION_MINOR, VOREL_VERSION_PATCH, VOREL_VERSION_TWEAK,
                             withBuild);
}
