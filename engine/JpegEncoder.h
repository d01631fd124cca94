#pragma once
// Baseline JPEG encoding of 8-bit grey or RGB pixel rows (the page engine has no JPEG writer).

#include <QByteArray>
#include <cstdint>

// `components` is 1 (grey) or 3 (RGB); rows are `stride` bytes apart. Quality 1 .. 100. An empty
// result when the arguments are invalid or the encoder fails.
QByteArray EncodeJpeg(const std::uint8_t* pixels, int width, int height, int stride, int components, int quality);
