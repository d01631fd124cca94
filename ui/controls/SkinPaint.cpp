/*
 * Draws its shapes with plain QPainter calls and keeps no state between them. RoundRectPath and
 * CapsulePath only build outlines for others to paint, and PaintPopupFace puts its panel together
 * from FillRoundRegion and StrokeRoundRect. Most painting functions save and restore the painter,
 * but DrawCloseCross, PaintPopupFace and DrawFloatingBarBody leave a pen or the anti-aliasing hint
 * changed for whatever the caller draws next.
 */
#include "ui/controls/SkinPaint.h"

#include <QPainterPath>

#include <array>
#include <cmath>

// A larger scale gives smaller corners. 120 x 20 at scale 4 gives radii 15 and 2.5, which differ
// by more than 10, so both become 2.5; 100 x 20 gives 12.5 and 2.5, exactly 10 apart, and keeps
// its elliptical corners. Scale must not be zero here; DrawRoundRect checks that before calling.
QPainterPath RoundRectPath(float x, float y, float width, float height, float scale)
{
    float rx = width / scale / 2.0f;
    float ry = height / scale / 2.0f;
    if (std::fabs(rx - ry) > 10.0f)
        rx = ry = std::min(rx, ry);
    QPainterPath path;
    path.moveTo(x + rx, y);
    path.lineTo(x + width - rx, y);
    // Qt counts angles anticlockwise from three o'clock, so each -90 sweep turns clockwise and
    // ends where the next side starts.
    path.arcTo(QRectF(x + width - 2 * rx, y, 2 * rx, 2 * ry), 90, -90);
    path.lineTo(x + width, y + height - ry);
    path.arcTo(QRectF(x + width - 2 * rx, y + height - 2 * ry, 2 * rx, 2 * ry), 0, -90);
    path.lineTo(x + rx, y + height);
    path.arcTo(QRectF(x, y + height - 2 * ry, 2 * rx, 2 * ry), 270, -90);
    path.lineTo(x, y + ry);
    path.arcTo(QRectF(x, y, 2 * rx, 2 * ry), 180, -90);
    path.closeSubpath();
    return path;
}

void DrawRoundRect(QPainter& g, float x, float y, float width, float height, float scale, QRgb outlineColor,
                   float outlineWidth, int drawOutline, int dashed, int fill, QRgb fillColor)
{
    if (width <= 0 || height <= 0 || scale <= 0)
        return;
    const QPainterPath path = RoundRectPath(x, y, width, height, scale);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // The fill comes first because the stroke is centred on the path: its inner half would
    // otherwise be painted over.
    if (fill)
        g.fillPath(path, QColor::fromRgba(fillColor));
    if (drawOutline) {
        QPen pen(QColor::fromRgba(outlineColor), outlineWidth);
        if (dashed)
            pen.setStyle(Qt::DashLine);
        g.strokePath(path, pen);
    }
    g.restore();
}

namespace {

// Indexed by distance from the inner rectangle: the darkest grey lies against the popup, the
// lightest outermost.
constexpr std::array<int, 6> kEdgeGrey = {187, 193, 202, 207, 210, 221};
constexpr std::array<int, 48> kCornerGrey = {207, 211, 215, 218, 221, 224, 208, 212, 216, 219, 222, 225,
                                             209, 213, 217, 220, 223, 226, 211, 215, 219, 222, 225, 228,
                                             212, 216, 220, 223, 226, 229, 214, 218, 222, 225, 228, 231,
                                             216, 220, 224, 227, 229, 232, 221, 225, 229, 232, 235, 238};

QColor ShadowGrey(int g) { return QColor(g, g, g, 45); }

void Line(QPainter& p, int x1, int y1, int x2, int y2, int grey)
{
    p.setPen(QPen(ShadowGrey(grey), 1));
    p.drawLine(x1, y1, x2, y2);
}

void Dot(QPainter& p, int x, int y, int index)
{
    // The loops in DrawPopupShadow ask for indexes 0 to 37, all inside the table's 48 entries; the
    // check covers a changed formula.
    if (index < 0 || index >= int(kCornerGrey.size()))
        return;
    p.fillRect(QRect(x, y, 1, 1), ShadowGrey(kCornerGrey[size_t(index)]));
}

} // namespace

// Only the left edge of outer is read; the other positions come from inner, so outer.left must be
// inner.left - 6 for the left corners to meet the edge lines.
void DrawPopupShadow(QPainter& g, const CRect& outer, const CRect& inner)
{
    g.save();
    // Without anti-aliasing each one-pixel line stays on its own pixel row or column, so
    // neighbouring greys do not blend.
    g.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 6; ++i) {
        const int grey = kEdgeGrey[size_t(i)];
        Line(g, inner.left, inner.top - i, inner.right, inner.top - i, grey);
        Line(g, inner.left, inner.bottom + i, inner.right, inner.bottom + i, grey);
        Line(g, inner.left - i, inner.top, inner.left - i, inner.bottom, grey);
        Line(g, inner.right + 1 + i, inner.top, inner.right + 1 + i, inner.bottom, grey);
    }
    for (int m = 0; m < 6; ++m)
        for (int n = 0; n < 6; ++n) {
            Dot(g, outer.left + m, inner.top - n, 6 * m - n + 7);
            // Leaves out the outermost 2 x 2 pixels (m and n both 4 or 5), which rounds the corner
            // off.
            if (m < 4 || n < 4)
                Dot(g, inner.right + 1 + m, inner.top - n, 6 * m + n + 2);
            Dot(g, outer.left + m, inner.bottom + n, 6 * m - n + 7);
        }
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 8; ++b)
            if (a < 4 || b < 6)
                Dot(g, inner.right + 1 + a, inner.bottom + b, 6 * a + b);
    g.restore();
}

void FillRoundRegion(QPainter& g, const CRect& rc, int cornerSize, COLORREF color)
{
    if (rc.IsRectEmpty())
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    g.setBrush(ToQColor(color));
    // Qt takes radii while cornerSize is a full ellipse diameter, so a cornerSize of 6 gives a
    // radius of 3.
    g.drawRoundedRect(rc.ToQtF(), cornerSize / 2.0, cornerSize / 2.0);
    g.restore();
}

void StrokeRoundRect(QPainter& g, const CRect& rc, int cornerSize, COLORREF color, qreal penWidth)
{
    if (rc.IsRectEmpty())
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(ToQColor(color), penWidth));
    g.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the path is pulled in by half the pen. With a 1-pixel pen a box
    // from 0 to 100 is traced from 0.5 to 99.5 and the stroke stays within the box.
    const qreal h = penWidth / 2.0;
    g.drawRoundedRect(QRectF(rc.left + h, rc.top + h, rc.Width() - penWidth, rc.Height() - penWidth), cornerSize / 2.0,
                      cornerSize / 2.0);
    g.restore();
}

// The round ends reach beyond rc: by h / 4 on the left and h / 2 on the right, so 1 and 2 pixels
// for a 4-pixel track. An rc without width or height gives an empty path.
QPainterPath CapsulePath(const QRectF& rc)
{
    QPainterPath path;
    const qreal h = rc.height();
    if (h <= 0 || rc.width() <= 0)
        return path;
    const qreal leftCx = rc.left() + h / 4.0;
    const qreal rightCx = rc.right();
    const qreal r = h / 2.0;
    path.moveTo(leftCx, rc.top());
    path.lineTo(rightCx, rc.top());
    path.arcTo(QRectF(rightCx - r, rc.top(), h, h), 90, -180);
    path.lineTo(leftCx, rc.bottom());
    path.arcTo(QRectF(leftCx - r, rc.top(), h, h), 270, -180);
    path.closeSubpath();
    return path;
}

void DrawCloseCross(QPainter& g, const CRect& box, bool hover)
{
    CRect cross = box;
    // A 28-pixel box leaves a 12-pixel cross.
    cross.DeflateRect(8, 8);
    g.setPen(QPen(hover ? QColor(225, 225, 225) : QColor(88, 88, 88), 2.0));
    g.drawLine(QPointF(cross.left, cross.top), QPointF(cross.right, cross.bottom));
    g.drawLine(QPointF(cross.left, cross.bottom), QPointF(cross.right, cross.top));
}

void DrawRoundedGroupFrame(QPainter& g, const QRect& frame, QColor around, bool focused)
{
    g.save();
    // The whole square is filled with the dialog's colour first, so that colour shows outside the
    // rounded corners.
    g.fillRect(frame, around);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(Qt::white);
    g.setPen(QPen(focused ? QColor(192, 143, 255) : QColor(204, 204, 204), 1.0));
    // The half-pixel inset centres the 1-pixel pen on whole pixels and keeps the line inside
    // frame.
    g.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    g.restore();
}

void PaintPopupFace(QPainter& g, const QRect& client, COLORREF back)
{
    g.save();
    // Source mode overwrites the pixels, alpha included; with normal blending a transparent fill
    // would change nothing and old content would stay. The restore brings blending back before the
    // face is drawn.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(client, Qt::transparent);
    g.restore();
    g.setRenderHint(QPainter::Antialiasing, true);
    CRect face(client);
    face.DeflateRect(4, 4);
    FillRoundRegion(g, face, 6, back);
    CRect outline = face;
    outline.right -= 1;
    outline.bottom -= 1;
    StrokeRoundRect(g, outline, 6, RGB(204, 204, 204));
}

void DrawFloatingBarBody(QPainter& g, const QRectF& rc)
{
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(rc, 6, 6);
    g.fillPath(body, QColor(240, 240, 240));
    g.setPen(QColor(204, 204, 204));
    // drawPath also fills with the painter's current brush, so the body keeps its grey only if the
    // caller has no brush set.
    g.drawPath(body);
}
