#pragma once
// What of a page prints: the annotations the print run chooses, and whether the library draws the
// page as it prints without errors.

#include "engine/PdfRender.h"
#include "engine/mupdf/MuPdf.h"

#include <vector>

namespace mu {

// The annotations, then the form fields, of `page` in page order for which `printAnnot` (type
// code, flags) answers true; links and pop-ups have no appearance of their own and never print.
// Throws mu::Error; called outside mu::Call.
std::vector<pdf_annot*> PrintedAnnots(fz_context* ctx, pdf_page* page, const PdfDisplayList::AnnotFilter& printAnnot);

} // namespace mu
