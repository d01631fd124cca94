// Shared shapes: the rounded rectangle's corner rule and the popup shadow's greys, read back from
// the pixels they paint.
#include "ui/controls/SkinPaint.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(SkinPaint, RoundRectCornersFollowTheBoxAndTheScale)
{
    // A 100 x 20 box at scale 10: rx 5 and ry 1 differ by less than 10, so the corners are
    // elliptic; a 300 x 20 box makes rx 15, ry 1: both become 1.
    const QRectF bounds = RoundRectPath(0, 0, 100, 20, 10).boundingRect();
    EXPECT_NEAR(bounds.width(), 100, 0.01);
    EXPECT_NEAR(bounds.height(), 20, 0.01);
    EXPECT_FALSE(RoundRectPath(0, 0, 100, 20, 10).contains(QPointF(0.5, 0.2)));
    EXPECT_TRUE(RoundRectPath(0, 0, 300, 20, 10).contains(QPointF(0.5, 0.2)));

    QImage image = Canvas(40, 40);
    QPainter g(&image);
    DrawRoundRect(g, 0, 0, 40, 40, 2.0f, qRgba(0, 0, 0, 255), 1, 0, 0, 1, qRgba(255, 0, 0, 255));
    g.end();
    // Scale 2: radius 10, a round box: the corner stays empty, the middle is filled.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(255, 0, 0));

    // Nothing is drawn for an empty box.
    QImage empty = Canvas(10, 10);
    QPainter e(&empty);
    DrawRoundRect(e, 0, 0, 0, 10, 1.0f, qRgba(0, 0, 0, 255), 1, 1, 0, 1, qRgba(0, 0, 0, 255));
    e.end();
    EXPECT_EQ(qAlpha(empty.pixel(5, 5)), 0);
}

TEST(SkinPaint, PopupShadowGreysFadeOutwardsAndLeaveTheFaceAlone)
{
    QImage image = Canvas(60, 60);
    const CRect outer(0, 0, 60, 60), inner(6, 6, 54, 54);
    QPainter g(&image);
    DrawPopupShadow(g, outer, inner);
    g.end();
    auto grey = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    // Straight edges: grey 187 next to the face, 221 five pixels out, alpha 45.
    EXPECT_EQ(qAlpha(image.pixel(30, 6)), 45);
    EXPECT_NEAR(grey(30, 6).red(), 187, 2);
    EXPECT_NEAR(grey(30, 1).red(), 221, 2);
    EXPECT_NEAR(grey(55, 30).red(), 187, 2);
    EXPECT_NEAR(grey(30, 59).red(), 221, 2);
    // Inside the face nothing is painted.
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 0);
    // Corners come from the corner table: the outermost top-left dot is the palest.
    EXPECT_GT(qAlpha(image.pixel(0, 1)), 0);
    EXPECT_GE(grey(0, 1).red(), grey(5, 6).red());
}
