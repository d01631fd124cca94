#pragma once
// Objects the cross-reference table places where they are not. Reading one makes the library
// rebuild the whole table by a scan of the file at that moment, and the scan takes the last
// definition of every object: the page tree can then change under the open document (other pages,
// another count, entries that are no pages). Checked at open, before any page is read.

#include "engine/mupdf/MuPdf.h"

namespace mu {

// Places each object the table misplaces at its definition nearest the table's offset, so the
// document reads as its table says (as other readers read it); one defined nowhere reads as null.
// Returns how many were misplaced; 0 for a sound table or a document the library rebuilt already.
// Throws nothing; call before the document is shared.
int PlaceMisplacedObjects(fz_context* ctx, pdf_document* doc);

} // namespace mu
