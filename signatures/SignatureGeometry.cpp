/*
 * Turns a page size into the size of a placed signature, and a pointer position into a handle and
 * then into a reshaped box. HandleRects lays out the squares, HitTestHandles searches them, and
 * the index it returns names the same handle in ResizeRectByHandle, so the order of the points and
 * of the switch cases must stay in step. The functions keep no state.
 */
#include "signatures/SignatureGeometry.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace signgeom {

namespace {

constexpr int kHalfHandle = 4;
constexpr float kLargestSide = 200;

} // namespace

QSize PlacedSize(float pageWidth, float pageHeight)
{
    // Written as a negated comparison so that NaN ends up here too. Below 2 points, half a side
    // would truncate to 0.
    if (!(pageWidth >= 2) || !(pageHeight >= 2) || !std::isfinite(pageWidth) || !std::isfinite(pageHeight))
        return QSize(180, 80);
    double w = std::trunc(pageWidth / 2), h = std::trunc(pageHeight / 2);
    const double fw = w > kLargestSide ? kLargestSide / w : 1;
    const double fh = h > kLargestSide ? kLargestSide / h : 1;
    const double f = std::min(fw, fh);
    // A page of 800 x 400 halves to 400 x 200, is scaled by 0.5 and gives 200 x 100. The lower
    // bound of 1 matters for thin pages: 2000 x 4 halves to 1000 x 2, and 2 * 0.2 would truncate
    // to 0.
    return QSize(std::max(1, int(std::trunc(w * f))), std::max(1, int(std::trunc(h * f))));
}

std::array<CRect, 8> HandleRects(const CRect& rc)
{
    const int cx = rc.left + rc.Width() / 2, cy = rc.top + rc.Height() / 2;
    const CPoint points[8] = {{rc.left, rc.top},     {cx, rc.top},    {rc.right, rc.top},   {rc.right, cy},
                              {rc.right, rc.bottom}, {cx, rc.bottom}, {rc.left, rc.bottom}, {rc.left, cy}};
    std::array<CRect, 8> out;
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = CRect(points[i].x - kHalfHandle, points[i].y - kHalfHandle, points[i].x + kHalfHandle,
                               points[i].y + kHalfHandle);
    return out;
}

int HitTestHandles(const CRect& rc, CPoint pt)
{
    // The squares come before the inside test because their inner parts lie within rc and would
    // otherwise read as a move. In a box without width and height all eight squares coincide, so
    // its point gives handle 7.
    int hit = -1;
    const auto squares = HandleRects(rc);
    for (int i = 0; i < 8; ++i)
        if (squares[size_t(i)].PtInRect(pt))
            hit = i;
    if (hit >= 0)
        return hit;
    return rc.PtInRect(pt) ? kMoveHandle : -1;
}

CRect ResizeRectByHandle(const CRect& rc, int handle, CPoint pt, bool keepRatio)
{
    const double L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    const double W = R - L, H = B - T;
    const double px = pt.x, py = pt.y;
    double l = L, t = T, r = R, b = B;
    // A box without width or height has no proportions to keep.
    if (!keepRatio || W == 0 || H == 0) {
        // Also taken with keepRatio for a flat box, since the other branch divides by W and H.
        switch (handle) {
        case 0:
            l = px;
            t = py;
            break;
        case 1:
            t = py;
            break;
        case 2:
            r = px;
            t = py;
            break;
        case 3:
            r = px;
            break;
        case 4:
            r = px;
            b = py;
            break;
        case 5:
            b = py;
            break;
        case 6:
            l = px;
            b = py;
            break;
        case 7:
            l = px;
            break;
        default:
            break;
        }
    } else {
        // At a corner only the pointer's x counts. With a box from (0,0) to (200,100), dragging
        // handle 4 to x = 100 gives b = 0 + 100 * 100 / 200 = 50, whatever y is.
        switch (handle) {
        case 0:
            l = px;
            t = T + (px - L) * H / W;
            break;
        case 1:
            t = py;
            l = L + (py - T) * W / H;
            r = L + (py - B) * W / (T - B);
            break;
        case 2:
            r = px;
            t = B + (px - L) * (T - B) / W;
            break;
        case 3:
            r = px;
            t = B + (px - L) * (T - B) / W;
            b = T + (px - L) * H / W;
            break;
        case 4:
            r = px;
            b = T + (px - L) * H / W;
            break;
        // Here l and r come out swapped: for the same box, py = 100 gives l = 200 and r = 0. Case
        // 7 does this with t and b, so both rely on NormalizeRect below.
        case 5:
            b = py;
            l = L + (py - T) * W / H;
            r = L + (py - B) * W / (T - B);
            break;
        case 6:
            l = px;
            b = B + (px - L) * (T - B) / W;
            break;
        case 7:
            l = px;
            t = B + (px - L) * (T - B) / W;
            b = T + (px - L) * H / W;
            break;
        // The move handle and unknown values leave the box where it is.
        default:
            break;
        }
    }
    // Rounded once, after the calculation in doubles. Dragging a side past the opposite one also
    // leaves the ends swapped until they are normalised.
    CRect out(RoundToInt(l), RoundToInt(t), RoundToInt(r), RoundToInt(b));
    out.NormalizeRect();
    return out;
}

} // namespace signgeom
