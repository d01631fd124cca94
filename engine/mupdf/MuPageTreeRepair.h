#pragma once
// Damaged page trees the library can still walk but not answer questions about: pages written as
// direct objects inside /Kids (no object number to find them by) and inner nodes whose /Type is
// not /Pages, or kids whose /Parent does not point back; trees that lead back on themselves, name
// a page twice or count their pages wrong, where the library loses every page after the fault.
// The walk finds every page once; the rest of the engine (and every later save) needs each page to
// be an object of its own, reachable both ways, and each /Count to hold.

#include "engine/mupdf/MuPdf.h"
#include <vector>

namespace mu {

// Mends the tree in place where it is irregular; true when something was mended. A kid leading
// back to its node or an ancestor leaves that /Kids; a page or node named again becomes a copy of
// its own, so the pages keep their order. Leaves a regular tree untouched (the document stays
// unchanged). Throws mu::Error.
bool RepairPageTree(fz_context* ctx, pdf_document* doc);

// The object numbers of the pages in order, from one walk, when the tree is kept by the book (every
// node an object of its own typed /Pages with the right /Count, every page an object of its own typed
// /Page, every /Parent pointing back, no object twice): then the library's lookups by index and by
// page agree with the list. False (and an empty list) for any other tree.
bool ListPagesKeptByTheBook(fz_context* ctx, pdf_document* doc, std::vector<int>* numbers);

// The same proof from the inner nodes alone, for long documents: a node whose /Count equals the
// length of its /Kids and whose kids are objects of their own is taken to hold pages only, without
// parsing them. `parents` gets, for each page so taken, the node it must name as /Parent (0 for a
// page the walk parsed and checked itself); PageKeptByTheBook must then be true for each of them
// before the tree counts as regular. False (and empty lists) where the nodes already show damage.
bool ListPagesByTheirNodes(fz_context* ctx, pdf_document* doc, std::vector<int>* numbers, std::vector<int>* parents);

// Whether `page` (resolved) is an object typed /Page without kids whose /Parent is `parent`.
bool PageKeptByTheBook(fz_context* ctx, pdf_obj* page, int parent);

} // namespace mu
