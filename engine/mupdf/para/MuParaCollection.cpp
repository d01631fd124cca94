/*
 * Ties a CID font to its Adobe collection by the registry and ordering in its descendant's
 * CIDSystemInfo, then turns characters into CIDs by looking up their UTF-16 codes in the Unicode
 * CMap of that collection.
 */
#include "engine/mupdf/para/MuParaCollection.h"

#include "engine/mupdf/MuContext.h"

#include <cstring>

namespace mupara {

const char* CollectionCMapOf(fz_context* ctx, pdf_obj* type0)
{
    if (pdf_dict_get(ctx, type0, PDF_NAME(ToUnicode)))
        return nullptr;
    pdf_obj* cid = pdf_array_get(ctx, pdf_dict_get(ctx, type0, PDF_NAME(DescendantFonts)), 0);
    pdf_obj* info = pdf_dict_get(ctx, cid, PDF_NAME(CIDSystemInfo));
    if (std::strcmp(pdf_to_text_string(ctx, pdf_dict_get(ctx, info, PDF_NAME(Registry))), "Adobe") != 0)
        return nullptr;
    const char* ordering = pdf_to_text_string(ctx, pdf_dict_get(ctx, info, PDF_NAME(Ordering)));
    // The names are literals, so the returned pointer stays valid after the font object is gone.
    static const struct {
        const char* ordering;
        const char* cmap;
    } kCollections[] = {
        {"Japan1", "UniJIS-UTF16-H"},
        {"GB1", "UniGB-UTF16-H"},
        {"CNS1", "UniCNS-UTF16-H"},
        {"Korea1", "UniKS-UTF16-H"},
    };
    for (const auto& c : kCollections)
        if (!std::strcmp(ordering, c.ordering))
            return c.cmap;
    return nullptr;
}

CollectionCids::CollectionCids(fz_context* ctx, const std::string& cmapName) : m_cmap(ctx)
{
    // An empty name or a failed load leaves the map null, and Cid then answers -1 for every
    // character.
    if (!cmapName.empty())
        mu::TryCall(ctx, [&] { m_cmap.reset(pdf_load_system_cmap(ctx, cmapName.c_str())); });
}

CollectionCids::~CollectionCids() = default;

int CollectionCids::Cid(char32_t c) const
{
    // Surrogates are no characters by themselves, so a lone one is refused.
    if (!m_cmap || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    // The CMap reads UTF-16 code units: a character beyond the BMP as its surrogate pair.
    unsigned code = unsigned(c);
    if (c > 0xFFFF) {
        const unsigned v = unsigned(c) - 0x10000;
        // U+20BB7 gives v = 0x10BB7, halves 0xD842 and 0xDFB7, and the four-byte code 0xD842DFB7.
        code = ((0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
    }
    return pdf_lookup_cmap(m_cmap, code);
}

} // namespace mupara
