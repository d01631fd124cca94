#pragma once
// Copying pages between documents with their annotations. The library's page graft leaves the
// annotations behind, and grafting an annotation as it stands would pull its page (/P) and with
// it the source's whole page tree, so annotations are copied here by hand.

#include "engine/mupdf/MuPdf.h"
#include <vector>

namespace mu {

// Inserts copies of `src` pages `indices` into `dst` so that the first lands at `at` (-1 appends).
// Returns the new pages' object numbers in order. Links between the copied pages point at the
// copies; a link to a page not copied is left out. From another document the pages also bring what they use of it:
// layers, form fields, named destinations and, into a document without pages, their page labels. `src` may equal `dst`.
// `srcPageNumbers`, when given, holds the object numbers of those pages' dictionaries (from the
// source's page map), which spares a walk of the source's page tree per page. Throws mu::Error;
// on failure the pages inserted so far are removed again.
std::vector<int> GraftPages(fz_context* ctx, pdf_document* dst, int at, pdf_document* src,
                            const std::vector<int>& indices, const std::vector<int>& srcPageNumbers = {});

// A new form XObject in `dst` that draws page `page` of `src` (its contents and resources copied,
// drawn as one transparency group); its box, the page's visible box in the page's own space
// (rotation not applied), in *box. The caller drops the returned reference. Throws on failure.
pdf_obj* PageAsForm(fz_context* ctx, pdf_document* dst, pdf_document* src, int page, fz_rect* box);
// The same for the page dictionary `pageObj`, its objects copied through `map` (into map->dst), so
// that pages sharing resources share their copies.
struct GraftMap;
pdf_obj* PageObjectAsForm(fz_context* ctx, GraftMap* map, pdf_obj* pageObj, fz_rect* box);

} // namespace mu
