#pragma once
// Drawing devices: engine bitmaps, lines and shapes onto a device context (CDC over QPainter) or
// onto an engine bitmap.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <cstdint>

class CDC;
class QPainter;
class IPdfEngineBitmap;

constexpr int kPdfDrawMultiply = 1;

class IPdfEngineWindowsDevice {
public:
    virtual void Release() = 0;
    // Draws on the DC's painter; x/y offset the origin; mode is kept for callers (2 = anti-aliased).
    virtual int Attach(CDC* dc, int x, int y, int mode) = 0;
    virtual int AttachPainter(QPainter* painter, int x, int y, int mode) = 0;
    // flags: kPdfDrawMultiply multiplies the bitmap with what is below it (highlighter ink).
    virtual void DrawBitmap(const IPdfEngineBitmap* bitmap, int x, int y, int flags) = 0;
    // Line in colour 0xAARRGGBB (its alpha byte is the opacity), `width` pixels wide; `alpha` is
    // kept for callers (the colour already carries it).
    virtual void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb, float width, int alpha) = 0;
    // A path of points (kind 6 starts a figure, 2 continues it). The outline is drawn in `stroke`
    // (0 = none) and the inside filled in `fill` (0 = none); closeFigures 1 closes each figure.
    virtual void DrawShape(const PdfPathPoint* points, int count, float width, std::uint32_t stroke, std::uint32_t fill,
                           int closeFigures) = 0;

protected:
    virtual ~IPdfEngineWindowsDevice() = default;
};

class IPdfEngineRasterDevice {
public:
    virtual void Release() = 0;
    // Draws into `target` from now on (the caller keeps it); 0 for null.
    virtual int Attach(IPdfEngineBitmap* target) = 0;
    virtual void DrawBitmap(const IPdfEngineBitmap* bitmap, int x, int y, int flags) = 0;
    // Line in 0xAARRGGBB, one pixel wide; a and b are kept for callers.
    virtual void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t argb, int a, int b) = 0;

protected:
    virtual ~IPdfEngineRasterDevice() = default;
};

// New devices; the caller gives each back with Release.
IPdfEngineWindowsDevice* PDSDK_CreateWindowsDevice();
IPdfEngineRasterDevice* PDSDK_CreateRasterDevice();
