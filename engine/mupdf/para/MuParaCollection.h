#pragma once
// The CIDs of a character collection (Adobe-Japan1, -GB1, -CNS1, -Korea1) that a CID font without a
// ToUnicode map is known by. Such a collection names several CIDs for many characters (full- and
// half-width forms, proportional kana): readers give text only to the CID writers choose through
// the collection's Unicode CMap, so typed text goes in under that one. Call with the document lock
// held.

#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPdf.h"
#include <string>

namespace mupara {

// The name of the Unicode CMap of the collection a Type0 font is known by ("UniJIS-UTF16-H"), or
// null when the font carries a ToUnicode map or is of no such collection. May raise a library error.
const char* CollectionCMapOf(fz_context* ctx, pdf_obj* type0);

// The collection's CID for each character, through its Unicode CMap.
class CollectionCids {
public:
    CollectionCids(fz_context* ctx, const std::string& cmapName);
    ~CollectionCids();
    CollectionCids(const CollectionCids&) = delete;
    CollectionCids& operator=(const CollectionCids&) = delete;
    // Whether the CMap was found.
    explicit operator bool() const { return m_cmap != nullptr; }
    // The CID of `c` (beyond the BMP too), or -1.
    int Cid(char32_t c) const;

private:
    mu::Owned<pdf_cmap> m_cmap;
};

} // namespace mupara
