#pragma once
// Finds objects of equal content by hashing and points every reference at one of them, so that a
// full save with garbage collection writes each once. Linear in the document's size, where
// comparing every pair of objects grows with the square of their number.

#include "engine/mupdf/MuPdf.h"
#include <functional>

// Works on the document in place. `step`(done, total) answers true to stop. Returns the number of
// objects merged away, or -1 when stopped (references already moved stay moved, which is harmless:
// they point at equal content).
int MergeDuplicateObjects(fz_context* ctx, pdf_document* doc, const std::function<bool(int, int)>& step);
