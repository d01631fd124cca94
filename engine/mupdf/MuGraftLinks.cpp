/*
 * Remembers which object of one document was copied to which object of another, and answers
 * whether such a pair still matches before a copy is used again. Pair records both directions and,
 * for streams, where the bytes of each side lay. Partner looks up the latest counterpart and walks
 * both object graphs in step through Same and SameValue, which call each other along the
 * references. Stream bytes are not compared: a stream matches only if that very pair was recorded
 * and neither side's data has been replaced since.
 */
#include "engine/mupdf/MuGraftLinks.h"

#include "engine/mupdf/MuContext.h"

namespace mu {

namespace {

// Deeper than any real resource tree; a comparison that goes further says "not the same", which
// only costs a copy.
constexpr int kMaxDepth = 64;

} // namespace

GraftLinks::~GraftLinks()
{
    if (!BaseContext())
        return;
    fz_context* ctx = Ctx();
    for (auto& [key, pair] : m_streams)
        for (DataIdentity& id : pair.side)
            Forget(ctx, id);
}

GraftLinks::DataIdentity GraftLinks::IdentityOf(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_xref_entry* entry = pdf_cache_object(ctx, doc, num);
    DataIdentity id;
    // The references held here keep the buffer or file alive, so its address cannot be reused and
    // comparing pointers later is enough. The file counts only while the entry has no buffer.
    id.buffer = fz_keep_buffer(ctx, entry->stm_buf);
    id.offset = entry->stm_ofs;
    id.file = entry->stm_buf ? nullptr : fz_keep_stream(ctx, doc->file);
    return id;
}

bool GraftLinks::StillHolds(fz_context* ctx, pdf_document* doc, int num, const DataIdentity& id)
{
    pdf_xref_entry* entry = pdf_cache_object(ctx, doc, num);
    if (entry->stm_buf != id.buffer)
        return false;
    return id.buffer || (entry->stm_ofs == id.offset && doc->file == id.file);
}

void GraftLinks::Forget(fz_context* ctx, DataIdentity& id)
{
    fz_drop_buffer(ctx, id.buffer); // by hand: the cache drops with its caller's context
    fz_drop_stream(ctx, id.file);   // by hand: the cache drops with its caller's context
    id = {};
}

void GraftLinks::Pair(fz_context* ctx, pdf_document* from, int num, int copyNum)
{
    const int side = Side(from);
    if (side < 0)
        return;
    m_latest[side][num] = copyNum;
    m_latest[1 - side][copyNum] = num;
    if (!pdf_obj_num_is_stream(ctx, from, num))
        return;
    // Keys put the number in m_docs[0] first, whichever way the copy went: object 12 of m_docs[1]
    // copied to 40 gives m_latest[1][12] = 40, m_latest[0][40] = 12 and the key {40, 12}.
    const Key key = side == 0 ? Key{num, copyNum} : Key{copyNum, num};
    StreamPair& pair = m_streams[key];
    // A pair recorded again still holds its earlier references, which the assignments below would
    // leak.
    for (DataIdentity& id : pair.side)
        Forget(ctx, id);
    pair.side[0] = IdentityOf(ctx, m_docs[0], key.first);
    pair.side[1] = IdentityOf(ctx, m_docs[1], key.second);
}

int GraftLinks::Partner(fz_context* ctx, pdf_document* from, int num)
{
    const int side = Side(from);
    if (side < 0)
        return 0;
    const auto found = m_latest[side].find(num);
    if (found == m_latest[side].end())
        return 0;
    int partner = found->second;
    m_comparing.clear();
    bool same = false;
    // Kept out of registers across the library's setjmp (the optimiser warns otherwise).
    fz_var(partner);
    fz_var(same);
    // An object that fails to load counts as a mismatch, so the error does not reach the caller.
    fz_try(ctx) { same = Same(ctx, side, num, partner, 0); }
    fz_catch(ctx) { same = false; }
    m_comparing.clear();
    return same ? partner : 0;
}

bool GraftLinks::Same(fz_context* ctx, int side, int a, int b, int depth)
{
    // Direct nesting counts too: a reference held in a dictionary adds two, so a chain of such
    // references passes at depth 64 and fails at 66.
    if (depth > kMaxDepth)
        return false;
    pdf_document* docA = m_docs[side];
    pdf_document* docB = m_docs[1 - side];
    if (a < 1 || b < 1 || a >= pdf_xref_len(ctx, docA) || b >= pdf_xref_len(ctx, docB))
        return false;
    const Key key = side == 0 ? Key{a, b} : Key{b, a};
    // A pair met before is taken as equal, which ends cycles. This is sound because one mismatch
    // anywhere makes the whole comparison false.
    if (!m_comparing.insert(key).second)
        return true;
    const bool streamA = pdf_obj_num_is_stream(ctx, docA, a);
    if (streamA != bool(pdf_obj_num_is_stream(ctx, docB, b)))
        return false;
    if (streamA) {
        const auto pair = m_streams.find(key);
        if (pair == m_streams.end() || !StillHolds(ctx, m_docs[0], key.first, pair->second.side[0]) ||
            !StillHolds(ctx, m_docs[1], key.second, pair->second.side[1]))
            return false;
    }
    // Held while compared: loading a damaged object on the way may make the library rebuild its
    // object table and drop what it had cached.
    pdf_obj* objA = pdf_keep_obj(ctx, pdf_cache_object(ctx, docA, a)->obj);
    pdf_obj* volatile objB = nullptr;
    volatile bool same = false;
    fz_try(ctx)
    {
        objB = pdf_keep_obj(ctx, pdf_cache_object(ctx, docB, b)->obj);
        same = objA && objB && SameValue(ctx, side, objA, objB, depth + 1);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, objB); // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, objA); // by hand: a longjmp skips holders
    }
    fz_catch(ctx) fz_rethrow(ctx);
    return same;
}

bool GraftLinks::SameValue(fz_context* ctx, int side, pdf_obj* a, pdf_obj* b, int depth)
{
    // A reference never matches a direct value, even an equal one.
    if (pdf_is_indirect(ctx, a) || pdf_is_indirect(ctx, b)) {
        return pdf_is_indirect(ctx, a) && pdf_is_indirect(ctx, b) &&
               pdf_get_indirect_document(ctx, a) == m_docs[side] &&
               pdf_get_indirect_document(ctx, b) == m_docs[1 - side] &&
               Same(ctx, side, pdf_to_num(ctx, a), pdf_to_num(ctx, b), depth);
    }
    if (pdf_is_dict(ctx, a)) {
        const int n = pdf_dict_len(ctx, a);
        if (!pdf_is_dict(ctx, b) || pdf_dict_len(ctx, b) != n)
            return false;
        for (int i = 0; i < n; ++i) {
            // Looked up by key, so order does not matter; with equal lengths, finding each key
            // proves the key sets equal.
            pdf_obj* other = pdf_dict_get(ctx, b, pdf_dict_get_key(ctx, a, i));
            if (!other || !SameValue(ctx, side, pdf_dict_get_val(ctx, a, i), other, depth + 1))
                return false;
        }
        return true;
    }
    if (pdf_is_array(ctx, a)) {
        const int n = pdf_array_len(ctx, a);
        if (!pdf_is_array(ctx, b) || pdf_array_len(ctx, b) != n)
            return false;
        for (int i = 0; i < n; ++i)
            if (!SameValue(ctx, side, pdf_array_get(ctx, a, i), pdf_array_get(ctx, b, i), depth + 1))
                return false;
        return true;
    }
    return !pdf_is_dict(ctx, b) && !pdf_is_array(ctx, b) && pdf_objcmp(ctx, a, b) == 0;
}

} // namespace mu
