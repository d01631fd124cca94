#pragma once
// Whether a compressed stream the library read to a premature end lost data. The library warns
// alike when a compressed stream stops short of its checksum after its last block (everything
// was decoded) and when it stops in the middle of its data (the rest of the drawing is lost).

#include "engine/mupdf/MuPdf.h"

namespace mu {

// True when every compressed stream the page draws from (its contents, and the forms and pictures
// its resources name, nested forms included) that ends before its checksum holds all its data.
// False when one stops within its data or cannot be read. Throws nothing.
bool CompressedStreamsHoldAllTheirData(fz_context* ctx, pdf_page* page);

} // namespace mu
