#pragma once
// What copied pages use from their document beyond themselves: the optional content their
// images and drawings name, the form fields their widgets belong to, the named destinations
// their links go to, and the page labels they carried. Called by the page graft with its map, so
// that objects the pages already brought over are shared, not copied twice.

#include "engine/mupdf/MuGraftMap.h"
#include "engine/mupdf/MuPdf.h"
#include <map>
#include <vector>

namespace mu {

struct GraftedPages {
    std::vector<int> srcIndices;    // the source page indices, in copy order
    std::vector<int> srcNums;       // their object numbers
    std::vector<pdf_obj*> dstPages; // the copies (indirect references in dst)
    std::map<int, int> annotCopies; // source annotation object number -> its copy's number
    bool newDocument = false;       // dst had no pages before: the copies are the whole document
};

// Each part is copied on its own: a part the source holds damaged is left out (the library logs
// why) and the pages keep what else they use.
void GraftDocumentParts(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_document* src,
                        const GraftedPages& pages);

} // namespace mu
