#include "frame/StretchedPicture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The one opaque colour of the pixels from (x, y) on, `count` of them `step` apart; none when
// they differ or any is translucent.
std::optional<QRgb> OneColour(const QImage& image, int x, int y, int dx, int dy, int count)
{
    const QRgb first = image.pixel(x, y);
    if (qAlpha(first) != 255)
        return std::nullopt;
    for (int i = 1; i < count; ++i)
        if (image.pixel(x + i * dx, y + i * dy) != first)
            return std::nullopt;
    return first;
}

// The colour of each row (or column) of `source`; empty when one of them is not a single colour.
std::vector<QRgb> LineColours(const QImage& image, const QRect& source, bool rows)
{
    std::vector<QRgb> colours;
    const int lines = rows ? source.height() : source.width();
    const int length = rows ? source.width() : source.height();
    colours.reserve(size_t(lines));
    for (int i = 0; i < lines; ++i) {
        const int x = rows ? source.left() : source.left() + i;
        const int y = rows ? source.top() + i : source.top();
        const std::optional<QRgb> c = OneColour(image, x, y, rows ? 1 : 0, rows ? 0 : 1, length);
        if (!c)
            return {};
        colours.push_back(*c);
    }
    return colours;
}

} // namespace

void DrawStretchedPicture(QPainter& painter, const QRect& target, const QImage& image, const QRect& source)
{
    const bool sameWidth = source.width() == target.width(), sameHeight = source.height() == target.height();
    if (target.isEmpty() || source.isEmpty() || !image.rect().contains(source) || (sameWidth && sameHeight)) {
        painter.drawImage(target, image, source);
        return;
    }
    // Rows keep their colour when only the width changes, columns when only the height does; a
    // part stretched both ways must be of one colour.
    const bool rows = !sameWidth;
    std::vector<QRgb> colours = LineColours(image, source, rows);
    if (!sameWidth && !sameHeight && !colours.empty()) {
        if (std::any_of(colours.begin(), colours.end(), [&](QRgb c) { return c != colours.front(); })) {
            colours.clear();
        } else {
            painter.fillRect(target, QColor::fromRgb(colours.front()));
            return;
        }
    }
    if (colours.empty()) {
        painter.drawImage(target, image, source);
        return;
    }
    // One band per run of lines of the same colour.
    for (size_t i = 0; i < colours.size();) {
        size_t end = i + 1;
        while (end < colours.size() && colours[end] == colours[i])
            ++end;
        const int from = int(i), n = int(end - i);
        const QRect band = rows ? QRect(target.left(), target.top() + from, target.width(), n)
                                : QRect(target.left() + from, target.top(), n, target.height());
        painter.fillRect(band, QColor::fromRgb(colours[i]));
        i = end;
    }
}
