// Images for page objects: loading files and clipboard data with a size limit, and writing an
// image out as its stored JPEG or as PNG.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/objects/MuPageObject.h"

#include <QFile>

namespace muimg {

namespace {

// The image, or null (the image dropped) when it is too large.
fz_image* Checked(mu::Owned<fz_image> image, QString* error)
{
    if (!image)
        return nullptr;
    if (image->w <= 0 || image->h <= 0 || double(image->w) * double(image->h) > kMaxPixels) {
        if (error)
            *error = QStringLiteral("The image is too large (%1 x %2 pixels).").arg(image->w).arg(image->h);
        return nullptr;
    }
    return image.release();
}

} // namespace

fz_image* LoadBuffer(fz_context* ctx, const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The image is empty.");
        return nullptr;
    }
    mu::Owned<fz_image> image(ctx);
    mu::Owned<fz_buffer> buf(ctx);
    const bool ok = mu::TryCall(ctx, [&] {
        buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                 size_t(bytes.size())));
        image.reset(fz_new_image_from_buffer(ctx, buf));
    });
    if (!ok || !image) {
        if (error)
            *error = QStringLiteral("The file is not an image that can be read.");
        return nullptr;
    }
    return Checked(std::move(image), error);
}

fz_image* LoadFile(fz_context* ctx, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file cannot be opened: %1").arg(file.errorString());
        return nullptr;
    }
    // A picture file larger than this is refused before reading it into memory.
    constexpr qint64 kMaxFileBytes = 256ll << 20;
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("The image file is too large.");
        return nullptr;
    }
    mu::Owned<fz_image> image(ctx, LoadBuffer(ctx, file.readAll(), error));
    if (!image)
        return nullptr;
    // Decode once now, so that a damaged file is refused here rather than when drawn.
    mu::Owned<fz_pixmap> pix(ctx);
    if (!mu::TryCall(ctx,
                     [&] { pix.reset(fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr)); })) {
        if (error)
            *error = QStringLiteral("The image data is damaged.");
        return nullptr;
    }
    return image.release();
}

bool IsPlainJpeg(fz_context* ctx, fz_image* image)
{
    fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
    if (!cbuf || cbuf->params.type != FZ_IMAGE_JPEG || image->mask || image->use_decode || image->use_colorkey)
        return false;
    // A CMYK JPEG as stored in PDF files is often inverted: not a file viewers show correctly.
    return image->n == 1 || image->n == 3;
}

QByteArray Encode(fz_context* ctx, fz_image* image, bool jpegOk, bool* isJpeg)
{
    *isJpeg = false;
    QByteArray out;
    if (jpegOk && IsPlainJpeg(ctx, image)) {
        fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
        unsigned char* data = nullptr;
        const size_t len = fz_buffer_storage(ctx, cbuf->buffer, &data);
        *isJpeg = true;
        return QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
    }
    mu::Owned<fz_pixmap> color(ctx), mask(ctx), rgb(ctx), merged(ctx);
    mu::Owned<fz_buffer> png(ctx);
    mu::TryCall(ctx, [&] {
        color.reset(fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr));
        fz_pixmap* src = color;
        if (color->colorspace && fz_colorspace_type(ctx, color->colorspace) != FZ_COLORSPACE_RGB &&
            fz_colorspace_type(ctx, color->colorspace) != FZ_COLORSPACE_GRAY) {
            rgb.reset(fz_convert_pixmap(ctx, color, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1));
            src = rgb;
        }
        if (image->mask && !src->alpha) {
            mask.reset(fz_get_pixmap_from_image(ctx, image->mask, nullptr, nullptr, nullptr, nullptr));
            if (mask->w == src->w && mask->h == src->h && mask->n == 1) {
                merged.reset(fz_new_pixmap_from_color_and_mask(ctx, src, mask));
                src = merged;
            }
        }
        png.reset(fz_new_buffer_from_pixmap_as_png(ctx, src, fz_default_color_params));
    });
    if (png) {
        unsigned char* data = nullptr;
        const size_t len = fz_buffer_storage(ctx, png, &data);
        out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
    }
    return out;
}

} // namespace muimg
