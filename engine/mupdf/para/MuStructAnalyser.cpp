// Finding a page's paragraphs: the glyphs of its text objects, in content order, are joined into
// lines (same direction and baseline, no large gap), and lines into paragraphs (same direction,
// similar size, regular baseline steps, overlapping extent). Paragraphs the editor wrote carry a
// mark with their id, box and hard breaks, and are found again exactly.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuListDisposal.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuRecordingRun.h"
#include "engine/mupdf/para/MuParaCjk.h"
#include "engine/mupdf/para/MuParaHyphens.h"
#include "engine/mupdf/para/MuParaLookalike.h"
#include "engine/mupdf/para/MuParaPageRead.h"
#include "engine/mupdf/para/MuParagraph.h"
#include "platform/LockReports.h"
#include "platform/Rounding.h"
#include <QChar>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

using namespace mupara;

namespace {

constexpr float kItalicSkew = 0.2126f; // tan 12 degrees

struct PGlyph {
    const mupm::Object* obj;
    const mupm::GlyphRec* g;
    const mupm::TextStyle* st;
    int index;
    int markId;
    fz_point dir, up;
    float size; // page points
    QString problem;
};

struct PLine {
    std::vector<PGlyph> glyphs;
    fz_point origin; // first glyph origin
    fz_point start;  // the same before the line settles on its baseline: glyphs are joined against it
    fz_point dir, up;
    float size = 0;
    float x0 = 0, x1 = 0; // along dir from origin: where the first glyph starts, the last with ink ends
    float gapsEnd = 0;    // where word gaps drawn after the last glyph with ink end
    int markId = 0;
    float firstWordEnd = 0;       // along dir from origin
    bool label = false;           // starts with a list label (bullet, number, letter)
    float textX0 = 0;             // where the text after a label starts
    bool written = false;         // a line of the paragraph just written
    std::vector<PGlyph> readings; // ruby set above its words (see AttachReadings)
    bool stretched = false;       // a stretched line's pieces were joined into it (JoinStretchedLines)
    bool piecesFollow = false;    // lines on its baseline follow it, joined or not
    float piecesEnd = 0;          // where the last of them ends (along the line)
};

// A glyph drawn for a word gap. Some producers map their space glyph to a tab in the font's
// ToUnicode map; it is read as the space it stands for and written back with its own code.
bool IsGapGlyph(const mupm::GlyphRec& g) { return g.text == U" " || g.text == U"\t"; }

fz_point Sub(fz_point a, fz_point b) { return fz_make_point(a.x - b.x, a.y - b.y); }
float Dot(fz_point a, fz_point b) { return a.x * b.x + a.y * b.y; }

// Where a glyph stands on its line: its origin less its rise (Ts), so that a mark raised by the
// text state reads on the baseline of the text around it, and a line that starts with one is not
// read as raised.
fz_point BaseOrigin(const mupm::GlyphRec& g, const mupm::TextStyle& st, const fz_matrix& ctm)
{
    if (st.rise == 0)
        return g.origin;
    const fz_point r = fz_transform_vector(fz_make_point(0, st.rise), fz_concat(g.tm, ctm));
    return fz_make_point(g.origin.x - r.x, g.origin.y - r.y);
}

bool IsBullet(char32_t c)
{
    return c == 0x2022 || c == 0x25E6 || c == 0x25AA || c == 0x25CF || c == 0x25A0 || c == 0x2023 || c == 0x2043 ||
           c == 0x2013 || c == 0x2014 || c == 0x00B7 || c == '*' || c == '-' || c == 0x2219 || c == 0xF0B7;
}

// "1.", "2)", "a.", "(iv)", "A." and the like: a short number or letter closed by a dot or bracket.
bool IsNumberLabel(const std::u32string& w)
{
    if (w.size() < 2 || w.size() > 6)
        return false;
    const char32_t last = w.back();
    if (last != '.' && last != ')')
        return false;
    size_t i = w.front() == '(' ? 1 : 0;
    if (i >= w.size() - 1)
        return false;
    bool digits = true, letters = true;
    for (size_t k = i; k + 1 < w.size(); ++k) {
        digits &= w[k] >= '0' && w[k] <= '9';
        letters &= QChar::isLetter(w[k]);
    }
    return digits || (letters && w.size() - 1 - i <= 4);
}

// The first word of a line (its end) and whether it is a list label with text after it.
void FindFirstWord(PLine& l)
{
    std::u32string word;
    size_t k = 0;
    const fz_point o = l.origin;
    l.firstWordEnd = l.x1;
    for (; k < l.glyphs.size(); ++k) {
        const PGlyph& g = l.glyphs[k];
        if (IsGapGlyph(*g.g))
            break;
        if (k > 0) {
            const float prevEnd = Dot(Sub(l.glyphs[k - 1].g->end, o), l.dir);
            if (Dot(Sub(g.g->origin, o), l.dir) - prevEnd > 0.2f * std::max(g.size, 1.0f))
                break;
        }
        word += g.g->text;
        l.firstWordEnd = Dot(Sub(g.g->end, o), l.dir);
    }
    while (k < l.glyphs.size() && IsGapGlyph(*l.glyphs[k].g))
        ++k;
    const bool label = (word.size() == 1 && IsBullet(word[0])) || IsNumberLabel(word);
    l.label = label && k < l.glyphs.size();
    l.textX0 = k < l.glyphs.size() ? Dot(Sub(l.glyphs[k].g->origin, o), l.dir) : l.x1;
}

bool RightToLeft(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}
bool Combining(char32_t c)
{
    const auto cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

QString MoreThanTextReason()
{
    return QStringLiteral("The text object also holds tags, replacement text, graphics or state changes that editing "
                          "would lose.");
}
QString RightToLeftReason() { return QStringLiteral("Right-to-left text cannot be edited."); }

bool HasRightToLeft(const std::u32string& text) { return std::any_of(text.begin(), text.end(), RightToLeft); }

QString ProblemOf(const mupm::Object& o, int index, const mupm::TextStyle& st, float size, fz_point dir,
                  const fz_matrix& lin)
{
    const mupm::GlyphRec& g = o.text->glyphs[size_t(index)];
    if (!o.textBlocked.isEmpty())
        return o.textBlocked;
    if (o.text->clips)
        return QStringLiteral("The text is used as a clipping path.");
    // Right-to-left text is refused for its direction whatever else its object holds.
    if (HasRightToLeft(g.text))
        return RightToLeftReason();
    // Marked content around the glyph that says more than it shows (a cluster's replacement text)
    // refuses its paragraph; the object's other paragraphs are edited around it.
    if (o.text->foreign || o.text->HeldSpanOf(index))
        return MoreThanTextReason();
    if (st.fontKind == mupm::FontKind::Type3)
        return QStringLiteral("The text uses a Type 3 font.");
    if (st.vertical)
        return QStringLiteral("Vertical text cannot be edited.");
    if (st.render == 3)
        return QStringLiteral("The text is invisible (for example recognised text over a scanned image).");
    // The object is written again under one transformation: a change inside it refuses all its text.
    if (g.ctmMoved || o.text->transformed)
        return QStringLiteral("The text changes its transformation inside a text object.");
    if (!(size > 0.01f) || !std::isfinite(size) || size > 5000 || !(std::fabs(st.scale) > 0.01f) ||
        std::fabs(st.scale) > 10 || std::fabs(st.charSpace) > 10 * std::fabs(st.size) + 10)
        return QStringLiteral("The text has an unusual size, scaling or spacing.");
    if (!st.cats.empty() && st.cats[mupm::kFillColour].find('/') != std::string::npos)
        return QStringLiteral("The text is painted with a pattern.");
    for (char32_t c : g.text) {
        if (c == 0xFFFD)
            return QStringLiteral("The font has no usable encoding or ToUnicode map for its characters.");
        if (Combining(c))
            return QStringLiteral("Text with combining marks cannot be edited.");
    }
    // The text's up direction must stand at a right angle to its baseline (or lean as the
    // editor's own italics do).
    const float ul = std::hypot(lin.c, lin.d);
    if (ul > 0) {
        const float lean = (lin.c * dir.x + lin.d * dir.y) / ul;
        if (std::fabs(lean) > 0.02f && std::fabs(std::fabs(lean) - std::sin(std::atan(kItalicSkew))) > 0.02f)
            return QStringLiteral("Skewed text cannot be edited.");
        const float cross = dir.x * lin.d - dir.y * lin.c;
        if (cross <= 0)
            return QStringLiteral("Mirrored text cannot be edited.");
    }
    return {};
}

// Calls `take(token, number)` for each blank-separated token of content operators: `number` is
// the token's value when it is a number, else null; `take` returns false to stop.
template <class F> void ForEachToken(const std::string& ops, F take)
{
    size_t i = 0;
    while (i < ops.size()) {
        while (i < ops.size() && std::isspace(static_cast<unsigned char>(ops[i])))
            ++i;
        size_t j = i;
        while (j < ops.size() && !std::isspace(static_cast<unsigned char>(ops[j])))
            ++j;
        if (j == i)
            break;
        const std::string tok = ops.substr(i, j - i);
        i = j;
        char* end = nullptr;
        const float v = std::strtof(tok.c_str(), &end);
        if (!take(tok, end && *end == 0 ? &v : nullptr))
            break;
    }
}

std::uint32_t ColourOf(const std::string& fill)
{
    // The last operator and its operands: g, rg, k (device colours); anything else shows black.
    std::vector<float> nums;
    ForEachToken(fill, [&](const std::string& op, const float* number) {
        if (number)
            nums.push_back(*number);
        else if (op != "g" && op != "rg" && op != "k" && op != "sc" && op != "scn")
            nums.clear();
        return true;
    });
    auto c8 = [](float v) { return RoundToWhole<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255); };
    float r = 0, g = 0, b = 0;
    if (nums.size() == 1)
        r = g = b = nums[0];
    else if (nums.size() == 3)
        r = nums[0], g = nums[1], b = nums[2];
    else if (nums.size() == 4)
        r = (1 - nums[0]) * (1 - nums[3]), g = (1 - nums[1]) * (1 - nums[3]), b = (1 - nums[2]) * (1 - nums[3]);
    return 0xFF000000u | (c8(r) << 16) | (c8(g) << 8) | c8(b);
}

// Remembers the lines as read, so that an edit keeps them where it can (see the layout).
void KeepLines(State& st)
{
    st.kept = !st.chars.empty();
    st.oBasis = st.basis;
    std::vector<float> gaps;
    for (size_t i = 0; i < st.chars.size(); ++i) {
        Char& c = st.chars[i];
        c.oidx = int(i);
        c.ostyle = c.style;
        const size_t line = size_t(std::max(c.oline, 0));
        if (st.oLineX0.size() <= line) {
            st.oLineX0.resize(line + 1, c.ox);
            st.oLineFirst.resize(line + 1, int(i));
            st.oLineCount.resize(line + 1, 0);
        }
        ++st.oLineCount[line];
        if (c.ch == ' ' && i + 1 < st.chars.size() && st.chars[i + 1].oline == c.oline)
            gaps.push_back(st.chars[i + 1].ox - c.ox);
    }
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
        st.spaceWidth = gaps[gaps.size() / 2];
    } else if (!st.styles.empty()) {
        st.spaceWidth = st.styles.front().size * 0.3f;
    }
}

struct PGroup {
    std::vector<PLine*> lines;
    float step = 0;
    int markId = 0;
    float contX0 = 0; // where continuation lines start (from the second line on)
    float right = 0;  // the right edge so far
};

// What a group of lines reads as (see ReadParagraph).
struct PRead {
    State st;
    std::vector<Source> sources;
    QString reason;
    // Line ends the page wrote no space at, before Hangul: whether one left room for the next
    // line's first syllable (the page broke there at a word gap it did not write: it breaks at its
    // gaps alone), and whether one between two syllables ended a line as full as a break inside
    // a word would leave it.
    bool roomyHangulEnd = false, fullHangulEnd = false;
};

// The widest gap, in the font's size, between a line and text of another text object after it that
// still joins it: three or four word gaps.
constexpr float kLabelGap = 1.0f;

// A line stands on the baseline most of its glyphs share: one that starts with a raised mark (a
// footnote's number moved up, not set with a rise) keeps the mark raised above it, so that the
// mark stays raised and the words stay on the baseline wherever a new break puts them.
void SettleOnBaseline(PLine& l)
{
    std::map<long, int> heights; // hundredths of a point above the first glyph's baseline
    for (const PGlyph& g : l.glyphs) {
        const fz_matrix ctm = g.obj->state ? g.obj->state->ctm : fz_identity;
        ++heights[std::lround(Dot(Sub(BaseOrigin(*g.g, *g.st, ctm), l.origin), l.up) * 100)];
    }
    const auto most = std::max_element(heights.begin(), heights.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == heights.end() || most->first == 0)
        return;
    const float by = float(most->first) / 100;
    l.origin = fz_make_point(l.origin.x + l.up.x * by, l.origin.y + l.up.y * by);
}

// A glyph of a text object as lines take it.
PGlyph GlyphOf(const mupm::Object& o, size_t gi)
{
    const fz_matrix ctm = o.state ? o.state->ctm : fz_identity;
    const mupm::GlyphRec& g = o.text->glyphs[gi];
    const mupm::TextStyle& st = o.text->styles[size_t(g.style)];
    PGlyph pg{&o, &g, &st, int(gi), 0, {}, {}, 0, {}};
    if (g.mark > 0 && size_t(g.mark) <= o.text->marks.size())
        pg.markId = o.text->marks[size_t(g.mark - 1)].id;
    const fz_matrix lin = fz_concat(g.tm, ctm);
    float dl = std::hypot(lin.a, lin.b);
    pg.dir = dl > 0 ? fz_make_point(lin.a / dl, lin.b / dl) : fz_make_point(1, 0);
    pg.up = fz_make_point(-pg.dir.y, pg.dir.x);
    pg.size = std::fabs(st.size) * std::hypot(lin.c, lin.d);
    pg.problem = ProblemOf(o, int(gi), st, pg.size, pg.dir, lin);
    return pg;
}

// Whether glyph `pg` continues line `l` (which ends with the glyphs before it in content order).
bool ContinuesLine(const PLine& l, const PGlyph& pg)
{
    const mupm::Object& o = *pg.obj;
    const fz_matrix ctm = o.state ? o.state->ctm : fz_identity;
    const float size = std::max(pg.size, 0.5f);
    const fz_point d = Sub(BaseOrigin(*pg.g, *pg.st, ctm), l.start);
    const float along = Dot(d, l.dir), across = Dot(d, l.up);
    const float gap = std::max(l.size, size);
    // A smaller glyph raised or lowered right after the text (a footnote mark, an
    // exponent) belongs to its line: left out, typing would run the line into it.
    const bool script = size < 0.85f * l.size && std::fabs(across) < 0.6f * l.size && along > l.x1 - 0.3f * l.size &&
                        along < l.x1 + 0.3f * l.size;
    // Text of another text object set an em or more after the line (several word
    // gaps) is a label of its own, as a chart's tick labels are: read as one line,
    // typing into one would push the others along. A justified line stretched that far
    // is joined again below, where its pieces span the line above. (Lines the editor
    // wrote carry its mark and are read as written.)
    const bool ownShow = l.glyphs.back().obj != &o && pg.markId == 0;
    const float reach = ownShow ? kLabelGap : 1.6f;
    return l.markId == pg.markId && Dot(l.dir, pg.dir) > 0.999f &&
           (script || (std::fabs(across) < 0.35f * gap && along > l.x1 - 0.6f * gap && along < l.x1 + reach * gap));
}

// Joins the glyphs of text object `o` to the lines read so far.
void AddLines(std::vector<PLine>& lines, const mupm::Object& o)
{
    const fz_matrix ctm = o.state ? o.state->ctm : fz_identity;
    for (size_t gi = 0; gi < o.text->glyphs.size(); ++gi) {
        const PGlyph pg = GlyphOf(o, gi);
        const mupm::GlyphRec& g = *pg.g;
        if (lines.empty() || !ContinuesLine(lines.back(), pg)) {
            PLine l;
            l.origin = l.start = BaseOrigin(g, *pg.st, ctm);
            l.dir = pg.dir;
            l.up = pg.up;
            l.markId = pg.markId;
            lines.push_back(l);
        }
        PLine& l = lines.back();
        const float along = Dot(Sub(g.origin, l.origin), l.dir);
        const float end = Dot(Sub(g.end, l.origin), l.dir);
        if (l.glyphs.empty())
            l.x0 = along, l.x1 = end;
        l.x0 = std::min(l.x0, along);
        l.x1 = std::max(l.x1, end);
        l.size = std::max(l.size, pg.size);
        l.glyphs.push_back(pg);
    }
}

bool IsTextWithGlyphs(const mupm::Object& o) { return o.kind == mupm::Kind::Text && o.text && !o.text->glyphs.empty(); }

// Lines from the glyphs in content order; `zIndex` receives each text object's index in the
// drawing order.
bool CalledOff(const fz_cookie* cookie);

// The lines of the page's text objects; false once `cookie` calls the read off (looked at every
// thousand objects: a change waits for the read to give the page back).
bool ReadLines(mupm::Model& model, std::map<unsigned, int>& zIndex, const fz_cookie* cookie, std::vector<PLine>& lines)
{
    constexpr size_t kLookEvery = 1024;
    const auto& order = model.Order();
    for (size_t oi = 0; oi < order.size(); ++oi) {
        if (oi % kLookEvery == kLookEvery - 1 && CalledOff(cookie))
            return false;
        const mupm::Object& o = *order[oi];
        if (o.kind != mupm::Kind::Text || !o.text)
            continue;
        zIndex[o.id] = int(oi);
        AddLines(lines, o);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % kLookEvery == kLookEvery - 1 && CalledOff(cookie))
            return false;
        SettleOnBaseline(lines[i]);
    }
    return true;
}

// Text drawn on the baseline of right-to-left text and next to it (the spaces, punctuation and
// digits of a Hebrew or Arabic line, which a writer may place glyph by glyph from right to left, so
// that they are read as lines of their own) is part of that text: refused for its direction too.
// Whether any line holds right-to-left text.
bool RefuseBesideRightToLeft(std::vector<PLine>& lines)
{
    std::vector<size_t> reached;
    std::vector<bool> rtl(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        rtl[i] = std::any_of(lines[i].glyphs.begin(), lines[i].glyphs.end(),
                             [](const PGlyph& g) { return HasRightToLeft(g.g->text); });
        if (rtl[i])
            reached.push_back(i);
    }
    if (reached.empty())
        return false;
    // Lines by the height of their baseline across the page, in buckets of two points.
    auto height = [&](const PLine& l) { return Dot(l.origin, l.up); };
    std::map<long, std::vector<size_t>> byHeight;
    for (size_t i = 0; i < lines.size(); ++i)
        byHeight[std::lround(height(lines[i]) / 2)].push_back(i);
    auto beside = [&](const PLine& a, const PLine& b) {
        const float size = std::max(a.size, b.size);
        const float a0 = Dot(a.origin, a.dir) + a.x0, a1 = Dot(a.origin, a.dir) + a.x1;
        const float b0 = Dot(b.origin, a.dir) + b.x0, b1 = Dot(b.origin, a.dir) + b.x1;
        return Dot(a.dir, b.dir) > 0.999f && std::fabs(height(a) - height(b)) < 0.35f * size &&
               std::max(a0, b0) - std::min(a1, b1) < 1.6f * size;
    };
    while (!reached.empty()) {
        const size_t i = reached.back();
        reached.pop_back();
        const long key = std::lround(height(lines[i]) / 2);
        for (long k = key - 2; k <= key + 2; ++k) {
            const auto bucket = byHeight.find(k);
            if (bucket == byHeight.end())
                continue;
            for (size_t j : bucket->second)
                if (!rtl[j] && beside(lines[i], lines[j])) {
                    rtl[j] = true;
                    for (PGlyph& g : lines[j].glyphs)
                        g.problem = RightToLeftReason();
                    reached.push_back(j);
                }
        }
    }
    return true;
}

// What a line shows to the lines around it (see mupara::ReadLine). Before trailing gaps are
// trimmed (GroupLines) the line's end is where its glyphs end; after, that is kept in `gapsEnd`.
ReadLine FactsOf(const PLine& l, bool trimmed = false)
{
    ReadLine r;
    r.start = l.start;
    r.origin = l.origin;
    r.dir = l.dir;
    r.up = l.up;
    r.size = l.size;
    r.x0 = l.x0;
    r.joinedEnd = trimmed ? l.gapsEnd : l.x1;
    r.x1 = l.x1;
    r.markId = l.markId;
    r.lastObject = l.glyphs.empty() ? 0 : l.glyphs.back().obj->id;
    r.written = l.written;
    auto isCjk = [](const PGlyph& g) {
        return !g.g->text.empty() && std::all_of(g.g->text.begin(), g.g->text.end(), IsCjk);
    };
    r.anyCjk = std::any_of(l.glyphs.begin(), l.glyphs.end(), isCjk);
    r.allCjk = std::all_of(l.glyphs.begin(), l.glyphs.end(), isCjk);
    r.stretched = l.stretched;
    r.piecesFollow = l.piecesFollow;
    r.piecesEnd = l.piecesEnd;
    r.firstWordEnd = l.firstWordEnd;
    r.label = l.label;
    r.textX0 = l.textX0;
    return r;
}

// Whether line `ruby` is a reading set over line `base`: a line of CJK characters at most two
// thirds of the size of a line of CJK text, its baseline over that line's top and its extent over
// it.
bool ReadingOver(const ReadLine& ruby, const ReadLine& base)
{
    const float size = base.size;
    const float rise = Dot(Sub(ruby.origin, base.origin), base.up);
    const float at = Dot(Sub(ruby.origin, base.origin), base.dir);
    return Dot(ruby.dir, base.dir) > 0.999f && ruby.markId == 0 && base.markId == 0 && ruby.allCjk && base.anyCjk &&
           ruby.size > 0 && ruby.size <= 0.67f * size && rise > 0.6f * size && rise < 1.4f * size &&
           at + ruby.x0 > base.x0 - 0.5f * size && at + ruby.joinedEnd < base.joinedEnd + 0.5f * size;
}

QString RubyReason()
{
    return QStringLiteral("The text has readings (ruby) set above its words, which editing would leave behind.");
}

// Readings set above words in smaller type (ruby, furigana) belong to the line under them, not
// to lines of their own: a line of CJK characters at most two thirds of the size of a line of CJK
// text next to it in content order, whose baseline stands over that line's top and whose extent
// lies over it, is taken from the lines into that line's readings. The pieces of a line the readings came between
// are then one line again.
void AttachReadings(std::vector<PLine>& lines)
{
    std::vector<ReadLine> facts;
    facts.reserve(lines.size());
    for (const PLine& l : lines)
        facts.push_back(FactsOf(l));
    std::vector<bool> reading(lines.size(), false);
    std::vector<size_t> baseOf(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t b : {i - 1, i + 1})
            if (b < lines.size() && !reading[i] && !reading[b] && ReadingOver(facts[i], facts[b])) {
                reading[i] = true;
                baseOf[i] = b;
            }
    if (std::find(reading.begin(), reading.end(), true) == reading.end())
        return;
    for (size_t i = 0; i < lines.size(); ++i)
        if (reading[i]) {
            std::vector<PGlyph>& into = lines[baseOf[i]].readings;
            into.insert(into.end(), lines[i].glyphs.begin(), lines[i].glyphs.end());
        }
    std::vector<PLine> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (reading[i])
            continue;
        PLine& l = lines[i];
        if (!kept.empty()) {
            PLine& prev = kept.back();
            const float size = std::max(prev.size, l.size);
            const fz_point d = Sub(l.origin, prev.origin);
            const float along = Dot(d, prev.dir);
            if ((!prev.readings.empty() || !l.readings.empty()) && prev.markId == l.markId &&
                Dot(prev.dir, l.dir) > 0.999f && std::fabs(Dot(d, prev.up)) < 0.35f * size &&
                std::fabs(along + l.x0 - prev.x1) < 0.6f * size) {
                prev.glyphs.insert(prev.glyphs.end(), l.glyphs.begin(), l.glyphs.end());
                prev.readings.insert(prev.readings.end(), l.readings.begin(), l.readings.end());
                prev.x1 = std::max(prev.x1, along + l.x1);
                prev.size = size;
                continue;
            }
        }
        kept.push_back(std::move(l));
    }
    lines = std::move(kept);
}

// The deepest first-line indent a paragraph is read with, in its font size.
constexpr float kMaxIndent = 6;

// Whether line `l` continues group `g` (which then takes the line's step, continuation start and
// right edge).
bool Continues(PGroup& g, const PLine& l)
{
    bool join = true;
    const PLine& first = *g.lines.front();
    const PLine& last = *g.lines.back();
    if (l.markId != 0 || g.markId != 0) {
        join = l.markId == g.markId;
        // The editor's own paragraph keeps the line step it was written with (the page's leading,
        // not one made up from its font sizes).
        if (join)
            g.step = Dot(Sub(last.origin, l.origin), first.up);
    } else if (l.written || last.written) {
        // The paragraph just written keeps its lines, however they were broken anew.
        join = l.written && last.written;
        if (join) {
            if (g.lines.size() == 1)
                g.contX0 = Dot(Sub(l.origin, first.origin), first.dir) + l.x0;
            g.step = Dot(Sub(last.origin, l.origin), first.up);
            g.right = std::max(g.right, Dot(Sub(l.origin, first.origin), first.dir) + l.x1);
        }
    } else {
        const float step = Dot(Sub(last.origin, l.origin), first.up);
        const float x0 = Dot(Sub(l.origin, first.origin), first.dir) + l.x0;
        const float x1 = Dot(Sub(l.origin, first.origin), first.dir) + l.x1;
        float gx0 = 1e30f, gx1 = -1e30f;
        for (PLine* m : g.lines) {
            const float off = Dot(Sub(m->origin, first.origin), first.dir);
            gx0 = std::min(gx0, off + m->x0);
            gx1 = std::max(gx1, off + m->x1);
        }
        const float size = std::max(l.size, last.size);
        join = Dot(l.dir, first.dir) > 0.999f && l.size < last.size * 1.15f && last.size < l.size * 1.15f &&
               step > 0.7f * size && step < 2.0f * size && (g.step == 0 || std::fabs(step - g.step) < 0.3f * size) &&
               x0 >= gx0 - (g.lines.size() == 1 ? kMaxIndent : 2) * size && x0 <= gx1 && x1 > gx0;
        const float tol = std::max(1.5f, 0.3f * size);
        const float fx0 = first.x0;
        if (join && l.label)
            join = false;
        else if (join && g.lines.size() == 1) {
            // A first line that starts further in may be indented, unless it also ends as
            // much before this one does: then both are centred.
            const float in = fx0 - x0, out = x1 - first.x1;
            const bool centred = in > tol && out > tol && std::fabs(in - out) < tol;
            join = std::fabs(x0 - fx0) < tol || (x0 < fx0 && in < kMaxIndent * size && !centred) ||
                   (first.label && std::fabs(x0 - first.textX0) < tol);
        } else if (join)
            join = std::fabs(x0 - g.contX0) < tol;
        if (join) {
            // The line before must have been full: the first word of this one did not fit.
            const float lastOff = Dot(Sub(last.origin, first.origin), first.dir);
            const float right = std::max(g.right, x1);
            const float wordW = l.firstWordEnd - l.x0;
            // (A space drawn at its end counts: the word did not fit after it.)
            join = lastOff + last.gapsEnd + 0.25f * size + wordW > right - tol;
        }
        if (join) {
            g.step = step;
            if (g.lines.size() == 1)
                g.contX0 = x0;
            g.right = std::max(g.right, x1);
        }
    }
    return join;
}

// A line ends where its last glyph with ink ends: word gaps drawn after it (a space a writer puts
// at every line's end, one the editor wrote where it broke a line) are no part of the measure.
void TrimTrailingGaps(PLine& l)
{
    l.gapsEnd = l.x1;
    float end = -1e30f;
    for (const PGlyph& g : l.glyphs)
        if (!IsGapGlyph(*g.g))
            end = std::max(end, Dot(Sub(g.g->end, l.origin), l.dir));
    if (end > l.x0)
        l.x1 = std::min(l.x1, end);
}

// A justified paragraph's last line that a writer stretched to the full measure, each word shown by
// itself, is read as words too far apart to be one line. Pieces on one baseline, one after another
// in content order, that together start and end where the line above does, one line step below
// it, are that line.
// Whether line `l` and the pieces after it on its baseline, which end at `end` (along it), start
// and end where the line above does, one line step below it.
bool SpansLineAbove(const PLine& above, const PLine& l, float end)
{
    const float size = std::max(l.size, 0.5f);
    const float tol = std::max(1.5f, 0.3f * size);
    const float step = Dot(Sub(above.origin, l.origin), l.up);
    const float at = Dot(Sub(above.origin, l.origin), l.dir);
    return !(above.markId != l.markId || Dot(above.dir, l.dir) < 0.999f || step < 0.7f * size || step > 2.0f * size ||
             std::fabs(at + above.x0 - l.x0) > tol || std::fabs(at + above.x1 - end) > tol);
}

void JoinStretchedLines(std::vector<PLine>& lines)
{
    for (size_t i = 1; i < lines.size(); ++i) {
        PLine& l = lines[i];
        const float size = std::max(l.size, 0.5f);
        auto along = [&](const PLine& m) { return Dot(Sub(m.origin, l.origin), l.dir); };
        size_t j = i + 1;
        float end = l.x1;
        while (j < lines.size()) {
            const PLine& m = lines[j];
            if (m.markId != l.markId || Dot(m.dir, l.dir) < 0.999f ||
                std::fabs(Dot(Sub(m.origin, l.origin), l.up)) > 0.35f * size || m.size > 1.15f * size ||
                size > 1.15f * m.size || along(m) + m.x0 < end)
                break;
            end = along(m) + m.x1;
            ++j;
        }
        if (j == i + 1)
            continue;
        l.piecesFollow = true;
        l.piecesEnd = end;
        if (!SpansLineAbove(lines[i - 1], l, end))
            continue;
        for (size_t k = i + 1; k < j; ++k)
            l.glyphs.insert(l.glyphs.end(), lines[k].glyphs.begin(), lines[k].glyphs.end());
        l.x1 = end;
        l.stretched = true;
        lines.erase(lines.begin() + long(i + 1), lines.begin() + long(j));
    }
}

// Marks the lines that start where the paragraph just written starts its lines.
void MarkWritten(PLine& l, const std::vector<fz_point>& written)
{
    for (const fz_point& w : written)
        l.written |= std::fabs(w.x - l.origin.x) < 0.5f && std::fabs(w.y - l.origin.y) < 0.5f;
}

// Lines grouped in order: a group takes each line that continues it.
std::vector<PGroup> GroupInOrder(std::vector<PLine>& lines)
{
    std::vector<PGroup> groups;
    for (PLine& l : lines) {
        if (groups.empty() || !Continues(groups.back(), l)) {
            PGroup g;
            g.markId = l.markId;
            g.right = l.x1;
            groups.push_back(g);
        }
        groups.back().lines.push_back(&l);
    }
    return groups;
}

// Paragraphs from the lines. Lines a reader sees as separate stay apart: a line that starts
// with a list label, one that does not start at the paragraph's left edge (after an optional
// first-line indent or a label's hanging indent), and one after a line that ended although
// its first word would have fitted there (a heading, a centred line, a paragraph's last line).
std::vector<PGroup> GroupLines(std::vector<PLine>& lines, const std::vector<fz_point>& written)
{
    for (PLine& l : lines)
        TrimTrailingGaps(l);
    JoinStretchedLines(lines);
    for (PLine& l : lines) {
        FindFirstWord(l);
        MarkWritten(l, written);
    }
    return GroupInOrder(lines);
}

// The style a glyph is drawn in, as its paragraph keeps it (`dir`: the paragraph's baseline).
Style StyleOf(const PGlyph& g, fz_point dir, FontCache& fonts)
{
    Style s;
    s.font = g.st->fontName;
    s.src = *g.st;
    const fz_matrix ctm = g.obj->state ? g.obj->state->ctm : fz_identity;
    const fz_matrix lin = fz_concat(g.g->tm, ctm);
    s.lin = fz_make_matrix(lin.a, lin.b, lin.c, lin.d, 0, 0);
    s.size = g.size;
    s.charSpace = g.st->charSpace;
    s.scale = g.st->scale;
    s.render = g.st->render;
    s.fill = g.st->cats.empty() ? std::string() : g.st->cats[mupm::kFillSpace] + g.st->cats[mupm::kFillColour];
    s.argb = ColourOf(g.st->cats.empty() ? std::string() : g.st->cats[mupm::kFillColour]);
    PageFont* pf = fonts.Page(s.font);
    s.bold = s.render == 2 || (pf && pf->boldName);
    const float ul = std::hypot(lin.c, lin.d);
    s.italic = (pf && pf->italicName) || (ul > 0 && std::fabs((lin.c * dir.x + lin.d * dir.y) / ul) > 0.1f);
    // A glyph drawn with a rise keeps its size and rise: its size is already the mark's.
    if (std::fabs(g.st->rise) > 0.01f) {
        s.script = g.st->rise > 0 ? 1 : 2;
        s.rise = g.st->rise * std::hypot(lin.c, lin.d);
    }
    return s;
}

// Whether glyph `i` of the line is a space drawn inside a word: the glyph after it starts where
// the one before it ends (a writer that draws a space and moves back over it), so a reader sees
// no gap there, and deleting it would change nothing the user sees.
bool InvisibleGap(const PLine& l, size_t i, const fz_matrix& inv)
{
    constexpr float kNoGap = 0.1f;
    if (i == 0 || i + 1 >= l.glyphs.size() || !IsGapGlyph(*l.glyphs[i].g) || IsGapGlyph(*l.glyphs[i - 1].g) ||
        IsGapGlyph(*l.glyphs[i + 1].g))
        return false;
    const float before = fz_transform_point(l.glyphs[i - 1].g->end, inv).x;
    const float after = fz_transform_point(l.glyphs[i + 1].g->origin, inv).x;
    return after - before < kNoGap * std::max(l.glyphs[i + 1].size, 1.0f);
}

// Whether Hangul stands on either side of two glyphs side by side.
bool HangulNeighbours(const mupm::GlyphRec& a, const mupm::GlyphRec& b)
{
    return !a.text.empty() && !b.text.empty() && (IsHangul(a.text.back()) || IsHangul(b.text.front()));
}

// Whether a paragraph writes its word gaps as space glyphs, inside its lines.
bool WritesGaps(const PGroup& grp)
{
    for (const PLine* l : grp.lines)
        for (size_t i = 1; i + 1 < l->glyphs.size(); ++i)
            if (IsGapGlyph(*l->glyphs[i].g))
                return true;
    return false;
}

// Whether two glyphs side by side are both of scripts written without word spaces.
bool CjkNeighbours(const mupm::GlyphRec& a, const mupm::GlyphRec& b)
{
    return !a.text.empty() && !b.text.empty() && JoinsWithoutGap(a.text.back(), b.text.front());
}

// The first character a line shows (0: none).
char32_t FirstChar(const PLine& l)
{
    return l.glyphs.empty() || l.glyphs.front().g->text.empty() ? 0 : l.glyphs.front().g->text.front();
}

// Whether glyph `i` of the line is followed by an empty replacement-text span of one space inside
// the line: that span marks no line end and stands for a space the page does not draw, which a
// rewrite would lose.
bool SpaceSpanInsideLine(const PLine& l, size_t i)
{
    const PGlyph& g = l.glyphs[i];
    const std::vector<int>& spans = g.obj->text->lineEndSpaces;
    return i + 1 < l.glyphs.size() && std::binary_search(spans.begin(), spans.end(), g.index);
}

// The style a letter of a ligature read as its letters takes: its glyph's, when that font holds
// the letter, else that of the nearest character before it of the same size whose font does (cairo
// puts ligatures in a font of their own), so that its line can be written anew.
int LetterStyle(const State& st, FontCache& fonts, int style, char32_t letter)
{
    const Style& own = st.styles[size_t(style)];
    if (own.font.empty() || !fonts.Encode(own.font, letter).empty())
        return style;
    for (auto c = st.chars.rbegin(); c != st.chars.rend(); ++c) {
        const Style& s = st.styles[size_t(c->style)];
        if (s.size == own.size && !s.font.empty() && !fonts.Encode(s.font, letter).empty())
            return c->style;
    }
    return style;
}

// Whether the next line's first glyph would have fitted at the end of line `l` within the box's
// `width` (in the paragraph's space): a typesetter that breaks inside words would have set it there.
bool NextWouldHaveFitted(const PLine& l, const PLine& next, const fz_matrix& inv, float width)
{
    const float end = fz_transform_point(l.glyphs.back().g->end, inv).x;
    const mupm::GlyphRec& first = *next.glyphs.front().g;
    const float advance = fz_transform_point(first.end, inv).x - fz_transform_point(first.origin, inv).x;
    return end + advance < width;
}

// The characters of a group's lines in paragraph space (`inv`: page to paragraph), with the word
// gaps that have no space glyph and the joins between lines; `mark` receives the editor's mark when
// the text carries one; `width` is the box's.
void ReadChars(const PGroup& grp, const fz_matrix& inv, float width, FontCache& fonts, PRead& out,
               const mupm::ParaMark*& mark)
{
    State& st = out.st;
    std::vector<Source>& sources = out.sources;
    QString& reason = out.reason;
    const fz_point dir = grp.lines.front()->dir;
    const bool writesGaps = WritesGaps(grp);
    for (size_t li = 0; li < grp.lines.size(); ++li) {
        PLine& l = *grp.lines[li];
        const fz_point base = fz_transform_point(l.origin, inv);
        st.oBaselines.push_back(base.y);
        const PGlyph* prev = nullptr;
        for (size_t gi = 0; gi < l.glyphs.size(); ++gi) {
            const PGlyph& g = l.glyphs[gi];
            const QString problem =
                g.problem.isEmpty() && SpaceSpanInsideLine(l, gi) ? MoreThanTextReason() : g.problem;
            // A paragraph with right-to-left text is refused for that, whatever its other glyphs hold.
            if (!problem.isEmpty() && (reason.isEmpty() || (problem == RightToLeftReason() && reason != problem)))
                reason = problem;
            if (g.g->mark > 0 && !mark)
                mark = &g.obj->text->marks[size_t(g.g->mark - 1)];
            const fz_point o = fz_transform_point(g.g->origin, inv);
            const fz_point e = fz_transform_point(g.g->end, inv);
            // The height of its baseline, without its rise: the style draws that.
            const float oy =
                fz_transform_point(BaseOrigin(*g.g, *g.st, g.obj->state ? g.obj->state->ctm : fz_identity), inv).y -
                base.y;
            if (InvisibleGap(l, gi, inv)) {
                // Its glyph goes with the line when the line is written anew.
                sources.push_back(Source{g.obj->id, g.index, int(li)});
                continue;
            }
            // Between two characters of a script written without word spaces a distance is the
            // typesetter's spacing of punctuation or of a justified line, never a word gap.
            // Beside Hangul on a page that writes its word gaps, a distance is the spreading of a
            // justified line (some typesetters spread Korean between syllables), never a gap; on
            // one that writes none, Korean syllables stand flush and its word gaps shrink further
            // than Latin ones (to a sixth of an em in a tight line).
            const bool hangul = prev && HangulNeighbours(*prev->g, *g.g);
            if (prev && !IsGapGlyph(*g.g) && !IsGapGlyph(*prev->g) && !CjkNeighbours(*prev->g, *g.g) &&
                !(writesGaps && hangul)) {
                const float prevEnd = fz_transform_point(prev->g->end, inv).x;
                if (o.x - prevEnd > (hangul ? 0.1f : 0.2f) * std::max(g.size, 1.0f)) {
                    Char sp;
                    sp.ch = ' ';
                    sp.style = st.chars.empty() ? 0 : st.chars.back().style;
                    sp.ox = prevEnd;
                    sp.oline = int(li);
                    st.chars.push_back(sp);
                }
            }
            const Style s = StyleOf(g, dir, fonts);
            const int si = st.StyleIndex(s);
            // A ligature glyph read as its presentation form (by its glyph's name) stands for its
            // letters, one caret place each, as one whose text names them does.
            const std::u32string ligature = mupm::LigatureLetters(g.g->text);
            const bool expanded = !ligature.empty();
            const std::u32string& letters = expanded ? ligature : g.g->text;
            const size_t n = letters.size();
            const std::vector<int>& letterSpans = g.obj->text->letterSpans;
            const bool spanned = expanded || std::binary_search(letterSpans.begin(), letterSpans.end(), g.index);
            for (size_t k = 0; k < n; ++k) {
                Char c;
                c.ch = IsGapGlyph(*g.g) ? U' ' : letters[k];
                c.style = spanned ? LetterStyle(st, fonts, si, c.ch) : si;
                c.ox = o.x + (e.x - o.x) * float(k) / float(n);
                c.oy = std::fabs(oy) < 0.01f ? 0 : oy;
                c.oline = int(li);
                if (n == 1)
                    c.code = g.g->code;
                st.chars.push_back(c);
            }
            sources.push_back(Source{g.obj->id, g.index, int(li)});
            prev = &g;
        }
        // Readings over the line go with the paragraph wherever it is moved, and keep it as it is.
        for (const PGlyph& g : l.readings)
            sources.push_back(Source{g.obj->id, g.index, int(li)});
        if (!l.readings.empty() && (reason.isEmpty() || reason == MoreThanTextReason()))
            reason = RubyReason();
        // Lines of a paragraph are joined by a space (or a hard break the editor wrote); a line
        // end between two characters of a script written without word spaces is no gap.
        if (li + 1 < grp.lines.size() && !st.chars.empty()) {
            const bool hard =
                mark && std::find(mark->breaks.begin(), mark->breaks.end(), int(li)) != mark->breaks.end();
            const char32_t lastCh = st.chars.back().ch;
            const char32_t nextCh = FirstChar(*grp.lines[li + 1]);
            const bool markJoined =
                mark && std::find(mark->joins.begin(), mark->joins.end(), int(li)) != mark->joins.end();
            const bool joined = markJoined || JoinsWithoutGap(lastCh, nextCh);
            // A line end beside Hangul with no space written there may be a word gap or a break
            // inside a word: it stays a line end.
            const bool untold = !joined && !IsHyphen(lastCh) && UntoldLineEnd(lastCh, nextCh);
            // The editor's own mark says where it broke inside a word; a line end the page tells
            // nothing of shows a page that breaks so only where no page breaking at its word gaps
            // alone would have ended the line there (see SyllableBreaks).
            if ((hard || markJoined) && IsHangul(lastCh) && IsHangul(nextCh))
                st.syllableBreaks = true;
            if (untold && IsHangul(nextCh) && !l.glyphs.empty() && !grp.lines[li + 1]->glyphs.empty()) {
                if (NextWouldHaveFitted(l, *grp.lines[li + 1], inv, width))
                    out.roomyHangulEnd = true;
                else if (IsHangul(lastCh))
                    out.fullHangulEnd = true;
            }
            if (hard || untold || (!joined && lastCh != ' ' && !IsHyphen(lastCh))) {
                Char sp;
                sp.ch = hard || untold ? '\n' : ' ';
                sp.style = st.chars.back().style;
                sp.ox = fz_transform_point(l.glyphs.back().g->end, inv).x;
                sp.oline = int(li);
                st.chars.push_back(sp);
            }
        }
    }
}

// The alignment of a paragraph of several lines without the editor's mark, as read: the common
// edges of its lines (`left`: the box's left edge along the first line).
void ReadAlignment(const PGroup& grp, float left, State& st)
{
    const PLine& first = *grp.lines.front();
    const fz_point dir = first.dir;
    bool lefts = true, rights = true, centres = true;
    const PLine& f = *grp.lines.front();
    const float fl = Dot(Sub(f.origin, first.origin), dir) + f.x0 - left;
    for (size_t li = 0; li < grp.lines.size(); ++li) {
        const PLine& l = *grp.lines[li];
        const float l0 = Dot(Sub(l.origin, first.origin), dir) + l.x0 - left;
        const float l1 = Dot(Sub(l.origin, first.origin), dir) + l.x1 - left;
        lefts &= std::fabs(l0 - fl) < 1.5f;
        if (li + 1 < grp.lines.size())
            rights &= std::fabs(l1 - st.width) < 1.5f;
        centres &= std::fabs((l0 + l1) / 2 - st.width / 2) < 1.5f;
    }
    // A first line indented from the others, which share their left edge: a justified paragraph
    // whose last line happens to reach the margin too, not right-aligned text.
    bool indented = grp.lines.size() > 2;
    if (indented) {
        auto startOf = [&](const PLine& l) { return Dot(Sub(l.origin, first.origin), dir) + l.x0 - left; };
        const float rest = startOf(*grp.lines[1]);
        indented = fl > rest + 1.5f;
        for (size_t li = 2; li < grp.lines.size() && indented; ++li)
            indented = std::fabs(startOf(*grp.lines[li]) - rest) < 1.5f;
    }
    const PLine& lastLine = *grp.lines.back();
    const float lastEnd = Dot(Sub(lastLine.origin, first.origin), dir) + lastLine.x1 - left;
    if (lefts && rights && grp.lines.size() > 2 && std::fabs(lastEnd - st.width) > 1.5f)
        st.align = 3;
    else if (lefts)
        st.align = 0;
    else if (rights && std::fabs(lastEnd - st.width) < 1.5f)
        st.align = indented ? 3 : 2;
    else if (centres)
        st.align = 1;
}

// Which lines were set justified as read: those that reach the right margin, when at least two
// and most of the lines before the last do (a ragged paragraph's longest line reaches it too). The
// gap after a hanging label (the first line starts left of the others, its text after the label
// where they start) is no word gap: it stays as read.
void ReadJustification(const PGroup& grp, float left, State& st)
{
    const size_t n = grp.lines.size();
    const PLine& first = *grp.lines.front();
    constexpr float kMarginSlack = 1.5f;
    st.oLineFull.assign(n, false);
    int full = 0;
    for (size_t li = 0; li + 1 < n; ++li) {
        const PLine& l = *grp.lines[li];
        const float l1 = Dot(Sub(l.origin, first.origin), first.dir) + l.x1 - left;
        st.oLineFull[li] = std::fabs(l1 - st.width) < kMarginSlack;
        full += st.oLineFull[li] ? 1 : 0;
    }
    st.justified = full >= 2 && full * 2 >= int(n - 1);
    if (!st.justified) {
        st.oLineFull.assign(n, false);
        return;
    }
    if (st.oLineX0.size() > 1 && st.oLineX0[0] < st.oLineX0[1] - 1) {
        for (size_t i = 0; i + 1 < st.chars.size() && st.chars[i + 1].oline == 0; ++i)
            if (st.chars[i].ch == ' ' && std::fabs(st.chars[i + 1].ox - st.oLineX0[1]) < 1.0f) {
                st.labelGap = int(i);
                break;
            }
    }
}

// The width of character `c` in style `s` along the baseline, in page points: ((width x font size +
// Tc) x Tz) in text space; `code` is the character's own bytes in the page's font, if known.
float AdvanceOf(FontCache& fonts, char32_t c, const Style& s, const std::string& code)
{
    const float kx = std::hypot(s.lin.a, s.lin.b), ky = std::max(1e-6f, std::hypot(s.lin.c, s.lin.d));
    float em = 0.5f;
    if (!s.font.empty()) {
        const std::string bytes = code.empty() ? fonts.Encode(s.font, c) : code;
        em = bytes.empty() ? 0.5f : fonts.PageAdvance(s.font, bytes);
    } else {
        em = fonts.FaceAdvance(s.face, c);
    }
    const float size = DrawnSize(s) / ky;
    return (em * size + s.charSpace) * s.scale * kx;
}

// A paragraph read as ragged whose every line still ends at its right edge had its word gaps
// widened to reach it (a justified paragraph of two lines, the last one stretched too): the gap
// read is no gap to set lines anew with, the font's own space is. Where the gaps read are as
// the font sets them, or some line ends short, they stand.
void KeepNaturalGap(FontCache& fonts, State& st)
{
    constexpr float kMarginSlack = 1.5f, kGapSlack = 0.25f;
    if (st.justified || st.oLineSpan.size() < 2 || !(st.spaceWidth > 0))
        return;
    for (const auto& span : st.oLineSpan)
        if (std::fabs(span.second - st.width) >= kMarginSlack)
            return;
    // Only a space the page draws as a glyph has the font's width; gaps set by moving the text
    // have none to go back to.
    const auto space =
        std::find_if(st.chars.begin(), st.chars.end(), [](const Char& c) { return c.ch == ' ' && !c.code.empty(); });
    if (space == st.chars.end() || st.styles[size_t(space->style)].font.empty())
        return;
    const float natural = AdvanceOf(fonts, ' ', st.styles[size_t(space->style)], space->code);
    if (natural > 0 && st.spaceWidth > natural + kGapSlack)
        st.spaceWidth = natural;
}

// What a group of lines reads as: the paragraph's state, the glyphs it came from and why it cannot
// be edited (empty when it can).
PRead ReadParagraph(const PGroup& grp, FontCache& fonts)
{
    const PLine& first = *grp.lines.front();
    const fz_point dir = first.dir, up = first.up;
    // The box: left edge at the leftmost line start, top at the first line's ascent.
    float left = 1e30f, right = -1e30f;
    for (PLine* l : grp.lines) {
        const float off = Dot(Sub(l->origin, first.origin), dir);
        left = std::min(left, off + l->x0);
        right = std::max(right, off + l->x1);
        // The box covers the readings over the lines too.
        for (const PGlyph& g : l->readings) {
            left = std::min(left, Dot(Sub(g.g->origin, first.origin), dir));
            right = std::max(right, Dot(Sub(g.g->end, first.origin), dir));
        }
    }
    float ascent = 0;
    for (const PGlyph& g : first.glyphs)
        ascent = std::max(ascent, g.size * std::max(0.5f, g.st->ascent));
    for (const PGlyph& g : first.readings)
        ascent = std::max(ascent, Dot(Sub(g.g->origin, first.origin), up) + g.size * std::max(0.5f, g.st->ascent));
    const fz_point topLeft =
        fz_make_point(first.origin.x + dir.x * left + up.x * ascent, first.origin.y + dir.y * left + up.y * ascent);
    PRead out;
    State& st = out.st;
    st.basis = fz_make_matrix(dir.x, dir.y, up.x, up.y, topLeft.x, topLeft.y);
    const fz_matrix inv = fz_invert_matrix(st.basis);
    const mupm::ParaMark* mark = nullptr;
    ReadChars(grp, inv, right - left, fonts, out, mark);
    for (PLine* l : grp.lines) {
        const float off = Dot(Sub(l->origin, first.origin), dir) - left;
        st.oLineSpan.emplace_back(off + l->x0, off + l->x1);
    }
    if (mark && std::find(mark->breaks.begin(), mark->breaks.end(), int(grp.lines.size()) - 1) != mark->breaks.end()) {
        Char br;
        br.ch = '\n';
        br.style = st.chars.empty() ? 0 : st.chars.back().style;
        br.ox = st.chars.empty() ? 0 : st.chars.back().ox;
        br.oline = int(grp.lines.size()) - 1;
        st.chars.push_back(br);
    }
    if (!mark)
        KeepLines(st);
    st.width = std::max(right - left, 1.0f);
    st.lineStep = grp.step;
    st.firstBaseline = st.oBaselines.empty() ? 0 : st.oBaselines.front();
    const float lastBase = st.oBaselines.empty() ? 0 : st.oBaselines.back();
    float descent = 0;
    for (const PGlyph& g : grp.lines.back()->glyphs)
        descent = std::max(descent, g.size * std::max(0.1f, -g.st->descent));
    st.height = -lastBase + descent;
    // A paragraph of one line grows with its text, as a label does; longer ones keep their width.
    st.autoWidth = grp.lines.size() == 1;
    if (mark) {
        st.markedBox = true;
        st.width = std::max(mark->width, 1.0f);
        st.align = mark->align;
        st.autoWidth = mark->autoWidth;
    } else if (grp.lines.size() > 1) {
        ReadAlignment(grp, left, st);
        ReadJustification(grp, left, st);
        // Lines set justified read as such whatever their starts show (an indented or hanging
        // first line, lines of a typesetter's margin kerning): the alignment the editor offers is
        // the one the layout keeps.
        if (st.justified && st.align == 0)
            st.align = 3;
        KeepNaturalGap(fonts, st);
    }
    return out;
}

// Whether a paragraph is set in a font of a typesetter that hyphenates by dictionary.
bool InTexFont(const PRead& r, FontCache& fonts)
{
    for (const Style& s : r.st.styles)
        if (const PageFont* f = s.font.empty() ? nullptr : fonts.Page(s.font); f && IsTexFont(f->name))
            return true;
    return false;
}

// The box of the points a clipping path's construction operators name (`re`, `m`, `l`, `c`, `v`,
// `y`), in page space through `ctm`; a path it cannot read clips nothing.
fz_rect PathBox(const std::string& ops, const fz_matrix& ctm)
{
    fz_rect box = fz_empty_rect;
    std::vector<float> nums;
    bool readable = true;
    auto include = [&](float x, float y) { box = fz_include_point_in_rect(box, fz_transform_point_xy(x, y, ctm)); };
    ForEachToken(ops, [&](const std::string& tok, const float* number) {
        if (number) {
            nums.push_back(*number);
            return true;
        }
        if (tok == "re" && nums.size() >= 4) {
            const float* r = &nums[nums.size() - 4];
            include(r[0], r[1]);
            include(r[0] + r[2], r[1]);
            include(r[0], r[1] + r[3]);
            include(r[0] + r[2], r[1] + r[3]);
        } else if (tok == "m" || tok == "l" || tok == "c" || tok == "v" || tok == "y") {
            for (size_t k = 0; k + 1 < nums.size(); k += 2)
                include(nums[k], nums[k + 1]);
        } else if (tok != "W" && tok != "W*" && tok != "n" && tok != "h") {
            readable = false;
        }
        nums.clear();
        return readable;
    });
    return !readable || fz_is_empty_rect(box) ? fz_infinite_rect : box;
}

// Where the text objects a paragraph was read from are clipped (page points; infinite when nowhere).
fz_rect ClipOfSources(mupm::Model& model, const std::vector<Source>& sources)
{
    fz_rect clip = fz_infinite_rect;
    std::set<unsigned> seen;
    for (const Source& src : sources) {
        const mupm::Object* o = seen.insert(src.object).second ? model.Find(src.object) : nullptr;
        if (!o || !o->state)
            continue;
        for (const mupm::Clip& c : o->state->clips)
            clip = fz_intersect_rect(clip, PathBox(c.ops, c.ctm));
    }
    return clip;
}

// The boxes of the objects that draw but show no text: figures, images, rules, shadings (a path
// that only clips draws nothing).
std::vector<fz_rect> DrawingBoxes(const mupm::Model& model)
{
    std::vector<fz_rect> boxes;
    for (const mupm::Object* o : model.Order()) {
        if (o->kind == mupm::Kind::Text || (o->kind == mupm::Kind::Path && !o->stroked && !o->filled))
            continue;
        const fz_rect box = o->Bounds();
        if (!fz_is_empty_rect(box) && !fz_is_infinite_rect(box))
            boxes.push_back(box);
    }
    return boxes;
}

// A stable id: the editor's mark, else a pinned id where the paragraph starts, else one from where it
// starts and what it says; never one for which `used` says true.
template <typename Used>
unsigned StableId(const PGroup& grp, const State& st, const std::map<unsigned, fz_point>& pins, const Used& used)
{
    const PLine& first = *grp.lines.front();
    unsigned id = grp.markId > 0 ? unsigned(grp.markId) : 0;
    for (const auto& [pinned, at] : pins)
        if (!id && std::hypot(at.x - first.origin.x, at.y - first.origin.y) < 0.3f && !used(pinned))
            id = pinned;
    if (!id) {
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        mix(std::uint64_t(RoundToInt64(first.origin.x * 4)));
        mix(std::uint64_t(RoundToInt64(first.origin.y * 4)));
        for (size_t k = 0; k < st.chars.size() && k < 16; ++k)
            mix(st.chars[k].ch);
        id = unsigned(h % 0x7FFF0000u) + 0x10000u;
    }
    while (used(id))
        ++id;
    return id;
}

// A line a whole read kept, as the lines after it see it: as glyphs after it are joined to it
// (`settled` false: its last glyph then stands for all, only its object is looked at), or once
// the lines are laid out (JoinStretchedLines).
PLine LineOf(const ReadLine& r, bool settled, const mupm::Object* lastObject = nullptr)
{
    PLine l;
    l.origin = l.start = settled ? r.origin : r.start;
    l.dir = r.dir;
    l.up = r.up;
    l.size = r.size;
    l.x0 = r.x0;
    l.x1 = settled ? r.x1 : r.joinedEnd;
    l.gapsEnd = r.joinedEnd;
    l.markId = r.markId;
    l.written = r.written;
    l.firstWordEnd = r.firstWordEnd;
    l.label = r.label;
    l.textX0 = r.textX0;
    if (lastObject)
        l.glyphs.push_back(PGlyph{lastObject, nullptr, nullptr, 0, 0, {}, {}, 0, {}});
    return l;
}

// Whether two lines stand near enough across to be read as one line, or pieces of one.
bool NearBaselines(const ReadLine& a, const PLine& b)
{
    return std::fabs(Dot(Sub(b.origin, a.origin), a.up)) < std::max(a.size, b.size);
}

// Whether Continues keeps the line after a group apart from it whatever their shapes: the editor's
// marks differ, or unmarked, one of the two is a line just written and the other is not.
bool KeptApart(int groupMark, bool lastWritten, int lineMark, bool lineWritten)
{
    if (groupMark != 0 || lineMark != 0)
        return groupMark != lineMark;
    return lastWritten != lineWritten;
}

bool CalledOff(const fz_cookie* cookie)
{
    return cookie && std::atomic_ref<const int>(cookie->abort).load(std::memory_order_relaxed) != 0;
}

// A whole page's paragraphs as read, before the analyser's paragraphs take them.
struct WholeRead {
    std::vector<PLine> lines;
    std::vector<PGroup> groups; // of `lines`
    std::vector<PRead> reads;   // one a group, with the page's facts
    std::vector<unsigned> ids;
    std::map<unsigned, int> zIndex; // text object id -> index in the drawing order
    std::vector<fz_rect> drawings;
    std::vector<bool> texFont;
    bool hyphenates = false, breaksAtGaps = false, rightToLeft = false, readings = false;
};

bool HasRightToLeft(const PLine& l)
{
    return std::any_of(l.glyphs.begin(), l.glyphs.end(), [](const PGlyph& g) { return HasRightToLeft(g.g->text); });
}

// Reads the page's paragraphs (`written`: where the lines of the paragraph just written start);
// false, with `out` of no use, once `cookie` calls the read off.
bool ReadWhole(mupm::Model& model, pdf_document* doc, FontCache& fonts, const std::map<unsigned, fz_point>& pins,
               const std::vector<fz_point>& written, fz_cookie* cookie, WholeRead& out)
{
    if (!ReadLines(model, out.zIndex, cookie, out.lines) || CalledOff(cookie))
        return false;
    out.rightToLeft = RefuseBesideRightToLeft(out.lines);
    AttachReadings(out.lines);
    out.readings = std::any_of(out.lines.begin(), out.lines.end(), [](const PLine& l) { return !l.readings.empty(); });
    out.drawings = DrawingBoxes(model);
    if (CalledOff(cookie))
        return false;
    out.groups = GroupLines(out.lines, written);
    out.reads.reserve(out.groups.size());
    for (const PGroup& grp : out.groups) {
        if (CalledOff(cookie))
            return false;
        out.reads.push_back(ReadParagraph(grp, fonts));
        out.texFont.push_back(InTexFont(out.reads.back(), fonts));
    }
    out.hyphenates = ProducerHyphenates(mu::Ctx(), doc) ||
                     std::find(out.texFont.begin(), out.texFont.end(), true) != out.texFont.end();
    if (CalledOff(cookie))
        return false;
    out.breaksAtGaps = std::any_of(out.reads.begin(), out.reads.end(), [](const PRead& r) { return r.roomyHangulEnd; });
    std::set<unsigned> used;
    for (size_t gi = 0; gi < out.groups.size(); ++gi) {
        if (CalledOff(cookie))
            return false;
        PRead& read = out.reads[gi];
        read.st.hyphenates = out.hyphenates;
        // A page breaks its Korean lines one way: inside words where a paragraph ended a line
        // between two syllables as full as that leaves it, unless a line end anywhere on the page
        // left room for the syllable after it.
        read.st.syllableBreaks = read.st.syllableBreaks || (read.fullHangulEnd && !out.breaksAtGaps);
        out.ids.push_back(StableId(out.groups[gi], read.st, pins, [&](unsigned id) { return used.count(id) != 0; }));
        used.insert(out.ids.back());
    }
    return true;
}

ReadParagraphFacts FactsOf(const PGroup& grp, const PRead& read, bool texFont)
{
    ReadParagraphFacts f;
    for (const PLine* l : grp.lines)
        f.lines.push_back(FactsOf(*l, true));
    f.texFont = texFont;
    f.roomyHangulEnd = read.roomyHangulEnd;
    return f;
}

// What a whole read keeps for reading one paragraph again (see mupara::PageRead).
PageRead KeepRead(const mupm::Model& model, const WholeRead& r)
{
    PageRead kept;
    kept.model = &model;
    kept.objects = model.Order().size();
    kept.hyphenates = r.hyphenates;
    kept.breaksAtGaps = r.breaksAtGaps;
    kept.rightToLeft = r.rightToLeft;
    kept.readings = r.readings;
    kept.owner.assign(kept.objects, 0);
    for (size_t gi = 0; gi < r.groups.size(); ++gi) {
        for (const Source& src : r.reads[gi].sources) {
            const int at = model.IndexOf(src.object);
            if (at < 0)
                continue;
            unsigned& owner = kept.owner[size_t(at)];
            owner = owner == 0 || owner == r.ids[gi] ? r.ids[gi] : kSharedObject;
        }
        kept.paragraphs.push_back(FactsOf(r.groups[gi], r.reads[gi], r.texFont[gi]));
        kept.ids.push_back(r.ids[gi]);
    }
    kept.current = true;
    return kept;
}

} // namespace

MuStructAnalyser::~MuStructAnalyser()
{
    if (m_page) {
        // Lets go of the page's fonts and the page: the recordings of the page are called off for
        // it, not waited for (a session left at a save or a close).
        DocChange change(m_page->DocMutex());
        m_fonts.Reset(nullptr, nullptr);
        m_page->Release();
    }
    DropReadLater();
}

void MuStructAnalyser::DropReadLater()
{
    // The paragraphs of a page of 100,000 text runs hold hundreds of thousands of small blocks:
    // freeing them took a third of a second wherever an analyser was let go of (the touch-up tool's
    // pages, a session leaving a page), mostly on the window thread. What holds nothing of the
    // library goes to the disposal thread; a paragraph keeping objects or fonts for its undo goes
    // here.
    if (m_all.empty())
        return;
    struct Read {
        std::map<unsigned, std::unique_ptr<MuParagraph>> all;
        std::vector<MuParagraph*> list;
        std::map<unsigned, fz_point> pins;
        std::vector<fz_rect> drawings;
        mupara::PageRead read;
        mupara::BoxGrid<const MuParagraph*> boxes;
        std::vector<PdfParagraphFrame> frames;
    };
    auto keepsLibraryObjects = [](const MuParagraph& p) {
        return !p.m_pendingAfter.objects.empty() || !p.m_pendingAfter.fonts.empty();
    };
#ifdef VOREL_READ_CHECK
    if (ReadCheckOn())
        for (const auto& [id, p] : m_all)
            if (keepsLibraryObjects(*p) && !m_undoHolders.count(id)) {
                vorel::lockcheck::Report("a paragraph keeps library objects for an undo the analyser did not note",
                                         "read check");
                break;
            }
#endif
    // Only those given an undo step can keep any (a page of 100,000 runs: the walk over every
    // paragraph took 20 ms of the window's time).
    for (const unsigned id : m_undoHolders) {
        const auto it = m_all.find(id);
        if (it != m_all.end() && keepsLibraryObjects(*it->second))
            m_all.erase(it);
    }
    m_undoHolders.clear();
    auto read =
        std::make_shared<Read>(Read{std::move(m_all), std::move(m_list), std::move(m_pins), std::move(m_drawings),
                                    std::move(m_read), std::move(m_boxes), std::move(m_frames)});
    m_boxesAll = true;
    m_frames.clear();
    m_framesMoved.clear();
    m_framesAll = true;
    mu::DropLater([read = std::move(read)]() mutable { read.reset(); });
}

void MuStructAnalyser::Release() { delete this; }

IPdfEngineParagraph* MuStructAnalyser::GetParagraph(int index) const
{
    return index >= 0 && size_t(index) < m_list.size() ? m_list[size_t(index)] : nullptr;
}

IPdfEngineParagraph* MuStructAnalyser::GetParagraphById(unsigned id) const
{
    for (MuParagraph* p : m_list)
        if (p->GetId() == id)
            return p;
    return nullptr;
}

IPdfEngineParagraph* MuStructAnalyser::GetParagraphAt(float x, float y, float tolerance) const
{
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
        MuParagraph* p = *it;
        const Layout& l = p->Lay();
        const fz_point q = p->FromPage(x, y);
        if (q.x >= -tolerance && q.x <= l.width + tolerance && q.y <= tolerance && q.y >= -l.height - tolerance)
            return p;
    }
    return nullptr;
}

int MuStructAnalyser::GetUnlaidCount() const
{
    return int(std::count_if(m_list.begin(), m_list.end(), [](const MuParagraph* p) { return !p->m_layoutValid; }));
}

void MuStructAnalyser::LayOut()
{
    CurrentBoxes(nullptr);
#ifdef VOREL_READ_CHECK
    if (ReadCheckOn() && GetUnlaidCount() != 0)
        vorel::lockcheck::Report("paragraphs left without a layout after the ones let go of were laid out again",
                                 "read check");
#endif
}

unsigned MuStructAnalyser::NewId() const
{
    // Ids of paragraphs read from the page are 0x10000 and up; new ones count below them.
    unsigned id = 1;
    while (m_all.count(id))
        ++id;
    return id;
}

bool MuStructAnalyser::Hold(IPdfEnginePage* page)
{
    auto* mu = dynamic_cast<MuPage*>(page);
    if (!mu)
        return false;
    if (mu != m_page) {
        if (m_page)
            m_page->Release();
        mu->AddRef();
        m_page = mu;
    }
    return true;
}

int MuStructAnalyser::Analyse(IPdfEnginePage* page) { return Hold(page) && Reanalyse() ? 1 : 0; }

int MuStructAnalyser::Attach(IPdfEnginePage* page) { return Hold(page) ? 1 : 0; }

int MuStructAnalyser::IsReadCurrent() const { return ReadIsCurrent() ? 1 : 0; }

void MuStructAnalyser::SetUndoReadAside(int on) { m_undoReadAside = on != 0; }

int MuStructAnalyser::AnalyseAside(IPdfEnginePage* page, const std::atomic<int>* stop)
{
    if (!stop || !Hold(page))
        return 0;
    // Read as a view's recording is: a change calls the read off and it runs again as the change
    // left the page. The paragraphs are laid out and their frames measured inside the same read,
    // so that nothing the window asks of them later reads the page's fonts, and its first paint
    // of the frames measures none.
    // The read is taken once Reanalyse has replaced the paragraphs: a page left unread by a write
    // is read as that write meant (UnreadWritten), which a second read could no longer tell. So a
    // call-off after it only stops the laying out, which the window then finishes when it asks; a
    // change calling it off reads the page again only when it changed that page.
    bool read = false;
    unsigned readAt = 0;
    mu::RunAsRecording(m_page->DocMutex(), stop, [&](fz_context*, fz_cookie* cookie) {
        if (!read || m_page->GetContentEdition() != readAt) {
            read = Reanalyse(nullptr, cookie);
            readAt = m_page->GetContentEdition();
        }
        for (size_t i = 0; read && i < m_list.size(); ++i) {
            if (Aborted(cookie))
                return false;
            m_list[i]->Lay();
        }
        if (read) {
            CurrentBoxes(nullptr);
            GetFrames();
        }
        return read;
    });
    return read ? 1 : 0;
}

bool MuStructAnalyser::Aborted(const fz_cookie* cookie) { return CalledOff(cookie); }

bool MuStructAnalyser::Reanalyse(MuParagraph* written, fz_cookie* cookie)
{
    // What the read leaves behind is plain memory of its own: handed to the disposal thread once
    // the read ends, whatever the thread that read it (freed here it cost a change waiting for the
    // document, or for the worker to end, a tenth of a second on a page of 100,000 runs).
    struct Left {
        WholeRead r;
        std::map<unsigned, std::unique_ptr<MuParagraph>> made; // ids this analyser has not handed out
        PageRead replaced;
        std::vector<fz_rect> drawings;
    };
    struct HandOver {
        std::shared_ptr<Left> left = std::make_shared<Left>();
        ~HandOver()
        {
            mu::DropLater([kept = std::move(left)]() mutable { kept.reset(); });
        }
    } handOver;
    const std::shared_ptr<Left>& left = handOver.left;
    WholeRead& r = left->r;
    auto& made = left->made;
    DocLock lock(m_page->DocMutex());
    mupm::Model* model = m_page->ObjectModel(cookie);
    if (!model)
        return false;
    // The page left unread by a write (SetReadAside) is read as that write would have read it.
    if (!written)
        written = UnreadWritten();
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    // A read called off (the cookie's abort) stops between its steps and changes nothing: the
    // paragraphs are only replaced at the end.
    if (!ReadWhole(*model, m_page->Doc().Pdf(), m_fonts, m_pins,
                   written ? written->LineStarts() : std::vector<fz_point>(), cookie, r))
        return false;
    // Whatever the new paragraphs need is made while the read can still be called off, so that
    // replacing them, past the last look at the cookie, only moves what is made: a change waiting
    // for the document waits little even on a page of a hundred thousand paragraphs.
    PageRead kept = KeepRead(*model, r);
    std::vector<MuParagraph*> paragraphs(r.groups.size());
    std::vector<fz_rect> clips(r.groups.size());
    std::vector<int> objectIndex(r.groups.size(), -1);
    for (size_t gi = 0; gi < r.groups.size(); ++gi) {
        if (CalledOff(cookie))
            return false;
        const unsigned id = r.ids[gi];
        const auto had = m_all.find(id);
        auto& p = had != m_all.end() ? had->second : made[id];
        if (!p)
            p = std::make_unique<MuParagraph>(this, id);
        paragraphs[gi] = p.get();
        const std::vector<Source>& sources = r.reads[gi].sources;
        clips[gi] = ClipOfSources(*model, sources);
        if (!sources.empty())
            objectIndex[gi] = r.zIndex[sources.front().object];
    }
    if (CalledOff(cookie))
        return false;

    left->replaced = std::exchange(m_read, std::move(kept));
    left->drawings = std::exchange(m_drawings, std::move(r.drawings));
    m_boxesAll = m_framesAll = true;
    m_boxesMoved.clear();
    m_framesMoved.clear();
    m_all.merge(made); // moves the nodes made above, allocating nothing
    const unsigned mark = ++m_readMarks;
    std::vector<MuParagraph*> list;
    list.reserve(paragraphs.size() + m_list.size());
    for (size_t gi = 0; gi < paragraphs.size(); ++gi) {
        PRead& read = r.reads[gi];
        MuParagraph* p = paragraphs[gi];
        TakeRead(*p, written, std::move(read.st), std::move(read.sources), read.reason, clips[gi], objectIndex[gi]);
        p->m_readMark = mark;
        list.push_back(p);
    }
    // Paragraphs still being edited but not on the page yet (new boxes) stay in the list.
    for (MuParagraph* old : m_list)
        if (old->m_modified && old->m_readMark != mark && !old->m_gone) {
            old->m_sources.clear();
            old->m_readMark = mark;
            list.push_back(old);
        }
    for (auto& [id, p] : m_all)
        if (p->m_readMark != mark)
            p->m_gone = true;
    m_list = std::move(list);
    m_read.edition = m_page->GetContentEdition();
    m_unread = {};
    ++m_wholeReads;
    return true;
}

void MuStructAnalyser::TakeRead(MuParagraph& p, const MuParagraph* written, State&& st, std::vector<Source>&& sources,
                                const QString& reason, const fz_rect& clip, int objectIndex)
{
    p.m_gone = false;
    if (&p == written && reason.isEmpty()) {
        const State was = p.m_state;
        const Layout lay = p.Lay();
        p.m_state = std::move(st);
        p.m_sources = std::move(sources);
        p.Reconcile(was, lay, p.m_caret);
        // A justified paragraph keeps the word gaps it was first read with: each keystroke
        // sets its lines within them, not within those the last keystroke wrote.
        if (was.justified && lay.gapMax > 0) {
            p.m_state.gapMin = lay.gapMin;
            p.m_state.gapMax = lay.gapMax;
        }
    } else if (!p.m_modified) {
        p.m_state = std::move(st);
        p.m_sources = std::move(sources);
    } else {
        p.m_sources = std::move(sources);
    }
    p.m_reason = reason;
    p.m_clip = clip;
    p.m_objectIndex = objectIndex;
    p.Invalidate();
}

namespace {

bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameFloat);
}

bool SameMatrix(const fz_matrix& a, const fz_matrix& b)
{
    return SameFloat(a.a, b.a) && SameFloat(a.b, b.b) && SameFloat(a.c, b.c) && SameFloat(a.d, b.d) &&
           SameFloat(a.e, b.e) && SameFloat(a.f, b.f);
}

bool SamePoint(const fz_point& a, const fz_point& b) { return SameFloat(a.x, b.x) && SameFloat(a.y, b.y); }

// The first thing two paragraph states read from the page differ in (empty: none).
std::string StateDifference(const State& a, const State& b)
{
    if (a.chars.size() != b.chars.size())
        return "the number of characters";
    for (size_t i = 0; i < a.chars.size(); ++i) {
        const Char &x = a.chars[i], &y = b.chars[i];
        if (x.ch != y.ch || x.style != y.style || !SameFloat(x.ox, y.ox) || !SameFloat(x.oy, y.oy) ||
            x.oline != y.oline || x.code != y.code || x.oidx != y.oidx || x.ostyle != y.ostyle || x.typed != y.typed)
            return "character " + std::to_string(i);
    }
    if (!(a.styles == b.styles))
        return "the styles";
    if (!SameMatrix(a.basis, b.basis) || !SameMatrix(a.oBasis, b.oBasis))
        return "the basis";
    if (!SameFloat(a.width, b.width) || !SameFloat(a.height, b.height) || a.autoWidth != b.autoWidth ||
        a.markedBox != b.markedBox)
        return "the box";
    if (a.align != b.align || a.justified != b.justified || a.oLineFull != b.oLineFull ||
        !SameFloat(a.gapMin, b.gapMin) || !SameFloat(a.gapMax, b.gapMax) || a.labelGap != b.labelGap)
        return "the alignment";
    if (!SameFloat(a.lineStep, b.lineStep) || !SameFloat(a.firstBaseline, b.firstBaseline) ||
        !SameFloats(a.oBaselines, b.oBaselines))
        return "the baselines";
    if (a.kept != b.kept || a.reflowed != b.reflowed || !SameFloats(a.oLineX0, b.oLineX0) ||
        a.oLineFirst != b.oLineFirst || a.oLineCount != b.oLineCount || !SameFloat(a.spaceWidth, b.spaceWidth))
        return "the lines as read";
    for (size_t i = 0; i < a.oLineSpan.size() && i < b.oLineSpan.size(); ++i)
        if (!SameFloat(a.oLineSpan[i].first, b.oLineSpan[i].first) ||
            !SameFloat(a.oLineSpan[i].second, b.oLineSpan[i].second))
            return "the line extents";
    if (a.oLineSpan.size() != b.oLineSpan.size())
        return "the line extents";
    if (a.syllableBreaks != b.syllableBreaks || a.hyphenates != b.hyphenates)
        return "the page's line-break facts";
    return {};
}

bool SameSources(const std::vector<Source>& a, const std::vector<Source>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Source& x, const Source& y) {
        return x.object == y.object && x.glyph == y.glyph && x.line == y.line;
    });
}

bool SameLine(const ReadLine& a, const ReadLine& b)
{
    return SamePoint(a.start, b.start) && SamePoint(a.origin, b.origin) && SamePoint(a.dir, b.dir) &&
           SamePoint(a.up, b.up) && SameFloat(a.size, b.size) && SameFloat(a.x0, b.x0) &&
           SameFloat(a.joinedEnd, b.joinedEnd) && SameFloat(a.x1, b.x1) && a.markId == b.markId &&
           a.lastObject == b.lastObject && a.written == b.written && a.anyCjk == b.anyCjk && a.allCjk == b.allCjk &&
           a.stretched == b.stretched && a.piecesFollow == b.piecesFollow && SameFloat(a.piecesEnd, b.piecesEnd) &&
           SameFloat(a.firstWordEnd, b.firstWordEnd) && a.label == b.label && SameFloat(a.textX0, b.textX0);
}

bool SameRect(const fz_rect& a, const fz_rect& b)
{
    return SameFloat(a.x0, b.x0) && SameFloat(a.y0, b.y0) && SameFloat(a.x1, b.x1) && SameFloat(a.y1, b.y1);
}

} // namespace

bool MuStructAnalyser::ReadCheckOn()
{
    // The bench measures a keystroke as users meet it, without the check.
    const char* check = std::getenv("VOREL_READ_CHECK");
    return !(check && std::string(check) == "off");
}

std::string MuStructAnalyser::WholeReadFault(mupm::Model& model, const MuParagraph& p, size_t pi, const State& st,
                                             const std::vector<Source>& sources, const QString& reason, int objectIndex,
                                             const PageRead& kept, const std::vector<fz_point>& written)
{
    WholeRead w;
    if (!ReadWhole(model, m_page->Doc().Pdf(), m_fonts, m_pins, written, nullptr, w))
        return "the page could not be read whole";
    const PageRead whole = KeepRead(model, w);
    if (w.ids != kept.ids)
        return "the paragraphs' ids (" + std::to_string(w.ids.size()) + " read whole, " +
               std::to_string(kept.ids.size()) + " kept)";
    for (size_t k = 0; k < w.ids.size(); ++k) {
        const MuParagraph& q = *m_list[k];
        const std::string which = "paragraph " + std::to_string(k) + " (id " + std::to_string(w.ids[k]) + "): ";
        const std::vector<Source>& src = k == pi ? sources : q.m_sources;
        if (!SameSources(src, w.reads[k].sources))
            return which + "its glyphs";
        if ((k == pi ? reason : q.m_reason) != w.reads[k].reason)
            return which + "its editability";
        const fz_rect clip = k == pi ? ClipOfSources(model, sources) : q.m_clip;
        if (!SameRect(clip, ClipOfSources(model, w.reads[k].sources)) ||
            (k == pi ? objectIndex : q.m_objectIndex) != w.zIndex[w.reads[k].sources.front().object])
            return which + "its clip or place in the drawing order";
        if (k == pi || !q.m_modified)
            if (const std::string d = StateDifference(k == pi ? st : q.m_state, w.reads[k].st); !d.empty())
                return which + d;
        const auto &a = kept.paragraphs[k].lines, &b = whole.paragraphs[k].lines;
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), SameLine) ||
            kept.paragraphs[k].texFont != whole.paragraphs[k].texFont ||
            kept.paragraphs[k].roomyHangulEnd != whole.paragraphs[k].roomyHangulEnd)
            return which + "its lines as kept for the next keystroke";
    }
    if (kept.owner != whole.owner)
        return "which paragraph each text object is read into";
    if (kept.hyphenates != whole.hyphenates || kept.breaksAtGaps != whole.breaksAtGaps)
        return "the page's line-break facts";
    if (!std::equal(m_drawings.begin(), m_drawings.end(), w.drawings.begin(), w.drawings.end(), SameRect))
        return "the page's drawings";
    return {};
}

bool MuStructAnalyser::ReadIsCurrent() const
{
    if (!m_page || !m_read.current || m_page->GetContentEdition() != m_read.edition ||
        m_list.size() < m_read.ids.size())
        return false;
    for (size_t k = 0; k < m_read.ids.size(); ++k)
        if (m_list[k]->m_id != m_read.ids[k])
            return false;
    return true;
}

bool MuStructAnalyser::ReadAlone(MuParagraph& p, bool written)
{
    DocLock lock(m_page->DocMutex());
    mupm::Model* model = m_page->ObjectModel();
    if (!model || model != m_read.model || model->Order().size() != m_read.objects)
        return false;
    const auto& order = model->Order();
    const size_t count = m_read.paragraphs.size();
    const size_t pi = size_t(std::find(m_list.begin(), m_list.end(), &p) - m_list.begin());
    if (pi >= count || m_read.rightToLeft || m_read.readings)
        return false;
    // Its text objects: every glyph of each was read into it, and no text read into another
    // paragraph stands between them in content order (only they were written).
    std::vector<size_t> own;
    for (size_t i = 0; i < order.size(); ++i)
        if (m_read.owner[i] == p.m_id)
            own.push_back(i);
    if (own.empty())
        return false;
    for (const Source& src : p.m_sources) {
        const int i = model->IndexOf(src.object);
        if (i < 0 || m_read.owner[size_t(i)] != p.m_id)
            return false;
    }
    for (size_t i = own.front(); i <= own.back(); ++i)
        if ((m_read.owner[i] == p.m_id && !(order[i]->kind == mupm::Kind::Text && order[i]->text)) ||
            (m_read.owner[i] != p.m_id && IsTextWithGlyphs(*order[i])))
            return false;
    const ReadLine* prev = pi > 0 ? &m_read.paragraphs[pi - 1].lines.back() : nullptr;
    const ReadLine* next = pi + 1 < count ? &m_read.paragraphs[pi + 1].lines.front() : nullptr;
    const mupm::Object* after = nullptr;
    for (size_t i = own.back() + 1; i < order.size() && !after; ++i)
        if (IsTextWithGlyphs(*order[i]))
            after = order[i];
    // Lines on the baseline of the line before follow it (this paragraph's first line beside it, say):
    // that line's facts follow where they now stand, which only a whole read tells.
    if ((after != nullptr) != (next != nullptr) || (prev && (prev->stretched || prev->piecesFollow)))
        return false;

    // Its lines, joined as in the whole page: the line before must not take its first glyph, nor
    // its last line the glyph after it.
    std::vector<PLine> lines;
    if (prev) {
        const mupm::Object* last = model->Find(prev->lastObject);
        if (!last)
            return false;
        lines.push_back(LineOf(*prev, false, last));
    }
    for (size_t i : own)
        AddLines(lines, *order[i]);
    if (prev) {
        if (lines.front().glyphs.size() > 1)
            return false;
        lines.erase(lines.begin());
    }
    if (lines.empty() || (after && ContinuesLine(lines.back(), GlyphOf(*after, 0))))
        return false;
    for (PLine& l : lines)
        SettleOnBaseline(l);
    if (std::any_of(lines.begin(), lines.end(), [](const PLine& l) { return HasRightToLeft(l); }))
        return false;
    // No reading (ruby) over or under any of them, and no line beside the lines around them.
    std::vector<ReadLine> around;
    if (prev)
        around.push_back(*prev);
    for (const PLine& l : lines)
        around.push_back(FactsOf(l));
    if (next)
        around.push_back(*next);
    for (size_t k = 1; k < around.size(); ++k)
        if (ReadingOver(around[k - 1], around[k]) || ReadingOver(around[k], around[k - 1]))
            return false;
    if ((prev && NearBaselines(*prev, lines.front())) || (next && NearBaselines(*next, lines.back())))
        return false;

    // Laid out and grouped as the whole page's lines are: one group, kept apart from the
    // paragraphs around it.
    for (PLine& l : lines)
        TrimTrailingGaps(l);
    if (prev)
        lines.insert(lines.begin(), LineOf(*prev, true));
    JoinStretchedLines(lines);
    if (prev)
        lines.erase(lines.begin());
    // The line after them, followed by pieces on its baseline, takes them whether or not it did
    // under the lines as read.
    if (next && next->piecesFollow &&
        SpansLineAbove(lines.back(), LineOf(*next, true), next->piecesEnd) != next->stretched)
        return false;
    // Lines put back by an undo are read as a fresh read of the page reads them: none is written.
    const std::vector<fz_point> starts = written ? p.LineStarts() : std::vector<fz_point>();
    for (PLine& l : lines) {
        FindFirstWord(l);
        MarkWritten(l, starts);
    }
    for (size_t k = 0; k < count; ++k)
        for (const ReadLine& l : m_read.paragraphs[k].lines) {
            if (k == pi)
                continue;
            if (l.written)
                return false;
            for (const fz_point& w : starts)
                if (std::fabs(w.x - l.origin.x) < 0.5f && std::fabs(w.y - l.origin.y) < 0.5f)
                    return false;
        }
    std::vector<PGroup> groups = GroupInOrder(lines);
    if (groups.size() != 1)
        return false;
    // Kept apart from the paragraphs around it: by their marks or its written lines, else because
    // the paragraph before, grouped again from its lines as kept, does not take its first line,
    // nor it the next paragraph's first line.
    if (prev && !KeptApart(prev->markId, prev->written, lines.front().markId, lines.front().written)) {
        std::vector<PLine> before;
        for (const ReadLine& l : m_read.paragraphs[pi - 1].lines)
            before.push_back(LineOf(l, true));
        std::vector<PGroup> prevGroups = GroupInOrder(before);
        if (prevGroups.size() != 1 || Continues(prevGroups.front(), lines.front()))
            return false;
    }
    if (next && !KeptApart(lines.front().markId, lines.back().written, next->markId, next->written)) {
        PGroup self = groups.front();
        if (Continues(self, LineOf(*next, true)))
            return false;
    }

    // Read with the page's facts, which must stay as they were for the other paragraphs.
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    PRead read = ReadParagraph(groups.front(), m_fonts);
    const bool tex = InTexFont(read, m_fonts);
    bool othersTex = false, othersRoomy = false;
    for (size_t k = 0; k < count; ++k)
        if (k != pi) {
            othersTex |= m_read.paragraphs[k].texFont;
            othersRoomy |= m_read.paragraphs[k].roomyHangulEnd;
        }
    const bool hyphenates = tex || othersTex || ProducerHyphenates(mu::Ctx(), m_page->Doc().Pdf());
    const bool breaksAtGaps = othersRoomy || read.roomyHangulEnd;
    if (hyphenates != m_read.hyphenates || breaksAtGaps != m_read.breaksAtGaps)
        return false;
    read.st.hyphenates = hyphenates;
    read.st.syllableBreaks = read.st.syllableBreaks || (read.fullHangulEnd && !breaksAtGaps);
    // Its id as the whole read would give it (another paragraph starting at its pin would take it).
    // The ids before it are looked through, not put in a set: a page holds tens of thousands, and
    // an id is asked about once or twice.
    const auto before = m_read.ids.begin(), end = m_read.ids.begin() + long(pi);
    const auto used = [&](unsigned id) { return std::find(before, end, id) != end; };
    if (StableId(groups.front(), read.st, m_pins, used) != p.m_id)
        return false;
    if (const auto pin = m_pins.find(p.m_id); pin != m_pins.end())
        for (size_t k = 0; k < pi; ++k) {
            const fz_point at = m_read.paragraphs[k].lines.front().origin;
            if (std::hypot(at.x - pin->second.x, at.y - pin->second.y) < 0.3f)
                return false;
        }
    const int objectIndex = model->IndexOf(read.sources.front().object);

    ReadParagraphFacts facts = FactsOf(groups.front(), read, tex);
    auto keep = [&](PageRead& kept) {
        kept.paragraphs[pi] = facts;
        for (size_t i : own)
            kept.owner[i] = 0;
        for (const Source& src : read.sources)
            kept.owner[size_t(model->IndexOf(src.object))] = p.m_id;
    };
#ifdef VOREL_READ_CHECK
    if (ReadCheckOn()) {
        PageRead kept = m_read;
        keep(kept);
        const std::string fault =
            WholeReadFault(*model, p, pi, read.st, read.sources, read.reason, objectIndex, kept, starts);
        if (!fault.empty()) {
            vorel::lockcheck::Report(std::string("a paragraph read again alone after ") +
                                         (written ? "a keystroke" : "an undo or redo") +
                                         " differs from the page read whole: " + fault,
                                     "read check");
            return false;
        }
    }
#endif
    keep(m_read);
    const fz_rect clip = ClipOfSources(*model, read.sources);
    TakeRead(p, written ? &p : nullptr, std::move(read.st), std::move(read.sources), read.reason, clip, objectIndex);
    m_read.edition = m_page->GetContentEdition();
    ++(written ? m_readsAlone : m_restoresAlone);
    return true;
}

float MuStructAnalyser::Measure(char32_t c, const Style& s, const std::string& code)
{
    return AdvanceOf(m_fonts, c, s, code);
}

void MuStructAnalyser::RealFace(Style& s)
{
    QString family;
    if (s.font.empty()) {
        Face* f = m_fonts.FaceOf(s.face);
        family = f ? f->family : QString();
    } else {
        PageFont* pf = m_fonts.Page(s.font);
        const std::string variant = pf ? StandardVariant(pf->name, s.bold, s.italic) : std::string();
        if (!variant.empty()) {
            const std::string resource = pf->name.toStdString() == variant ? s.font : m_fonts.Standard(variant);
            if (!resource.empty())
                s.font = resource;
            return;
        }
        // Only an installed face that is the page's font has the other cuts of its family.
        const std::string twin = pf ? m_fonts.InstalledTwin(s.font) : std::string();
        Face* same = twin.empty() ? nullptr : m_fonts.FaceOf(twin);
        family = same ? same->family : QString();
    }
    // An installed face of the same family in the wanted weight and slant; else the text keeps
    // its font and is stroked or slanted when written.
    if (family.isEmpty())
        return;
    const std::string file = FindFace(family, s.bold, s.italic, 0, true);
    Face* face = file.empty() ? nullptr : m_fonts.FaceOf(file);
    if (face && face->bold == s.bold && face->italic == s.italic) {
        s.font.clear();
        s.face = file;
    }
}

bool MuStructAnalyser::FontIsBold(const Style& s)
{
    PageFont* pf = s.font.empty() ? nullptr : m_fonts.Page(s.font);
    if (!pf) {
        Face* f = s.font.empty() ? m_fonts.FaceOf(s.face) : nullptr;
        return f && f->bold;
    }
    return pf->boldName;
}

bool MuStructAnalyser::FontIsItalic(const Style& s)
{
    PageFont* pf = s.font.empty() ? nullptr : m_fonts.Page(s.font);
    if (!pf) {
        Face* f = s.font.empty() ? m_fonts.FaceOf(s.face) : nullptr;
        return f && f->italic;
    }
    return pf->italicName;
}

bool MuStructAnalyser::Shows(char32_t c, const Style& s)
{
    if (!s.font.empty())
        return !m_fonts.Encode(s.font, c).empty();
    Face* f = s.face.empty() ? nullptr : m_fonts.FaceOf(s.face);
    return f && fz_encode_character(mu::Ctx(), f->font, int(c)) > 0;
}

bool MuStructAnalyser::InAddedFace(const Style& s, Style* face)
{
    *face = s;
    if (s.font.empty())
        return !s.face.empty();
    std::string file;
    if (!m_fonts.AddedHere(s.font, &file))
        return false;
    if (!file.empty()) {
        face->font.clear();
        face->face = file;
    }
    return true;
}

Style MuStructAnalyser::StyleFor(char32_t c, const Style& base)
{
    if (Shows(c, base))
        return base;
    // From an installed face that matches the font's look; none (and so a refusal) when no face
    // would keep the word believable.
    Style s = base;
    if (PageFont* pf = base.font.empty() ? nullptr : m_fonts.Page(base.font))
        s.face = LookalikeFace(c, pf->name, pf->desc->flags, false, false,
                               [this, &base](const std::string& file) { return m_fonts.SameMetrics(base.font, file); });
    else if (Face* f = m_fonts.FaceOf(base.face))
        s.face = LookalikeFace(c, f->family, 0, f->bold, f->italic);
    else
        s.face.clear();
    s.font.clear();
    return s;
}

IPdfEngineParagraph* MuStructAnalyser::CreateParagraph(float x, float y, float width, float height)
{
    if (!m_page || !(width > 0) || !(height > 0) || !std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    DocLock lock(m_page->DocMutex());
    const unsigned id = NewId();
    auto& slot = m_all[id];
    slot = std::make_unique<MuParagraph>(this, id);
    MuParagraph* p = slot.get();
    State& st = p->m_state;
    // Upright on the page as shown: the text turns against the page's /Rotate.
    const int r = m_page->GetRotation();
    const fz_point dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const fz_point dir = dirs[r & 3];
    const fz_point up = fz_make_point(-dir.y, dir.x);
    st.basis = fz_make_matrix(dir.x, dir.y, up.x, up.y, x, y);
    st.width = width;
    st.height = height;
    st.autoWidth = true;
    st.reflowed = true;
    Style s;
    // A standard face needs no font file; what it cannot show comes from an installed face.
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    s.font = m_fonts.Standard("Helvetica");
    if (s.font.empty())
        s.face = FindFace(QStringLiteral("sans-serif"), false, false, 'a', false);
    s.size = std::clamp(height * 0.8f, 4.0f, 72.0f);
    s.lin = fz_make_matrix(dir.x, dir.y, up.x, up.y, 0, 0);
    s.src.ascent = 0.718f;
    s.src.descent = -0.207f;
    st.styles.push_back(s);
    p->m_modified = true;
    m_list.push_back(p);
    BoxMayMove(*p);
    return p;
}

Snapshot MuStructAnalyser::Capture(const MuParagraph& p, const State& state)
{
    Snapshot snap{true, state, {}, {}};
    if (!m_page)
        return snap;
    DocLock lock(m_page->DocMutex());
    mupm::Model* model = p.m_modified ? nullptr : m_page->ObjectModel();
    if (model) {
        std::set<unsigned> ids;
        for (const Source& s : p.m_sources)
            ids.insert(s.object);
        for (unsigned id : ids)
            if (const mupm::Object* o = model->Find(id))
                snap.objects.push_back(*o);
    }
    snap.fonts = KeepFonts(snap);
    return snap;
}

namespace {

// The fonts text objects show their glyphs in.
std::set<std::string> FontsOf(const std::vector<mupm::Object>& objects)
{
    std::set<std::string> fonts;
    for (const mupm::Object& o : objects)
        if (o.text)
            for (const mupm::TextStyle& ts : o.text->styles)
                fonts.insert(ts.fontName);
    return fonts;
}

// The fonts of the page a paragraph state names.
std::set<std::string> FontsOf(const State& state)
{
    std::set<std::string> fonts;
    for (const Style& s : state.styles)
        if (!s.font.empty())
            fonts.insert(s.font);
    return fonts;
}

} // namespace

KeptFonts MuStructAnalyser::KeepFonts(const Snapshot& snap)
{
    std::set<std::string> names = FontsOf(snap.objects);
    if (snap.exists)
        names.merge(FontsOf(snap.state));
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    return m_fonts.Keep(names);
}

bool MuStructAnalyser::OwnsWhole(const MuParagraph& p, const std::vector<mupm::Object>& objects) const
{
    const mupm::Model* model = m_page->ObjectModel();
    if (!model || model != m_read.model || model->Order().size() != m_read.objects)
        return false;
    // (An object a change emptied of its glyphs was read into no paragraph.)
    return std::all_of(objects.begin(), objects.end(), [&](const mupm::Object& o) {
        const int at = model->IndexOf(o.id);
        return at >= 0 && (m_read.owner[size_t(at)] == p.m_id ||
                           (m_read.owner[size_t(at)] == 0 && !IsTextWithGlyphs(*model->Order()[size_t(at)])));
    });
}

bool MuStructAnalyser::RestoreObjects(unsigned id, const Snapshot& snap, Snapshot* current, bool alone, bool readWhole)
{
    mupm::Model* model = m_page->ObjectModel();
    if (!model || snap.objects.empty())
        return false;
    // The page may have been written to its file and read again since the fonts were looked at.
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    // Every object must still be the one copied (the same place and state), or nothing is done.
    std::vector<mupm::Object> now;
    for (const mupm::Object& o : snap.objects) {
        const mupm::Object* there = model->Find(o.id);
        if (!there || there->state != o.state || there->kind != o.kind)
            return false;
        now.push_back(*there);
    }
    // The text put back may show fonts a later change dropped from the page as unused (and a save
    // since dropped from the document): they are given back, or the paragraph is laid out again
    // from its state.
    if (!m_fonts.Revive(FontsOf(snap.objects), snap.fonts))
        return false;
    if (current && current->objects.empty()) {
        current->objects = std::move(now);
        current->fonts = KeepFonts(*current);
    }
    auto* p = static_cast<MuParagraph*>(GetParagraphById(id));
    for (const mupm::Object& o : snap.objects) {
        // An emptied object given its glyphs back is read with the paragraph's own (OwnsWhole).
        if (const int at = model->IndexOf(o.id); alone && p && at >= 0 && m_read.owner[size_t(at)] == 0)
            m_read.owner[size_t(at)] = p->m_id;
        model->Restore(o);
    }
    model->MarkDirty();
    if (p)
        p->m_modified = false;
    if (!m_page->Regenerate(PruneFonts(nullptr)))
        return false;
    if (alone && p && ReadAlone(*p, false))
        return true;
    if (readWhole)
        return Reanalyse();
    // Nothing more is read here: whoever uses the page's paragraphs next reads them again
    // (IsReadCurrent), on a worker where it can.
    m_read.current = false;
    return true;
}

namespace {

// Paragraphs of a batch in the order they are found, without repeats.
std::vector<unsigned> Unique(const unsigned* ids, int count)
{
    std::vector<unsigned> out;
    std::set<unsigned> seen;
    for (int i = 0; ids && i < count; ++i)
        if (seen.insert(ids[i]).second)
            out.push_back(ids[i]);
    return out;
}

} // namespace

template <class F> int MuStructAnalyser::Batch(const unsigned* ids, int count, F change)
{
    if (!m_page)
        return 0;
    DocLock lock(m_page->DocMutex());
    if (m_unread.any && !Reanalyse()) // paragraphs written unread are read again first
        return 0;
    int changed = 0;
    std::set<unsigned> touched; // text objects rewritten by this batch so far
    for (unsigned id : Unique(ids, count)) {
        auto* p = static_cast<MuParagraph*>(GetParagraphById(id));
        if (!p || !p->Editable())
            continue;
        // A paragraph sharing a text object with one already staged is read again from the model
        // (its glyphs moved inside the rewritten object); its id stays.
        bool shared = false;
        for (const Source& s : p->m_sources)
            shared |= touched.count(s.object) != 0;
        if (shared) {
            if (!Reanalyse())
                break;
            p = static_cast<MuParagraph*>(GetParagraphById(id));
            if (!p || !p->Editable())
                continue;
        }
        for (const Source& s : p->m_sources)
            touched.insert(s.object);
        const mupara::State before = p->m_state;
        change(*p);
        p->m_modified = true;
        p->Invalidate();
        if (!Stage(*p)) {
            p->m_state = before;
            p->m_modified = false;
            p->m_moveOnly = false;
            p->m_shift = fz_make_point(0, 0);
            p->Invalidate();
            continue;
        }
        ++changed;
    }
    if (changed && !Finish(nullptr))
        return 0;
    return changed;
}

int MuStructAnalyser::RemoveParagraphs(const unsigned* ids, int count)
{
    if (!m_page)
        return 0;
    DocLock lock(m_page->DocMutex());
    mupm::Model* model = m_page->ObjectModel();
    if (!model)
        return 0;
    // Text objects every glyph of which goes are removed whole (what they leave set for later
    // text is still written at their place); only paragraphs that share an object with text that
    // stays are written again.
    std::map<unsigned, std::set<int>> going;
    std::vector<MuParagraph*> paras;
    for (unsigned id : Unique(ids, count)) {
        auto* p = static_cast<MuParagraph*>(GetParagraphById(id));
        if (!p || !p->Editable())
            continue;
        paras.push_back(p);
        for (const Source& s : p->m_sources)
            going[s.object].insert(s.glyph);
    }
    std::set<unsigned> whole;
    for (const auto& [object, glyphs] : going) {
        const mupm::Object* o = model->Find(object);
        if (o && o->text && glyphs.size() == o->text->glyphs.size())
            whole.insert(object);
    }
    // A paragraph with text in an object that stays is written again, and so are all its objects
    // (it must still be found, whole, when the page is read again); that may leave others partial.
    std::vector<unsigned> partial;
    int removed = 0;
    for (bool again = true; again;) {
        again = false;
        for (MuParagraph* p : paras) {
            bool all = true;
            for (const Source& s : p->m_sources)
                all &= whole.count(s.object) != 0;
            if (all)
                continue;
            for (const Source& s : p->m_sources)
                again |= whole.erase(s.object) != 0;
        }
    }
    for (MuParagraph* p : paras) {
        bool all = true;
        for (const Source& s : p->m_sources)
            all &= whole.count(s.object) != 0;
        if (all)
            ++removed;
        else
            partial.push_back(p->m_id);
    }
    if (model->RemoveMany(std::vector<unsigned>(whole.begin(), whole.end())) == 0 && partial.empty())
        return 0;
    model->MarkDirty();
    if (partial.empty())
        return Finish(nullptr) ? removed : 0;
    // The rest read again from the model without the whole objects, then written in one go.
    if (!Reanalyse())
        return 0;
    m_dropEmptied = true;
    const int rest = Batch(partial.data(), int(partial.size()), [](MuParagraph& p) { p.m_state.chars.clear(); });
    m_dropEmptied = false;
    if (rest == 0 && (removed == 0 || !Finish(nullptr)))
        return 0;
    return removed + rest;
}

int MuStructAnalyser::TranslateParagraphs(const unsigned* ids, int count, float dx, float dy)
{
    if (!m_page || !std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return 0;
    DocLock lock(m_page->DocMutex());
    // Text not changed since it was read moves as its own glyphs, all in one write of each text
    // object; paragraphs with changes not written yet are laid out again at their new place.
    std::vector<MuParagraph*> moved;
    std::vector<unsigned> others;
    for (unsigned id : Unique(ids, count)) {
        auto* p = static_cast<MuParagraph*>(GetParagraphById(id));
        if (!p || !p->Editable())
            continue;
        if (!p->m_modified && !p->m_state.reflowed && !p->m_sources.empty()) {
            p->m_moveOnly = true;
            p->m_shift = fz_make_point(dx, dy);
            p->m_state.basis.e += dx;
            p->m_state.basis.f += dy;
            moved.push_back(p);
        } else {
            others.push_back(id);
        }
    }
    if (!moved.empty() && !StageMoves(moved)) {
        for (MuParagraph* p : moved) {
            p->m_moveOnly = false;
            p->m_shift = fz_make_point(0, 0);
            p->m_state.basis.e -= dx;
            p->m_state.basis.f -= dy;
        }
        return 0;
    }
    if (!moved.empty() && !Reanalyse())
        return 0;
    const int rest = others.empty() ? 0 : Batch(others.data(), int(others.size()), [&](MuParagraph& p) {
        p.m_state.basis.e += dx;
        p.m_state.basis.f += dy;
    });
    if (rest == 0 && !moved.empty() && !Finish(nullptr))
        return 0;
    return int(moved.size()) + rest;
}

int MuStructAnalyser::ApplySnapshot(unsigned id, const Snapshot& snap, Snapshot* current)
{
    if (!m_page)
        return 0;
    DocLock lock(m_page->DocMutex());
    // The page's own objects as they were: exactly what was drawn, nothing laid out again, and
    // none of the page's paragraphs read to put them back. When the last read still stands for the
    // page (nothing changed it since: the change undone was the last one), the paragraph put back
    // is read again alone, where that reads as the whole page would, else the whole page is read
    // again (unless the holder reads it aside). A read not current (never made: Attach; another
    // change came between) is left so: nothing is read.
    const bool asRead = ReadIsCurrent();
    const auto* held = asRead ? static_cast<const MuParagraph*>(GetParagraphById(id)) : nullptr;
    if (RestoreObjects(id, snap, current, held && OwnsWhole(*held, snap.objects), asRead && !m_undoReadAside))
        return 1;
    // Laid out again from its state (a paragraph new with the change, objects changed since):
    // that takes the page's paragraphs as they are now, read again unless the last read still
    // stands for the page. The fonts this editor added that the text shown now is in are kept
    // first, as they are kept with objects put back: what replaces the text may leave them unused
    // and pruned, and the step back (after a save, or in an analyser that did not prune them)
    // gives them back from the copy.
    if (current && current->exists && current->fonts.empty())
        current->fonts = KeepFonts(*current);
    if (!ReadIsCurrent())
        Reanalyse();
    // The page object may have been loaded again since the fonts were looked at (Reanalyse looks).
    m_fonts.Reset(m_page->Doc().Pdf(), m_page->PageObject());
    auto* p = static_cast<MuParagraph*>(GetParagraphById(id));
    if (!snap.exists) {
        return p ? RemoveParagraph(p, nullptr) : 1;
    }
    if (!p) {
        auto& slot = m_all[id];
        if (!slot)
            slot = std::make_unique<MuParagraph>(this, id);
        p = slot.get();
        p->m_gone = false;
        p->m_sources.clear();
        p->m_reason.clear();
        m_list.push_back(p);
    }
    p->m_state = snap.state;
    p->m_state.reflowed = true;
    p->m_modified = true;
    p->Invalidate();
    // Fonts of the page the state names that the page lost since; one still missing leaves its
    // characters to the layout's fallback.
    m_fonts.Revive(FontsOf(snap.state), snap.fonts);
    if (Write(*p))
        return 1;
    if (p->m_refusal == kPdfParaRefusedNotKept) {
        // The page was left as it was: the paragraph reads as the page shows it.
        p->m_modified = false;
        Reanalyse();
    }
    return 0;
}

IPdfEngineStructAnalyser* PDSDK_CreateLogicalStructAnalyser() { return new MuStructAnalyser; }

IPdfEngineParaUndo* PDSDK_CreateParaUndoItem(int kind)
{
    static const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 16, 17, 18, 19};
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
        return nullptr;
    return new MuParaUndo(kind);
}

int MuParaUndo::Undo(IPdfEngineStructAnalyser* analyser)
{
    auto* a = dynamic_cast<MuStructAnalyser*>(analyser);
    if (!a || !m_recorded)
        return 0;
    if (m_pageBefore && !m_firstText)
        return a->RestorePage(m_pageBefore.get());
    // A first text is laid out from its state where the analyser's paragraphs are the page as it
    // stands; elsewhere finding its paragraph would take a read of the whole page, so the page's
    // content before it is put back instead (from then on, both ways).
    if (m_firstText && (m_byPage || !a->IsReadCurrent())) {
        EngineRef<IPdfEngineContentState> now(a->CapturePage());
        if (!now || !a->RestorePage(m_pageBefore.get()))
            return 0;
        m_pageAfter = std::move(now);
        m_byPage = true;
        return 1;
    }
    // The page shows this change now: what undo replaces is kept, so that redo gives it back
    // exactly.
    return a->ApplySnapshot(m_id, m_before, &m_after);
}

int MuParaUndo::Redo(IPdfEngineStructAnalyser* analyser)
{
    auto* a = dynamic_cast<MuStructAnalyser*>(analyser);
    if (!a || !m_recorded)
        return 0;
    if (m_pageAfter && (!m_firstText || m_byPage))
        return a->RestorePage(m_pageAfter.get());
    return a->ApplySnapshot(m_id, m_after);
}
