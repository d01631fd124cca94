/*
 * Turns pages of icon PDFs into pictures and draws them. The free functions build a CIconPages for
 * the path, which asks the shared icon cache for the page count and the pictures and hands it
 * callbacks that open the file. Callers speak in logical pixels; Render converts to device pixels
 * for the cache and marks the result with the screen's ratio. Failures travel as null images or a
 * count of 0.
 */
#include "ui/PdfIcon.h"

#include "ui/IconCache.h"
#include "ui/IconDocument.h"

#include "VorelVersion.h"
#include "platform/Rounding.h"
#include "ui/controls/SkinIcons.h"

#include <QGuiApplication>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

qreal PixelRatio()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

QImage Rotated(const QImage& image, int angle)
{
    // Whole turns need no redrawing: 0, 360 and -720 return the picture as it is.
    if (angle % 360 == 0 || image.isNull())
        return image;
    // Turn about the centre and keep the size, so the frame of the picture does not wobble.
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units: a 32 x 32 pixel picture at ratio 2
    // is turned about (8, 8). The white fill shows in the corners that the turned picture leaves
    // bare.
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

CIconPages::CIconPages(QString path) : m_path(std::move(path)), m_stamp(CIconCache::StampOf(m_path)) {}
CIconPages::~CIconPages() = default;

int CIconPages::PageCount()
{
    return CIconCache::Instance().PageCount(m_stamp, [this] { return Doc().IsLoaded() ? Doc().GetPageCount() : 0; });
}

QImage CIconPages::Render(int index, int width, int height)
{
    if (width <= 0 || height <= 0 || index < 0 || index >= PageCount())
        return {};
    const qreal ratio = PixelRatio();
    // The cache is asked in device pixels: width 24 at ratio 1.25 becomes 30. Marking the 30-pixel
    // picture with 1.25 below makes it 24 logical pixels wide again.
    const int pw = RoundToInt(width * ratio), ph = RoundToInt(height * ratio);
    QImage image = CIconCache::Instance().Page(m_stamp, index, pw, ph, [&] { return Doc().RenderPage(index, pw, ph); });
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

CIconDocument& CIconPages::Doc()
{
    // Opened on first need and then kept, so the page count and later pages share one document.
    if (!m_doc)
        m_doc = std::make_unique<CIconDocument>(m_path);
    return *m_doc;
}

CSize LogicalSize(const QImage& image)
{
    if (image.isNull())
        return {0, 0};
    const QSizeF s = image.deviceIndependentSize();
    return {RoundToInt(s.width()), RoundToInt(s.height())};
}

QImage RenderPdfIconToBitmap(const QString& path, int pageIndex, int width, int height)
{
    return CIconPages(path).Render(pageIndex, width, height);
}

QImage RenderIconToBitmap(const QString& relativePath, int width, int height)
{
    if (relativePath.isEmpty())
        return {};
    return RenderPdfIconToBitmap(SkinPath(relativePath), 0, width, height);
}

BOOL LoadPdfStateIcons(const QString& path, int width, int height, QImage* normal, QImage* hover, QImage* pressed,
                       QImage* disabled)
{
    CIconPages doc(path);
    const int count = doc.PageCount();
    if (count <= 0)
        return FALSE;
    QImage* targets[4] = {normal, hover, pressed, disabled};
    // Cleared only after the count is known to be good, so a failed load leaves the caller's
    // pictures alone. Targets without a page stay null.
    for (QImage* s : targets)
        if (s)
            *s = QImage();
    for (int i = 0; i < std::min(count, 4); ++i) {
        QImage* target = targets[i];
        // Page 1 of a two-page file is the pressed picture. With three pages it is hover and page
        // 2 is pressed; pages past the fourth are ignored.
        if (i == 1 && count == 2)
            target = pressed;
        if (target)
            *target = doc.Render(i, width, height);
    }
    return TRUE;
}

BOOL LoadPdfIconPages(const QString& path, int width, int height, int count, QImage* out)
{
    CIconPages doc(path);
    const int pages = doc.PageCount();
    if (pages <= 0)
        return FALSE;
    // `out` must hold `count` pictures. With 3 pages and a count of 5, out[3] and out[4] become
    // null.
    for (int i = 0; i < count; ++i)
        out[i] = i < pages ? doc.Render(i, width, height) : QImage();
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
    // A 16-wide icon in a 40-wide rectangle starts at x = 12; only the size of rc counts.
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
