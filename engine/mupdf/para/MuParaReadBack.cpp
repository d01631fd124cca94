#include "engine/mupdf/para/MuParaReadBack.h"

#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/objects/MuTextData.h"
#include "engine/mupdf/para/MuParaCjk.h"
#include "engine/mupdf/para/MuParagraph.h"
#include <algorithm>
#include <cmath>
#include <set>

namespace mupara {

namespace {

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }

// The same character as a reader may give it back: hyphens written as one of their other forms.
char32_t Normal(char32_t c)
{
    switch (c) {
    case 0xAD:
    case 0x2010:
    case 0x2011:
        return U'-';
    default:
        return c;
    }
}

std::string MatrixText(const fz_matrix& m)
{
    return PdfNumber(m.a) + " " + PdfNumber(m.b) + " " + PdfNumber(m.c) + " " + PdfNumber(m.d) + " " + PdfNumber(m.e) +
           " " + PdfNumber(m.f);
}

// Full-width punctuation draws its ink in half its em: typesetters set two of it side by side
// (or beside a letter) half an em closer.
bool HalfInked(char32_t c)
{
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || (c >= 0x2018 && c <= 0x201F) || c == 0x30FB;
}

bool Near(const fz_point& a, const fz_point& b, float d)
{
    return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d;
}

// The origins of the glyphs other paragraphs keep in the written objects, by x: a page set as one
// text object keeps thousands, and each written glyph is looked for among them.
class KeptOrigins {
public:
    explicit KeptOrigins(const std::vector<ReadGlyph>& kept)
    {
        m_origins.reserve(kept.size());
        for (const ReadGlyph& k : kept)
            m_origins.push_back(k.origin);
        std::sort(m_origins.begin(), m_origins.end(), [](const fz_point& a, const fz_point& b) { return a.x < b.x; });
    }

    bool AnyNear(const fz_point& p, float d) const
    {
        // The range is wider than d, so that rounding at its ends cannot leave out what Near takes.
        auto it = std::lower_bound(m_origins.begin(), m_origins.end(), p.x - 2 * d,
                                   [](const fz_point& a, float x) { return a.x < x; });
        for (; it != m_origins.end() && it->x <= p.x + 2 * d; ++it)
            if (Near(*it, p, d))
                return true;
        return false;
    }

private:
    std::vector<fz_point> m_origins;
};

// A glyph read in paragraph space, on the laid-out line nearest its baseline.
struct Got {
    const ReadGlyph* g;
    fz_point o, e;
    int line;
};

} // namespace

bool ReadShownGlyphs(fz_context* ctx, pdf_document* doc, pdf_obj* res, const std::vector<ShownContent>& pieces,
                     std::vector<ReadGlyph>& out)
{
    std::string content;
    for (const ShownContent& p : pieces)
        content += "q\n" + MatrixText(p.ctm) + " cm\n" + p.body + "\nQ\n";
    mu::Owned<fz_stext_page> text(ctx);
    mu::Owned<fz_device> dev(ctx);
    mu::Owned<fz_buffer> buf(ctx);
    mu::Owned<pdf_processor> proc(ctx);
    fz_stext_options options{};
    // The glyphs as drawn: no spaces made up from their distances (those are judged here), and a
    // full-width space as itself.
    options.flags = FZ_STEXT_INHIBIT_SPACES | FZ_STEXT_PRESERVE_WHITESPACE;
    const bool ok = mu::TryCall(ctx, [&] {
        text.reset(fz_new_stext_page(ctx, fz_infinite_rect));
        dev.reset(fz_new_stext_device(ctx, text, &options));
        buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                                 content.size()));
        // Device space is the page's user space: positions compare with the paragraph's as they are.
        proc.reset(pdf_new_run_processor(ctx, dev, fz_identity, "View", nullptr, nullptr, nullptr));
        pdf_process_glyph(ctx, proc, doc, res, buf);
        pdf_close_processor(ctx, proc);
        fz_close_device(ctx, dev);
    });
    if (!ok)
        return false;
    out.clear();
    for (fz_stext_block* b = text->first_block; b; b = b->next) {
        if (b->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = b->u.t.first_line; l; l = l->next)
            for (fz_stext_char* c = l->first_char; c; c = c->next) {
                const fz_point adv = fz_make_point(c->quad.lr.x - c->quad.ll.x, c->quad.lr.y - c->quad.ll.y);
                // A ligature's further letters and a combining mark have no advance of their own:
                // they are read with the glyph they belong to.
                if (!out.empty() && std::hypot(adv.x, adv.y) < 0.01f &&
                    (Near(c->origin, out.back().origin, 0.01f) || Near(c->origin, out.back().end, 0.01f))) {
                    out.back().text += char32_t(c->c);
                    continue;
                }
                ReadGlyph g;
                g.text = std::u32string(1, char32_t(c->c));
                g.origin = c->origin;
                g.end = fz_make_point(c->origin.x + adv.x, c->origin.y + adv.y);
                g.size = c->size;
                g.standIn = c->font && fz_font_flags(c->font)->ft_substitute;
                out.push_back(std::move(g));
            }
    }
    return true;
}

ReadBackFault JudgeReadBack(const State& st, const Layout& lay, const std::vector<ReadGlyph>& kept,
                            const std::vector<ReadGlyph>& written)
{
    // The characters the paragraph draws, in order.
    std::vector<int> drawn;
    float maxSize = 1;
    for (size_t i = 0; i < st.chars.size(); ++i) {
        const char32_t c = st.chars[i].ch;
        if (IsBlank(c) || c == U'\n' || (i < lay.chars.size() && lay.chars[i].hidden))
            continue;
        drawn.push_back(int(i));
        maxSize = std::max(maxSize, DrawnSize(st.styles[size_t(st.chars[i].style)]));
    }
    if (lay.chars.size() != st.chars.size())
        return {true, -1, "the layout does not hold the paragraph"};

    // The paragraph's room: its box and wherever its lines were laid out.
    fz_rect room = fz_make_rect(0, -lay.height, lay.width, 0);
    for (const Line& ln : lay.lines)
        room = fz_union_rect(room, fz_make_rect(ln.x0, ln.baseline - ln.descent, ln.x1, ln.baseline + ln.ascent));
    const float slack = 1 + 0.25f * maxSize;
    room = fz_expand_rect(room, slack);

    const fz_matrix toPara = fz_invert_matrix(st.basis);
    const KeptOrigins keptAt(kept);
    std::vector<Got> got;
    for (const ReadGlyph& g : written) {
        if (g.text.empty() || std::all_of(g.text.begin(), g.text.end(), IsBlank))
            continue;
        // Another paragraph's glyph that shares the written objects, where it stood.
        if (keptAt.AnyNear(g.origin, 0.05f))
            continue;
        const fz_point o = fz_transform_point(g.origin, toPara), e = fz_transform_point(g.end, toPara);
        if (!fz_is_point_inside_rect(o, room) || !fz_is_point_inside_rect(e, room))
            return {true, -1, "a glyph is drawn outside the paragraph's box"};
        int line = -1;
        float best = 1e30f;
        for (size_t k = 0; k < lay.lines.size(); ++k) {
            const float d = std::fabs(o.y - lay.lines[k].baseline);
            if (d < best) {
                best = d;
                line = int(k);
            }
        }
        got.push_back(Got{&g, o, e, line});
    }
    if (got.empty() && !drawn.empty())
        return {true, -1, "the paragraph is not found where it was written"};
    std::stable_sort(got.begin(), got.end(),
                     [](const Got& a, const Got& b) { return a.line != b.line ? a.line < b.line : a.o.x < b.o.x; });

    // Every character in order, each with the glyph it was read from; a ligature as its letters,
    // as the reader gives it.
    std::vector<std::pair<char32_t, int>> letters; // a letter and the character it is of
    for (const int i : drawn) {
        const std::u32string expanded = mupm::LigatureLetters(std::u32string(1, st.chars[size_t(i)].ch));
        for (const char32_t c : expanded.empty() ? std::u32string(1, st.chars[size_t(i)].ch) : expanded)
            letters.emplace_back(Normal(c), i);
    }
    std::vector<int> glyphOf(st.chars.size(), -1);
    size_t k = 0;
    for (size_t gi = 0; gi < got.size(); ++gi) {
        const std::u32string& text = got[gi].g->text;
        const std::u32string expanded = mupm::LigatureLetters(text);
        for (const char32_t c : expanded.empty() ? text : expanded) {
            if (k >= letters.size())
                return {true, drawn.empty() ? -1 : drawn.back(), "more is drawn than the paragraph holds"};
            if (Normal(c) != letters[k].first)
                return {true, letters[k].second, "a character is drawn otherwise"};
            if (glyphOf[size_t(letters[k].second)] < 0)
                glyphOf[size_t(letters[k].second)] = int(gi);
            ++k;
        }
    }
    if (k < letters.size())
        return {true, letters[k].second, "a character is missing"};

    // A character read from the page that stands where it stood is as the page drew it.
    const fz_matrix toRead = fz_invert_matrix(st.oBasis);
    auto asRead = [&](int i, const Got& at) {
        const Char& c = st.chars[size_t(i)];
        if (c.oidx < 0 || c.oline < 0 || size_t(c.oline) >= st.oBaselines.size())
            return false;
        const fz_point o = fz_transform_point(at.g->origin, toRead);
        return std::fabs(o.x - c.ox) < 0.05f &&
               std::fabs(o.y - st.oBaselines[size_t(c.oline)]) < 0.5f * std::max(1.f, at.g->size) + std::fabs(c.oy);
    };
    // A line set anew starts with its first letter: a word gap carried to its start (not a gap the
    // page drew there, such as an indent) would stand as a blank before it.
    for (size_t li = 1; li < lay.lines.size(); ++li) {
        const Line& ln = lay.lines[li];
        if (ln.end <= ln.start || !IsBlank(st.chars[size_t(ln.start)].ch) || IsDrawnIndent(st, ln, ln.start))
            continue;
        // (A gap that started its line as read stays where it was.)
        const Char& blank = st.chars[size_t(ln.start)];
        const bool readSo = blank.oidx >= 0 && blank.oline >= 0 && size_t(blank.oline) < st.oLineFirst.size() &&
                            st.oLineFirst[size_t(blank.oline)] == blank.oidx;
        for (int i = ln.start; i < ln.end; ++i)
            if (glyphOf[size_t(i)] >= 0) {
                if (!readSo || !asRead(i, got[size_t(glyphOf[size_t(i)])]))
                    return {true, i, "a line starts with a word gap"};
                break;
            }
    }
    int prev = -1;
    for (const int i : drawn) {
        const int gi = glyphOf[size_t(i)];
        const Got& at = got[size_t(gi)];
        const bool firstOfGlyph = prev < 0 || glyphOf[size_t(prev)] != gi;
        if (!firstOfGlyph) {
            prev = i;
            continue;
        }
        const float size = std::max(1.f, DrawnSize(st.styles[size_t(st.chars[size_t(i)].style)]));
        const bool sameLine = prev >= 0 && got[size_t(glyphOf[size_t(prev)])].line == at.line;
        // A reader joins two lines of a script written without spaces with no gap: a word gap
        // between two of its characters carried to a line end is lost to it.
        if (prev >= 0 && !sameLine && JoinsWithoutGap(st.chars[size_t(prev)].ch, st.chars[size_t(i)].ch)) {
            bool gap = false;
            for (int j = prev + 1; j < i; ++j)
                gap |= IsBlank(st.chars[size_t(j)].ch);
            if (gap && !(asRead(i, at) && asRead(prev, got[size_t(glyphOf[size_t(prev)])])))
                return {true, prev, "a word gap is carried to a line end between characters read as joined"};
        }
        const bool standsAsRead = asRead(i, at);
        // Drawn where the layout put it: a glyph before it on its line measured otherwise than the
        // reader advances by moves it (and all after it) away.
        if (!standsAsRead && std::fabs(at.o.x - lay.chars[size_t(i)].x) > std::max(0.4f, 0.08f * size))
            return {true, sameLine ? prev : i, "a glyph is drawn away from where it was laid out"};
        if (sameLine) {
            const Got& before = got[size_t(glyphOf[size_t(prev)])];
            // Two characters that stood side by side as read and stand as far apart now are set
            // as the page set them (kerning, punctuation set close), wherever their line went.
            const Char& a = st.chars[size_t(prev)];
            const Char& b = st.chars[size_t(i)];
            const bool keptApart = a.oidx >= 0 && b.oidx >= 0 && a.oline == b.oline &&
                                   std::fabs((at.o.x - before.o.x) - (b.ox - a.ox)) < 0.05f * size;
            if (!keptApart && !(standsAsRead && asRead(prev, before))) {
                const float prevSize = std::max(1.f, DrawnSize(st.styles[size_t(st.chars[size_t(prev)].style)]));
                // As far as the glyph before advances: a stand-in face's glyph by the font's
                // widths (as the layout measured it), an embedded one by its own.
                const float end = before.g->standIn ? before.o.x + lay.chars[size_t(prev)].w : before.e.x;
                const float dist = at.o.x - end;
                bool gap = false;
                for (int j = prev + 1; j < i; ++j)
                    gap |= IsBlank(st.chars[size_t(j)].ch);
                const bool halfInked = HalfInked(a.ch) || HalfInked(b.ch);
                if (dist < -(halfInked ? 0.55f : 0.15f) * prevSize)
                    return {true, prev, "a glyph is drawn over its neighbour"};
                if (gap && dist < 0.08f * prevSize)
                    return {true, prev, "a word gap is lost"};
            }
        }
        prev = i;
    }
    return {false, -1, ""};
}

} // namespace mupara

using namespace mupara;

// The analyser's side: what the composed objects show, and what a refusal says.

namespace {

// A font's name as the user knows it: without the tag of a subset.
QString ShownFontName(QString name)
{
    if (name.size() > 7 && name[6] == QLatin1Char('+'))
        name = name.mid(7);
    return name;
}

} // namespace

bool MuStructAnalyser::ReadsAsWritten(MuParagraph& p, const Composed& composed)
{
    mupm::Model* model = m_page->ObjectModel();
    pdf_document* doc = m_page->Doc().Pdf();
    pdf_obj* pageObj = m_page->PageObject();
    if (!model || !doc || !pageObj)
        return false;
    fz_context* ctx = mu::Ctx();
    std::set<std::pair<unsigned, int>> own;
    for (const Source& s : p.m_sources)
        own.insert({s.object, s.glyph});
    std::set<unsigned> rewritten;
    std::vector<ShownContent> pieces;
    std::vector<ReadGlyph> kept;
    for (const Rewrite& r : composed.rewrites) {
        rewritten.insert(r.id);
        const mupm::Object* o = model->Find(r.id);
        pieces.push_back(ShownContent{o && o->state ? o->state->ctm : fz_identity, r.body});
        if (o && o->text)
            for (size_t g = 0; g < o->text->glyphs.size(); ++g)
                if (!own.count({r.id, int(g)}))
                    kept.push_back(
                        ReadGlyph{o->text->glyphs[g].text, o->text->glyphs[g].origin, o->text->glyphs[g].end, 0});
    }
    if (composed.addFresh)
        pieces.push_back(ShownContent{fz_identity, composed.fresh.body});
    pdf_obj* res = nullptr;
    mu::TryCall(ctx, [&] { res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources)); });
    std::vector<ReadGlyph> written;
    bool read = ReadShownGlyphs(ctx, doc, res, pieces, written);
    // The paragraph's glyphs in objects not written again stand as the page has them.
    for (const Source& s : p.m_sources) {
        const mupm::Object* o = rewritten.count(s.object) ? nullptr : model->Find(s.object);
        if (!o || !o->text || size_t(s.glyph) >= o->text->glyphs.size())
            continue;
        const mupm::GlyphRec& g = o->text->glyphs[size_t(s.glyph)];
        const std::u32string letters = mupm::LigatureLetters(g.text);
        written.push_back(ReadGlyph{letters.empty() ? g.text : letters, g.origin, g.end, 0});
    }
    const ReadBackFault fault = read ? JudgeReadBack(p.m_state, p.Lay(), kept, written)
                                     : ReadBackFault{true, -1, "the written text is not read"};
    if (!fault.found)
        return true;
    QString font;
    if (fault.at >= 0 && size_t(fault.at) < p.m_state.chars.size()) {
        const Style& s = p.m_state.styles[size_t(p.m_state.chars[size_t(fault.at)].style)];
        if (!s.font.empty()) {
            if (const PageFont* f = m_fonts.Page(s.font))
                font = ShownFontName(f->name);
        } else if (const Face* f = m_fonts.FaceOf(s.face)) {
            font = f->family;
        }
    }
    p.m_refusal = kPdfParaRefusedNotKept;
    p.m_refusalReason = font.isEmpty()
                            ? QStringLiteral("The page's text could not be kept as it was.")
                            : QStringLiteral("The page's text in the font %1 could not be kept as it was.").arg(font);
    return false;
}
