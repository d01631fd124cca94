#pragma once
// Page labels kept with their pages: read as one label per page, changed as the pages are
// (deleted, moved, inserted), and written back as ranges, so that a page keeps the label it showed.

#include "engine/mupdf/MuPdf.h"
#include <string>
#include <vector>

namespace mu {

struct PageLabel {
    std::string style;  // the numbering: D, R, r, A, a, or empty for the prefix alone
    std::string prefix; // as stored (bytes of the string)
    int number = 1;     // the page's number in its style
    bool operator==(const PageLabel& o) const
    {
        return style == o.style && prefix == o.prefix && (style.empty() || number == o.number);
    }
};

// Whether the document has page labels (false when that cannot be read).
bool HasPageLabels(fz_context* ctx, pdf_document* doc);
// The label of every page [0, pageCount), as the document's ranges give them; a page before the
// first range is numbered in decimals. Throws.
std::vector<PageLabel> ReadPageLabels(fz_context* ctx, pdf_document* doc, int pageCount);
// Writes the labels as ranges: a new range wherever a page does not continue the one before it.
// Throws.
void WritePageLabels(fz_context* ctx, pdf_document* doc, const std::vector<PageLabel>& labels);

} // namespace mu
