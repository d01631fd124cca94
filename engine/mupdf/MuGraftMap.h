#pragma once
// Copies objects of one document into another, each indirect object once per map. The library's
// own graft map keeps a table as long as the source's whole object table, allocated and cleared
// for every map: copying single pages out of a long document spent more time clearing those tables
// than copying.

#include "engine/mupdf/MuPdf.h"
#include <unordered_map>

namespace mu {

struct GraftMap {
    explicit GraftMap(pdf_document* target) : dst(target) {}
    pdf_document* dst;
    pdf_document* src = nullptr;         // set by the first object copied
    std::unordered_map<int, int> copies; // source object number -> its copy's number in dst
};

// The copy of `obj` for map->dst (a new reference): objects already of dst and plain values as
// they are, indirect objects copied once per map, streams with their data as stored. Every copied
// object must come from the same source document; a reference to an object the source lacks becomes
// null, as readers read it. Runs inside fz_try.
pdf_obj* GraftObject(fz_context* ctx, GraftMap* map, pdf_obj* obj);

} // namespace mu
