#include "engine/mupdf/viewer/ViewerCompose.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorel::viewer {

namespace {

bool Is32Bit(const QImage& image) { return image.depth() == 32 && !image.isNull(); }

// Blends two premultiplied pixels: weight 0 gives a, 256 gives b (two channels per multiply).
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Source index pair and weight for each target column or row: the target pixel's centre mapped
// into the source, clamped at the edges.
struct Tap {
    int i0, i1;
    std::uint32_t w;
};

Tap TapAt(double centre, double origin, double span, int count)
{
    double u = (centre - origin) * double(count) / span - 0.5;
    u = std::clamp(u, 0.0, double(count - 1));
    const int i0 = std::min(int(u), count - 1);
    const int i1 = std::min(i0 + 1, count - 1);
    return {i0, i1, RoundToWhole<std::uint32_t>((u - i0) * 256.0)};
}

// The three colour channels of a pixel each in its own 21-bit lane: one addition sums all three.
inline std::uint64_t SpreadChannels(std::uint32_t p)
{
    return (p & 0xFFu) | (std::uint64_t(p & 0xFF00u) << 13) | (std::uint64_t(p & 0xFF0000u) << 26);
}

// Copies `count` pixels made opaque, four at a time as two 64-bit words: a loop of unknown length
// is not widened by the compiler at -O2, and a pixel a turn costs eight instructions.
void OpaqueCopy(std::uint32_t* out, const std::uint32_t* in, int count)
{
    constexpr std::uint64_t kOpaque = 0xFF000000FF000000ull;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t pair[2];
        std::memcpy(pair, in + i, sizeof pair);
        pair[0] |= kOpaque;
        pair[1] |= kOpaque;
        std::memcpy(out + i, pair, sizeof pair);
    }
    for (; i < count; ++i)
        out[i] = in[i] | 0xFF000000u;
}

} // namespace

void FillPixels(QImage& target, const QRect& rect, QRgb colour)
{
    const QRect r = rect.intersected(target.rect());
    if (r.isEmpty() || !Is32Bit(target))
        return;
    const std::uint32_t value = colour | 0xFF000000u;
    // One row filled, the others copied from it: the library's copy moves many pixels an
    // instruction, a fill loop of unknown length one.
    auto* first = reinterpret_cast<std::uint32_t*>(target.scanLine(r.top())) + r.left();
    const size_t rowBytes = size_t(r.width()) * 4;
    std::fill(first, first + r.width(), value);
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        std::memcpy(reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + r.left(), first, rowBytes);
}

void CopyPixels(QImage& target, QPoint at, const QImage& source, const QRect& from)
{
    if (!Is32Bit(target) || !Is32Bit(source))
        return;
    QRect src = from.intersected(source.rect());
    // Clip against the target in the source's frame.
    const QPoint shift = at - from.topLeft();
    src = src.intersected(target.rect().translated(-shift));
    if (src.isEmpty())
        return;
    const int x = src.left() + shift.x();
    const int width = src.width();
    for (int y = src.top(); y <= src.bottom(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)) + src.left();
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y + shift.y())) + x;
        // Opaque on the way: the renderer may leave the alpha byte of an RGB32 picture unset.
        OpaqueCopy(out, in, width);
    }
}

void ShiftPixels(QImage& image, int dx, int dy)
{
    if (!Is32Bit(image) || (dx == 0 && dy == 0))
        return;
    const int w = image.width(), h = image.height();
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    const int x0 = std::max(0, dx), sx0 = std::max(0, -dx);
    const size_t bytes = size_t(w - std::abs(dx)) * 4;
    auto move = [&](int y) {
        std::memmove(image.scanLine(y) + size_t(x0) * 4, image.constScanLine(y - dy) + size_t(sx0) * 4, bytes);
    };
    // Rows are visited so that no source row is overwritten before it is read.
    if (dy > 0)
        for (int y = h - 1; y >= dy; --y)
            move(y);
    else
        for (int y = 0; y < h + dy; ++y)
            move(y);
}

void ScalePixels(QImage& target, const QRect& clip, const QImage& source, double left, double top, double width,
                 double height)
{
    const QRect r = clip.intersected(target.rect());
    if (r.isEmpty() || !Is32Bit(target) || !Is32Bit(source) || !(width > 0) || !(height > 0))
        return;
    const int sw = source.width(), sh = source.height();
    const bool opaque = !source.hasAlphaChannel();
    std::vector<Tap> columns(size_t(r.width()));
    for (int x = 0; x < r.width(); ++x)
        columns[size_t(x)] = TapAt(r.left() + x + 0.5, left, width, sw);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const Tap row = TapAt(y + 0.5, top, height, sh);
        const auto* a = reinterpret_cast<const std::uint32_t*>(source.constScanLine(row.i0));
        const auto* b = reinterpret_cast<const std::uint32_t*>(source.constScanLine(row.i1));
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + r.left();
        for (const Tap& c : columns) {
            const std::uint32_t upper = Mix(a[c.i0], a[c.i1], c.w);
            const std::uint32_t lower = Mix(b[c.i0], b[c.i1], c.w);
            const std::uint32_t p = Mix(upper, lower, row.w);
            *out++ = opaque ? (p | 0xFF000000u) : p;
        }
    }
}

QImage ShrinkPixels(const QImage& source, QSize size)
{
    if (size.isEmpty() || !Is32Bit(source) || size.width() > source.width() || size.height() > source.height())
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int sw = source.width(), sh = source.height(), w = size.width(), h = size.height();
    // The source columns each output pixel covers (at least one), worked out once for all rows.
    std::vector<int> firstColumn(size_t(w) + 1);
    for (int x = 0; x <= w; ++x)
        firstColumn[size_t(x)] = int(int64_t(x) * sw / w);
    // A box wider or taller than kMaxSpan pixels is sampled every few pixels, so that no lane of a
    // sum can overflow (kMaxSpan squared times 255 fits in 21 bits).
    constexpr int kMaxSpan = 90;
    const int spanX = (sw + w - 1) / w + 1, spanY = (sh + h - 1) / h + 1;
    const int stepX = (spanX + kMaxSpan - 1) / kMaxSpan, stepY = (spanY + kMaxSpan - 1) / kMaxSpan;
    std::vector<std::uint64_t> sums(static_cast<size_t>(w));
    std::vector<std::uint32_t> counts(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const int x0 = firstColumn[size_t(x)], x1 = std::max(x0 + 1, firstColumn[size_t(x) + 1]);
        counts[size_t(x)] = std::uint32_t((x1 - x0 + stepX - 1) / stepX);
    }
    // Per number of rows summed (a few values in one picture): each column's reciprocal.
    std::vector<std::vector<std::uint64_t>> inverses(size_t((spanY + stepY - 1) / stepY) + 1);
    for (int y = 0; y < h; ++y) {
        // The source rows this pixel covers (at least one).
        const int y0 = int(int64_t(y) * sh / h), y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / h));
        std::fill(sums.begin(), sums.end(), 0u);
        int rows = 0;
        for (int sy = y0; sy < y1; sy += stepY, ++rows) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy));
            for (int x = 0; x < w; ++x) {
                const int x0 = firstColumn[size_t(x)], x1 = std::max(x0 + 1, firstColumn[size_t(x) + 1]);
                std::uint64_t sum = 0;
                for (int sx = x0; sx < x1; sx += stepX)
                    sum += SpreadChannels(in[sx]);
                sums[size_t(x)] += sum;
            }
        }
        // Each lane divided by the pixel count as a multiplication: with the divisor's reciprocal
        // rounded up to 40 bits, exact for lanes below 2^21 and counts below 2^19.
        std::vector<std::uint64_t>& inverse = inverses[size_t(rows)];
        if (inverse.empty()) {
            inverse.resize(size_t(w));
            for (int x = 0; x < w; ++x)
                inverse[size_t(x)] = ((std::uint64_t(1) << 40) + counts[size_t(x)] * std::uint32_t(rows) - 1) /
                                     (counts[size_t(x)] * std::uint32_t(rows));
        }
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint64_t s = sums[size_t(x)], m = inverse[size_t(x)];
            const auto r = std::uint32_t(((s >> 42) * m) >> 40), g = std::uint32_t((((s >> 21) & 0x1FFFFF) * m) >> 40),
                       b = std::uint32_t(((s & 0x1FFFFF) * m) >> 40);
            line[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return out;
}

} // namespace vorel::viewer
