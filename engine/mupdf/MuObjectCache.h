#pragma once
// The library keeps every object it parsed for as long as the document is open. A pass that reads
// each page dictionary once (the page sizes of a long document) would leave them all behind; these
// let it give back what it alone brought in and nobody changed.

#include "engine/mupdf/MuPdf.h"

namespace mu {

// Whether the document has any change since it was opened (in memory, not yet written).
bool HasChanges(fz_context* ctx, pdf_document* doc);

// Whether object `num` is parsed and held by the library's object cache.
bool IsCached(fz_context* ctx, pdf_document* doc, int num);

// Drops object `num` from the cache when it can be read again from the file exactly as it is: only
// the cache holds it, it is read from the file (not made or replaced in memory), and the document
// has no change at all since it was opened (the library marks no single object as changed). True
// when dropped. Never throws.
bool DropIfUnchanged(fz_context* ctx, pdf_document* doc, int num);

} // namespace mu
