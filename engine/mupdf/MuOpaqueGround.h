#pragma once
// The ground a page lays itself: many producers begin a page by filling its box with an opaque
// colour (white paper, a coloured slide). Where that fill covers a picture whole, every pixel of
// the picture is set by it whatever the picture held, so the white the page is drawn on need not
// be laid first.

#include "engine/mupdf/MuPdf.h"

namespace mu {

// The rectangle (in the list's space) that the first drawing command of `list` fills with an
// opaque colour, with no clip, group, mask or layer before it; an empty rectangle when the list
// does not begin so, or cannot be read.
fz_rect OpaqueGround(fz_context* ctx, fz_display_list* list);

// Whether `ground` (in the list's space) mapped by `ctm` covers every pixel of a picture of
// `width` x `height` pixels whole.
bool GroundCovers(fz_rect ground, fz_matrix ctm, int width, int height);

} // namespace mu
