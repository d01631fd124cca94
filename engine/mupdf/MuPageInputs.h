#pragma once
// Proves pages of a rewritten copy alike to its source's without drawing them: a page whose
// drawing inputs are equal object for object draws and reads the same by construction.
//
// A page's inputs are its content streams, everything its resources reach, its drawing entries
// (MediaBox, CropBox, Rotate and Resources, inherited where the page tree gives them, UserUnit
// and Group), its annotations, and the document's optional content and form defaults. Objects
// are compared strictly: the same types, values, names and keys (a whole number may be written
// with or without its point where the library reads both alike); streams by their decoded data,
// where only the encoding keys (/Length, /Filter, /DecodeParms, /DL) may differ. References are
// followed with a memo of the pairs compared, so shared objects cost once and cycles end. A page
// object reached from another (a link's destination, an annotation's /P) matches the page at the
// same place in the other file; page tree nodes reached that way are not entered.

#include "engine/mupdf/MuPdf.h"
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

class SamePageInputs {
public:
    // Both documents stay open and on this thread while the object lives.
    SamePageInputs(fz_context* ctx, pdf_document* source, pdf_document* copy);
    SamePageInputs(const SamePageInputs&) = delete;
    SamePageInputs& operator=(const SamePageInputs&) = delete;

    // True when page `index` of the copy is proven to draw and read as the same page of the
    // source. False when anything differs or cannot be read: the page must be drawn to tell.
    bool PageAlike(int index);

private:
    using Pair = std::pair<int, int>;
    bool DocumentAlike();
    bool Same(pdf_obj* a, pdf_obj* b, int depth);
    bool SameResolved(pdf_obj* a, pdf_obj* b, int depth);
    bool SameDict(pdf_obj* a, pdf_obj* b, bool stream, int depth);
    bool SameStreamData(pdf_obj* a, pdf_obj* b);
    bool SameInherited(pdf_obj* a, pdf_obj* b, pdf_obj* key, int depth);
    int PageIndex(const std::unordered_map<int, int>& pages, pdf_obj* obj) const;

    fz_context* m_ctx;
    pdf_document* m_source;
    pdf_document* m_copy;
    std::unordered_map<int, int> m_sourcePages, m_copyPages; // object number to page index
    int m_documentAlike = -1;                                // not yet known
    // Pairs proven equal by pages that matched: a page's compare assumes the pairs it is inside
    // of equal (that ends cycles), so its pairs hold only once the whole page matched.
    std::set<Pair> m_proven;
    std::set<Pair> m_assumed;          // the current page's
    std::map<Pair, bool> m_streamData; // decoded data compared, whichever the answer
};
