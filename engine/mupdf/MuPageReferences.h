#pragma once
// What names a page besides the page tree, mended before the page leaves its document, so that
// nothing the saved file keeps leads to it and nothing reachable only through it is written:
// outline entries and links lose their destination (an outline entry keeps its title) or, for a
// replaced page, go to the page that took its place; named destinations to it go; its form fields
// leave the form (a field keeps its widgets on other pages); its structure entries go. Links that
// name a page by its number are made to name the page itself, so they keep their page as the
// numbers shift.

#include "engine/mupdf/MuPdf.h"
#include <vector>

namespace mu {

// `pages`: every page's object number in page order (the leaving ones still among them); `gone`:
// the object numbers of the pages about to leave; `successors`: the page object that takes the
// place of each (0 or missing: none). Throws mu::Error.
void ForgetPages(fz_context* ctx, pdf_document* doc, const std::vector<int>& pages, const std::vector<int>& gone,
                 const std::vector<int>& successors);

} // namespace mu
