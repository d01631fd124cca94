#include "engine/mupdf/MuPageInputs.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include <cmath>
#include <cstring>

namespace {

// Deeper than real files nest (forms in forms, field trees); a hostile chain of references ends
// here as "differs", which sends the page to drawing instead of overflowing the stack.
constexpr int kMaxDepth = 400;

// The keys a rewrite may change in a stream's dictionary without changing its decoded data.
bool IsEncodingKey(fz_context* ctx, pdf_obj* key)
{
    return pdf_name_eq(ctx, key, PDF_NAME(Length)) || pdf_name_eq(ctx, key, PDF_NAME(Filter)) ||
           pdf_name_eq(ctx, key, PDF_NAME(DecodeParms)) || pdf_name_eq(ctx, key, PDF_NAME(DL));
}

bool IsPageTreeNode(fz_context* ctx, pdf_obj* dict)
{
    return pdf_is_dict(ctx, dict) && pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(Pages));
}

bool SameBuffers(fz_context* ctx, fz_buffer* a, fz_buffer* b)
{
    unsigned char *da = nullptr, *db = nullptr;
    const size_t na = fz_buffer_storage(ctx, a, &da);
    const size_t nb = fz_buffer_storage(ctx, b, &db);
    return na == nb && (na == 0 || std::memcmp(da, db, na) == 0);
}

// The engine's writer prints a real of whole value without its point ("0.0" is read back as the
// integer 0). Such a pair counts as the same number where every reading of it gives the same
// value: as an integer (which rounds a real), as a wide integer and as a real. A negative whole
// real reads as another integer than the integer of its value, so it stays a difference.
bool SameNumber(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    if (pdf_is_int(ctx, a) && pdf_is_int(ctx, b))
        return pdf_to_int64(ctx, a) == pdf_to_int64(ctx, b);
    if (pdf_is_real(ctx, a) && pdf_is_real(ctx, b))
        return pdf_to_real(ctx, a) == pdf_to_real(ctx, b);
    const float value = pdf_to_real(ctx, a);
    // Only whole values an integer holds: the library's integer reading of a larger real overflows.
    if (!(std::fabs(value) < 2147483647.f) || value != std::trunc(value))
        return false;
    return value == pdf_to_real(ctx, b) && pdf_to_int(ctx, a) == pdf_to_int(ctx, b) &&
           pdf_to_int64(ctx, a) == pdf_to_int64(ctx, b) && double(value) == double(pdf_to_int64(ctx, a));
}

// Keys whose arrays the library reads number by number as reals only (boxes, matrices, decode
// arrays, the domains and ranges of functions, a shading's coordinates).
bool IsRealArrayKey(fz_context* ctx, pdf_obj* key)
{
    for (pdf_obj* name :
         {PDF_NAME(BBox), PDF_NAME(Matrix), PDF_NAME(Decode), PDF_NAME(Domain), PDF_NAME(Range), PDF_NAME(Encode),
          PDF_NAME(Bounds), PDF_NAME(C0), PDF_NAME(C1), PDF_NAME(Coords), PDF_NAME(FontMatrix)})
        if (pdf_name_eq(ctx, key, name))
            return true;
    return false;
}

// Arrays of numbers equal as reals: there a negative whole real written as an integer (-16384.0
// as -16384) reads the same.
bool SameReals(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    a = pdf_resolve_indirect_chain(ctx, a);
    b = pdf_resolve_indirect_chain(ctx, b);
    const int n = pdf_array_len(ctx, a);
    if (!pdf_is_array(ctx, a) || !pdf_is_array(ctx, b) || pdf_array_len(ctx, b) != n)
        return false;
    for (int i = 0; i < n; ++i) {
        pdf_obj* x = pdf_array_get(ctx, a, i);
        pdf_obj* y = pdf_array_get(ctx, b, i);
        if (!pdf_is_number(ctx, x) || !pdf_is_number(ctx, y) || pdf_to_real(ctx, x) != pdf_to_real(ctx, y))
            return false;
    }
    return true;
}

} // namespace

SamePageInputs::SamePageInputs(fz_context* ctx, pdf_document* source, pdf_document* copy)
    : m_ctx(ctx), m_source(source), m_copy(copy)
{
    const bool mapped = mu::TryCall(ctx, [&] {
        for (auto [doc, map] : {std::pair{source, &m_sourcePages}, std::pair{copy, &m_copyPages}}) {
            const int pages = pdf_count_pages(ctx, doc);
            for (int i = 0; i < pages; ++i)
                map->emplace(pdf_to_num(ctx, pdf_lookup_page_obj(ctx, doc, i)), i);
        }
    });
    if (!mapped)
        m_documentAlike = 0;
}

int SamePageInputs::PageIndex(const std::unordered_map<int, int>& pages, pdf_obj* obj) const
{
    if (!pdf_is_indirect(m_ctx, obj))
        return -1;
    const auto it = pages.find(pdf_to_num(m_ctx, obj));
    return it == pages.end() ? -1 : it->second;
}

bool SamePageInputs::Same(pdf_obj* a, pdf_obj* b, int depth)
{
    if (depth > kMaxDepth)
        return false;
    // A page reached from another object stands for its place in the file.
    const int pageA = PageIndex(m_sourcePages, a), pageB = PageIndex(m_copyPages, b);
    if (pageA >= 0 || pageB >= 0)
        return pageA == pageB;
    if (pdf_is_indirect(m_ctx, a) && pdf_is_indirect(m_ctx, b)) {
        const Pair pair{pdf_to_num(m_ctx, a), pdf_to_num(m_ctx, b)};
        if (m_proven.count(pair) || !m_assumed.insert(pair).second)
            return true;
    }
    return SameResolved(a, b, depth);
}

bool SamePageInputs::SameResolved(pdf_obj* a, pdf_obj* b, int depth)
{
    fz_context* ctx = m_ctx;
    const bool streamA = pdf_is_stream(ctx, a), streamB = pdf_is_stream(ctx, b);
    if (streamA != streamB)
        return false;
    pdf_obj* ra = pdf_resolve_indirect_chain(ctx, a);
    pdf_obj* rb = pdf_resolve_indirect_chain(ctx, b);
    const bool nullA = !ra || pdf_is_null(ctx, ra), nullB = !rb || pdf_is_null(ctx, rb);
    if (nullA || nullB)
        return nullA == nullB;
    if (pdf_is_bool(ctx, ra))
        return pdf_is_bool(ctx, rb) && pdf_to_bool(ctx, ra) == pdf_to_bool(ctx, rb);
    if (pdf_is_number(ctx, ra))
        return pdf_is_number(ctx, rb) && SameNumber(ctx, ra, rb);
    if (pdf_is_name(ctx, ra))
        return pdf_is_name(ctx, rb) && std::strcmp(pdf_to_name(ctx, ra), pdf_to_name(ctx, rb)) == 0;
    if (pdf_is_string(ctx, ra)) {
        const size_t n = pdf_to_str_len(ctx, ra);
        return pdf_is_string(ctx, rb) && pdf_to_str_len(ctx, rb) == n &&
               std::memcmp(pdf_to_str_buf(ctx, ra), pdf_to_str_buf(ctx, rb), n) == 0;
    }
    if (pdf_is_array(ctx, ra)) {
        const int n = pdf_array_len(ctx, ra);
        if (!pdf_is_array(ctx, rb) || pdf_array_len(ctx, rb) != n)
            return false;
        for (int i = 0; i < n; ++i)
            if (!Same(pdf_array_get(ctx, ra, i), pdf_array_get(ctx, rb, i), depth + 1))
                return false;
        return true;
    }
    if (pdf_is_dict(ctx, ra)) {
        if (!pdf_is_dict(ctx, rb))
            return false;
        // Drawing reads the page tree only for what a page inherits, which the page's own
        // compare takes from it.
        const bool nodeA = IsPageTreeNode(ctx, ra), nodeB = IsPageTreeNode(ctx, rb);
        if (nodeA || nodeB)
            return nodeA == nodeB;
        return SameDict(ra, rb, streamA, depth) && (!streamA || SameStreamData(a, b));
    }
    return false; // a kind of object this compare does not know
}

bool SamePageInputs::SameDict(pdf_obj* a, pdf_obj* b, bool stream, int depth)
{
    fz_context* ctx = m_ctx;
    auto counted = [&](pdf_obj* dict) {
        int n = 0;
        for (int i = 0, len = pdf_dict_len(ctx, dict); i < len; ++i)
            n += !(stream && IsEncodingKey(ctx, pdf_dict_get_key(ctx, dict, i)));
        return n;
    };
    if (counted(a) != counted(b))
        return false;
    for (int i = 0, len = pdf_dict_len(ctx, a); i < len; ++i) {
        pdf_obj* key = pdf_dict_get_key(ctx, a, i);
        if (stream && IsEncodingKey(ctx, key))
            continue;
        pdf_obj* other = pdf_dict_gets(ctx, b, pdf_to_name(ctx, key));
        pdf_obj* value = pdf_dict_get_val(ctx, a, i);
        if (other && IsRealArrayKey(ctx, key) && SameReals(ctx, value, other))
            continue;
        if (!other || !Same(value, other, depth + 1))
            return false;
    }
    return true;
}

// Decoded data; the raw data first where both are encoded alike (images kept as they were are
// not decoded). Whatever the answer, it holds for good: it assumes nothing.
bool SamePageInputs::SameStreamData(pdf_obj* a, pdf_obj* b)
{
    fz_context* ctx = m_ctx;
    const Pair pair{pdf_to_num(ctx, a), pdf_to_num(ctx, b)};
    if (const auto it = m_streamData.find(pair); it != m_streamData.end())
        return it->second;
    pdf_obj* da = pdf_resolve_indirect_chain(ctx, a);
    pdf_obj* db = pdf_resolve_indirect_chain(ctx, b);
    bool same = false;
    mu::Owned<fz_buffer> x(ctx), y(ctx);
    const bool read = mu::TryCall(ctx, [&] {
        if (pdf_objcmp(ctx, pdf_dict_get(ctx, da, PDF_NAME(Filter)), pdf_dict_get(ctx, db, PDF_NAME(Filter))) == 0 &&
            pdf_objcmp(ctx, pdf_dict_get(ctx, da, PDF_NAME(DecodeParms)),
                       pdf_dict_get(ctx, db, PDF_NAME(DecodeParms))) == 0) {
            x.reset(pdf_load_raw_stream(ctx, a));
            y.reset(pdf_load_raw_stream(ctx, b));
            same = SameBuffers(ctx, x.get(), y.get());
        }
        if (!same) {
            x.reset(pdf_load_stream(ctx, a));
            y.reset(pdf_load_stream(ctx, b));
            same = SameBuffers(ctx, x.get(), y.get());
        }
    });
    same = read && same;
    m_streamData.emplace(pair, same);
    return same;
}

bool SamePageInputs::SameInherited(pdf_obj* a, pdf_obj* b, pdf_obj* key, int depth)
{
    return Same(pdf_dict_get_inheritable(m_ctx, a, key), pdf_dict_get_inheritable(m_ctx, b, key), depth);
}

// What every page's drawing reads from the catalog: optional content (which layers show), the
// form's defaults for appearances made when drawing, and the output intent's colours.
bool SamePageInputs::DocumentAlike()
{
    if (m_documentAlike >= 0)
        return m_documentAlike == 1;
    fz_context* ctx = m_ctx;
    bool alike = false;
    m_assumed.clear();
    const bool read = mu::TryCall(ctx, [&] {
        pdf_obj* ca = pdf_dict_get(ctx, pdf_trailer(ctx, m_source), PDF_NAME(Root));
        pdf_obj* cb = pdf_dict_get(ctx, pdf_trailer(ctx, m_copy), PDF_NAME(Root));
        alike = true;
        for (pdf_obj* key : {PDF_NAME(OCProperties), PDF_NAME(AcroForm), PDF_NAME(OutputIntents)})
            alike = alike && Same(pdf_dict_get(ctx, ca, key), pdf_dict_get(ctx, cb, key), 0);
    });
    m_documentAlike = read && alike ? 1 : 0;
    if (m_documentAlike == 1)
        m_proven.insert(m_assumed.begin(), m_assumed.end());
    return m_documentAlike == 1;
}

bool SamePageInputs::PageAlike(int index)
{
    if (!DocumentAlike())
        return false;
    fz_context* ctx = m_ctx;
    bool alike = false;
    m_assumed.clear();
    const bool read = mu::TryCall(ctx, [&] {
        pdf_obj* a = pdf_lookup_page_obj(ctx, m_source, index);
        pdf_obj* b = pdf_lookup_page_obj(ctx, m_copy, index);
        alike = true;
        for (pdf_obj* key : {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)})
            alike = alike && SameInherited(a, b, key, 0);
        for (pdf_obj* key : {PDF_NAME(Contents), PDF_NAME(UserUnit), PDF_NAME(Group), PDF_NAME(Annots)})
            alike = alike && Same(pdf_dict_get(ctx, a, key), pdf_dict_get(ctx, b, key), 0);
    });
    if (!read || !alike)
        return false;
    m_proven.insert(m_assumed.begin(), m_assumed.end());
    return true;
}
