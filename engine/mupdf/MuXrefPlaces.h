#pragma once
// Objects the cross-reference table places where they are not. Reading one makes the library
// rebuild the whole table by a scan of the file at that moment, and the scan takes the last
// definition of every object: the page tree can then change under the open document (other pages,
// another count, entries that are no pages). Checked at open, before any page is read, and placed
// as that rebuild would place them, without rebuilding what the table places well.

#include "engine/mupdf/MuPdf.h"

namespace mu {

struct XrefPlacing {
    int misplaced = 0; // entries whose offset is not their object's header
    int changed = 0;   // of those, objects defined more than once outside stream data or nowhere, or
                       // whose entry points into a stream's data
};

// Places each object the table misplaces at its last definition outside any stream's data, as the
// library's rebuild of the table and other readers place it; one defined nowhere (or only inside
// a stream) reads as null. Nothing for a sound table or a document the library rebuilt already.
// Throws nothing; call before the document is shared.
XrefPlacing PlaceMisplacedObjects(fz_context* ctx, pdf_document* doc);

} // namespace mu
