#pragma once
// Part of a picture stretched over a rectangle, as the frame draws its borders and title strip
// from the skin's small frame picture.

class QImage;
class QPainter;
class QRect;

// Draws `source` of `image` stretched over `target`, smoothly. A part whose pixels are opaque and
// alike along the stretch (one colour, or one colour per row stretched only sideways, or per
// column stretched only up and down) is filled instead of scaled, for a fraction of the work a
// window pays at every paint of its frame: the same pixels, but for the 1/256 of a neighbouring
// line that the painter's filter mixes into lines of different colours.
void DrawStretchedPicture(QPainter& painter, const QRect& target, const QImage& image, const QRect& source);
