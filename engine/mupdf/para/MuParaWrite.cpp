// Writing a paragraph back. Each text object the paragraph was read from is written again: its
// other glyphs exactly where and as they were (their text matrix, state and codes), the
// paragraph's new text in the first of them, and at the end the state the object left behind, so
// that what follows draws as before. The page is then regenerated.

#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/para/MuParagraph.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

using namespace mupara;

namespace {

constexpr float kItalicSkew = 0.2126f;

// Layout arithmetic leaves tiny remainders where 0 was meant.
std::string Num(float v) { return PdfNumber(std::fabs(v) < 1e-7f ? 0.f : v); }

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + ">";
}

std::string MatrixOps(const fz_matrix& m, const char* op)
{
    return Num(m.a) + " " + Num(m.b) + " " + Num(m.c) + " " + Num(m.d) + " " + Num(m.e) + " " + Num(m.f) + " " + op +
           "\n";
}

// Values that stand for a state category never set.
const char* DefaultOf(int cat)
{
    switch (cat) {
    case mupm::kFillColour:
        return "0 g\n";
    case mupm::kStrokeColour:
        return "0 G\n";
    case mupm::kLineWidth:
        return "1 w\n";
    case mupm::kLineCap:
        return "0 J\n";
    case mupm::kLineJoin:
        return "0 j\n";
    case mupm::kMiter:
        return "10 M\n";
    case mupm::kDash:
        return "[] 0 d\n";
    case mupm::kCharSpace:
        return "0 Tc\n";
    case mupm::kWordSpace:
        return "0 Tw\n";
    case mupm::kHScale:
        return "100 Tz\n";
    case mupm::kLeading:
        return "0 TL\n";
    case mupm::kRise:
        return "0 Ts\n";
    case mupm::kRender:
        return "0 Tr\n";
    default:
        return "";
    }
}

std::string RgbOps(std::uint32_t argb, bool stroke)
{
    return Num(((argb >> 16) & 255) / 255.0f) + " " + Num(((argb >> 8) & 255) / 255.0f) + " " +
           Num((argb & 255) / 255.0f) + (stroke ? " RG\n" : " rg\n");
}

// Tracks the state categories written so far in one text object. Every category starts unknown,
// so rewritten text states its own colour, font and text state instead of inheriting whatever the
// content before it left (which a move, an undo or a removal elsewhere may change).
const char* const kUnknownState = "\x02";
struct Emitter {
    std::string out;
    std::vector<std::string> cats;
    void Set(int cat, const std::string& ops)
    {
        if (cats[size_t(cat)] == ops)
            return;
        if (ops.empty()) {
            out += DefaultOf(cat);
        } else {
            out += ops;
            if (ops.back() != '\n')
                out += '\n';
        }
        cats[size_t(cat)] = ops;
    }
    void SetColour(int spaceCat, int colourCat, const std::string& space, const std::string& colour)
    {
        if (cats[size_t(spaceCat)] != space) {
            if (!space.empty())
                out += space;
            else if (cats[size_t(spaceCat)] == kUnknownState)
                out += spaceCat == mupm::kFillSpace ? "/DeviceGray cs\n" : "/DeviceGray CS\n";
            cats[size_t(spaceCat)] = space;
            cats[size_t(colourCat)] = "\x01"; // a new space resets its colour
        }
        Set(colourCat, colour);
    }
};

struct ParaMarkOut {
    unsigned id;
    float width, height;
    int align;
    bool autoWidth;
    std::vector<int> breaks;
    std::vector<int> joins;
};

std::string NumberList(const std::vector<int>& numbers)
{
    std::string out;
    for (int n : numbers)
        out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

std::string MarkDict(const ParaMarkOut& m)
{
    // Lines wrapped inside a word are named only when there are any.
    const std::string joins = m.joins.empty() ? "" : " /Join [" + NumberList(m.joins) + "]";
    return "/VorelPara <</Id " + std::to_string(m.id) + " /W " + Num(m.width) + " /H " + Num(m.height) + " /Align " +
           std::to_string(m.align) + " /Auto " + (m.autoWidth ? "1" : "0") + " /Br [" + NumberList(m.breaks) + "]" +
           joins + ">> BDC\n";
}

// A paragraph's mark: its id, box and line breaks, read back by the analyser.
ParaMarkOut MarkFor(const MuParagraph& p)
{
    const State& st = p.State();
    const Layout& lay = p.Lay();
    ParaMarkOut mark{p.GetId(), lay.width, lay.height, st.align, st.autoWidth, {}, {}};
    for (size_t k = 0; k < lay.lines.size(); ++k) {
        const Line& ln = lay.lines[k];
        if (ln.end > ln.start && st.chars[size_t(ln.end - 1)].ch == '\n')
            mark.breaks.push_back(int(k));
        // A word too long for the box is wrapped inside it: read back, its two parts must not
        // be parted by a space.
        else if (k + 1 < lay.lines.size() && ln.end > ln.start && st.chars[size_t(ln.end - 1)].ch != ' ' &&
                 !IsHyphen(st.chars[size_t(ln.end - 1)].ch))
            mark.joins.push_back(int(k));
    }
    return mark;
}

ParaMarkOut FromRead(const mupm::ParaMark& m)
{
    return ParaMarkOut{unsigned(m.id), m.width, m.height, m.align, m.autoWidth, m.breaks, m.joins};
}

// The paragraph's new text, for an object shown with transformation `ctm`. Each run (one style on
// one line) is one TJ whose numbers put every glyph where the layout has it: word gaps without a
// space glyph, kerning and justification included. The runs' underlines are drawn after the text
// object (Underlines).
class NewText {
public:
    NewText(MuStructAnalyser& analyser, const MuParagraph& p, bool marked, const std::set<int>& keptLines,
            std::map<std::string, std::string>& faceResource)
        : m_analyser(analyser), m_p(p), m_st(p.State()), m_lay(p.Lay()), m_marked(marked), m_keptLines(keptLines),
          m_faceResource(faceResource), m_ctx(mu::Ctx())
    {
    }
    // Writes the lines of the layout (those of `only`, in their order, when given).
    bool Write(const fz_matrix& ctm, Emitter& em, const std::vector<int>* only = nullptr);
    // The underlines of the lines written since the last call, drawn after their text object.
    std::string TakeUnderlines() { return std::exchange(m_underlines, std::string()); }

private:
    // The run from character `i` of line `ln`: the index after it, -1 when a glyph cannot be shown.
    int WriteRun(const Line& ln, int i, const fz_matrix& ictm, float det, Emitter& em);
    // The text state of a run: font, spacing, rise, colours and rendering (stroked for a bold
    // its font does not have).
    void SetRunState(const Style& s, const std::string& resource, float size, float rise, float ky, float det,
                     Emitter& em);
    void AddUnderline(const Style& s, const Line& ln, float x0, int lastDrawn);
    // Whether space `c` is drawn with a space glyph of a font of the page (its style's): one read
    // with its code, or one the font encodes. A font this editor added is not the page's: a gap
    // drawn in it would keep it on the page after the text typed in it is gone.
    bool PageSpace(const Char& c)
    {
        const Style& s = m_st.styles[size_t(c.style)];
        return !s.font.empty() && !mupara::AddedByEditor(s.font.c_str()) &&
               (!c.code.empty() || !m_analyser.Fonts().Encode(s.font, U' ').empty());
    }
    // Whether a glyph is drawn on line `ln` after character `i`.
    bool InkAfter(const Line& ln, int i) const
    {
        for (int k = i + 1; k < ln.end; ++k) {
            const char32_t c = m_st.chars[size_t(k)].ch;
            if (c == '\n')
                return false;
            if (c != ' ' && !m_lay.chars[size_t(k)].hidden)
                return true;
        }
        return false;
    }

    MuStructAnalyser& m_analyser;
    const MuParagraph& m_p;
    const State& m_st;
    const Layout& m_lay;
    const bool m_marked;
    const std::set<int>& m_keptLines;
    std::map<std::string, std::string>& m_faceResource;
    fz_context* m_ctx;
    std::string m_underlines;
};

bool NewText::Write(const fz_matrix& ctm, Emitter& em, const std::vector<int>* only)
{
    if (m_st.chars.empty())
        return true;
    if (m_marked)
        em.out += MarkDict(MarkFor(m_p));
    const fz_matrix ictm = fz_invert_matrix(ctm);
    const float det = std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
    std::vector<int> all;
    if (!only) {
        for (size_t k = 0; k < m_lay.lines.size(); ++k)
            all.push_back(int(k));
        only = &all;
    }
    for (const int k : *only) {
        const Line& ln = m_lay.lines[size_t(k)];
        if (m_keptLines.count(ln.oline) && ln.same)
            continue;
        int i = ln.start;
        bool drawnBefore = false; // a run of this line was written before `i`
        while (i < ln.end) {
            const Char& c0 = m_st.chars[size_t(i)];
            // A word gap between two runs of a line (another face or style after it) is drawn as
            // its space glyph, as inside a run: a reader of a page that writes its gaps so reads
            // a gap drawn by position alone beside Hangul as none.
            const bool gapBetweenRuns = drawnBefore && c0.ch == ' ' && InkAfter(ln, i);
            if (!IsDrawnIndent(m_st, ln, i) && !gapBetweenRuns &&
                (c0.ch == '\n' || c0.ch == ' ' || m_lay.chars[size_t(i)].hidden)) {
                ++i;
                continue;
            }
            drawnBefore = true;
            i = WriteRun(ln, i, ictm, det, em);
            if (i < 0)
                return false;
        }
    }
    if (m_marked)
        em.out += "EMC\n";
    return true;
}

int NewText::WriteRun(const Line& ln, int i, const fz_matrix& ictm, float det, Emitter& em)
{
    const Char& c0 = m_st.chars[size_t(i)];
    // A word gap that starts a run (between two runs of a line) is drawn as a space of the page's
    // own fonts: its own, or where that has none (one subset of a page's font may hold it, another
    // not), that of the run it stands before. Never of a face this editor added: read again, the
    // gap would keep that face on the page after the text typed in it is gone.
    int runStyle = c0.style;
    if (c0.ch == ' ' && !IsDrawnIndent(m_st, ln, i) && !PageSpace(c0)) {
        runStyle = -1;
        for (int k = i + 1; k < ln.end && runStyle < 0; ++k)
            if (const Char& c = m_st.chars[size_t(k)]; c.ch != ' ') {
                if (c.ch == '\n' || !PageSpace(Char{' ', c.style}))
                    break;
                runStyle = c.style;
            }
        if (runStyle < 0)
            return i + 1; // the next run's position makes the gap
    }
    const Style& s = m_st.styles[size_t(runStyle)];
    std::string resource = s.font;
    if (resource.empty())
        resource = m_faceResource[s.face];
    if (resource.empty())
        return -1;
    Face* face = s.font.empty() ? m_analyser.Fonts().FaceOf(s.face) : nullptr;
    const float size = DrawnSize(s);
    const float kx = std::max(1e-6f, std::hypot(s.lin.a, s.lin.b));
    const float ky = std::max(1e-6f, std::hypot(s.lin.c, s.lin.d));
    // Page points along the line -> TJ units (thousandths of text space, negated).
    const float perPoint = -1000.0f * ky / kx / std::max(1e-6f, size * s.scale);
    const float x0 = m_lay.chars[size_t(i)].x;
    float pen = x0;
    std::string tj = "[";
    int j = i;
    int lastDrawn = i;
    bool drew = false;
    // Spaces before a line break that ends the line draw no glyph: read again, the line end tells
    // what it told before (nothing, beside Hangul), not a gap drawn where the page had none.
    int inkEnd = ln.end;
    if (inkEnd > i && m_st.chars[size_t(inkEnd - 1)].ch == '\n') {
        --inkEnd;
        while (inkEnd > i && m_st.chars[size_t(inkEnd - 1)].ch == ' ')
            --inkEnd;
    }
    for (; j < ln.end; ++j) {
        const Char& c = m_st.chars[size_t(j)];
        if (c.ch == '\n' || (c.ch != ' ' && (c.style != runStyle || c.oy != c0.oy)))
            break;
        if (m_lay.chars[size_t(j)].hidden || (c.ch == ' ' && j >= inkEnd))
            continue;
        // A gap of another font inside the run, where the run's font has no space glyph and its
        // own has: the run ends, and the gap starts the next one in its own font.
        if (j > i && c.ch == ' ' && c.style != runStyle && !face && !PageSpace(Char{' ', runStyle}) && PageSpace(c))
            break;
        std::string code;
        if (face) {
            const int gid = fz_encode_character(m_ctx, face->font, int(c.ch));
            if (gid > 0) {
                code.push_back(char((gid >> 8) & 0xFF));
                code.push_back(char(gid & 0xFF));
            }
        } else if (c.style == runStyle) {
            code = !c.code.empty() ? c.code : m_analyser.Fonts().Encode(s.font, c.ch);
        } else if (c.ch == ' ') {
            code = m_analyser.Fonts().Encode(s.font, c.ch); // a gap of another font, in the run's
        }
        if (code.empty()) {
            if (c.ch == ' ')
                continue; // a word gap without a glyph: the next glyph's position makes it
            return -1;    // never drawn as a missing glyph
        }
        const float gap = m_lay.chars[size_t(j)].x - pen;
        if (std::fabs(gap) > 0.001f)
            tj += Num(gap * perPoint) + " ";
        tj += Hex(code);
        pen = m_lay.chars[size_t(j)].x + m_analyser.Measure(c.ch, s, code);
        lastDrawn = j;
        drew = true;
    }
    // Spaces ending the run belong to the next one.
    while (j > lastDrawn + 1 && m_st.chars[size_t(j - 1)].ch == ' ')
        --j;
    if (!drew)
        return j; // a gap whose font has no space glyph: the next run's position makes it
    tj += "] TJ\n";
    const float rise = DrawnRise(s);
    const fz_point at = fz_transform_point(fz_make_point(x0, ln.baseline + c0.oy), m_st.basis);
    fz_matrix lin = s.lin;
    const bool leaning = std::fabs((s.lin.c * s.lin.a + s.lin.d * s.lin.b)) > 0.05f * ky * std::hypot(s.lin.a, s.lin.b);
    if (s.italic && !leaning && !m_analyser.FontIsItalic(s)) {
        lin.c += s.lin.a / kx * ky * kItalicSkew;
        lin.d += s.lin.b / kx * ky * kItalicSkew;
    }
    // Text space -> user space of the object: the orientation in page space undone by ctm.
    fz_matrix tm = fz_concat(fz_make_matrix(lin.a / ky, lin.b / ky, lin.c / ky, lin.d / ky, at.x, at.y), ictm);
    SetRunState(s, resource, size, rise, ky, det, em);
    em.out += MatrixOps(tm, "Tm");
    em.out += tj;
    if (s.underline)
        AddUnderline(s, ln, x0, lastDrawn);
    return j;
}

void NewText::SetRunState(const Style& s, const std::string& resource, float size, float rise, float ky, float det,
                          Emitter& em)
{
    em.Set(mupm::kFont, "/" + resource + " " + Num(size / 1.0f) + " Tf\n");
    // The run's text space has a unit of one page point across the line (its matrix is the one read,
    // divided by `ky`): spacing and rise read in the page's text space are scaled to it.
    em.Set(mupm::kCharSpace, s.charSpace != 0 ? Num(s.charSpace * ky) + " Tc\n" : std::string());
    em.Set(mupm::kWordSpace, std::string());
    em.Set(mupm::kHScale, s.scale != 1 ? Num(s.scale * 100) + " Tz\n" : std::string());
    em.Set(mupm::kRise, rise != 0 ? Num(rise) + " Ts\n" : std::string());
    const bool synthBold = s.bold && s.render == 0 && !m_analyser.FontIsBold(s);
    const std::string fill = !s.fill.empty() ? s.fill : RgbOps(s.argb, false);
    if (!s.fill.empty() && s.fill.find(" cs") != std::string::npos)
        em.SetColour(mupm::kFillSpace, mupm::kFillColour, s.src.cats[mupm::kFillSpace], s.src.cats[mupm::kFillColour]);
    else {
        em.SetColour(mupm::kFillSpace, mupm::kFillColour, std::string(), fill);
    }
    if (synthBold || s.render == 2) {
        em.SetColour(mupm::kStrokeSpace, mupm::kStrokeColour, std::string(), RgbOps(s.argb, true));
        em.Set(mupm::kLineWidth, Num(s.size * 0.03f / std::max(det, 1e-6f)) + " w\n");
        em.Set(mupm::kRender, "2 Tr\n");
    } else {
        em.Set(mupm::kRender, s.render ? std::to_string(s.render) + " Tr\n" : std::string());
    }
}

void NewText::AddUnderline(const Style& s, const Line& ln, float x0, int lastDrawn)
{
    const Placed& last = m_lay.chars[size_t(lastDrawn)];
    const float x1 = last.x + last.w;
    const float thick = std::max(0.5f, s.size * 0.05f);
    const fz_point a = fz_transform_point(fz_make_point(x0, ln.baseline - s.size * 0.12f), m_st.basis);
    const fz_point b = fz_transform_point(fz_make_point(x1, ln.baseline - s.size * 0.12f), m_st.basis);
    const fz_point n = fz_transform_point(fz_make_point(x0, ln.baseline - s.size * 0.12f - thick), m_st.basis);
    m_underlines += "q\n" + RgbOps(s.argb, false) + Num(a.x) + " " + Num(a.y) + " m " + Num(b.x) + " " + Num(b.y) +
                    " l " + Num(b.x + n.x - a.x) + " " + Num(b.y + n.y - a.y) + " l " + Num(n.x) + " " + Num(n.y) +
                    " l h f\nQ\n";
}

// Whether the paragraph stands elsewhere than where it was read.
bool Moved(const State& st)
{
    const fz_matrix& b0 = st.oBasis;
    return b0.a != st.basis.a || b0.b != st.basis.b || b0.c != st.basis.c || b0.d != st.basis.d || b0.e != st.basis.e ||
           b0.f != st.basis.f;
}

// A paragraph the editor wrote (its lines not kept as read) or one with a typed line break is the
// editor's own: written whole, with a mark that keeps its parts one paragraph when the page is read
// again.
bool WrittenWhole(const State& st, const Layout& lay)
{
    bool typedBreak = false;
    for (const Char& c : st.chars)
        typedBreak |= c.ch == '\n' && c.oidx < 0;
    // A line end kept as read after a line broken anew ends a line short of the margin inside the
    // paragraph, which read again would part it there: the paragraph is marked.
    bool keptBreakAfterNewLine = false;
    for (const Line& ln : lay.lines) {
        if (ln.end <= ln.start)
            continue;
        const Char& last = st.chars[size_t(ln.end - 1)];
        const Char& first = st.chars[size_t(ln.start)];
        keptBreakAfterNewLine |= last.ch == '\n' && last.oidx >= 0 && size_t(last.oline) < st.oLineFirst.size() &&
                                 first.oidx != st.oLineFirst[size_t(last.oline)];
    }
    return !st.kept || typedBreak || keptBreakAfterNewLine;
}

// Lines that stand as they were read keep their glyphs on the page (unless the paragraph moved or
// is written whole); the glyphs of every other line go, and the lines are written anew.
std::set<int> KeptLines(const State& st, const Layout& lay, bool marked)
{
    std::set<int> keptLines;
    if (!marked && !Moved(st))
        for (const Line& ln : lay.lines)
            if (ln.same)
                keptLines.insert(ln.oline);
    return keptLines;
}

// The glyphs that go, by text object.
std::map<unsigned, std::set<int>> RemovedGlyphs(const std::vector<Source>& sources, const std::set<int>& keptLines)
{
    std::map<unsigned, std::set<int>> removed;
    for (const Source& s : sources)
        if (!keptLines.count(s.line))
            removed[s.object].insert(s.glyph);
    return removed;
}

// Where each line written anew goes, by text object and glyph: in place of the first glyph that
// goes of the line it stands for, so that the content draws and reads the paragraph's lines in the
// order it did (a line of a text object of its own stays in it, between the lines kept as read). A
// line with no such glyph (one added below the lines read) follows the line before it. A paragraph
// written whole goes where its first glyph was.
using LinePlaces = std::map<unsigned, std::map<int, std::vector<int>>>;
LinePlaces PlaceLines(mupm::Model& model, const std::vector<Source>& sources,
                      const std::map<unsigned, std::set<int>>& removed, const std::set<int>& keptLines,
                      const Layout& lay, bool marked)
{
    std::map<std::pair<unsigned, int>, int> lineOf;
    for (const Source& s : sources)
        lineOf[{s.object, s.glyph}] = s.line;
    std::map<int, std::pair<unsigned, int>> home; // read line -> its first glyph that goes
    std::pair<unsigned, int> first{0, -1};
    // The objects in the page's drawing order: their places, not every object of the page.
    std::vector<std::pair<int, unsigned>> order;
    for (const auto& [id, glyphs] : removed)
        if (const int at = model.IndexOf(id); at >= 0)
            order.emplace_back(at, id);
    std::sort(order.begin(), order.end());
    for (const auto& [at, id] : order) {
        for (const int g : removed.at(id)) {
            if (first.second < 0)
                first = {id, g};
            const auto line = lineOf.find({id, g});
            if (line != lineOf.end())
                home.emplace(line->second, std::make_pair(id, g));
        }
    }
    LinePlaces places;
    if (first.second < 0)
        return places;
    std::pair<unsigned, int> at = first;
    for (size_t k = 0; k < lay.lines.size(); ++k) {
        const Line& ln = lay.lines[k];
        if (keptLines.count(ln.oline) && ln.same)
            continue;
        const auto h = home.find(ln.oline);
        if (!marked && h != home.end())
            at = h->second;
        places[at.first][at.second].push_back(int(k));
    }
    return places;
}

// Installed faces new characters are shown in: each embedded cut down to what this paragraph shows
// in it. `faceResource` receives each face's resource name; false when one cannot be embedded.
bool EmbedFaces(const State& st, FontCache& fonts, std::map<std::string, std::string>& faceResource)
{
    std::map<std::string, std::u32string> faceChars;
    for (const Char& c : st.chars) {
        const Style& s = st.styles[size_t(c.style)];
        if (s.font.empty() && c.ch != '\n')
            faceChars[s.face] += c.ch;
    }
    for (auto& [file, chars] : faceChars) {
        chars += U" ";
        std::sort(chars.begin(), chars.end());
        chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
        const std::string name = fonts.Embed(file, chars);
        if (name.empty())
            return false;
        faceResource[file] = name;
    }
    return true;
}

// Whether an empty one-space replacement-text span stood after glyph `g` as read: the mark of the
// space a line break took (see mupm::TextData).
bool SpanAfter(const mupm::TextData& td, size_t g)
{
    return std::binary_search(td.lineEndSpaces.begin(), td.lineEndSpaces.end(), int(g));
}

// Writes that span again after glyph `g` written as read, so its line still reads with that space.
void WriteSpanAfter(const mupm::TextData& td, size_t g, std::string& out)
{
    if (SpanAfter(td, g))
        out += "/Span <</ActualText <FEFF0020>>> BDC EMC\n";
}

// Whether glyph `g` stood alone in a replacement-text span of its own letters as read (cairo's
// mark of a ligature; see mupm::TextData).
bool LettersSpanned(const mupm::TextData& td, size_t g)
{
    return std::binary_search(td.letterSpans.begin(), td.letterSpans.end(), int(g));
}

// Opens that span again for a glyph written as read, so that it still reads as its letters.
std::string LetterSpanOpen(const std::u32string& letters)
{
    std::string utf16 = "\xFE\xFF";
    for (const char16_t unit : QString::fromStdU32String(letters).toStdU16String()) {
        utf16.push_back(char(unit >> 8));
        utf16.push_back(char(unit & 0xFF));
    }
    return "/Span <</ActualText " + Hex(utf16) + ">> BDC\n";
}

// The marked content glyphs kept as read stood in, written again around them as they are written:
// the span of one space after a line's last glyph and the span of a ligature's letters (cairo's),
// and marked content held with its glyphs (a cluster's replacement text). A show of kept glyphs
// neither starts nor ends inside one of them unless the span goes on around the next show.
class KeptSpans {
public:
    explicit KeptSpans(const mupm::TextData& td) : m_td(td) {}
    // Whether a held span would be cut: one of its glyphs goes while another stays.
    bool Cut(const std::set<int>& gone) const
    {
        for (const mupm::TextData::HeldSpan& span : m_td.heldSpans) {
            const auto from = gone.lower_bound(span.first);
            if (from != gone.end() && *from < span.end)
                return true;
        }
        return false;
    }
    bool Inside() const { return m_held || m_letters; }
    // Opens what glyph `g`, about to be written, starts.
    void Open(size_t g, std::string& out)
    {
        if (LettersSpanned(m_td, g)) {
            out += LetterSpanOpen(m_td.glyphs[g].text);
            m_letters = true;
        } else if (const mupm::TextData::HeldSpan* span = m_td.HeldSpanOf(int(g)); span && span->first == int(g)) {
            out += span->open;
            if (out.back() != '\n')
                out += '\n';
            m_held = span;
        }
    }
    // Whether glyph `h` may be shown in the show of the glyph before it.
    bool Continues(size_t h) const
    {
        return !SpanAfter(m_td, h - 1) && !LettersSpanned(m_td, h - 1) && !LettersSpanned(m_td, h) &&
               m_td.HeldSpanOf(int(h)) == m_td.HeldSpanOf(int(h - 1));
    }
    // Closes what glyph `last`, the last one written, ends.
    void Close(size_t last, std::string& out)
    {
        if (m_letters)
            out += "EMC\n";
        m_letters = false;
        if (m_held && int(last) + 1 == m_held->end) {
            out += "EMC\n";
            m_held = nullptr;
        }
        WriteSpanAfter(m_td, last, out);
    }

private:
    const mupm::TextData& m_td;
    const mupm::TextData::HeldSpan* m_held = nullptr;
    bool m_letters = false;
};

// Writes glyphs kept as read from glyph `g` on, while `more` holds for each and the state stays,
// as one show from text matrix `tm`; returns the glyph after the last one written. The glyphs of
// one array of the page stay in one array with the numbers that stood between its strings, so
// that every reader places them by its own width table as it placed the original: a reader that
// keeps a font's widths to whole thousandths and one that keeps their fractions each see them
// where they saw them (a matrix per string would fix where one of them sees them).
template <class More>
size_t WriteKeptShow(const mupm::TextData& td, size_t g, const fz_matrix& tm, More more, std::string& out)
{
    const mupm::GlyphRec& first = td.glyphs[g];
    std::string array, codes;
    size_t h = g;
    for (; h < td.glyphs.size() && more(h) && td.glyphs[h].style == first.style; ++h) {
        const mupm::GlyphRec& glyph = td.glyphs[h];
        if (glyph.piece != td.glyphs[h == g ? g : h - 1].piece) {
            if (glyph.show != first.show)
                break;
            array += Hex(codes);
            codes.clear();
            if (glyph.adjust != 0)
                array += " " + Num(glyph.adjust) + " ";
        }
        codes += glyph.code;
    }
    out += MatrixOps(tm, "Tm");
    out += array.empty() ? Hex(codes) + " Tj\n" : "[" + array + Hex(codes) + "] TJ\n";
    return h;
}

// Writes the glyphs of a text object that stay, exactly where and as they were (their text matrix,
// state and codes), with the new text (when `dest`) in place of the first glyph it replaces; false
// when the new text cannot be written.
bool WriteKeptGlyphs(const mupm::TextData& td, const std::set<int>& gone, const std::map<int, std::vector<int>>& lines,
                     const mupm::GState& state, NewText& text, Emitter& em)
{
    KeptSpans spans(td);
    if (spans.Cut(gone))
        return false;
    int openMark = 0;
    size_t g = 0;
    while (g < td.glyphs.size()) {
        if (gone.count(int(g))) {
            // New lines take the place of the first glyph they replace, so that they are drawn
            // and read in the order the old text was.
            const auto here = lines.find(int(g));
            if (here != lines.end()) {
                if (openMark)
                    em.out += "EMC\n";
                openMark = 0;
                if (!text.Write(state.ctm, em, &here->second))
                    return false;
            }
            ++g;
            continue;
        }
        const mupm::GlyphRec& first = td.glyphs[g];
        if (first.mark != openMark) {
            if (spans.Inside())
                return false; // a paragraph mark would cross a span
            if (openMark)
                em.out += "EMC\n";
            if (first.mark)
                em.out += MarkDict(FromRead(td.marks[size_t(first.mark - 1)]));
            openMark = first.mark;
        }
        const mupm::TextStyle& ts = td.styles[size_t(first.style)];
        for (int cat = 0; cat < mupm::kStateCount; ++cat)
            if (cat != mupm::kFillSpace && cat != mupm::kStrokeSpace && cat != mupm::kFillColour &&
                cat != mupm::kStrokeColour)
                em.Set(cat, ts.cats[size_t(cat)]);
        em.SetColour(mupm::kFillSpace, mupm::kFillColour, ts.cats[mupm::kFillSpace], ts.cats[mupm::kFillColour]);
        em.SetColour(mupm::kStrokeSpace, mupm::kStrokeColour, ts.cats[mupm::kStrokeSpace],
                     ts.cats[mupm::kStrokeColour]);
        const size_t from = g;
        spans.Open(g, em.out);
        g = WriteKeptShow(
            td, g, first.tm,
            [&](size_t h) {
                return !gone.count(int(h)) && td.glyphs[h].mark == first.mark && (h == from || spans.Continues(h));
            },
            em.out);
        spans.Close(g - 1, em.out);
    }
    if (spans.Inside())
        return false;
    if (openMark)
        em.out += "EMC\n";
    return true;
}

// The state the object left behind, so that what follows draws as before.
void WriteEndState(const mupm::TextData& td, Emitter& em)
{
    for (int cat = 0; cat < mupm::kStateCount; ++cat)
        if (cat != mupm::kFillSpace && cat != mupm::kStrokeSpace && cat != mupm::kFillColour &&
            cat != mupm::kStrokeColour && size_t(cat) < td.endCats.size())
            em.Set(cat, td.endCats[size_t(cat)]);
    if (td.endCats.size() == size_t(mupm::kStateCount)) {
        em.SetColour(mupm::kFillSpace, mupm::kFillColour, td.endCats[mupm::kFillSpace], td.endCats[mupm::kFillColour]);
        em.SetColour(mupm::kStrokeSpace, mupm::kStrokeColour, td.endCats[mupm::kStrokeSpace],
                     td.endCats[mupm::kStrokeColour]);
    }
}

// The written content read back into a rewrite: its canonical body, text and bounds. An unreadable
// result is a failure like the library's own: noted in the handler and answered after the library's
// error frame, never thrown through it from a C++ handler.
bool RecordRewrite(fz_context* ctx, pdf_document* doc, pdf_obj* res, const mupm::GState& state,
                   const std::string& content, Rewrite& pend)
{
    bool readable = true;
    const bool ok = mu::TryCall(ctx, [&] {
        try {
            pend.text = mupm::RecordText(ctx, doc, res, state, content, &pend.body, &pend.bounds);
        } catch (const mu::Error&) {
            readable = false;
        }
    });
    return ok && readable;
}

// A new text object on top for a paragraph drawn by none yet.
bool ComposeFresh(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, MuPage* page, NewText& newText,
                  mupm::Object& fresh)
{
    pdf_obj* res = nullptr;
    Emitter em;
    em.cats.assign(size_t(mupm::kStateCount), kUnknownState);
    em.out = "BT\n";
    if (!newText.Write(fz_identity, em))
        return false;
    em.out += "ET\n" + newText.TakeUnderlines();
    std::string canonical;
    fz_rect bounds = fz_empty_rect;
    std::shared_ptr<const mupm::TextData> text;
    const mupm::GState none;
    bool readable = true;
    const bool recorded = mu::TryCall(ctx, [&] {
        try {
            // The page's resources now hold the fonts the text names.
            res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
            text = mupm::RecordText(ctx, doc, res, none, em.out, &canonical, &bounds);
        } catch (const mu::Error&) {
            readable = false;
        }
    });
    if (!recorded || !readable)
        return false;
    fresh.kind = mupm::Kind::Text;
    fresh.body = canonical;
    fresh.text = text;
    fresh.bounds = bounds;
    fresh.excluded = QStringLiteral("Text is edited as paragraphs.");
    fresh.home = page;
    fresh.id = page->NewObjectId();
    return true;
}

} // namespace

bool MuStructAnalyser::Compose(MuParagraph& p, Composed& out)
{
    if (!m_page)
        return false;
    mupm::Model* model = m_page->ObjectModel();
    pdf_document* doc = m_page->Doc().Pdf();
    pdf_obj* pageObj = m_page->PageObject();
    if (!model || !doc || !pageObj)
        return false;
    m_fonts.Reset(doc, pageObj);
    fz_context* ctx = mu::Ctx();
    // The page may have been read again (after saving, or a change elsewhere): find the
    // paragraph's glyphs anew before writing.
    for (const Source& s : p.m_sources) {
        const mupm::Object* o = model->Find(s.object);
        if (!o || !o->text || size_t(s.glyph) >= o->text->glyphs.size()) {
            const bool keep = p.m_modified;
            p.m_modified = true;
            Reanalyse();
            p.m_modified = keep;
            break;
        }
    }
    const State& st = p.m_state;
    const bool marked = WrittenWhole(st, p.Lay());
    const std::set<int> keptLines = KeptLines(st, p.Lay(), marked);
    // The objects the paragraph came from, and where in them its new lines go.
    std::map<unsigned, std::set<int>> removed = RemovedGlyphs(p.m_sources, keptLines);
    const LinePlaces places = PlaceLines(*model, p.m_sources, removed, keptLines, p.Lay(), marked);
    std::map<std::string, std::string> faceResource;
    if (!EmbedFaces(st, m_fonts, faceResource))
        return false;
    NewText text(*this, p, marked, keptLines, faceResource);

    // Each source object written again; a paragraph without one gets a new object on top.
    pdf_obj* res = nullptr;
    mu::TryCall(ctx, [&] { res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources)); });
    for (auto& [id, gone] : removed) {
        const mupm::Object* o = model->Find(id);
        if (!o || !o->text)
            return false;
        static const mupm::GState kNoState;
        const mupm::GState& state = o->state ? *o->state : kNoState;
        Emitter em;
        em.cats.assign(size_t(mupm::kStateCount), kUnknownState);
        em.out = "BT\n";
        static const std::map<int, std::vector<int>> kNoLines;
        const auto lines = places.find(id);
        if (!WriteKeptGlyphs(*o->text, gone, lines == places.end() ? kNoLines : lines->second, state, text, em))
            return false;
        WriteEndState(*o->text, em);
        em.out += "ET\n";
        em.out += text.TakeUnderlines();
        Rewrite pend{id, {}, nullptr, fz_empty_rect};
        if (!RecordRewrite(ctx, doc, res, state, em.out, pend))
            return false;
        out.rewrites.push_back(std::move(pend));
    }
    if (places.empty() && !st.chars.empty() && p.m_sources.empty()) {
        if (!ComposeFresh(ctx, doc, pageObj, m_page, text, out.fresh))
            return false;
        out.addFresh = true;
    }
    return true;
}

bool MuStructAnalyser::Write(MuParagraph& p)
{
    if (!m_page)
        return false;
    DocChange change(m_page->DocMutex());
    // While earlier writes left the page unread, only a paragraph they did not touch is written;
    // another keeps the page and itself as they were.
    if (m_unread.any && !StillAsRead(p)) {
        p.TakeBack();
        return false;
    }
    // Only the paragraph written is read again where nothing else changed the page since its read.
    bool alone = false;
    if (p.m_moveOnly) {
        alone = ReadIsCurrent();
        if (!StageMoves({&p}))
            return false;
    } else {
        Composed composed;
        if (!Compose(p, composed))
            return false;
        // Read back before it is kept: a page the layout does not understand is left as it was.
        if (!ReadsAsWritten(p, composed)) {
            PruneFonts(&p);
            return false;
        }
        alone = ReadIsCurrent();
        if (!Apply(p, composed))
            return false;
    }
    p.m_modified = true; // Finish keeps no fonts for it and marks it written
    return Finish(&p, alone);
}

bool MuStructAnalyser::StageMoves(const std::vector<MuParagraph*>& moved)
{
    mupm::Model* model = m_page ? m_page->ObjectModel() : nullptr;
    pdf_document* doc = m_page ? m_page->Doc().Pdf() : nullptr;
    pdf_obj* pageObj = m_page ? m_page->PageObject() : nullptr;
    if (!model || !doc || !pageObj)
        return false;
    fz_context* ctx = mu::Ctx();
    // Every glyph of the moved paragraphs, read against the model as it is now: each text object
    // is written once, with all the moves in it.
    std::map<unsigned, std::map<int, const MuParagraph*>> owners;
    for (const MuParagraph* p : moved)
        for (const Source& src : p->m_sources)
            owners[src.object][src.glyph] = p;
    std::map<const MuParagraph*, ParaMarkOut> marks;
    for (const MuParagraph* p : moved)
        marks.emplace(p, MarkFor(*p));
    pdf_obj* res = nullptr;
    mu::TryCall(ctx, [&] { res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources)); });
    std::vector<Rewrite> rewrites;
    for (const auto& [id, mine] : owners) {
        const mupm::Object* o = model->Find(id);
        if (!o || !o->text)
            return false;
        static const mupm::GState kNoState;
        const mupm::GState& state = o->state ? *o->state : kNoState;
        const mupm::TextData& td = *o->text;
        const fz_matrix ictm = fz_invert_matrix(state.ctm);
        // A named reference: lambdas cannot capture a structured binding with every compiler.
        const auto& glyphOwners = mine;
        auto owner = [&](size_t i) -> const MuParagraph* {
            const auto it = glyphOwners.find(int(i));
            return it == glyphOwners.end() ? nullptr : it->second;
        };
        // Marks: the glyph's own, else (moved text not marked yet) its paragraph's, as -1 - index.
        std::vector<const MuParagraph*> order(moved.begin(), moved.end());
        auto markOf = [&](size_t i) {
            const MuParagraph* p = owner(i);
            if (!p || td.glyphs[i].mark != 0)
                return td.glyphs[i].mark;
            return -1 - int(std::find(order.begin(), order.end(), p) - order.begin());
        };
        Emitter em;
        em.cats.assign(size_t(mupm::kStateCount), kUnknownState);
        em.out = "BT\n";
        KeptSpans spans(td);
        int openMark = 0;
        size_t g = 0;
        while (g < td.glyphs.size()) {
            const mupm::GlyphRec& first = td.glyphs[g];
            const MuParagraph* p = owner(g);
            const int mark = markOf(g);
            if (mark != openMark) {
                if (spans.Inside())
                    return false; // a paragraph mark would cross a span
                if (openMark)
                    em.out += "EMC\n";
                if (mark > 0)
                    em.out += MarkDict(FromRead(td.marks[size_t(mark - 1)]));
                else if (mark < 0)
                    em.out += MarkDict(marks.at(order[size_t(-1 - mark)]));
                openMark = mark;
            }
            const mupm::TextStyle& ts = td.styles[size_t(first.style)];
            for (int cat = 0; cat < mupm::kStateCount; ++cat)
                if (cat != mupm::kFillSpace && cat != mupm::kStrokeSpace && cat != mupm::kFillColour &&
                    cat != mupm::kStrokeColour)
                    em.Set(cat, ts.cats[size_t(cat)]);
            em.SetColour(mupm::kFillSpace, mupm::kFillColour, ts.cats[mupm::kFillSpace], ts.cats[mupm::kFillColour]);
            em.SetColour(mupm::kStrokeSpace, mupm::kStrokeColour, ts.cats[mupm::kStrokeSpace],
                         ts.cats[mupm::kStrokeColour]);
            fz_matrix tm = first.tm;
            if (p) {
                const fz_point shift = fz_transform_vector(p->m_shift, ictm);
                tm.e += shift.x;
                tm.f += shift.y;
            }
            const size_t from = g;
            spans.Open(g, em.out);
            g = WriteKeptShow(
                td, g, tm,
                [&](size_t h) { return owner(h) == p && markOf(h) == mark && (h == from || spans.Continues(h)); },
                em.out);
            spans.Close(g - 1, em.out);
        }
        if (spans.Inside())
            return false;
        if (openMark)
            em.out += "EMC\n";
        for (int cat = 0; cat < mupm::kStateCount; ++cat)
            if (cat != mupm::kFillSpace && cat != mupm::kStrokeSpace && cat != mupm::kFillColour &&
                cat != mupm::kStrokeColour && size_t(cat) < td.endCats.size())
                em.Set(cat, td.endCats[size_t(cat)]);
        if (td.endCats.size() == size_t(mupm::kStateCount)) {
            em.SetColour(mupm::kFillSpace, mupm::kFillColour, td.endCats[mupm::kFillSpace],
                         td.endCats[mupm::kFillColour]);
            em.SetColour(mupm::kStrokeSpace, mupm::kStrokeColour, td.endCats[mupm::kStrokeSpace],
                         td.endCats[mupm::kStrokeColour]);
        }
        em.out += "ET\n";
        Rewrite pend{id, {}, nullptr, fz_empty_rect};
        const bool ok = mu::TryCall(ctx, [&] {
            // The throw waits until the catch block has ended: a jump out of it would never free
            // the caught exception.
            bool readable = true;
            try {
                pend.text = mupm::RecordText(ctx, doc, res, state, em.out, &pend.body, &pend.bounds);
            } catch (const mu::Error&) {
                readable = false;
            }
            if (!readable)
                fz_throw(ctx, FZ_ERROR_GENERIC, "text not readable");
        });
        if (!ok)
            return false;
        rewrites.push_back(std::move(pend));
    }
    for (Rewrite& pend : rewrites) {
        if (!model->SetTextBody(pend.id, pend.body, pend.text))
            return false;
        if (mupm::Object* o = model->Edit(pend.id))
            o->bounds = pend.bounds;
    }
    model->MarkDirty();
    for (MuParagraph* p : moved) {
        p->m_moveOnly = false;
        p->m_shift = fz_make_point(0, 0);
        p->m_modified = false;
    }
    return true;
}

bool MuStructAnalyser::Stage(MuParagraph& p)
{
    if (p.m_moveOnly)
        return StageMoves({&p});
    Composed composed;
    return Compose(p, composed) && Apply(p, composed);
}

bool MuStructAnalyser::Apply(MuParagraph& p, Composed& composed)
{
    mupm::Model* model = m_page->ObjectModel();
    if (!model)
        return false;
    // Everything is ready: change the model.
    std::vector<unsigned> emptied;
    for (Rewrite& pend : composed.rewrites) {
        if (!model->SetTextBody(pend.id, pend.body, pend.text))
            return false;
        if (mupm::Object* o = model->Edit(pend.id))
            o->bounds = pend.bounds;
        // When paragraphs are deleted, a text object left without glyphs is no object any more: it
        // goes, and the state it set is still written at its place for what follows. Text the
        // editor added (on top of the page) goes whenever it is emptied, with the fonts it named.
        // (Other edits keep emptied objects of the page: their undo puts them back by id.)
        const mupm::Object* o = model->Find(pend.id);
        if (pend.text && pend.text->glyphs.empty() && (m_dropEmptied || (o && o->anchor < 0)))
            emptied.push_back(pend.id);
    }
    model->RemoveMany(emptied);
    if (composed.addFresh)
        model->AddDetached(std::move(composed.fresh), true);
    if (!composed.rewrites.empty() || composed.addFresh)
        model->MarkDirty();
    const std::vector<fz_point> starts = p.LineStarts();
    if (!starts.empty())
        m_pins[p.m_id] = starts.front();
    p.m_modified = false;
    return true;
}

std::shared_ptr<const std::string> MuStructAnalyser::PruneFonts(const MuParagraph* written)
{
    mupm::Model* model = m_page->ObjectModel();
    // Only the text of objects changed since the last write is made again.
    std::shared_ptr<const std::string> content = model->Serialize();
    m_fonts.Prune([&](const std::set<std::string>& added) {
        // Fonts the content names without showing a glyph in them (state left for what follows)
        // are in use too.
        std::set<std::string> used = model->FontsInUse(added);
        for (const MuParagraph* other : m_list) // fonts chosen for text not committed yet stay
            if (other->m_modified && other != written) {
                for (const Char& c : other->m_state.chars)
                    used.insert(other->m_state.styles[size_t(c.style)].font);
                if (!other->m_state.styles.empty()) // an empty box types in its first style
                    used.insert(other->m_state.styles.front().font);
            }
        return used;
    });
    return content;
}

bool MuStructAnalyser::Finish(MuParagraph* written, bool alone, MuParagraph* restored)
{
    if (!m_page->ObjectModel())
        return false;
    if (!m_page->Regenerate(PruneFonts(written)))
        return false;
    if (written)
        written->m_modified = false;
    if (alone && written && ReadAlone(*written, true))
        return true;
    if (restored && ReadAlone(*restored, false))
        return true;
    if (written && m_readAside) {
        // Left unread for a read aside: the paragraph written and its text objects as they were
        // read are no longer the page's.
        m_unread.any = true;
        m_unread.paragraphs.insert(written->m_id);
        for (const Source& s : written->m_sources)
            m_unread.objects.insert(s.object);
        m_unread.edition = m_page->GetContentEdition();
        m_unread.last = written->m_id;
        m_read.current = false;
        return true;
    }
    return Reanalyse(written);
}
