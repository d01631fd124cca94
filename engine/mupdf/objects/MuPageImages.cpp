// Images for page objects: loading files and clipboard data with a size limit, and writing an
// image out as its stored JPEG or as PNG.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include <QFile>

namespace muimg {

namespace {

fz_image* Checked(fz_context* ctx, fz_image* image, QString* error)
{
    if (!image)
        return nullptr;
    if (image->w <= 0 || image->h <= 0 || double(image->w) * double(image->h) > kMaxPixels) {
        if (error)
            *error = QStringLiteral("The image is too large (%1 x %2 pixels).").arg(image->w).arg(image->h);
        fz_drop_image(ctx, image);
        return nullptr;
    }
    return image;
}

} // namespace

fz_image* LoadBuffer(fz_context* ctx, const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The image is empty.");
        return nullptr;
    }
    fz_image* image = nullptr;
    const bool ok = mu::TryCall(ctx, [&] {
        fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                        size_t(bytes.size()));
        fz_try(ctx) { image = fz_new_image_from_buffer(ctx, buf); }
        fz_always(ctx) { fz_drop_buffer(ctx, buf); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    });
    if (!ok || !image) {
        if (error)
            *error = QStringLiteral("The file is not an image that can be read.");
        return nullptr;
    }
    return Checked(ctx, image, error);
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
    fz_image* image = LoadBuffer(ctx, file.readAll(), error);
    if (!image)
        return nullptr;
    // Decode once now, so that a damaged file is refused here rather than when drawn.
    fz_pixmap* pix = nullptr;
    if (!mu::TryCall(ctx, [&] { pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr); })) {
        fz_drop_image(ctx, image);
        if (error)
            *error = QStringLiteral("The image data is damaged.");
        return nullptr;
    }
    fz_drop_pixmap(ctx, pix);
    return image;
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
    fz_pixmap* color = nullptr;
    fz_pixmap* mask = nullptr;
    fz_pixmap* rgb = nullptr;
    fz_pixmap* merged = nullptr;
    fz_buffer* png = nullptr;
    mu::TryCall(ctx, [&] {
        fz_try(ctx)
        {
            color = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
            fz_pixmap* src = color;
            if (color->colorspace && fz_colorspace_type(ctx, color->colorspace) != FZ_COLORSPACE_RGB &&
                fz_colorspace_type(ctx, color->colorspace) != FZ_COLORSPACE_GRAY) {
                rgb = fz_convert_pixmap(ctx, color, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
                src = rgb;
            }
            if (image->mask && !src->alpha) {
                mask = fz_get_pixmap_from_image(ctx, image->mask, nullptr, nullptr, nullptr, nullptr);
                if (mask->w == src->w && mask->h == src->h && mask->n == 1) {
                    merged = fz_new_pixmap_from_color_and_mask(ctx, src, mask);
                    src = merged;
                }
            }
            png = fz_new_buffer_from_pixmap_as_png(ctx, src, fz_default_color_params);
            unsigned char* data = nullptr;
            const size_t len = fz_buffer_storage(ctx, png, &data);
            out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
        }
        fz_always(ctx)
        {
            fz_drop_buffer(ctx, png);
            fz_drop_pixmap(ctx, merged);
            fz_drop_pixmap(ctx, mask);
            fz_drop_pixmap(ctx, rgb);
            fz_drop_pixmap(ctx, color);
        }
        fz_catch(ctx) { fz_rethrow(ctx); }
    });
    return out;
}

} // namespace muimg
