/*
 * Provides integer aliases, packing of colours and 16-bit halves, and point, size and rectangle
 * structs made of plain ints. Qt values convert in implicitly through constructors, while the way
 * back is a named call such as ToQt. Rectangles store four edges and derive width and height from
 * them. Edges are not checked on construction, so an inverted rectangle counts as empty unless
 * NormalizeRect swaps them.
 */
#pragma once
// Small value types with the semantics the Windows-era code expects (right and bottom
// exclusive rectangles, 0x00BBGGRR colours), converted to Qt only at the boundary.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red takes the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each part is masked, so 256 wraps to
// 0 instead of spilling into the next colour.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }
constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits first, so a negative low half cannot overwrite the high one: (5, -1)
// gives 0xFFFF0005. HIWORD then returns 65535, and a reader expecting a sign must cast to a signed
// 16-bit type.
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM((DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16))); }

inline QColor ToQColor(COLORREF c, int alpha = 255) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha); }
// Alpha is dropped, as COLORREF has no place for it here.
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    CPoint(const QPoint& p) : x(p.x()), y(p.y()) {}
    QPoint ToQt() const { return QPoint(x, y); }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    constexpr bool operator==(const CPoint&) const = default;
    CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}
    CSize(const QSize& s) : cx(s.width()), cy(s.height()) {}
    QSize ToQt() const { return QSize(cx, cy); }
    constexpr bool operator==(const CSize&) const = default;
};

// Rectangle whose right and bottom edges lie outside it, as in the Windows API.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    CRect(const CPoint& tl, const CSize& s) : left(tl.x), top(tl.y), right(tl.x + s.cx), bottom(tl.y + s.cy) {}
    // Built from the width because QRect::right() is one less than the exclusive edge: x 10 and
    // width 5 give right 15, not 14.
    CRect(const QRect& r) : left(r.x()), top(r.y()), right(r.x() + r.width()), bottom(r.y() + r.height()) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    // Division truncates towards zero: edges 0 and 5 give 2, but -5 and 0 give -2.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top are inside, right and bottom outside, so of two rectangles sharing an edge only
    // one holds a point on it.
    bool PtInRect(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const CPoint& p) { OffsetRect(p.x, p.y); }
    // Both sides move, so the width grows by twice dx: 10..20 inflated by 2 becomes 8..22.
    // Negative amounts shrink, and can invert a small rectangle.
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Intersection; empty (all zero) when the rectangles do not overlap, as IntersectRect does.
    BOOL IntersectRect(const CRect& a, const CRect& b)
    {
        // Worked out in a local, so either argument may be this object. 10..20 and 15..30 give
        // 15..20; 10..20 and 20..30 merely touch, give 20..20 and count as empty.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    BOOL UnionRect(const CRect& a, const CRect& b)
    {
        // An empty operand is left out, or its position would stretch the result. When both are
        // empty, b is copied with its edges as they are, not zeroed, and the result is FALSE.
        if (a.IsRectEmpty()) {
            *this = b;
            return !b.IsRectEmpty();
        }
        if (b.IsRectEmpty()) {
            *this = a;
            return TRUE;
        }
        *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom));
        return TRUE;
    }
    QRect ToQt() const { return QRect(left, top, Width(), Height()); }
    QRectF ToQtF() const { return QRectF(left, top, Width(), Height()); }
    constexpr bool operator==(const CRect&) const = default;
};
