/*
 * Computes the triangle between an annotation and its pop-up and paints it in a small widget laid
 * over the view. CalcNoteConnector picks the side of the annotation the pop-up lies on and returns
 * a bounding rectangle with points relative to it. Place uses that rectangle as the widget's
 * geometry, so the same points serve unchanged as paint coordinates in paintEvent.
 */
#include "annot/NoteConnector.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBaseOffset = 10;
constexpr int kBaseLength = 60;
// 90 of 255, so the pages show through at about 65 percent.
constexpr int kAlpha = 0x5A;

} // namespace

bool CalcNoteConnector(const CRect& n, const CRect& p, CRect* rect, CPoint points[3])
{
    const bool apart = n.right <= p.left || p.right <= n.left || n.bottom <= p.top || p.bottom <= n.top;
    if (!apart)
        return false;
    const int ncx = n.left + n.Width() / 2, ncy = n.top + n.Height() / 2;
    const int pcx = p.left + p.Width() / 2, pcy = p.top + p.Height() / 2;
    CPoint apex, b1, b2;
    CRect r;
    // The base along a horizontal edge at y, on the side of the pop-up's centre away from the apex.
    const auto horizontalBase = [&](int y) {
        // The min and max keep the base on the pop-up's edge when half the pop-up is shorter than
        // offset plus length. With equal centres the base goes to the left.
        if (pcx > ncx) {
            b1 = CPoint(pcx + kBaseOffset, y);
            b2 = CPoint(std::min(pcx + kBaseOffset + kBaseLength, p.right), y);
        } else {
            b1 = CPoint(std::max(pcx - kBaseOffset - kBaseLength, p.left), y);
            b2 = CPoint(pcx - kBaseOffset, y);
        }
    };
    const auto verticalBase = [&](int x) {
        if (pcy > ncy) {
            b1 = CPoint(x, pcy + kBaseOffset);
            b2 = CPoint(x, std::min(pcy + kBaseOffset + kBaseLength, p.bottom));
        } else {
            b1 = CPoint(x, std::max(pcy - kBaseOffset - kBaseLength, p.top));
            b2 = CPoint(x, pcy - kBaseOffset);
        }
    };
    const auto spanX = [&] { return std::pair{std::min({apex.x, b1.x, b2.x}), std::max({apex.x, b1.x, b2.x})}; };
    const auto spanY = [&] { return std::pair{std::min({apex.y, b1.y, b2.y}), std::max({apex.y, b1.y, b2.y})}; };
    // Above and below are tried before left and right, so a pop-up diagonally off the annotation
    // is joined through a horizontal edge. For n = (100, 100, 120, 120) and p = (200, 200, 400,
    // 300) the apex is (110, 120), the base runs from (310, 200) to (370, 200), and the rectangle
    // is (110, 120, 370, 200).
    if (p.top > n.bottom) { // below
        apex = CPoint(ncx, n.bottom);
        horizontalBase(p.top);
        const auto [x0, x1] = spanX();
        r = CRect(x0, n.bottom, x1, p.top);
    } else if (p.bottom <= n.top) { // above
        apex = CPoint(ncx, n.top);
        horizontalBase(p.bottom);
        const auto [x0, x1] = spanX();
        r = CRect(x0, p.bottom, x1, n.top);
    } else if (p.right <= n.left) { // left
        apex = CPoint(n.left, ncy);
        verticalBase(p.right);
        const auto [y0, y1] = spanY();
        r = CRect(p.right, y0, n.left, y1);
    } else if (p.left > n.right) { // right
        apex = CPoint(n.right, ncy);
        verticalBase(p.left);
        const auto [y0, y1] = spanY();
        r = CRect(n.right, y0, p.left, y1);
    } else {
        return false;
    }
    if (r.IsRectEmpty())
        return false;
    *rect = r;
    // Made relative to the rectangle: in the example above the points become (0, 0), (200, 80) and
    // (260, 80).
    for (CPoint* q : {&apex, &b1, &b2})
        q->Offset(-r.left, -r.top);
    points[0] = apex;
    points[1] = b1;
    points[2] = b2;
    return true;
}

CNoteConnectorWnd::CNoteConnectorWnd(QWidget* view) : QWidget(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt fills no background, so only the triangle covers what lies beneath the widget.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void CNoteConnectorWnd::Place(const CRect& annotRect, const CRect& popupRect)
{
    CRect r;
    CPoint pts[3];
    if (!CalcNoteConnector(annotRect, popupRect, &r, pts)) {
        hide();
        return;
    }
    m_triangle = QPolygon({QPoint(pts[0].x, pts[0].y), QPoint(pts[1].x, pts[1].y), QPoint(pts[2].x, pts[2].y)});
    setGeometry(r.left, r.top, r.Width(), r.Height());
    show();
    // A new triangle can come with an unchanged size, which alone would not bring a repaint.
    update();
}

void CNoteConnectorWnd::SetColour(COLORREF colour)
{
    m_colour = ToQColor(colour, kAlpha);
    update();
}

void CNoteConnectorWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawPolygon(m_triangle);
}
