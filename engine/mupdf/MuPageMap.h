#pragma once
// Page numbers to page dictionaries and back for a whole document, from one walk of its page tree.
// The library looks every page up from the top of the tree (and a page's number by walking its
// parents' kids), so a pass over the pages of a long document with a flat tree is quadratic in the
// page count. The map answers only for trees kept by the book, where it and the library's lookups
// agree; for any other tree it stays empty and callers use the library's lookups.
//
// The document owns the map and calls Invalidate() after every change to its page tree (a page
// inserted, deleted or moved, the document re-bound); it is filled again on the next question.

#include "engine/mupdf/MuPdf.h"
#include <unordered_map>
#include <vector>

class MuPageMap {
public:
    // The object number of the page dictionary at `index`; 0 when the map cannot tell (an index out
    // of range or a tree the map does not serve).
    int ObjectNumber(fz_context* ctx, pdf_document* doc, int index);
    // The index of the page whose dictionary is object `objectNumber`: -1 when no page of the tree
    // is, kUnknown when the map cannot tell.
    static constexpr int kUnknown = -2;
    int IndexOf(fz_context* ctx, pdf_document* doc, int objectNumber);
    void Invalidate();
    // Takes the pages' object numbers from a walk the caller made (the open's check).
    void Fill(std::vector<int> numbers);

private:
    bool Ready(fz_context* ctx, pdf_document* doc);

    enum class State { Empty, Mapped, Unmappable };
    State m_state = State::Empty;
    std::vector<int> m_numbers;           // index -> object number
    std::unordered_map<int, int> m_index; // object number -> index
};
