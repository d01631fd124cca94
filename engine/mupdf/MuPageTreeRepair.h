#pragma once
// Damaged page trees the library can still walk but not answer questions about: pages written as
// direct objects inside /Kids (no object number to find them by) and inner nodes whose /Type is
// not /Pages, or kids whose /Parent does not point back. The walk finds every page; the rest of
// the engine (and every later save) needs each page to be an object of its own, reachable both
// ways.

#include "engine/mupdf/MuPdf.h"

namespace mu {

// Mends the tree in place where it is irregular; true when something was mended. Leaves a regular
// tree untouched (the document stays unchanged). Throws mu::Error.
bool RepairPageTree(fz_context* ctx, pdf_document* doc);

} // namespace mu
