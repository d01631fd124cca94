/*
 * Wraps a QImage as the engine's bitmap object, made blank, from a file or from an existing image.
 * Loaded files go through PDSDK_BitmapFromImage, so both routes end as premultiplied ARGB. The
 * three factories return null on failure; otherwise the caller owns the bitmap and ends it with
 * Release, which deletes it.
 */
#include "engine/PdfBitmap.h"

#include <QImageReader>
#include <QPainter>

namespace {

QImage::Format QtFormat(int format)
{
    switch (format) {
    case kPdfBitmapPage:
        return QImage::Format_RGB888;
    case kPdfBitmapIcon:
    case kPdfBitmapBand:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_Invalid;
    }
}

class QtBitmap final : public IPdfEngineBitmap {
public:
    QtBitmap(int format, QImage image) : m_format(format), m_image(std::move(image)) {}
    void Release() override { delete this; }
    int GetWidth() const override { return m_image.width(); }
    int GetHeight() const override { return m_image.height(); }
    int GetBitsPerPixel() const override { return m_image.depth(); }
    void Fill(std::uint32_t argb) override
    {
        // Colours without alpha bits are opaque, as callers pass 0xFFFFFF for white.
        const std::uint32_t alpha = (argb >> 24) & 0xFF;
        // Zero alpha counts as opaque, so Fill(0) paints solid black rather than clearing;
        // 0x80FF0000 stays half transparent except on a page bitmap.
        QColor c((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, alpha ? int(alpha) : 255);
        if (m_format == kPdfBitmapPage)
            c.setAlpha(255);
        m_image.fill(c);
    }
    int CopyFrom(const IPdfEngineBitmap* source, int x, int y) override
    {
        if (!source)
            return 0;
        QPainter painter(&m_image);
        // Draws with the painter's default source-over blending: transparent source pixels keep
        // what is underneath, and parts outside this image are clipped.
        painter.drawImage(QPoint(x, y), source->Image());
        return 1;
    }
    int ScaleTo(int width, int height) override
    {
        // Widened before multiplying, since 65536 x 65536 overflows a 32-bit int. A refusal leaves
        // the image as it was.
        if (width <= 0 || height <= 0 || (long long)width * height > kPdfMaxBitmapPixels)
            return 0;
        // Smooth scaling may change the pixel format, so the result is converted back to the one
        // m_format stands for.
        m_image = m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QtFormat(m_format));
        return 1;
    }
    QImage ToImage() const override { return m_image.copy(); }
    QImage& Image() override { return m_image; }
    const QImage& Image() const override { return m_image; }

private:
    int m_format;
    QImage m_image;
};

} // namespace

IPdfEngineBitmap* PDSDK_NewDIBitmap(int format, int width, int height)
{
    const QImage::Format qt = QtFormat(format);
    if (qt == QImage::Format_Invalid || width <= 0 || height <= 0 || (long long)width * height > kPdfMaxBitmapPixels)
        return nullptr;
    QImage image(width, height, qt);
    if (image.isNull())
        return nullptr;
    // QImage leaves new pixels uninitialised.
    image.fill(Qt::transparent);
    if (format == kPdfBitmapPage)
        image.fill(Qt::white);
    return new QtBitmap(format, std::move(image));
}

IPdfEngineBitmap* PDSDK_LoadDIBitmap(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // Checked before read(), so a picture reporting too large a size is refused without decoding.
    if (size.isValid() && (long long)size.width() * size.height() > kPdfMaxBitmapPixels)
        return nullptr;
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return PDSDK_BitmapFromImage(image);
}

IPdfEngineBitmap* PDSDK_BitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    return new QtBitmap(kPdfBitmapIcon, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
