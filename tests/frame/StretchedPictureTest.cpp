// The frame's stretched picture parts: filled where the part allows it, drawn pixel for pixel
// as the painter's own smooth stretch of the part.

#include "frame/StretchedPicture.h"
#include "tests/common/TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// The part stretched over target on a canvas, by the painter or by the frame's routine.
QImage Stretch(const QImage& picture, const QRect& target, const QRect& source, bool painterOnly)
{
    QImage canvas(target.right() + 3, target.bottom() + 3, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(200, 100, 50));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (painterOnly)
        p.drawImage(target, picture, source);
    else
        DrawStretchedPicture(p, target, picture, source);
    p.end();
    return canvas;
}

QImage Picture(int w, int h, const std::function<QColor(int x, int y)>& colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, colour(x, y));
    return image;
}

} // namespace

TEST(StretchedPicture, DrawsEveryPartAsThePainterStretchesIt)
{
    const QImage skin(vtest::BuildDir() + QStringLiteral("/bin/Skins/TitleBar/FrameBackground.png"));
    ASSERT_FALSE(skin.isNull());
    const int iw = skin.width(), ih = skin.height(), W = 700, H = 500, h = 42, b = 4;
    const QImage rows = Picture(5, 6, [](int, int y) { return QColor(10 * y, 20, 30); });
    const QImage columns = Picture(6, 5, [](int x, int) { return QColor(40, 10 * x, 30); });
    const QImage flat = Picture(3, 3, [](int, int) { return QColor(7, 8, 9); });
    const QImage mixed = Picture(4, 4, [](int x, int y) { return QColor(60 * x, 60 * y, 0); });
    const QImage translucent = Picture(4, 4, [](int, int) { return QColor(0, 0, 255, 100); });
    // The painter's smooth stretch lets a row (column) take 1/256 of its neighbour's colour even
    // where it does not scale that way: parts whose lines differ may come out one level apart.
    struct Case {
        const char* name;
        const QImage& picture;
        QRect target, source;
        int levels; // how far a channel may be from the painter's
    } cases[] = {
        {"title strip", skin, QRect(0, 0, W, h), QRect(50, 0, 5, h), 0},
        {"bottom border", skin, QRect(0, H - b, W, b), QRect(42, ih - b, b, b), 0},
        {"left border", skin, QRect(0, h, b, H - 2 * h), QRect(0, h, b, b), 0},
        {"right border", skin, QRect(W - b, h, b, H - 2 * h), QRect(iw - b, h, b, b), 0},
        {"one colour both ways", flat, QRect(5, 5, 90, 40), flat.rect(), 0},
        {"rows of their own colours, stretched both ways", rows, QRect(0, 0, 90, 40), rows.rect(), 0},
        {"no colour runs", mixed, QRect(1, 1, 80, 4), mixed.rect(), 0},
        {"translucent", translucent, QRect(1, 1, 80, 4), translucent.rect(), 0},
        {"rows stretched sideways", rows, QRect(3, 4, 300, 6), rows.rect(), 1},
        {"columns stretched down", columns, QRect(2, 1, 6, 200), columns.rect(), 1},
    };
    for (const Case& c : cases) {
        const QImage expected = Stretch(c.picture, c.target, c.source, true);
        const QImage drawn = Stretch(c.picture, c.target, c.source, false);
        ASSERT_EQ(drawn.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), e = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                  std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            }
        EXPECT_LE(worst, c.levels) << c.name;
    }
}
