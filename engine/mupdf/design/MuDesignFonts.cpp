/*
 * Turns lines of text into hex codes and font resources for a content stream, choosing the font
 * character by character. SetFace must come first: without a loaded font Encode returns an empty
 * line. Encode takes its font object from SimpleFont or CidFont and its resource name from
 * ResourceFor. Loaded faces in m_loaded serve every document, while the font objects in m_made
 * belong to one document each. Both maps hold raw references and the destructor drops none of
 * them, so Clear must run before the object goes.
 */
#include "engine/mupdf/design/MuDesignFonts.h"

#include "engine/mupdf/MuContext.h"

#include <QList>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace mu::design {

namespace {

// Makes spellings compare equal: "Times New Roman" and "times-new-roman" both give
// "timesnewroman".
QString Squeezed(const QString& face)
{
    QString s;
    for (QChar c : face)
        if (c.isLetterOrNumber())
            s += c.toLower();
    return s;
}

// The font file fontconfig picks for a family (its own substitute when the family is missing).
std::string FontFileFor(const QString& face, int* index)
{
    std::string file;
    *index = 0;
    if (!FcInit())
        return file;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    // Both substitution steps must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        // The path belongs to the match pattern, so it is copied into the string before the
        // pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        // The index picks one face out of a collection file; it stays 0 when the pattern has none.
        FcPatternGetInteger(match, FC_INDEX, 0, index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

DesignFonts::~DesignFonts() = default;

void DesignFonts::Clear(fz_context* ctx)
{
    for (auto& [key, made] : m_made)
        pdf_drop_obj(ctx, made.ref); // by hand: the cache drops with its caller's context
    m_made.clear();
    for (auto& [face, font] : m_loaded)
        fz_drop_font(ctx, font); // by hand: the cache drops with its caller's context
    m_loaded.clear();
    // m_font only borrows a font from m_loaded, so it must not outlive the map's entries; null
    // also makes the next SetFace load again.
    m_font = nullptr;
    m_face.clear();
}

// Only m_made is touched, as loaded fonts are tied to no document.
void DesignFonts::ForgetDocument(fz_context* ctx, pdf_document* doc) { ForgetDocumentEntries(ctx, m_made, doc); }

std::string DesignFonts::StandardName(const QString& face)
{
    const QString s = Squeezed(face);
    if (s.isEmpty() || s == "helvetica" || s == "arial" || s == "liberationsans" || s == "arimo")
        return "Helvetica";
    if (s == "times" || s == "timesroman" || s == "timesnewroman" || s == "liberationserif" || s == "tinos")
        return "Times-Roman";
    if (s == "courier" || s == "couriernew" || s == "liberationmono" || s == "cousine")
        return "Courier";
    return std::string();
}

void DesignFonts::SetFace(fz_context* ctx, const QString& face)
{
    if (m_font && face == m_face)
        return;
    m_face = face;
    m_standard = StandardName(face);
    auto it = m_loaded.find(face.toStdString());
    if (it != m_loaded.end()) {
        m_font = it->second;
        return;
    }
    fz_font* font = nullptr;
    if (!m_standard.empty()) {
        const char* name = m_standard.c_str();
        mu::TryCall(ctx, [&] { font = fz_new_base14_font(ctx, name); });
    } else {
        int index = 0;
        const std::string file = FontFileFor(face, &index);
        const char* path = file.c_str();
        if (!file.empty())
            mu::TryCall(ctx, [&] { font = fz_new_font_from_file(ctx, nullptr, path, index, 0); });
    }
    if (!font) {
        m_standard = "Helvetica";
        mu::TryCall(ctx, [&] { font = fz_new_base14_font(ctx, "Helvetica"); });
    }
    m_font = font;
    // A failed load is not cached, and with m_font null the next SetFace tries again.
    if (font)
        m_loaded[face.toStdString()] = font;
}

// Metrics are fractions of the font size, so the 0.8 used without a font means 8 points at size
// 10.
float DesignFonts::Ascender(fz_context* ctx) const { return m_font ? fz_font_ascender(ctx, m_font) : 0.8f; }

float DesignFonts::Descender(fz_context* ctx) const { return m_font ? fz_font_descender(ctx, m_font) : -0.2f; }

// The returned reference stays owned by the cache; callers must not drop it.
pdf_obj* DesignFonts::SimpleFont(fz_context* ctx, pdf_document* doc)
{
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "%p:std:", static_cast<void*>(doc));
    const std::string key = prefix + m_standard;
    auto it = m_made.find(key);
    if (it != m_made.end()) {
        const int num = pdf_to_num(ctx, it->second.ref);
        // The key holds the document's address, which a later document may reuse, and a number may
        // come to name another object. So the number must be in range and /BaseFont must match
        // before the entry is used.
        pdf_obj* base =
            num > 0 && num < pdf_xref_len(ctx, doc) ? pdf_dict_get(ctx, it->second.ref, PDF_NAME(BaseFont)) : nullptr;
        if (it->second.doc == doc && base && m_standard == pdf_to_name(ctx, base))
            return it->second.ref;
        pdf_drop_obj(ctx, it->second.ref); // by hand: the cache drops with its caller's context
        m_made.erase(it);
    }
    pdf_obj* dict = pdf_new_dict(ctx, doc, 4);
    pdf_obj* ref = nullptr;
    fz_var(ref);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Font));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Type1));
        pdf_dict_put_name(ctx, dict, PDF_NAME(BaseFont), m_standard.c_str());
        pdf_dict_put(ctx, dict, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
        ref = pdf_add_object(ctx, doc, dict);
    }
    fz_always(ctx) pdf_drop_obj(ctx, dict); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    m_made[key] = MadeObject{doc, ref};
    return ref;
}

pdf_obj* DesignFonts::CidFont(fz_context* ctx, pdf_document* doc, fz_font* font)
{
    char key[64];
    std::snprintf(key, sizeof key, "%p:cid:%p", static_cast<void*>(doc), static_cast<void*>(font));
    auto it = m_made.find(key);
    // /DescendantFonts is the sign that the number still names a composite font and not some other
    // object.
    if (it != m_made.end() && it->second.doc == doc && IsLiveObject(ctx, doc, it->second.ref) &&
        pdf_dict_get(ctx, it->second.ref, PDF_NAME(DescendantFonts)))
        return it->second.ref;
    if (it != m_made.end()) {
        pdf_drop_obj(ctx, it->second.ref); // by hand: the cache drops with its caller's context
        m_made.erase(it);
    }
    pdf_obj* ref = pdf_add_cid_font(ctx, doc, font);
    m_made[key] = MadeObject{doc, ref};
    return ref;
}

// An object already listed keeps its name. A new name comes from the entry count, F0 then F1 in an
// empty dictionary, which stays unique as long as entries are added only here and none are
// removed.
std::string DesignFonts::ResourceFor(fz_context* ctx, pdf_obj* fontDict, pdf_obj* ref)
{
    const int n = pdf_dict_len(ctx, fontDict);
    for (int i = 0; i < n; ++i)
        if (pdf_to_num(ctx, pdf_dict_get_val(ctx, fontDict, i)) == pdf_to_num(ctx, ref))
            return pdf_to_name(ctx, pdf_dict_get_key(ctx, fontDict, i));
    const std::string name = "F" + std::to_string(n);
    pdf_dict_puts(ctx, fontDict, name.c_str(), ref);
    return name;
}

EncodedLine DesignFonts::Encode(fz_context* ctx, pdf_document* doc, pdf_obj* fontDict, const QString& line, float size)
{
    EncodedLine out;
    if (!m_font)
        return out;
    TextRun* run = nullptr;
    pdf_obj* runFont = nullptr;
    char hex[8];
    for (char32_t c : line.toUcs4()) {
        // Control characters such as tab are written as a space.
        if (c < 32)
            c = ' ';
        fz_font* font = m_font;
        pdf_obj* ref = nullptr;
        int code = -1;
        int gid = 0;
        bool simple = false;
        if (!m_standard.empty()) {
            // A standard font is written with WinAnsiEncoding, so its codes are Windows-1252: the
            // euro sign U+20AC becomes 80. Characters outside that set go on to the glyph route
            // below.
            code = fz_windows_1252_from_unicode(int(c));
            if (code > 0) {
                simple = true;
                // For a simple font the glyph serves only to measure the advance; the code is what
                // gets written.
                gid = fz_encode_character(ctx, m_font, int(c));
                ref = SimpleFont(ctx, doc);
            }
        } else {
            gid = fz_encode_character(ctx, m_font, int(c));
        }
        if (!simple && gid <= 0) {
            fz_font* fallback = nullptr;
            // Tries m_font itself before the fallback fonts, so a standard face can still supply a
            // glyph that Windows-1252 has no code for.
            gid = fz_encode_character_with_fallback(ctx, m_font, int(c), 0, 0, &fallback);
            if (fallback)
                font = fallback;
        }
        if (!simple) {
            ref = CidFont(ctx, doc, font);
            code = gid;
        }
        const float advance = fz_advance_glyph(ctx, font, gid, 0) * size;
        // Comparing pointers is enough, since the cache hands back the same reference for the same
        // font and document.
        if (!run || ref != runFont) {
            out.runs.push_back(TextRun{ResourceFor(ctx, fontDict, ref), std::string(), 0});
            // Taken anew after each push_back, which may move the runs.
            run = &out.runs.back();
            runFont = ref;
        }
        // Simple fonts take one byte per character and CID fonts two: A is 41, glyph 36 is 0024. A
        // run never mixes the two, as its font is fixed.
        std::snprintf(hex, sizeof hex, simple ? "%02X" : "%04X", unsigned(code) & (simple ? 0xFFu : 0xFFFFu));
        run->codes += hex;
        run->width += advance;
        out.width += advance;
    }
    return out;
}

} // namespace mu::design
