/*
 * Turns a picture into a GIF stream: it is reduced to palette indexes, its colour table becomes a
 * giflib colour map, and the rows are sent one at a time. giflib does the encoding and hands the
 * bytes to Output, which finds the target device in the UserData given to EGifOpen. Once the
 * encoder is open, a failed step skips the remaining ones but still goes through the close.
 */
#include "export/GifWriter.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QIODevice>
#include <gif_lib.h>
#include <memory>
#include <vector>

namespace {

// giflib compares the returned count with the length it asked for, so a short or failed write is
// returned as 0 and makes the current call fail.
int Output(GifFileType* gif, const GifByteType* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return device->write(reinterpret_cast<const char*>(data), length) == length ? length : 0;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

bool WriteGif(const QImage& image, QIODevice* device, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return fail(LoadLangString(IDS_GIF_TOO_LARGE));
    // The toolkit picks a palette for the picture and diffuses the error of the rest.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
    const QList<QRgb> table = indexed.colorTable();
    // A GIF colour map must hold a power of two entries: 200 colours give 256, 3 give 4. The loop
    // below fills the surplus entries with black.
    int entries = 2;
    while (entries < table.size())
        entries *= 2;
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(entries, nullptr));
    if (!map)
        return fail(LoadLangString(IDS_OUT_OF_MEMORY));
    for (int i = 0; i < entries; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    int code = 0;
    GifFileType* gif = EGifOpen(device, Output, &code);
    if (!gif)
        return fail(QString::fromUtf8(GifErrorString(code)));
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), map->BitsPerPixel, 0, map.get()) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        std::copy(row, row + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    // EGifCloseFile frees the encoder, so its error has to be read first.
    const int gifError = gif->Error;
    if (EGifCloseFile(gif, &code) != GIF_OK)
        ok = false;
    if (!ok)
        return fail(device->errorString().isEmpty() ? QString::fromUtf8(GifErrorString(gifError ? gifError : code))
                                                    : device->errorString());
    return true;
}
