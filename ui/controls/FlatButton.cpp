/*
 * Paints a colour swatch in layers: a white rounded box with a black outline, the colour inset by
 * 2 pixels, then a frame over the colour's edges. Hover wins over focus, so a focused button under
 * the pointer shows the amber frame and no dotted rectangle.
 */
#include "ui/controls/FlatButton.h"

#include <QPainter>

CBrxEdtFlatButton::CBrxEdtFlatButton(QWidget* parent) : CSkinButton(parent) {}

void CBrxEdtFlatButton::SetColor(COLORREF color)
{
    m_crColor = color;
    Invalidate();
}

void CBrxEdtFlatButton::DrawControl(QPainter& g, const CRect& rc)
{
    const bool focused = hasFocus();
    // Both bits are rebuilt from hasFocus at each paint; a push then adds the selected bit even
    // without focus.
    m_nState = focused ? (m_nState | kStateSelected | kStateFocus) : (m_nState & ~(kStateSelected | kStateFocus));
    if (IsPushed())
        m_nState |= kStateSelected;
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    // The half-pixel offsets centre the 1-pixel pen on whole pixels, which keeps the antialiased
    // outline sharp.
    g.drawRoundedRect(QRectF(rc.left + 0.5, rc.top + 0.5, rc.Width() - 1, rc.Height() - 1), 2, 2);
    g.setRenderHint(QPainter::Antialiasing, false);
    CRect r = rc;
    r.DeflateRect(2, 2);
    g.fillRect(r.ToQt(), ToQColor(m_crColor));
    auto edge = [&](int x, int y, int w, int h, COLORREF c) { g.fillRect(QRect(x, y, w, h), ToQColor(c)); };
    if (IsHovered()) {
        edge(r.left, r.top + 1, 1, r.Height() - 1, RGB(250, 196, 88));
        edge(r.right - 1, r.top, 1, r.Height(), RGB(251, 202, 106));
        edge(r.left, r.top, r.Width(), 2, RGB(252, 210, 121));
        edge(r.left, r.bottom - 2, r.Width(), 2, RGB(229, 151, 0));
    } else if (focused) {
        const COLORREF blue = RGB(0, 166, 255);
        edge(r.left, r.top, 1, r.Height(), blue);
        edge(r.right - 1, r.top, 1, r.Height(), blue);
        edge(r.left, r.top, r.Width(), 1, blue);
        edge(r.left, r.bottom - 1, r.Width(), 1, blue);
        g.setPen(QPen(Qt::black, 1, Qt::DotLine));
        g.setBrush(Qt::NoBrush);
        // drawRect reaches one pixel past the right and bottom, so -3 there matches the inset of 2
        // at the left and top.
        g.drawRect(r.ToQt().adjusted(2, 2, -3, -3));
    }
}

#include "moc_FlatButton.cpp"
