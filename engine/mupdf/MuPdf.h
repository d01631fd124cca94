#pragma once
// The PDF library's C headers, for the files of this folder only.

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace mu {

// Makes the library read the document's layers (its optional content) again on next use, after a
// change to them. The library's own drop frees its layer list but leaves the document pointing at
// it; the list is read again once that pointer is clear.
inline void ForgetLayers(fz_context* ctx, pdf_document* doc)
{
    if (!doc)
        return;
    pdf_drop_ocg(ctx, doc); // by hand: the library's layer list, no reference
    doc->ocg = nullptr;
}

} // namespace mu
