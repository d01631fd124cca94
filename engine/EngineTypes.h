#pragma once
// Plain value types shared by every engine interface. Page coordinates are points with the
// origin at the bottom left of the page; colours are 0xRRGGBB (0xAARRGGBB where alpha counts).

#include <algorithm>
#include <cstdint>

struct PdfPointF {
    float x = 0;
    float y = 0;
};

// A page rectangle: left/right along x, bottom/top along y (top > bottom for a normal box).
struct PdfRectF {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    bool IsEmpty() const { return !(right > left) || !(top > bottom); }
    // The same box with its corners in order (left <= right, bottom <= top), as an annotation's
    // rectangle or a dragged box may come the other way round.
    PdfRectF Normalised() const
    {
        return PdfRectF{std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
    }
};

// Corner order left-top, right-top, left-bottom, right-bottom.
struct PdfQuadF {
    PdfPointF lt, rt, lb, rb;
};

// Four ints handed to every render call: {grayscale, background 0xRRGGBB, reserved, flags}. The
// renderer draws over the target's pixels, so the background is the colour callers fill with.
struct PdfRenderOptions {
    int grayscale = 0;
    std::uint32_t background = 0xFFFFFF;
    int reserved = 0;
    int flags = 1;
};

// One point of a shape path: kind 6 starts a figure, 2 continues it with a line.
struct PdfPathPoint {
    float x = 0;
    float y = 0;
    int kind = 2;
};

enum PdfPathPointKind : int { kPdfPathLineTo = 2, kPdfPathMoveTo = 6 };

// Identity of a page that survives reordering and re-binding; null means none.
using PdfPageHandle = void*;
