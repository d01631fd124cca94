#pragma once
// The geometry of placed signatures in the view: the size a signature is placed at, the eight
// handles of the selection and how dragging one of them reshapes it. View pixels, y downwards.

#include "platform/WinTypes.h"

#include <QSize>
#include <array>

namespace signgeom {

// Handles clockwise from the top-left: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
// 5 bottom, 6 bottom-left, 7 left; 8 is the inside (move); -1 nothing.
constexpr int kMoveHandle = 8;

// Size in points of a signature whose page is w x h points: half the page, the larger side at
// most 200 points, proportions kept; 180 x 80 when the page has no size.
QSize PlacedSize(float pageWidth, float pageHeight);

// The eight 8 x 8 squares around the handle points of rc, in handle order.
std::array<CRect, 8> HandleRects(const CRect& rc);

// The handle under pt: the last square holding it (so the later handle wins where squares
// overlap), else kMoveHandle inside rc, else -1.
int HitTestHandles(const CRect& rc, CPoint pt);

// rc after dragging `handle` to pt. Without Shift the handle follows the pointer (an edge handle
// moves only its edge); with Shift the proportions stay: a corner keeps the opposite corner, an
// edge grows the crossing sides about their middle. The result is normalised.
CRect ResizeRectByHandle(const CRect& rc, int handle, CPoint pt, bool keepRatio);

} // namespace signgeom
