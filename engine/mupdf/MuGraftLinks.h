#pragma once
// Objects of two documents copied one from the other, remembered across grafts. A page copied
// again later, or copied back, finds what earlier copies brought over and shares it: a font that
// every page of a long document uses is then copied once, not once for every page. A pair is used
// only while both objects still look as they did when paired: the same dictionaries, arrays and
// values all the way down and, for streams, the very same data (the library replaces a stream's
// data, never rewrites it in place, so the data's identity says whether it changed).

#include "engine/mupdf/MuPdf.h"
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace mu {

class GraftLinks {
public:
    // Neither document is owned; both outlive every call.
    GraftLinks(pdf_document* first, pdf_document* second) : m_docs{first, second} {}
    ~GraftLinks();
    GraftLinks(const GraftLinks&) = delete;
    GraftLinks& operator=(const GraftLinks&) = delete;

    // Whether these are the two documents, in either order.
    bool Joins(pdf_document* from, pdf_document* to) const { return from != to && Side(from) >= 0 && Side(to) >= 0; }
    // The number of the object in the other document that object `num` of `from` was last paired
    // with, when both still look as they did then; 0 otherwise. Never throws.
    int Partner(fz_context* ctx, pdf_document* from, int num);
    // Object `copyNum` of the other document was just made as a copy of object `num` of `from`.
    // Runs inside fz_try.
    void Pair(fz_context* ctx, pdf_document* from, int num, int copyNum);

private:
    // Where a stream's data was when its pair was made. The buffer and the file are kept, so no
    // later data can take their addresses.
    struct DataIdentity {
        fz_buffer* buffer = nullptr;
        int64_t offset = 0;
        fz_stream* file = nullptr;
    };
    struct StreamPair {
        DataIdentity side[2];
    };
    using Key = std::pair<int, int>; // object numbers in the first and the second document

    int Side(pdf_document* doc) const { return doc == m_docs[0] ? 0 : doc == m_docs[1] ? 1 : -1; }
    static DataIdentity IdentityOf(fz_context* ctx, pdf_document* doc, int num);
    static bool StillHolds(fz_context* ctx, pdf_document* doc, int num, const DataIdentity& id);
    static void Forget(fz_context* ctx, DataIdentity& id);
    // Whether object a of document `side` and object b of the other look the same. Pairs met again
    // while being compared are taken as the same: when nothing differs anywhere, they are.
    bool Same(fz_context* ctx, int side, int a, int b, int depth);
    bool SameValue(fz_context* ctx, int side, pdf_obj* a, pdf_obj* b, int depth);

    pdf_document* m_docs[2];
    std::unordered_map<int, int> m_latest[2]; // object number in a document -> its partner's
    std::map<Key, StreamPair> m_streams;
    std::set<Key> m_comparing; // the pairs met in the current comparison
};

} // namespace mu
