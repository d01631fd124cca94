#pragma once
// Objects the page designer made once per document and reuses (fonts, shared streams). Entries
// remember their document; a re-bound or garbage-collected document is caught by checking the
// object number before use.

#include "engine/mupdf/MuPdf.h"

namespace mu::design {

struct MadeObject {
    pdf_document* doc;
    pdf_obj* ref;
};

// True when ref still names an object of doc.
inline bool IsLiveObject(fz_context* ctx, pdf_document* doc, pdf_obj* ref)
{
    const int num = pdf_to_num(ctx, ref);
    return num > 0 && num < pdf_xref_len(ctx, doc);
}

// Drops the entries made for doc (a scratch copy that goes away).
template <class Map> void ForgetDocumentEntries(fz_context* ctx, Map& made, pdf_document* doc)
{
    for (auto it = made.begin(); it != made.end();) {
        if (it->second.doc == doc) {
            pdf_drop_obj(ctx, it->second.ref); // by hand: the cache drops with its caller's context
            it = made.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace mu::design
