#pragma once
// Engine bitmaps: top-down pixel rows owned by the bitmap, independent of any document.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include <QImage>
#include <QString>
#include <cstdint>

// Formats: 0 page images (24-bit RGB), 2 icons (32-bit premultiplied BGRA), 3 print bands (as 2).
enum PdfBitmapFormat : int { kPdfBitmapPage = 0, kPdfBitmapIcon = 2, kPdfBitmapBand = 3 };

class IPdfEngineBitmap {
public:
    virtual void Release() = 0;
    // Size in pixels, 24 or 32 bits per pixel, bytes from one row to the next.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    // Fills every pixel with 0xAARRGGBB (0xRRGGBB without alpha bits counts as opaque).
    virtual void Fill(std::uint32_t argb) = 0;
    // Composes `source` over this bitmap with its top-left at (x, y).
    virtual int CopyFrom(const IPdfEngineBitmap* source, int x, int y) = 0;
    // Rescales the pixels in place (smooth); 0 for a non-positive size.
    virtual int ScaleTo(int width, int height) = 0;
    // The pixels as a QImage sharing nothing with the bitmap.
    virtual QImage ToImage() const = 0;
    // The QImage the bitmap draws into (for devices and renderers of this engine).
    virtual QImage& Image() = 0;
    virtual const QImage& Image() const = 0;

protected:
    virtual ~IPdfEngineBitmap() = default;
};

// Null for an unknown format, a non-positive size or a size beyond the engine's pixel cap.
IPdfEngineBitmap* PDSDK_NewDIBitmap(int format, int width, int height);
// Loads an image file (PNG, JPEG, BMP ...) as a format-2 bitmap; null when it cannot be read.
IPdfEngineBitmap* PDSDK_LoadDIBitmap(const QString& path);
// Wraps a copy of an image as a format-2 bitmap.
IPdfEngineBitmap* PDSDK_BitmapFromImage(const QImage& image);

// Largest bitmap the engine makes or renders, in pixels (keeps hostile sizes from exhausting memory).
constexpr long long kPdfMaxBitmapPixels = 8192LL * 8192LL;
