/*
 * Draws a colour swatch button in one of three forms: multi-colour, crossed-out or plain. The
 * multi-colour flag is tested first, so m_crColor does not matter while it is set. All forms start
 * from one swatch rectangle, which moves when the button is pushed, and the hover or selection
 * ring is drawn last on top.
 */
#include "ui/controls/ColorButton.h"

#include "ui/controls/SkinPaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

CBrxEdtColorButton::CBrxEdtColorButton(QWidget* parent) : CSkinButton(parent) {}

void CBrxEdtColorButton::SetSelected(int selected)
{
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    Invalidate();
}

namespace {

void FillQuadrant(QPainter& g, const QRectF& q, bool downward, COLORREF from, COLORREF to)
{
    // The gradient runs along a diagonal: top left to bottom right when downward, otherwise bottom
    // left to top right.
    QLinearGradient grad(downward ? q.topLeft() : q.bottomLeft(), downward ? q.bottomRight() : q.topRight());
    grad.setColorAt(0, ToQColor(from));
    grad.setColorAt(1, ToQColor(to));
    g.fillRect(q, grad);
}

} // namespace

void CBrxEdtColorButton::DrawControl(QPainter& g, const CRect& item)
{
    g.fillRect(item.ToQt(), ToQColor(RGB(247, 247, 247)));
    const bool hover = IsWindowEnabled() && IsHovered();
    CRect swatch = item;
    swatch.DeflateRect(2, 2);
    if (IsPushed())
        swatch.OffsetRect(2, 2);

    auto outline = [&](const CRect& s) {
        // Grows the rectangle by one pixel at the left and top only: a swatch from 2 to 22 gets an
        // outline rectangle from 1 to 22.
        CRect o = s;
        o.InflateRect(1, 1);
        o.right -= 1;
        o.bottom -= 1;
        StrokeRoundRect(g, o, 6, RGB(225, 225, 225));
    };

    if (m_bMultiColor) {
        CRect s = swatch;
        if (m_bFixedSize) {
            // An axis is centred only if the item is larger than the fixed size: width 20 in a 30
            // pixel item gives 5 to 25. It is measured from the item, so the pushed offset does
            // not apply to a centred axis.
            if (item.Width() > m_nSwatchWidth) {
                s.left = item.left + (item.Width() - m_nSwatchWidth) / 2;
                s.right = s.left + m_nSwatchWidth;
            }
            if (item.Height() > m_nSwatchHeight) {
                s.top = item.top + (item.Height() - m_nSwatchHeight) / 2;
                s.bottom = s.top + m_nSwatchHeight;
            }
        }
        QPainterPath clip;
        clip.addRoundedRect(s.ToQtF(), 2, 2);
        g.save();
        // The clip rounds the corners of the four rectangles, which meet at the centre.
        g.setClipPath(clip);
        const QRectF r = s.ToQtF();
        const qreal mx = r.center().x(), my = r.center().y();
        FillQuadrant(g, QRectF(r.left(), r.top(), mx - r.left(), my - r.top()), true, RGB(71, 230, 109),
                     RGB(194, 215, 42));
        FillQuadrant(g, QRectF(r.left(), my, mx - r.left(), r.bottom() - my), false, RGB(194, 215, 42),
                     RGB(255, 141, 78));
        FillQuadrant(g, QRectF(mx, r.top(), r.right() - mx, my - r.top()), false, RGB(55, 193, 211),
                     RGB(181, 124, 228));
        FillQuadrant(g, QRectF(mx, my, r.right() - mx, r.bottom() - my), true, RGB(181, 124, 228), RGB(254, 113, 178));
        g.restore();
        // Drawn after the restore, since the outline lies partly outside the clip.
        outline(s);
    } else if (m_crColor == kNoColor) {
        StrokeRoundRect(g, swatch, 4, RGB(180, 180, 180));
        CRect d = swatch;
        d.DeflateRect(6, 6);
        g.setPen(QPen(ToQColor(RGB(205, 0, 0)), 2));
        g.drawLine(QPointF(d.left, d.bottom), QPointF(d.right, d.top));
    } else {
        FillRoundRegion(g, swatch, 4, m_crColor);
        outline(swatch);
    }

    // The hover ring needs an enabled button, while a selected swatch keeps its ring when
    // disabled. A swatch from 2 to 22 gets a ring from 5 to 17.
    if (hover || m_bSelected) {
        CRect ring = swatch;
        ring.DeflateRect(4, 4);
        ring.OffsetRect(-1, -1);
        StrokeRoundRect(g, ring, 4, RGB(225, 225, 225), 2);
    }
}

#include "moc_ColorButton.cpp"
