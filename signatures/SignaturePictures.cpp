/*
 * Produces signature pictures as QImages from three sources: typed text, pen strokes and an image
 * file. The two renderers paint black on a cleared transparent image, so only the ink is opaque. A
 * null image is the common sign of failure, and only LoadPictureFile adds a reason to it.
 */
#include "signatures/SignaturePictures.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/fonts/BrxEdtFontManager.h"
#include "engine/PdfSigner.h"
#include "resources/ResourceIds.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace signpic {

// Without the script face, italics stand in for its look. If there is no font manager or it names
// no face, Qt's default family stays.
QFont ScriptFont(int pixelHeight)
{
    QFont font;
    const QString script = QStringLiteral("Dancing Script");
    if (QFontDatabase::families().contains(script)) {
        font.setFamily(script);
        font.setWeight(QFont::Bold);
    } else {
        IAppServices* services = GetAppServices();
        CBrxEdtFontManager* fonts = services ? services->GetFontManager() : nullptr;
        const QString fallback = fonts ? fonts->GetDefaultFontForCodePage() : QString();
        if (!fallback.isEmpty())
            font.setFamily(fallback);
        font.setItalic(true);
    }
    // QFont accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

QImage RenderTypedSignature(const QString& text, const QFont& font)
{
    if (text.trimmed().isEmpty())
        return {};
    QFont face = font;
    QFontMetricsF metrics(face);
    double width = metrics.horizontalAdvance(text);
    // An advance of 8000 at 100 pixels gives 100 * 4000 / 8000 = 50 pixels, never less than 4. A
    // font set in points reports a pixel size of -1 and keeps its size. The metrics must be taken
    // again, as the image size below is built from them.
    if (width > kMaxTypedWidth && face.pixelSize() > 0) {
        face.setPixelSize(std::max(4, int(face.pixelSize() * kMaxTypedWidth / width)));
        metrics = QFontMetricsF(face);
        width = metrics.horizontalAdvance(text);
    }
    // Script faces reach beyond their advance: measure the ink, with a small margin.
    const QRectF ink = metrics.boundingRect(text).united(QRectF(0, -metrics.ascent(), width, metrics.height()));
    const int margin = std::max(2, int(metrics.height() / 10));
    const QSize size(int(std::ceil(ink.width())) + 2 * margin, int(std::ceil(ink.height())) + 2 * margin);
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(face);
    p.setPen(Qt::black);
    const bool rtl = text.isRightToLeft();
    p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // drawText takes the baseline origin, and ink is measured from that origin. Subtracting its
    // left and top puts the ink's corner at (margin, margin): with left = -3 and a margin of 5,
    // the text starts at x = 8.
    p.drawText(QPointF(margin - ink.left(), margin - ink.top()), text);
    p.end();
    return image;
}

QImage RenderStrokes(const QList<QPolygonF>& strokes, const QSize& size, qreal penWidth)
{
    if (strokes.isEmpty() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& stroke : strokes) {
        // A polyline needs two points to draw a line, so a mere tap is drawn as a point, which the
        // round cap turns into a dot.
        if (stroke.size() == 1)
            p.drawPoint(stroke.first());
        else
            p.drawPolyline(stroke);
    }
    p.end();
    return image;
}

QImage LoadPictureFile(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    QImageReader reader(path);
    // Applies the orientation stored in the file, such as that of a photo taken upright, when the
    // picture is read.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size is the one before any quarter turn, which makes no difference as both sides have
    // the same limit. The product is taken in double so that it cannot overflow int.
    if (size.isValid() &&
        (size.width() > IPdfEngineSigner::kMaxPictureSide || size.height() > IPdfEngineSigner::kMaxPictureSide ||
         double(size.width()) * size.height() > double(IPdfEngineSigner::kMaxPicturePixels)))
        return fail(LoadLangString(IDS_SIGN_PICTURE_TOO_LARGE).arg(IPdfEngineSigner::kMaxPictureSide));
    QImage image = reader.read();
    if (image.isNull())
        return fail(LoadLangString(IDS_SIGN_PICTURE_UNREADABLE).arg(reader.errorString()));
    return image;
}

} // namespace signpic
