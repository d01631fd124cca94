/*
 * Finds, measures and encodes text with two kinds of fonts: those a page names in its resources,
 * and font files found through fontconfig. A page font is loaded once per resource name and gets
 * its Unicode-to-code map on the first Encode; a file face is keyed by the "path#index" string
 * that FindFace returns, and Embed adds it to the page under a new resource name. Reset sets the
 * document and page that page lookups and Embed work on, so it comes before them. File faces
 * survive a change of page; page fonts and embedded names do not.
 */
#include "engine/mupdf/MuParaFonts.h"

#include "engine/mupdf/MuContext.h"
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace mupara {

// Entries whose load failed hold no font, hence the test before each drop. Without a base context
// nothing is dropped here.
FontCache::~FontCache()
{
    if (!mu::BaseContext())
        return;
    for (auto& [name, f] : m_pageFonts)
        if (f->desc)
            pdf_drop_font(mu::Ctx(), f->desc);
    for (auto& [file, f] : m_faces)
        if (f->font)
            fz_drop_font(mu::Ctx(), f->font);
}

// Repeating the call for the same document and page keeps everything. On a change, page fonts and
// embedded names go, as resource names mean something else on another page; m_faces stays, since
// it depends on files alone.
void FontCache::Reset(pdf_document* doc, pdf_obj* pageObj)
{
    if (doc == m_doc && pageObj == m_page)
        return;
    for (auto& [name, f] : m_pageFonts)
        if (f->desc)
            pdf_drop_font(mu::Ctx(), f->desc);
    m_pageFonts.clear();
    m_embedded.clear();
    m_doc = doc;
    m_page = pageObj;
}

PageFont* FontCache::Page(const std::string& resource)
{
    // A missing entry is created empty here, so an entry that exists but has no desc marks a load
    // that failed: it answers null at once and is not tried again until Reset.
    auto& slot = m_pageFonts[resource];
    if (slot)
        return slot->desc ? slot.get() : nullptr;
    slot = std::make_unique<PageFont>();
    fz_context* ctx = mu::Ctx();
    mu::TryCall(ctx, [&] {
        // Resources may sit on an ancestor in the page tree, so the lookup has to climb.
        pdf_obj* res = pdf_dict_get_inheritable(ctx, m_page, PDF_NAME(Resources));
        pdf_obj* font = pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(Font)), resource.c_str());
        if (!pdf_is_dict(ctx, font))
            return;
        slot->desc = pdf_load_font(ctx, m_doc, res, font);
        slot->name = QString::fromUtf8(pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont))));
    });
    if (!slot->desc)
        return nullptr;
    // Sorts the font by how its codes are written. One-byte codes in every codespace range make it
    // simple, unless it is a Type 3 font; longer codes are accepted only under the Identity-H map.
    // A font that is neither can still be measured, but Encode refuses it.
    pdf_cmap* enc = slot->desc->encoding;
    bool oneByte = enc != nullptr;
    for (int i = 0; enc && i < enc->codespace_len; ++i)
        oneByte &= enc->codespace[i].n == 1;
    slot->identity = enc && !oneByte && !std::strcmp(enc->cmap_name, "Identity-H");
    slot->simple = oneByte && !(slot->desc->font && fz_font_t3_procs(ctx, slot->desc->font));
    return slot.get();
}

namespace {

// The font's ToUnicode map is asked first, and cid_to_ucs only when that gives nothing. A code
// standing for several characters, such as an "fi" ligature, yields 0, because the reverse map is
// keyed by single characters.
char32_t UnicodeOf(pdf_font_desc* font, int cid)
{
    int buf[8];
    int n = 0;
    if (font->to_unicode)
        n = pdf_lookup_cmap_full(font->to_unicode, unsigned(cid), buf);
    if (n <= 0 && cid >= 0 && size_t(cid) < font->cid_to_ucs_len) {
        buf[0] = font->cid_to_ucs[cid];
        n = 1;
    }
    return n == 1 && buf[0] > 0 ? char32_t(buf[0]) : 0;
}

// Whether the font file holds a drawing for the character id (a space needs none).
bool HasOutline(fz_context* ctx, pdf_font_desc* font, int cid, char32_t u)
{
    if (!font->is_embedded || u == ' ')
        return true;
    // Glyph 0 is the missing-glyph shape, so an embedded subset that maps the character there
    // cannot draw it.
    return pdf_font_cid_to_gid(ctx, font, cid) > 0;
}

} // namespace

// Gives the bytes that show the character in this page font, or an empty string when the font is
// unusable or lacks it; callers then need another font.
std::string FontCache::Encode(const std::string& resource, char32_t c)
{
    PageFont* f = Page(resource);
    if (!f || (!f->simple && !f->identity))
        return {};
    // Set before the scan, so the scan runs only once even if the library throws midway; the codes
    // found until then remain usable.
    if (!f->reverseBuilt) {
        f->reverseBuilt = true;
        fz_context* ctx = mu::Ctx();
        const int last = f->simple ? 255 : 65535;
        mu::TryCall(ctx, [&] {
            // Counting down lets lower codes overwrite higher ones: if 160 and 32 both mean a
            // space, 32 is stored last and stays.
            for (int code = last; code >= 0; --code) { // lowest code wins
                const char32_t u = UnicodeOf(f->desc, code);
                if (!u || !HasOutline(ctx, f->desc, code, u))
                    continue;
                std::string bytes;
                if (f->simple)
                    bytes.push_back(char(code));
                else {
                    // Two-byte codes go high byte first: 0x0141 becomes the bytes 01 41.
                    bytes.push_back(char(code >> 8));
                    bytes.push_back(char(code & 0xFF));
                }
                f->codes[u] = bytes;
            }
        });
    }
    auto it = f->codes.find(c);
    return it == f->codes.end() ? std::string() : it->second;
}

// Rebuilds the number from the bytes Encode made (01 41 gives 321) and scales the width from
// thousandths to a fraction of the font size: 500 becomes 0.5. That is also the guess when there
// is no font or code.
float FontCache::PageAdvance(const std::string& resource, const std::string& code)
{
    PageFont* f = Page(resource);
    if (!f || code.empty())
        return 0.5f;
    int cid = 0;
    for (unsigned char b : code)
        cid = (cid << 8) | b;
    return pdf_lookup_hmtx(mu::Ctx(), f->desc, cid).w / 1000.0f;
}

float FontCache::FaceAdvance(const std::string& file, char32_t c)
{
    Face* face = FaceOf(file);
    if (!face)
        return 0.5f;
    fz_context* ctx = mu::Ctx();
    float w = 0.5f;
    // The guess of 0.5 stands if the library throws.
    mu::TryCall(ctx, [&] { w = fz_advance_glyph(ctx, face->font, fz_encode_character(ctx, face->font, int(c)), 0); });
    return w;
}

std::string FontCache::Embed(const std::string& file)
{
    auto it = m_embedded.find(file);
    if (it != m_embedded.end())
        return it->second;
    Face* face = FaceOf(file);
    if (!face)
        return {};
    fz_context* ctx = mu::Ctx();
    std::string name;
    mu::TryCall(ctx, [&] {
        pdf_obj* res = pdf_dict_get(ctx, m_page, PDF_NAME(Resources));
        if (!pdf_is_dict(ctx, res)) {
            // Inherited resources are copied onto the page before a font is added to them.
            pdf_obj* inherited = pdf_dict_get_inheritable(ctx, m_page, PDF_NAME(Resources));
            // Adding the font to the inherited dictionary itself would change it for other pages
            // that share it.
            res = inherited ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, m_doc, 2);
            pdf_dict_put_drop(ctx, m_page, PDF_NAME(Resources), res);
        }
        pdf_obj* fonts = pdf_dict_get(ctx, res, PDF_NAME(Font));
        if (!pdf_is_dict(ctx, fonts))
            fonts = pdf_dict_put_dict(ctx, res, PDF_NAME(Font), 4);
        // Takes the first free name: with VF1 and VF2 present, the font becomes VF3.
        for (int n = 1; n < 10000; ++n) {
            const std::string candidate = "VF" + std::to_string(n);
            if (!pdf_dict_gets(ctx, fonts, candidate.c_str())) {
                name = candidate;
                break;
            }
        }
        pdf_obj* ref = pdf_add_cid_font(ctx, m_doc, face->font);
        pdf_dict_puts_drop(ctx, fonts, name.c_str(), ref);
    });
    if (!name.empty())
        m_embedded[file] = name;
    return name;
}

namespace {

std::string FileOf(FcPattern* match)
{
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path)
        return {};
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The index tells apart the faces of a collection file, as in "/fonts/a.ttc#2"; FaceOf splits
    // it again.
    return std::string(reinterpret_cast<const char*>(path)) + "#" + std::to_string(index);
}

std::mutex g_fcMutex;

} // namespace

// Walks fontconfig's candidates from the closest match on and returns the first that passes every
// filter, or an empty string. A `mustHave` of 0 asks for no particular character. One call runs at
// a time, under g_fcMutex.
std::string FindFace(const QString& family, bool bold, bool italic, char32_t mustHave, bool exactFamily)
{
    std::lock_guard<std::mutex> lock(g_fcMutex);
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    const QByteArray fam = family.toUtf8();
    if (!fam.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcCharSet* set = nullptr;
    if (mustHave) {
        set = FcCharSetCreate();
        FcCharSetAddChar(set, FcChar32(mustHave));
        FcPatternAddCharSet(pattern, FC_CHARSET, set);
    }
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    std::string out;
    FcResult result = FcResultNoMatch;
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < sorted->nfont && out.empty(); ++i) {
            FcPattern* cand = sorted->fonts[i];
            // The charset in the pattern only influences the ranking, so coverage is checked on
            // each candidate.
            if (mustHave) {
                FcCharSet* cs = nullptr;
                if (FcPatternGetCharSet(cand, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, mustHave))
                    continue;
            }
            // Fontconfig offers substitutes for a family it lacks; this rejects them by comparing
            // the candidate's first family name, ignoring case.
            if (exactFamily) {
                FcChar8* f = nullptr;
                if (FcPatternGetString(cand, FC_FAMILY, 0, &f) != FcResultMatch ||
                    QString::fromUtf8(reinterpret_cast<const char*>(f)).compare(family, Qt::CaseInsensitive) != 0)
                    continue;
            }
            // Only TrueType or OpenType outlines embed as Identity-H fonts.
            FcChar8* format = nullptr;
            if (FcPatternGetString(cand, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
                std::strcmp(reinterpret_cast<const char*>(format), "CFF") != 0)
                continue;
            out = FileOf(cand);
        }
        FcFontSetDestroy(sorted);
    }
    // The pattern keeps its own hold on the set, so this one is released separately.
    if (set)
        FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return out;
}

// Tries the wanted family and style first, with substitutes allowed, then a regular sans-serif.
// Empty when neither search finds a face with the character.
std::string FaceFor(char32_t c, const QString& family, bool bold, bool italic)
{
    std::string f = FindFace(family, bold, italic, c, false);
    if (f.empty())
        f = FindFace(QStringLiteral("sans-serif"), false, false, c, false);
    return f;
}

Face* FontCache::FaceOf(const std::string& file)
{
    auto& slot = m_faces[file];
    if (slot)
        return slot->font ? slot.get() : nullptr;
    slot = std::make_unique<Face>();
    // The last '#' separates the index, so a path may contain others. Without one, the whole
    // string is the path and the index is 0.
    const size_t hash = file.rfind('#');
    const std::string path = file.substr(0, hash);
    const int index = hash == std::string::npos ? 0 : std::atoi(file.c_str() + hash + 1);
    fz_context* ctx = mu::Ctx();
    mu::TryCall(ctx, [&] { slot->font = fz_new_font_from_file(ctx, nullptr, path.c_str(), index, 0); });
    if (!slot->font)
        return nullptr;
    slot->file = QString::fromStdString(file);
    slot->family = QString::fromUtf8(fz_font_name(ctx, slot->font));
    slot->bold = fz_font_is_bold(ctx, slot->font);
    slot->italic = fz_font_is_italic(ctx, slot->font);
    return slot.get();
}

} // namespace mupara
