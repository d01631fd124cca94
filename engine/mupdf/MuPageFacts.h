#pragma once
// What the window thread reads of a page's dictionary to paint and to update its commands (its
// rotation, user unit and boxes), read under the document lock wherever the page's dictionary is
// at hand, and kept beside the lock by the page and the page directory.

#include "engine/EngineTypes.h"
#include "engine/mupdf/MuPdf.h"

struct MuPageFacts {
    int rotation = 0; // quarter turns
    float unitScale = 1.f;
    PdfRectF boxes[5]{}; // by PdfPageBox
};

// The facts of the page dictionary `page` (defaults for null). Under the document lock.
MuPageFacts MuReadPageFacts(fz_context* ctx, pdf_obj* page);
// The dictionary key of a PdfPageBox; null for another number.
pdf_obj* MuPageBoxName(int box);
