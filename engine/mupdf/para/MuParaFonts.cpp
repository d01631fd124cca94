#include "engine/mupdf/para/MuParaFonts.h"

#include "engine/mupdf/para/MuParaCjk.h"
#include "engine/mupdf/para/MuParaCollection.h"
#include "engine/mupdf/para/MuParaGlyphs.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuKeptObject.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/objects/MuPageModel.h"
#include "engine/mupdf/objects/MuTextData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <hb-subset.h>
#include <iterator>
#include FT_FREETYPE_H
#include <mutex>
#include <string>
#include <vector>

namespace mupara {

bool NameHas(const QString& name, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (name.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

struct KeptFont {
    std::shared_ptr<const mu::KeptObject> copy; // the font dictionary
    std::string baseFont;
    std::string face;     // for a font cut from an installed face: its file
    std::u32string chars; // and the characters it held
};

FontCache::~FontCache()
{
    if (!mu::BaseContext())
        return;
    for (auto& [name, f] : m_pageFonts)
        if (f->desc)
            pdf_drop_font(mu::Ctx(), f->desc); // by hand: the cache drops with its caller's context
    for (auto& [file, f] : m_faces)
        if (f->font)
            fz_drop_font(mu::Ctx(), f->font); // by hand: the cache drops with its caller's context
}

void FontCache::Reset(pdf_document* doc, pdf_obj* pageObj)
{
    if (doc == m_doc && pageObj == m_page)
        return;
    for (auto& [name, f] : m_pageFonts)
        if (f->desc)
            pdf_drop_font(mu::Ctx(), f->desc); // by hand: the cache drops with its caller's context
    m_pageFonts.clear();
    m_sameMetrics.clear();
    // The same page read again (its object reloaded after a change): what was added to it and
    // dropped from it stays known, so that the next letter grows the face's font there.
    int num = 0;
    if (pageObj)
        mu::TryCall(mu::Ctx(), [&] { num = pdf_to_num(mu::Ctx(), pageObj); });
    if (doc != m_doc || num <= 0 || num != m_pageNum) {
        m_added.clear();
        m_standard.clear();
        m_pruned.clear();
        m_kept.clear();
    }
    m_doc = doc;
    m_page = pageObj;
    m_pageNum = num;
}

PageFont* FontCache::Page(const std::string& resource)
{
    auto& slot = m_pageFonts[resource];
    if (slot)
        return slot->desc ? slot.get() : nullptr;
    slot = std::make_unique<PageFont>();
    fz_context* ctx = mu::Ctx();
    const char* baseFont = "";
    mu::TryCall(ctx, [&] {
        pdf_obj* res = pdf_dict_get_inheritable(ctx, m_page, PDF_NAME(Resources));
        pdf_obj* font = pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(Font)), resource.c_str());
        if (!pdf_is_dict(ctx, font))
            return;
        slot->desc = pdf_load_font(ctx, m_doc, res, font);
        baseFont = pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont)));
        slot->collection = CollectionCMapOf(ctx, font);
    });
    if (!slot->desc)
        return nullptr;
    slot->name = QString::fromUtf8(baseFont);
    slot->boldName = NameHas(slot->name, {"Bold", "Black", "Heavy", "Semibold"});
    slot->italicName = NameHas(slot->name, {"Italic", "Oblique"});
    pdf_cmap* enc = slot->desc->encoding;
    bool oneByte = enc != nullptr;
    for (int i = 0; enc && i < enc->codespace_len; ++i)
        oneByte &= enc->codespace[i].n == 1;
    slot->identity = enc && !oneByte && !std::strcmp(enc->cmap_name, "Identity-H");
    // A CID font under another horizontal CMap (a predefined one such as UniKS-UCS2-H, or one the
    // file embeds) reaches its CIDs through that CMap; a vertical one is not written here.
    slot->cmapped = enc && !oneByte && !slot->identity && !slot->desc->wmode;
    slot->simple = oneByte && !(slot->desc->font && fz_font_t3_procs(ctx, slot->desc->font));
    return slot.get();
}

namespace {

char32_t UnicodeOf(pdf_font_desc* font, int cid)
{
    const std::u32string text = mupm::GlyphUnicode(font, cid);
    return text.size() == 1 && text[0] != 0xFFFD ? text[0] : 0;
}

// Whether a CID font's widths name the CID. A font not embedded is drawn by the reader's face of
// its collection at the advance its widths give, the default (a full em) for any other: right for
// CJK characters, too wide for a Latin letter.
bool WidthNamed(pdf_font_desc* font, int cid)
{
    for (int i = 0; i < font->hmtx_len; ++i)
        if (cid >= font->hmtx[i].lo && cid <= font->hmtx[i].hi)
            return true;
    return false;
}

} // namespace

namespace {

// Every code of a font's encoding with the CID it selects, lowest code first: a simple font's
// codes are its CIDs, a CID font's reach them through its CMap (Identity-H: the same number).
// Codes of more than two bytes are left out.
void ForEachCode(pdf_cmap* enc, bool simple, const std::function<void(unsigned code, int bytes, int cid)>& visit)
{
    if (simple) {
        for (unsigned code = 0; code < 256; ++code)
            visit(code, 1, int(code));
        return;
    }
    std::vector<std::pair<unsigned, unsigned>> ranges[3]; // by byte count
    for (int i = 0; i < enc->codespace_len; ++i)
        if (enc->codespace[i].n >= 1 && enc->codespace[i].n <= 2)
            ranges[enc->codespace[i].n].emplace_back(enc->codespace[i].low, enc->codespace[i].high);
    for (int n = 1; n <= 2; ++n) {
        std::sort(ranges[n].begin(), ranges[n].end());
        for (const auto& [lo, hi] : ranges[n])
            for (unsigned code = lo; code <= hi && code <= 0xFFFF; ++code) {
                const int cid = pdf_lookup_cmap(enc, code);
                if (cid > 0)
                    visit(code, n, cid);
            }
    }
}

} // namespace

PageFont* FontCache::Mapped(const std::string& resource)
{
    PageFont* f = Page(resource);
    if (!f || (!f->simple && !f->identity && !f->cmapped))
        return nullptr;
    if (!f->reverseBuilt) {
        f->reverseBuilt = true;
        fz_context* ctx = mu::Ctx();
        // Only codes whose glyph the font holds: a space counts only when it has one (fonts made
        // for typesetting often have none, their word gaps being positioning). A font known by its
        // collection takes each character's CID in the collection's own CMap. The lowest code of a
        // character wins.
        const std::function<bool(int)> hasGlyph = GlyphTest(ctx, f->desc);
        const CollectionCids collection(ctx, f->collection ? f->collection : "");
        ForEachCode(f->desc->encoding, f->simple, [&](unsigned code, int n, int cid) {
            const char32_t u = UnicodeOf(f->desc, cid);
            if (!u || f->codes.count(u) || (collection && collection.Cid(u) != cid))
                return;
            // A word gap's glyph has no outline: a CID font holds it where its widths name it (its
            // writer used it), not where a subset merely left the slot empty.
            const bool gap = !f->simple && (u == U' ' || u == 0xA0 || u == 0x3000) && WidthNamed(f->desc, cid);
            if (!gap && !hasGlyph(cid))
                return;
            if (!f->simple && !f->desc->is_embedded && !IsCjk(u) && !IsHangul(u) && !WidthNamed(f->desc, cid))
                return;
            std::string bytes;
            if (n == 2)
                bytes.push_back(char(code >> 8));
            bytes.push_back(char(code & 0xFF));
            f->codes[u] = bytes;
        });
    }
    return f;
}

std::string FontCache::Encode(const std::string& resource, char32_t c)
{
    PageFont* f = Mapped(resource);
    if (!f)
        return {};
    auto it = f->codes.find(c);
    // A character beyond the BMP, which the collection's map to Unicode does not give, by the
    // collection's CMap.
    if (it == f->codes.end() && c > 0xFFFF && f->collection && f->identity) {
        fz_context* ctx = mu::Ctx();
        const int cid = CollectionCids(ctx, f->collection).Cid(c);
        if (cid > 0 && cid <= 0xFFFF && GlyphTest(ctx, f->desc)(cid))
            it = f->codes.emplace(c, std::string{char(cid >> 8), char(cid & 0xFF)}).first;
    }
    // A font whose space glyph is mapped to a tab shows a typed space with that glyph, as the
    // page's own word gaps are drawn.
    if (it == f->codes.end() && c == U' ')
        it = f->codes.find(U'\t');
    return it == f->codes.end() ? std::string() : it->second;
}

float FontCache::PageAdvance(const std::string& resource, const std::string& code)
{
    PageFont* f = Page(resource);
    if (!f || code.empty())
        return 0.5f;
    // The widths are the CID's: a code reaches it through the font's CMap, as a reader draws it
    // (under UniKS-UCS2-H a space, code 0x0020, is CID 1).
    unsigned value = 0;
    for (unsigned char b : code)
        value = (value << 8) | b;
    const int cid = f->desc->encoding ? pdf_lookup_cmap(f->desc->encoding, value) : int(value);
    return pdf_lookup_hmtx(mu::Ctx(), f->desc, cid < 0 ? 0 : cid).w / 1000.0f;
}

float FontCache::FaceAdvance(const std::string& file, char32_t c)
{
    Face* face = FaceOf(file);
    if (!face)
        return 0.5f;
    fz_context* ctx = mu::Ctx();
    float w = 0.5f;
    mu::TryCall(ctx, [&] { w = fz_advance_glyph(ctx, face->font, fz_encode_character(ctx, face->font, int(c)), 0); });
    return w;
}

namespace {

// How far an advance may be from another and still be the same, as a share of the em: widths in
// PDF files are whole thousandths, a face's are in its own units.
constexpr float kAdvanceSlack = 0.012f;

} // namespace

FontCache::Agreement FontCache::Compare(const std::string& resource, const std::string& file)
{
    Agreement a;
    Face* face = FaceOf(file);
    PageFont* f = face ? Mapped(resource) : nullptr;
    if (!f)
        return a;
    fz_context* ctx = mu::Ctx();
    for (const auto& [u, code] : f->codes) {
        if (u <= U' ' || (u >= 0x7F && u < 0xA0))
            continue;
        ++a.compared;
        int gid = 0;
        const int unicode = int(u); // clang 14 does not capture a structured binding
        mu::TryCall(ctx, [&] { gid = fz_encode_character(ctx, face->font, unicode); });
        if (gid <= 0) {
            ++a.missing;
            continue;
        }
        if (std::fabs(PageAdvance(resource, code) - FaceAdvance(file, u)) > kAdvanceSlack)
            ++a.differing;
    }
    return a;
}

bool FontCache::SameMetrics(const std::string& resource, const std::string& file)
{
    const auto key = std::make_pair(resource, file);
    if (const auto known = m_sameMetrics.find(key); known != m_sameMetrics.end())
        return known->second;
    // Of the characters both hold, nearly all as wide: a face made to the font's widths (a few
    // glyphs of another design may differ).
    const Agreement a = Compare(resource, file);
    const int both = a.compared - a.missing;
    const bool same = both >= 3 && a.differing * 10 <= both;
    m_sameMetrics[key] = same;
    return same;
}

std::string FontCache::InstalledTwin(const std::string& resource)
{
    PageFont* f = Page(resource);
    if (!f)
        return {};
    if (f->twinKnown)
        return f->twin;
    f->twinKnown = true;
    QString name = f->name;
    if (name.size() > 7 && name[6] == QLatin1Char('+'))
        name = name.mid(7);
    for (const std::string& file : FacesNamed(name)) {
        // Every character the font holds is a glyph of the face, and as wide: a face that only
        // shares the name (another encoding, another cut) is not the font.
        const Agreement a = Compare(resource, file);
        if (a.compared > 0 && a.missing == 0 && a.differing * 20 <= a.compared) {
            f->twin = file;
            break;
        }
    }
    return f->twin;
}

namespace {

// The glyphs of `chars` cut out of a font file with their ids kept, or null.
fz_buffer* Subset(fz_context* ctx, const std::string& path, int index, const std::u32string& chars)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob)
        return nullptr;
    hb_face_t* face = hb_face_create(blob, unsigned(index));
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    fz_buffer* out = nullptr;
    if (input) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (char32_t c : chars)
            hb_set_add(unicodes, hb_codepoint_t(c));
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        if (hb_face_t* sub = hb_subset_or_fail(face, input)) {
            hb_blob_t* bytes = hb_face_reference_blob(sub);
            unsigned len = 0;
            const char* data = hb_blob_get_data(bytes, &len);
            if (data && len > 0)
                mu::TryCall(ctx, [&] {
                    out = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data), len);
                });
            hb_blob_destroy(bytes);
            hb_face_destroy(sub);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

// The face's PostScript name ("CMUSerif-Roman"), else its name without spaces, kept to the
// characters a PostScript name may hold and short enough for a subset tag in front. Readers
// match fonts by this name; the library's own name for a face is its family and style with
// spaces ("CMU Serif Roman").
std::string PostScriptName(fz_context* ctx, fz_font* font)
{
    std::string raw;
    fz_lock(ctx, FZ_LOCK_FREETYPE);
    if (auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, font)))
        if (const char* ps = FT_Get_Postscript_Name(face))
            raw = ps;
    fz_unlock(ctx, FZ_LOCK_FREETYPE);
    if (raw.empty())
        raw = fz_font_name(ctx, font);
    std::string name;
    for (const char c : raw)
        if (c > ' ' && c < 127 && !std::strchr("()<>[]{}/%#", c) && name.size() < 56)
            name += c;
    return name.empty() ? std::string("Embedded") : name;
}

// Names an added font (BaseFont of the font and its descendant, FontName of the descriptor): the
// face's PostScript name, behind a tag of six capitals and "+" when it holds only some glyphs of
// its face. Throws mu::Error on library failure; the name is made between the library's steps.
void NameFont(fz_context* ctx, pdf_obj* type0, fz_font* face, const std::u32string* subsetChars)
{
    std::string base = PostScriptName(ctx, face);
    if (subsetChars) {
        std::uint32_t h = 2166136261u;
        for (char32_t c : *subsetChars)
            h = (h ^ std::uint32_t(c)) * 16777619u;
        std::string tag;
        for (int i = 0; i < 6; ++i, h /= 26)
            tag += char('A' + h % 26);
        base = tag + "+" + base;
    }
    mu::Call(ctx, [&] {
        pdf_dict_put_name(ctx, type0, PDF_NAME(BaseFont), base.c_str());
        pdf_obj* cid = pdf_array_get(ctx, pdf_dict_get(ctx, type0, PDF_NAME(DescendantFonts)), 0);
        if (pdf_is_dict(ctx, cid)) {
            pdf_dict_put_name(ctx, cid, PDF_NAME(BaseFont), base.c_str());
            pdf_obj* desc = pdf_dict_get(ctx, cid, PDF_NAME(FontDescriptor));
            if (pdf_is_dict(ctx, desc))
                pdf_dict_put_name(ctx, desc, PDF_NAME(FontName), base.c_str());
        }
    });
}

pdf_obj* PageFonts(fz_context* ctx, pdf_document* doc, pdf_obj* page)
{
    // Fonts are added to resources of this page alone: inherited or shared dictionaries are
    // copied onto the page first, so that other pages never see (or lose) them.
    pdf_obj* res = pdf_dict_get(ctx, page, PDF_NAME(Resources));
    if (!pdf_is_dict(ctx, res) || pdf_is_indirect(ctx, res)) {
        pdf_obj* from = pdf_is_dict(ctx, res) ? res : pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
        res = pdf_is_dict(ctx, from) ? pdf_copy_dict(ctx, from) : pdf_new_dict(ctx, doc, 2);
        pdf_dict_put_drop(ctx, page, PDF_NAME(Resources), res);
    }
    pdf_obj* fonts = pdf_dict_get(ctx, res, PDF_NAME(Font));
    if (!pdf_is_dict(ctx, fonts))
        return pdf_dict_put_dict(ctx, res, PDF_NAME(Font), 4);
    if (pdf_is_indirect(ctx, fonts) || pdf_obj_refs(ctx, fonts) > 1) {
        fonts = pdf_copy_dict(ctx, fonts);
        pdf_dict_put_drop(ctx, res, PDF_NAME(Font), fonts);
    }
    return fonts;
}

// The first name "<prefix><n>" the page's font dictionary does not hold and no font dropped from it
// had (an undo may still put that one back); empty on library failure.
std::string FreeFontName(fz_context* ctx, pdf_obj* fonts, const char* prefix, const std::map<std::string, int>& dropped)
{
    for (int n = 1; n < 100000; ++n) {
        const std::string candidate = prefix + std::to_string(n);
        if (dropped.count(candidate))
            continue;
        bool taken = true;
        if (!mu::TryCall(ctx, [&] { taken = pdf_dict_gets(ctx, fonts, candidate.c_str()) != nullptr; }))
            return {};
        if (!taken)
            return candidate;
    }
    return {};
}

} // namespace

std::string FontCache::Embed(const std::string& file, const std::u32string& chars)
{
    Face* face = FaceOf(file);
    if (!face)
        return {};
    fz_context* ctx = mu::Ctx();
    std::u32string all = chars;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // The face's font on the page already: as it is when it holds the characters, else grown.
    std::string name;
    if (auto known = m_added.find(file); known != m_added.end()) {
        bool present = false;
        mu::TryCall(ctx, [&] {
            pdf_obj* res = pdf_dict_get(ctx, m_page, PDF_NAME(Resources));
            present = pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(Font)), known->second.name.c_str()) != nullptr;
        });
        if (!present) {
            m_added.erase(known);
        } else {
            const std::u32string& held = known->second.chars;
            if (std::includes(held.begin(), held.end(), all.begin(), all.end()))
                return known->second.name;
            name = known->second.name;
            std::u32string both;
            std::set_union(held.begin(), held.end(), all.begin(), all.end(), std::back_inserter(both));
            all = std::move(both);
        }
    }
    const size_t hash = file.rfind('#');
    const std::string path = file.substr(0, hash);
    const int index = hash == std::string::npos ? 0 : std::atoi(file.c_str() + hash + 1);
    mu::Owned<fz_buffer> cut(ctx, Subset(ctx, path, index, all));
    mu::Owned<fz_font> part(ctx);
    if (cut)
        mu::TryCall(ctx, [&] { part.reset(fz_new_font_from_buffer(ctx, nullptr, cut, 0, 0)); });
    // The library runs in steps that hold nothing with a destructor; the names are made between.
    pdf_obj* fonts = nullptr;
    mu::TryCall(ctx, [&] { fonts = PageFonts(ctx, m_doc, m_page); });
    if (fonts && name.empty())
        name = FreeFontName(ctx, fonts, "VF", m_pruned);
    pdf_obj* ref = nullptr;
    // A grown font takes the name of the one it replaces: the text written with that one shows
    // the same glyphs through it.
    if (!fonts || name.empty() || !mu::TryCall(ctx, [&] {
            ref = pdf_add_cid_font(ctx, m_doc, part ? part.get() : face->font);
            pdf_dict_puts_drop(ctx, fonts, name.c_str(), ref);
        }))
        return {}; // no font (or only the one before) under that name: none is answered
    try {
        NameFont(ctx, ref, face->font, part ? &all : nullptr);
    } catch (const mu::Error&) {
        // The font stays under the library's name for it.
    }
    m_pageFonts.erase(name);
    m_added[file] = AddedFace{name, all};
    return name;
}

std::string FontCache::Standard(const std::string& baseFont)
{
    fz_context* ctx = mu::Ctx();
    // The library runs in steps that hold nothing with a destructor; the names are made between.
    pdf_obj* fonts = nullptr;
    int count = 0;
    if (!mu::TryCall(ctx, [&] {
            fonts = PageFonts(ctx, m_doc, m_page);
            count = pdf_dict_len(ctx, fonts);
        }))
        return {};
    for (int i = 0; i < count; ++i) {
        const char* key = "";
        const char* base = "";
        if (!mu::TryCall(ctx, [&] {
                key = pdf_to_name(ctx, pdf_dict_get_key(ctx, fonts, i));
                base = pdf_to_name(ctx, pdf_dict_get(ctx, pdf_dict_get_val(ctx, fonts, i), PDF_NAME(BaseFont)));
            }))
            return {};
        if (std::strncmp(key, "VS", 2) == 0 && baseFont == base) {
            m_standard.insert(key);
            return key;
        }
    }
    const std::string name = FreeFontName(ctx, fonts, "VS", m_pruned);
    mu::Owned<fz_font> font(ctx);
    if (name.empty() || !mu::TryCall(ctx, [&] {
            font.reset(fz_new_base14_font(ctx, baseFont.c_str()));
            pdf_dict_puts_drop(ctx, fonts, name.c_str(),
                               pdf_add_simple_font(ctx, m_doc, font, PDF_SIMPLE_ENCODING_LATIN));
        }))
        return {}; // no font under that name: none is answered
    m_standard.insert(name);
    return name;
}

bool FontCache::AddedHere(const std::string& resource, std::string* face) const
{
    for (const auto& [file, added] : m_added)
        if (added.name == resource) {
            *face = file;
            return true;
        }
    face->clear();
    return m_standard.count(resource) > 0;
}

std::string StandardVariant(const QString& name, bool bold, bool italic)
{
    QString n = name;
    if (n.size() > 7 && n[6] == QLatin1Char('+'))
        n = n.mid(7);
    if (n.startsWith(QLatin1String("Helvetica")) || n.startsWith(QLatin1String("Arial")))
        return bold && italic ? "Helvetica-BoldOblique"
                              : (bold ? "Helvetica-Bold" : (italic ? "Helvetica-Oblique" : "Helvetica"));
    if (n.startsWith(QLatin1String("Times")))
        return bold && italic ? "Times-BoldItalic" : (bold ? "Times-Bold" : (italic ? "Times-Italic" : "Times-Roman"));
    if (n.startsWith(QLatin1String("Courier")))
        return bold && italic ? "Courier-BoldOblique"
                              : (bold ? "Courier-Bold" : (italic ? "Courier-Oblique" : "Courier"));
    return {};
}

bool AddedByEditor(const char* name) { return mupm::EditorFontName(name); }

void FontCache::Prune(const std::function<std::set<std::string>(const std::set<std::string>&)>& inUse)
{
    fz_context* ctx = mu::Ctx();
    // The library runs in steps that hold nothing with a destructor; the names are kept between.
    pdf_obj* fonts = nullptr;
    int count = 0;
    if (!mu::TryCall(ctx,
                     [&] {
                         pdf_obj* res = pdf_dict_get(ctx, m_page, PDF_NAME(Resources));
                         // Only the page's own fonts (made so when a font was added) lose entries.
                         fonts = pdf_dict_get(ctx, res, PDF_NAME(Font));
                         if (pdf_is_indirect(ctx, res) || pdf_is_indirect(ctx, fonts))
                             fonts = nullptr;
                         else
                             count = pdf_dict_len(ctx, fonts);
                     }) ||
        !fonts)
        return;
    std::set<std::string> added;
    for (int i = 0; i < count; ++i) {
        const char* key = "";
        if (!mu::TryCall(ctx, [&] { key = pdf_to_name(ctx, pdf_dict_get_key(ctx, fonts, i)); }))
            return;
        if (AddedByEditor(key))
            added.emplace(key);
    }
    if (added.empty())
        return;
    const std::set<std::string> used = inUse(added);
    for (const std::string& key : added) {
        if (used.count(key))
            continue;
        // A dropped font is remembered, so that an undo or redo that brings its text back can
        // bring it back too.
        int num = 0;
        if (!mu::TryCall(ctx, [&] {
                pdf_obj* font = pdf_dict_gets(ctx, fonts, key.c_str());
                if (pdf_is_indirect(ctx, font))
                    num = pdf_to_num(ctx, font);
                pdf_dict_dels(ctx, fonts, key.c_str());
            }))
            return;
        if (num > 0)
            m_pruned[key] = num;
        m_pageFonts.erase(key);
    }
}

KeptFonts FontCache::Keep(const std::set<std::string>& names)
{
    KeptFonts out;
    if (!m_doc || !m_page)
        return out;
    fz_context* ctx = mu::Ctx();
    for (const std::string& name : names) {
        if (!AddedByEditor(name.c_str()))
            continue;
        // The library runs in steps that hold nothing with a destructor; the copy is made between.
        pdf_obj* font = nullptr;
        int num = 0;
        std::string base;
        if (!mu::TryCall(ctx,
                         [&] {
                             pdf_obj* res = pdf_dict_get_inheritable(ctx, m_page, PDF_NAME(Resources));
                             font = pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(Font)), name.c_str());
                             if (!pdf_is_dict(ctx, font))
                                 font = nullptr;
                             num = pdf_is_indirect(ctx, font) ? pdf_to_num(ctx, font) : 0;
                             base = pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont)));
                         }) ||
            !font)
            continue;
        if (const auto known = m_kept.find(num); num > 0 && known != m_kept.end() && known->second->baseFont == base) {
            out[name] = known->second;
            continue;
        }
        auto kept = std::make_shared<KeptFont>();
        kept->baseFont = base;
        for (const auto& [file, added] : m_added)
            if (added.name == name) {
                kept->face = file;
                kept->chars = added.chars;
            }
        kept->copy = mu::KeptObject::Of(ctx, font);
        if (!kept->copy)
            continue;
        if (num > 0)
            m_kept[num] = kept;
        out[name] = std::move(kept);
    }
    return out;
}

bool FontCache::Revive(const std::set<std::string>& names, const KeptFonts& kept)
{
    if (!m_doc || !m_page)
        return names.empty();
    fz_context* ctx = mu::Ctx();
    bool all = true;
    for (const std::string& name : names) {
        const auto pruned = m_pruned.find(name);
        const auto copy = kept.find(name);
        const KeptFont* k = copy != kept.end() ? copy->second.get() : nullptr;
        // The library runs in steps that hold nothing with a destructor; the font is held between.
        bool present = false, other = false;
        if (!mu::TryCall(ctx, [&] {
                pdf_obj* res = pdf_dict_get_inheritable(ctx, m_page, PDF_NAME(Resources));
                pdf_obj* there = pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(Font)), name.c_str());
                present = there != nullptr;
                other = there && k && k->baseFont != pdf_to_name(ctx, pdf_dict_get(ctx, there, PDF_NAME(BaseFont)));
            })) {
            all = false;
            continue;
        }
        // The face's font grown since the copy was kept holds what the copy held.
        if (other && !k->face.empty())
            if (const auto grown = m_added.find(k->face); grown != m_added.end() && grown->second.name == name)
                other = !std::includes(grown->second.chars.begin(), grown->second.chars.end(), k->chars.begin(),
                                       k->chars.end());
        mu::Owned<pdf_obj> font(ctx);
        // The object Prune removed while the document is the same; after a save (which drops
        // fonts nothing uses and reads the file again, so that a font added since may have had the
        // name and been removed in turn) the copy kept with the text.
        if (!present && pruned != m_pruned.end())
            mu::TryCall(ctx, [&] {
                font.reset(pdf_new_indirect(ctx, m_doc, pruned->second, 0));
                if (k && k->baseFont != pdf_to_name(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont))))
                    font.reset();
            });
        if (!present && !font && k)
            mu::TryCall(ctx, [&] { font.reset(k->copy->CopyInto(ctx, m_doc)); });
        const bool ok = present ? !other : font && mu::TryCall(ctx, [&] {
                                               pdf_dict_puts(ctx, PageFonts(ctx, m_doc, m_page), name.c_str(), font);
                                           });
        all = all && ok;
        if (ok && !present && pruned != m_pruned.end())
            m_pruned.erase(pruned);
        // A look-up made while the font was missing is forgotten.
        if (const auto slot = m_pageFonts.find(name); ok && slot != m_pageFonts.end() && !slot->second->desc)
            m_pageFonts.erase(slot);
    }
    return all;
}

namespace {

std::string FileOf(FcPattern* match)
{
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path)
        return {};
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    return std::string(reinterpret_cast<const char*>(path)) + "#" + std::to_string(index);
}

std::mutex g_fcMutex;

} // namespace

namespace {

InstalledFace InfoOf(FcPattern* p)
{
    InstalledFace info;
    FcChar8* f = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i)
        info.families << QString::fromUtf8(reinterpret_cast<const char*>(f));
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    info.bold = weight >= FC_WEIGHT_DEMIBOLD;
    info.italic = slant != FC_SLANT_ROMAN;
    info.mono = spacing == FC_MONO;
    return info;
}

} // namespace

bool InstalledFace::HasFamily(const QString& family) const
{
    for (const QString& f : families)
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::vector<FoundFace> FindFacesWhere(const QString& family, bool bold, bool italic, char32_t mustHave,
                                      const std::function<bool(const InstalledFace&)>& accept, size_t limit)
{
    std::vector<FoundFace> out;
    std::lock_guard<std::mutex> lock(g_fcMutex);
    if (!FcInit() || limit == 0)
        return out;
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
    FcResult result = FcResultNoMatch;
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < sorted->nfont && out.size() < limit; ++i) {
            FcPattern* cand = sorted->fonts[i];
            if (mustHave) {
                FcCharSet* cs = nullptr;
                if (FcPatternGetCharSet(cand, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, mustHave))
                    continue;
            }
            // Only TrueType or OpenType outlines embed as Identity-H fonts.
            FcChar8* format = nullptr;
            const bool trueType = FcPatternGetString(cand, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                                  std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
            if (format && !trueType && std::strcmp(reinterpret_cast<const char*>(format), "CFF") != 0)
                continue;
            if (accept && !accept(InfoOf(cand)))
                continue;
            if (std::string file = FileOf(cand); !file.empty())
                out.push_back({std::move(file), trueType});
        }
        FcFontSetDestroy(sorted);
    }
    if (set)
        FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return out;
}

std::string FindFaceWhere(const QString& family, bool bold, bool italic, char32_t mustHave,
                          const std::function<bool(const InstalledFace&)>& accept)
{
    const std::vector<FoundFace> found = FindFacesWhere(family, bold, italic, mustHave, accept, 1);
    return found.empty() ? std::string() : found.front().file;
}

std::vector<std::string> FacesNamed(const QString& postScriptName)
{
    std::vector<std::string> out;
    const QByteArray name = postScriptName.toUtf8();
    std::lock_guard<std::mutex> lock(g_fcMutex);
    if (name.isEmpty() || !FcInit())
        return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FONTFORMAT, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* p = fonts->fonts[i];
            FcChar8* ps = nullptr;
            FcChar8* format = nullptr;
            // The list ignores letter case; a PostScript name does not ("cmr10" is not "CMR10").
            if (FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &ps) != FcResultMatch ||
                name != reinterpret_cast<const char*>(ps))
                continue;
            if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
                std::strcmp(reinterpret_cast<const char*>(format), "CFF") != 0)
                continue;
            if (std::string file = FileOf(p); !file.empty())
                out.push_back(std::move(file));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

std::string FindFace(const QString& family, bool bold, bool italic, char32_t mustHave, bool exactFamily)
{
    if (!exactFamily)
        return FindFaceWhere(family, bold, italic, mustHave, {});
    return FindFaceWhere(family, bold, italic, mustHave,
                         [&family](const InstalledFace& f) { return f.HasFamily(family); });
}

QStringList InstalledFamilies()
{
    std::lock_guard<std::mutex> lock(g_fcMutex);
    QStringList out;
    if (!FcInit())
        return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < fonts->nfont; ++i)
            out << InfoOf(fonts->fonts[i]).families;
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    out.removeDuplicates();
    return out;
}

std::function<bool(char32_t)> FaceCoverage(const std::string& file)
{
    const size_t hash = file.rfind('#');
    const std::string path = file.substr(0, hash);
    const int index = hash == std::string::npos ? 0 : std::atoi(file.c_str() + hash + 1);
    std::lock_guard<std::mutex> lock(g_fcMutex);
    int count = 0;
    FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), index, nullptr, &count);
    if (!p)
        return {};
    FcCharSet* cs = nullptr;
    std::shared_ptr<FcCharSet> set;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs)
        set.reset(FcCharSetCopy(cs), FcCharSetDestroy);
    FcPatternDestroy(p);
    if (!set)
        return {};
    return [set](char32_t c) { return FcCharSetHasChar(set.get(), FcChar32(c)) != 0; };
}

std::string FaceFor(char32_t c, const QString& family, bool bold, bool italic)
{
    std::string f = FindFace(family, bold, italic, c, false);
    if (f.empty())
        f = FindFace(QStringLiteral("sans-serif"), false, false, c, false);
    return f;
}

Face* FontCache::FaceOf(const std::string& file)
{
    if (file.empty())
        return nullptr;
    auto& slot = m_faces[file];
    if (slot)
        return slot->font ? slot.get() : nullptr;
    slot = std::make_unique<Face>();
    const size_t hash = file.rfind('#');
    const std::string path = file.substr(0, hash);
    const int index = hash == std::string::npos ? 0 : std::atoi(file.c_str() + hash + 1);
    fz_context* ctx = mu::Ctx();
    mu::TryCall(ctx, [&] { slot->font = fz_new_font_from_file(ctx, nullptr, path.c_str(), index, 0); });
    if (!slot->font)
        return nullptr;
    slot->file = QString::fromStdString(file);
    auto* ft = static_cast<FT_Face>(fz_font_ft_face(ctx, slot->font));
    slot->family = QString::fromUtf8(ft && ft->family_name ? ft->family_name : fz_font_name(ctx, slot->font));
    slot->bold = fz_font_is_bold(ctx, slot->font);
    slot->italic = fz_font_is_italic(ctx, slot->font);
    return slot.get();
}

} // namespace mupara
