#pragma once
// Shapes shared by the skinned controls and floating panes: the rounded rectangle with optional
// fill, outline and dash, the six-pixel soft shadow round popups, the capsule of the slider
// and the cross of a close box.

#include "platform/WinTypes.h"

#include <QPainter>
#include <QPainterPath>
#include <QRgb>

// Rounded rectangle whose corner radii follow the box size: rx = width / scale / 2 and
// ry = height / scale / 2, both the smaller when they differ by more than 10.
void DrawRoundRect(QPainter& g, float x, float y, float width, float height, float scale, QRgb outlineColor,
                   float outlineWidth, int drawOutline, int dashed, int fill, QRgb fillColor);

// The path DrawRoundRect fills and strokes.
QPainterPath RoundRectPath(float x, float y, float width, float height, float scale);

// Soft shadow in the band between outer and inner (six pixels wide), alpha 45 greys.
void DrawPopupShadow(QPainter& g, const CRect& outer, const CRect& inner);

// The body of a floating bar over the page (text format, image, text selection): rc rounded with
// 6 x 6 corners, filled RGB(240, 240, 240) and outlined in 0xCCCCCC. Leaves the painter
// anti-aliasing with that outline pen.
void DrawFloatingBarBody(QPainter& g, const QRectF& rc);

// Fills the rounded-rectangle region of rc (corner ellipse of cornerSize) anti-aliased.
void FillRoundRegion(QPainter& g, const CRect& rc, int cornerSize, COLORREF color);
// Outlines rc as a rounded rectangle (corner ellipse of cornerSize) with a pen of the given width.
void StrokeRoundRect(QPainter& g, const CRect& rc, int cornerSize, COLORREF color, qreal penWidth = 1.0);

// The face of a drop-down popup over a translucent window: what lies behind shows through, the
// panel (client shrunk by 4 pixels) is filled rounded with 6 x 6 corners and outlined in 0xCCCCCC
// (right and bottom one pixel in). The caller draws the shadow once its own content is on.
void PaintPopupFace(QPainter& g, const QRect& client, COLORREF back);

// Capsule of the slider track: half circles of diameter h at (left + h / 4) and at right.
QPainterPath CapsulePath(const QRectF& rc);

// A white rounded frame around a group of controls (an edit and its step or eye buttons) on a
// dialog of colour `around`: grey, or the accent colour while the group's edit has the focus.
void DrawRoundedGroupFrame(QPainter& g, const QRect& frame, QColor around, bool focused);

// The two-pixel "x" of a dialog's close box, 8 pixels inside box; light over the red hover fill.
void DrawCloseCross(QPainter& g, const CRect& box, bool hover);
