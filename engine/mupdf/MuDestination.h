#pragma once
// Explicit destinations shared by links and bookmarks. Call inside a guarded block.

#include "engine/PdfAnnot.h"
#include "engine/mupdf/MuPdf.h"

namespace mu {

// The place a dictionary's /Dest (or GoTo action) leads to, named destinations resolved; 1 when it
// is a page of this document.
int ReadDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, PdfDestination* dest);
// Writes [page /XYZ left top zoom] as /Dest (zoom null when not above 0) and drops /A.
void WriteXyzDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const PdfDestination& dest);

} // namespace mu
