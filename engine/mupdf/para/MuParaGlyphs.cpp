#include "engine/mupdf/para/MuParaGlyphs.h"

#include "engine/mupdf/MuContext.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <memory>
#include <vector>

namespace mupara {

namespace {

// The CIDs a CID-keyed CFF font holds, as its charset names them (its glyph 0 aside); empty when
// the font is not CID-keyed.
std::vector<bool> CidsOfCharset(FT_Face face)
{
    std::vector<bool> held;
    FT_Bool cidKeyed = 0;
    if (FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed) != 0 || !cidKeyed)
        return held;
    for (FT_Long gid = 1; gid < face->num_glyphs; ++gid) {
        FT_UInt cid = 0;
        if (FT_Get_CID_From_Glyph_Index(face, FT_UInt(gid), &cid) != 0 || cid == 0)
            continue;
        if (held.size() <= cid)
            held.resize(size_t(cid) + 1, false);
        held[cid] = true;
    }
    return held;
}

// Whether a glyph of the face has an outline: a subset written with its glyph ids kept leaves the
// glyphs it dropped empty. (A space's glyph is empty too: a word gap is then drawn by position.)
bool Drawn(FT_Face face, int gid)
{
    if (gid <= 0 || gid >= face->num_glyphs)
        return false;
    if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    return face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours > 0;
}

} // namespace

std::function<bool(int id)> GlyphTest(fz_context* ctx, pdf_font_desc* font)
{
    if (!font->is_embedded)
        return [](int) { return true; };
    bool simple = font->encoding != nullptr;
    for (int i = 0; font->encoding && i < font->encoding->codespace_len; ++i)
        simple &= font->encoding->codespace[i].n == 1;
    FT_Face face = font->font ? static_cast<FT_Face>(fz_font_ft_face(ctx, font->font)) : nullptr;
    // A simple font's code reaches a glyph through its encoding; the library names none it lacks.
    if (simple || !face)
        return [ctx, font](int code) { return pdf_font_cid_to_gid(ctx, font, code) > 0; };
    fz_lock(ctx, FZ_LOCK_FREETYPE);
    auto charset = std::make_shared<const std::vector<bool>>(CidsOfCharset(face));
    fz_unlock(ctx, FZ_LOCK_FREETYPE);
    if (!charset->empty())
        return [charset](int cid) { return cid > 0 && size_t(cid) < charset->size() && (*charset)[size_t(cid)]; };
    // The font holds the CID when its glyph (by CIDToGIDMap) has an outline.
    return [ctx, font](int cid) {
        const int gid = pdf_font_cid_to_gid(ctx, font, cid);
        fz_lock(ctx, FZ_LOCK_FREETYPE);
        const bool drawn = Drawn(static_cast<FT_Face>(fz_font_ft_face(ctx, font->font)), gid);
        fz_unlock(ctx, FZ_LOCK_FREETYPE);
        return drawn;
    };
}

} // namespace mupara
