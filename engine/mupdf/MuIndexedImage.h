#pragma once
// Large indexed-colour images drawn at a reduced size, decoded here a few rows at a time.
//
// The library converts such an image to its base colours whole, at full size, and only then
// scales it down; nothing in that step can be called off, and a picture of 10-20 million pixels
// holds a render for a second or more. Here the rows are read, looked up in the palette and
// averaged down to the drawn size as they come, with a check of the stop flag before each group
// of rows. The result is kept in the library's store, as the library keeps its own.

#include "engine/mupdf/MuPdf.h"
#include <atomic>

namespace mu {

// Images below this many pixels are left to the library: they convert in a few milliseconds.
constexpr long long kOwnDecodePixels = 1 << 20;

// True for the images DecodeIndexed handles: large, indexed over grey, RGB or CMYK, 1 to 8 bits
// per index, compressed by a row-wise filter (or not at all), no colour-key mask, default Decode.
bool DecodesIndexed(fz_context* ctx, fz_image* image);

// `image` in its base colours at 1/2^reduction of its size (rounded up), each pixel the average
// of the block it stands for. Null when `image` is not one DecodesIndexed accepts, when *stop was
// raised before the end (nothing is kept then), or when the data cannot be read. Never throws;
// called from inside the library's device calls.
fz_pixmap* DecodeIndexed(fz_context* ctx, fz_image* image, int reduction, const std::atomic<int>* stop);

} // namespace mu
