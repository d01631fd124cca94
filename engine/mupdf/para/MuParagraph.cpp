// A paragraph's text, caret and formats. Every change edits the paragraph's own state (the page
// is untouched until Commit) and is recorded in the undo record passed with it.

#include "engine/mupdf/para/MuParagraph.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/para/MuParaCjk.h"
#include <QChar>
#include <algorithm>
#include <cmath>

using namespace mupara;

namespace {

// Text below a paragraph that stands less than its line pitch and this much of its size (the
// analyser's own tolerance for a regular step) below its last line reads as one with it.
constexpr float kParagraphGapSlack = 0.3f;

// A font of a paragraph: a font of the page (by resource) or an installed face.
class MuParaFont final : public IPdfEngineFont {
public:
    MuParaFont(QString name, QString family, bool subset, bool bold, bool italic, std::function<bool(char32_t)> has)
        : m_name(std::move(name)), m_family(std::move(family)), m_subset(subset), m_bold(bold), m_italic(italic),
          m_has(std::move(has))
    {
    }
    std::string resource, face;

    void Release() override { delete this; }
    IPdfEngineFont* Clone() const override { return new MuParaFont(*this); }
    QString GetName() const override { return m_name; }
    QString GetFamilyName() const override { return m_family; }
    QString GetAlternateName() const override
    {
        QString n = m_name;
        if (m_subset)
            n = n.mid(n.indexOf(QLatin1Char('+')) + 1);
        return n.section(QLatin1Char('-'), 0, 0).section(QLatin1Char(','), 0, 0);
    }
    int IsSubset() const override { return m_subset ? 1 : 0; }
    int IsBold() const override { return m_bold ? 1 : 0; }
    int IsItalic() const override { return m_italic ? 1 : 0; }
    int HasGlyph(char32_t c) const override { return m_has && m_has(c) ? 1 : 0; }
    QString GetInstalledFamily() const override { return installed; }
    QString installed;

private:
    QString m_name, m_family;
    bool m_subset, m_bold, m_italic;
    std::function<bool(char32_t)> m_has;
};

bool SubsetName(const QString& n) { return n.size() > 7 && n[6] == QLatin1Char('+'); }

// The style of a typed character that neither the style beside it nor an installed face of its
// look shows: a letter of another script than its font was made for (a Latin letter typed beside
// Chinese text) takes the style of the nearest character of that script the page set in the
// paragraph at about the same size, as the page sets that script's text; `none` when there is none.
Style ScriptNeighbourStyle(MuStructAnalyser& owner, const State& st, int index, char32_t c, const Style& base,
                           const Style& none)
{
    // A page may set the two scripts at sizes a little apart (Japanese often a few hundredths
    // smaller than the Latin text beside it), but not a heading's or a note's.
    constexpr float kNearSize = 0.2f;
    const QChar::Script script = QChar::script(c);
    const int n = int(st.chars.size());
    std::vector<bool> tried(st.styles.size(), false); // each style is asked once
    for (int d = 0; d < n; ++d)
        for (const int k : {index - 1 - d, index + d}) {
            if (k < 0 || k >= n)
                continue;
            const Char& o = st.chars[size_t(k)];
            const Style& s = st.styles[size_t(o.style)];
            if (o.oidx < 0 || tried[size_t(o.style)] || QChar::script(o.ch) != script || s.rise != 0 || s.script != 0 ||
                std::fabs(s.size - base.size) > kNearSize * base.size)
                continue;
            tried[size_t(o.style)] = true;
            const Style near = owner.StyleFor(c, s);
            if (!near.font.empty() || !near.face.empty())
                return near;
        }
    return none;
}

// Whether two styles set text alike but for the font or face it is drawn in (and what the page
// wrote to choose it).
bool SameButFace(Style a, const Style& b)
{
    a.font = b.font;
    a.face = b.face;
    a.src = b.src;
    a.fill = b.fill;
    return a == b;
}

// What a word is made of for the face it is drawn in: 0 what parts words (gaps, hyphens), else
// the script kind (Hangul, ideographs and kana, any other letter); a word is a run of one kind.
int WordKind(char32_t c)
{
    if (c == ' ' || c == '\n' || c == '-' || c == 0x2010 || c == 0xAD || c == 0x3000)
        return 0;
    return IsHangul(c) ? 2 : IsCjk(c) ? 3 : 1;
}

// The typed letters of each word that [from, to) typed into stand in one face where they can. Each
// letter took the face of its own choice (StyleFor), beside the letter before it: so a letter the
// face of the others lacks went elsewhere, and one typed after a letter of an installed face went
// there though the page's font holds it. Letters in the page's own fonts stay in them; a typed
// letter of a face this editor brought moves into a page font of its word that holds it, and the
// rest move to the first of their faces that has every one of them. Letters read from the page
// and typed ones of another format (bold, another size) keep their faces.
void OneFacePerWord(MuStructAnalyser& owner, State& st, int from, int to)
{
    const int n = int(st.chars.size());
    auto styleOf = [&](int k) -> const Style& { return st.styles[size_t(st.chars[size_t(k)].style)]; };
    auto sameFace = [](const Style& a, const Style& b) { return a.font == b.font && a.face == b.face; };
    for (int k = from; k < to; ++k) {
        const int kind = WordKind(st.chars[size_t(k)].ch);
        if (kind == 0)
            continue;
        int ws = k, we = k + 1;
        while (ws > 0 && WordKind(st.chars[size_t(ws - 1)].ch) == kind)
            --ws;
        while (we < n && WordKind(st.chars[size_t(we)].ch) == kind)
            ++we;
        const Style ref = styleOf(k);
        auto moveTo = [&](int j, const Style& f) {
            Style moved = styleOf(j);
            moved.font = f.font;
            moved.face = f.face;
            st.chars[size_t(j)].style = st.StyleIndex(moved);
        };
        std::vector<Style> own; // the page's fonts the word's letters stand in
        for (int j = ws; j < we; ++j) {
            Style face;
            if (SameButFace(styleOf(j), ref) && !owner.InAddedFace(styleOf(j), &face) &&
                std::none_of(own.begin(), own.end(), [&](const Style& o) { return sameFace(o, face); }))
                own.push_back(face);
        }
        std::vector<int> letters;
        std::vector<Style> faces; // each letter's face, as typing names it
        std::vector<Style> distinct;
        for (int j = ws; j < we; ++j) {
            Style face;
            if (!st.chars[size_t(j)].typed || !SameButFace(styleOf(j), ref) || !owner.InAddedFace(styleOf(j), &face))
                continue;
            const char32_t c = st.chars[size_t(j)].ch;
            if (const auto held =
                    std::find_if(own.begin(), own.end(), [&](const Style& o) { return owner.Shows(c, o); });
                held != own.end()) {
                moveTo(j, *held);
                continue;
            }
            letters.push_back(j);
            faces.push_back(face);
            if (std::none_of(distinct.begin(), distinct.end(), [&](const Style& d) { return sameFace(d, face); }))
                distinct.push_back(face);
        }
        k = std::max(k, we - 1);
        if (distinct.size() < 2)
            continue;
        for (const Style& f : distinct) {
            if (!std::all_of(letters.begin(), letters.end(),
                             [&](int j) { return owner.Shows(st.chars[size_t(j)].ch, f); }))
                continue;
            for (size_t i = 0; i < letters.size(); ++i) {
                if (!sameFace(faces[i], f))
                    moveTo(letters[i], f);
            }
            break;
        }
    }
}

} // namespace

IPdfEngineFont* PDSDK_LoadSystemFont(IPdfEngineDocument*, const QString& family, int bold, int italic)
{
    const std::string file = FindFace(family, bold != 0, italic != 0, 0, true);
    if (file.empty())
        return nullptr;
    auto* f = new MuParaFont(family, family, false, bold != 0, italic != 0, FaceCoverage(file));
    f->face = file;
    f->installed = family;
    return f;
}

const Layout& MuParagraph::Lay() const
{
    if (!m_layoutValid) {
        MuStructAnalyser* a = m_owner;
        DocLock lock(a->Page()->DocMutex());
        a->Fonts().Reset(a->Page()->Doc().Pdf(), a->Page()->PageObject());
        m_layout = LayOut(m_state, [a](const Char& c, const Style& s) { return a->Measure(c.ch, s, c.code); });
        m_layoutValid = true;
    }
    return m_layout;
}

void MuParagraph::RecordFirstText(MuParaUndo& u) const
{
    // Nothing of it on the page yet (a new box; its text written but not read back yet): the page
    // as it is before it, while the change is not written.
    if (m_sources.empty())
        u.FirstTextBefore(EngineRef<IPdfEngineContentState>(m_owner->CapturePage()));
}

void MuParagraph::Invalidate()
{
    m_layoutValid = false;
    m_owner->BoxMayMove(*this);
}

int MuParagraph::GetEditability(QString* reason) const
{
    if (m_gone) {
        if (reason)
            *reason = QStringLiteral("The paragraph is no longer on the page.");
        return 0;
    }
    if (reason)
        *reason = m_reason;
    return m_reason.isEmpty() ? 1 : 0;
}

fz_point MuParagraph::ToPage(float x, float y) const { return fz_transform_point(fz_make_point(x, y), m_state.basis); }
fz_point MuParagraph::FromPage(float x, float y) const
{
    return fz_transform_point(fz_make_point(x, y), fz_invert_matrix(m_state.basis));
}

void MuParagraph::GetBounds(PdfPointF corners[4]) const
{
    const Layout& l = Lay();
    const fz_point pts[4] = {ToPage(0, -l.height), ToPage(l.width, -l.height), ToPage(l.width, 0), ToPage(0, 0)};
    for (int i = 0; i < 4; ++i)
        corners[i] = PdfPointF{pts[i].x, pts[i].y};
}

int MuParagraph::IsFrameless() const
{
    const fz_matrix& b = m_state.basis;
    return std::fabs(b.b) > 1e-3f && std::fabs(b.a) > 1e-3f ? 1 : 0;
}

int MuParagraph::GetObjectIndex() const { return m_objectIndex; }

bool MuParagraph::LeaderMoves() const
{
    for (const Line& ln : Lay().lines)
        if (!ln.same && HasLeader(m_state, ln))
            return true;
    return false;
}

bool MuParagraph::Crowding() const
{
    const Layout& l = Lay();
    auto box = [&](float x0, float x1, const Line& from, const Line& to) {
        fz_rect area = fz_empty_rect;
        for (const fz_point& q : {ToPage(x0, from.baseline + from.ascent), ToPage(x1, from.baseline + from.ascent),
                                  ToPage(x0, to.baseline - to.descent), ToPage(x1, to.baseline - to.descent)})
            area = fz_include_point_in_rect(area, q);
        return area;
    };
    // Only the middle of a line's height is judged beside it, so that the lines above and below,
    // which may touch it, do not count.
    auto band = [&](float x0, float x1, const Line& ln) {
        fz_rect area = fz_empty_rect;
        for (const fz_point& q : {ToPage(x0, ln.baseline), ToPage(x1, ln.baseline),
                                  ToPage(x0, ln.baseline + ln.ascent / 2), ToPage(x1, ln.baseline + ln.ascent / 2)})
            area = fz_include_point_in_rect(area, q);
        return area;
    };
    // Close enough beside a line to be read as one with it.
    auto nearOf = [&](const Line& ln) {
        return 1.5f * m_state.styles[size_t(m_state.chars[size_t(ln.end - 1)].style)].size;
    };
    // Lines below the ones read, the room under the last of them, and beside them. Text below that
    // stands within the line pitch (and a little) of the new last line reads as the paragraph's next
    // line, whatever gap it had before; the box of what is below starts at its ascent, so does this
    // one's. A code block's closing brace that stands left of the paragraph on the line below it
    // would be read as one line with the line grown there.
    if (l.grownFrom >= 0 && size_t(l.grownFrom) < l.lines.size()) {
        Line last = l.lines.back();
        const float pitch = l.lines.size() > 1 ? l.lines[l.lines.size() - 2].baseline - last.baseline : 0;
        const float size = m_state.styles[size_t(m_state.chars[size_t(std::max(last.end, 1) - 1)].style)].size;
        last.descent = std::max(last.descent, pitch - last.ascent + kParagraphGapSlack * size);
        if (m_owner->Occupied(box(0, l.width, l.lines[size_t(l.grownFrom)], last), this))
            return true;
        // Text that stands as near beside the last line above (the next column across the gutter)
        // is as far from the lines grown below it as from the lines read.
        const Line* above = l.grownFrom > 0 ? &l.lines[size_t(l.grownFrom) - 1] : nullptr;
        auto beside = [&](float x0, float x1, const Line& ln) {
            return m_owner->NewlyOccupied(band(x0, x1, ln), {above ? band(x0, x1, *above) : fz_empty_rect}, this);
        };
        for (size_t k = size_t(l.grownFrom); k < l.lines.size(); ++k) {
            const Line& ln = l.lines[k];
            if (ln.end > ln.start && (beside(ln.x0 - nearOf(ln), ln.x0, ln) || beside(ln.x1, ln.x1 + nearOf(ln), ln)))
                return true;
        }
    }
    // A line grown past the box's right edge, up to where the page would read it as joined to
    // what stands beside it, or off the page (where nothing shows it).
    // Nor past the clip the text was drawn in (a table's cell), where it would be cut off, nor, for
    // a paragraph of one line, past the column it stands in.
    const PdfRectF crop = m_owner->Page()->GetCropBox();
    const fz_rect& clip = m_clip;
    const bool acrossX = std::fabs(m_state.basis.a) >= std::fabs(m_state.basis.b);
    auto outside = [&](const fz_rect& inner, const fz_rect& outer) {
        constexpr float kSlack = 0.5f;
        return acrossX ? inner.x0 < outer.x0 - kSlack || inner.x1 > outer.x1 + kSlack
                       : inner.y0 < outer.y0 - kSlack || inner.y1 > outer.y1 + kSlack;
    };
    if (l.grownFrom >= 0)
        for (size_t k = size_t(l.grownFrom); k < l.lines.size(); ++k) {
            const fz_rect added = box(l.lines[k].x0, l.lines[k].x1, l.lines[k], l.lines[k]);
            if (!fz_is_infinite_rect(clip) && !fz_contains_rect(fz_expand_rect(clip, 0.5f), added))
                return true;
        }
    for (const Line& ln : l.lines) {
        if (ln.same || ln.end <= ln.start || ln.x1 <= m_state.width + 0.5f)
            continue;
        // A paragraph of several lines keeps its measure: a word longer than its lines (typed
        // into, or two joined into one) is refused rather than set past the edge.
        if (!m_state.autoWidth)
            return true;
        const fz_rect grown = box(m_state.width, ln.x1, ln, ln);
        if (grown.x0 < crop.left || grown.x1 > crop.right || grown.y0 < crop.bottom || grown.y1 > crop.top)
            return true;
        if (!fz_is_infinite_rect(clip) && outside(grown, clip))
            return true;
        if (m_state.autoWidth && acrossX && ColumnOverrun(box(0, m_state.width, ln, ln), grown, crop))
            return true;
        if (m_owner->Occupied(box(m_state.width, ln.x1 + nearOf(ln), ln, ln), this))
            return true;
    }
    // A line written anew may not reach where it did not stand before over text of another
    // paragraph: a paragraph read across a table's row holds other text inside its box, and those
    // glyphs stay where they are. Nor over a drawing beside it: the lines beside a figure are set
    // to a shorter measure than the paragraph's others.
    const std::vector<fz_rect> own = ReadLineBoxes();
    for (const Line& ln : l.lines) {
        if (ln.same || ln.end <= ln.start)
            continue;
        if (ln.oline < 0 || size_t(ln.oline) >= m_state.oLineSpan.size()) {
            // (Beside other text, lines below the ones read are judged above.)
            if (m_owner->Drawn(box(ln.x0, ln.x1, ln, ln), own))
                return true;
            continue;
        }
        const float x0 = m_state.oLineSpan[size_t(ln.oline)].first, x1 = m_state.oLineSpan[size_t(ln.oline)].second;
        // As beyond the box's edge: close enough to be read as one with it counts too, unless a line
        // as read reached as far and stood as near it (the next column across the gutter). What
        // meets the line where it stood as read is the line above or below, not beside it.
        const float near = nearOf(ln);
        const fz_rect asRead = band(x0, x1, ln);
        // The band from `a` to `b` beside the line as read nearest to this one that reached `edge`.
        auto besideRead = [&](float a, float b, float edge, bool right) {
            int best = -1;
            const int n = int(std::min(m_state.oLineSpan.size(), m_state.oBaselines.size()));
            for (int r = 0; r < n; ++r) {
                const auto& span = m_state.oLineSpan[size_t(r)];
                const bool reached = right ? span.second >= edge - 0.5f : span.first <= edge + 0.5f;
                if (reached && (best < 0 || std::abs(r - ln.oline) < std::abs(best - ln.oline)))
                    best = r;
            }
            if (best < 0)
                return fz_empty_rect;
            Line there = ln;
            there.baseline = m_state.oBaselines[size_t(best)];
            return band(a, b, there);
        };
        auto grownInto = [&](float a, float b, float edge, bool right) {
            const float n0 = right ? b : a - near, n1 = right ? b + near : a;
            return m_owner->NewlyOccupied(band(a, b, ln), {asRead}, this) ||
                   m_owner->NewlyOccupied(band(n0, n1, ln), {asRead, besideRead(n0, n1, edge, right)}, this);
        };
        if ((ln.x0 < x0 - 0.5f && grownInto(ln.x0, x0, ln.x0, false)) ||
            (ln.x1 > x1 + 0.5f && grownInto(x1, ln.x1, ln.x1, true)))
            return true;
        if ((ln.x0 < x0 - 0.5f && m_owner->Drawn(box(ln.x0, x0, ln, ln), own)) ||
            (ln.x1 > x1 + 0.5f && m_owner->Drawn(box(x1, ln.x1, ln, ln), own)))
            return true;
    }
    return false;
}

std::vector<fz_rect> MuParagraph::ReadLineBoxes() const
{
    // Each line's height as the layout gives it: from the styles of its characters as read.
    const size_t n = std::min(m_state.oBaselines.size(), m_state.oLineSpan.size());
    std::vector<float> ascent(n, 0), descent(n, 0);
    for (const Char& c : m_state.chars)
        if (c.oidx >= 0 && c.oline >= 0 && size_t(c.oline) < n && c.ostyle >= 0 &&
            size_t(c.ostyle) < m_state.styles.size()) {
            const Style& s = m_state.styles[size_t(c.ostyle)];
            ascent[size_t(c.oline)] = std::max(ascent[size_t(c.oline)], mupara::Ascent(s));
            descent[size_t(c.oline)] = std::max(descent[size_t(c.oline)], mupara::Descent(s));
        }
    std::vector<fz_rect> boxes;
    for (size_t k = 0; k < n; ++k) {
        const float x0 = m_state.oLineSpan[k].first, x1 = m_state.oLineSpan[k].second;
        const float top = m_state.oBaselines[k] + ascent[k], bottom = m_state.oBaselines[k] - descent[k];
        fz_rect r = fz_empty_rect;
        for (const fz_point& q :
             {fz_make_point(x0, top), fz_make_point(x1, top), fz_make_point(x0, bottom), fz_make_point(x1, bottom)})
            r = fz_include_point_in_rect(r, fz_transform_point(q, m_state.oBasis));
        boxes.push_back(r);
    }
    return boxes;
}

bool MuParagraph::ColumnOverrun(const fz_rect& read, const fz_rect& grown, const PdfRectF& crop) const
{
    // A line of its own inside a column of text (a paragraph's first or last line read apart) may
    // not reach past the column's edge where another column stands beyond it: it would run over
    // the gutter. A heading or label that stood wider than the text around it grows freely.
    constexpr float kSlack = 0.5f, kColumnLines = 10;
    const fz_rect column = m_owner->ColumnOf(read, this);
    if (fz_is_empty_rect(column) || read.x0 < column.x0 - kSlack || read.x1 > column.x1 + kSlack ||
        grown.x1 <= column.x1 + kSlack)
        return false;
    const float reach = kColumnLines * (read.y1 - read.y0);
    const fz_rect beyond{column.x1 + kSlack, read.y0 - reach, crop.right, read.y1 + reach};
    return m_owner->Occupied(beyond, this);
}

template <class F> int MuParagraph::Change(IPdfEngineParaUndo* undo, F change, bool reflow)
{
    if (!Editable())
        return 0;
    // Laying the changed text out reads the page's fonts: an edit, so the page's recordings are
    // called off rather than waited for.
    DocChange lock(m_owner->Page()->DocMutex());
    auto* u = dynamic_cast<MuParaUndo*>(undo);
    const mupara::State before = m_state;
    const int caret = m_caret;
    m_refusal = kPdfParaRefusedNone;
    const int n = change();
    if (n <= 0) {
        m_state = before;
        m_caret = caret;
        return 0;
    }
    if (reflow) {
        // Text read from the page that needs more room than it had may take it only where nothing
        // else stands: what follows it is not pushed down. (A box the user sized is theirs.)
        const bool wasReflowed = m_state.reflowed;
        m_state.reflowed = true;
        Invalidate();
        // Nor does a line kept to the end it had on the page push its text over that end: every
        // line below would be broken anew.
        m_refusal = (m_state.kept || m_state.markedBox) && (Lay().keptEndMoved || Crowding()) ? kPdfParaRefusedNoRoom
                                                                                              : kPdfParaRefusedNone;
        if (m_refusal == kPdfParaRefusedNone && m_state.kept && LeaderMoves())
            m_refusal = kPdfParaRefusedLeader;
        m_state.reflowed = wasReflowed;
        Invalidate();
        if (m_refusal != kPdfParaRefusedNone) {
            m_state = before;
            m_caret = caret;
            return 0;
        }
    }
    if (!m_changePending) {
        m_changePending = true;
        m_beforeWrite = before;
        m_caretBeforeWrite = m_caret;
    }
    if (u && u != m_pendingUndo) {
        m_pendingUndo = u;
        m_pendingHadAfter = u->Recorded();
        m_pendingAfter = u->AfterSnapshot();
        m_owner->NoteUndoHolder(m_id);
    }
    if (u && !u->Recorded()) {
        RecordFirstText(*u);
        u->Before(m_id, m_owner->Capture(*this, before));
    }
    if (reflow)
        m_state.reflowed = true;
    m_modified = true;
    Invalidate();
    if (u)
        u->After(Snapshot{true, m_state, {}});
    return n;
}

int MuParagraph::Translate(float dx, float dy, IPdfEngineParaUndo* undo)
{
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return 0;
    // A move keeps the lines as they are: no new line breaks, no lost centring. Text not changed
    // otherwise is written as its own glyphs, shifted.
    const bool untouched = !m_modified && !m_state.reflowed && !m_sources.empty();
    const int r = Change(
        undo,
        [&] {
            m_state.basis.e += dx;
            m_state.basis.f += dy;
            return 1;
        },
        false);
    if (r && untouched) {
        m_moveOnly = true;
        m_shift.x += dx;
        m_shift.y += dy;
    }
    return r && Commit() ? 1 : 0;
}

int MuParagraph::SetBoxSize(float width, float height, IPdfEngineParaUndo* undo)
{
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return 0;
    return Change(undo, [&] {
        m_state.width = width;
        m_state.height = height;
        m_state.autoWidth = false;
        m_state.kept = false; // a new box: the text flows anew
        m_state.markedBox = false;
        return 1;
    });
}

std::pair<int, int> MuParagraph::Range(int from, int to) const
{
    const int n = int(m_state.chars.size());
    if (to < 0)
        to = n;
    if (from > to)
        std::swap(from, to);
    return {std::clamp(from, 0, n), std::clamp(to, 0, n)};
}

QString MuParagraph::GetText(int from, int to) const
{
    const auto [a, b] = Range(from, to);
    std::u32string s;
    for (int i = a; i < b; ++i)
        s += m_state.chars[size_t(i)].ch;
    return QString::fromStdU32String(s);
}

int MuParagraph::CaretLineOf(int index, bool atLineEnd) const
{
    const Layout& l = Lay();
    const int k = LineOf(l, index);
    // A line ending at `index` with no gap before the next: the caret stands at its end when asked.
    if (atLineEnd && k > 0 && index > 0 && index == l.lines[size_t(k)].start && l.lines[size_t(k - 1)].end == index)
        return k - 1;
    return k;
}

float MuParagraph::CaretXOn(int line, int index) const
{
    const Layout& l = Lay();
    if (line >= 0 && index > 0 && index == l.lines[size_t(line)].end && index > l.lines[size_t(line)].start)
        return l.chars[size_t(index - 1)].x + l.chars[size_t(index - 1)].w;
    return CaretX(l, m_state, index);
}

int MuParagraph::GetCharIndexAt(float x, float y, int* atLineEnd) const
{
    const fz_point q = FromPage(x, y);
    const int index = IndexAt(Lay(), m_state, q.x, q.y);
    if (atLineEnd) {
        // The point is on the line the index ends when that line stands nearer to it.
        *atLineEnd = 0;
        const int before = CaretLineOf(index, true), after = CaretLineOf(index, false);
        if (index >= 0 && before != after) {
            auto distance = [&](int k) {
                const Line& ln = Lay().lines[size_t(k)];
                const float top = ln.baseline + ln.ascent, bottom = ln.baseline - ln.descent;
                return q.y > top ? q.y - top : (q.y < bottom ? bottom - q.y : 0.f);
            };
            *atLineEnd = distance(before) < distance(after) ? 1 : 0;
        }
    }
    return index;
}

int MuParagraph::GetCaretLine(int index, PdfPointF* top, PdfPointF* bottom, int atLineEnd) const
{
    const Layout& l = Lay();
    index = std::clamp(index, 0, GetCharCount());
    // After a hyphen that ends its line the caret is drawn after the hyphen, where typed text goes
    // (it joins the word before it), not at the next line's start. Only the drawing goes there:
    // Home, End and the arrows keep to the line that holds the index, as callers walking the lines
    // by those calls expect, unless the caret was placed at the line's end.
    const bool afterHyphen = index > 0 && IsHyphen(m_state.chars[size_t(index - 1)].ch);
    const int k = CaretLineOf(index, atLineEnd != 0 || afterHyphen);
    if (k < 0)
        return 0;
    const float x = CaretXOn(k, index);
    const Line& ln = l.lines[size_t(k)];
    const fz_point t = ToPage(x, ln.baseline + ln.ascent), b = ToPage(x, ln.baseline - ln.descent);
    if (top)
        *top = PdfPointF{t.x, t.y};
    if (bottom)
        *bottom = PdfPointF{b.x, b.y};
    return 1;
}

int MuParagraph::MoveCaret(int index, int step, int atLineEnd) const
{
    const int n = GetCharCount();
    index = std::clamp(index, 0, n);
    if (step == -1 || step == 1) {
        return std::clamp(index + step, 0, n);
    }
    const Layout& l = Lay();
    const int k = CaretLineOf(index, atLineEnd != 0);
    const int target = k + (step < 0 ? -1 : 1);
    if (k < 0 || target < 0 || size_t(target) >= l.lines.size())
        return index;
    const float x = CaretXOn(k, index);
    const Line& ln = l.lines[size_t(target)];
    return IndexAt(l, m_state, x, ln.baseline);
}

int MuParagraph::GetLineStart(int index, int atLineEnd) const
{
    const Layout& l = Lay();
    const int k = CaretLineOf(index, atLineEnd != 0);
    return k < 0 ? 0 : l.lines[size_t(k)].start;
}

int MuParagraph::GetLineEnd(int index, int atLineEnd) const
{
    const Layout& l = Lay();
    const int k = CaretLineOf(index, atLineEnd != 0);
    if (k < 0)
        return 0;
    const Line& ln = l.lines[size_t(k)];
    // After the line's last glyph: before the space or break that joins it to the next line, after
    // a hyphen (a character like any other).
    int e = ln.end;
    if (e > ln.start && (m_state.chars[size_t(e - 1)].ch == '\n' ||
                         (size_t(k) + 1 < l.lines.size() && m_state.chars[size_t(e - 1)].ch == ' ')))
        --e;
    return std::max(e, ln.start);
}

int MuParagraph::GetRangeQuadCount(int from, int to) const
{
    const auto [a, b] = Range(from, to);
    if (a == b)
        return 0;
    const Layout& l = Lay();
    return LineOf(l, b - 1) - LineOf(l, a) + 1;
}

int MuParagraph::GetRangeQuad(int from, int to, int piece, PdfPointF corners[4]) const
{
    const auto [a, b] = Range(from, to);
    if (a == b)
        return 0;
    const Layout& l = Lay();
    const int k = LineOf(l, a) + piece;
    if (piece < 0 || k > LineOf(l, b - 1))
        return 0;
    const Line& ln = l.lines[size_t(k)];
    const int s = std::max(a, ln.start), e = std::min(b, ln.end);
    const float x0 = l.chars[size_t(s)].x;
    const float x1 = l.chars[size_t(e - 1)].x + l.chars[size_t(e - 1)].w;
    const float y0 = ln.baseline - ln.descent, y1 = ln.baseline + ln.ascent;
    const fz_point p[4] = {ToPage(x0, y0), ToPage(x1, y0), ToPage(x1, y1), ToPage(x0, y1)};
    for (int i = 0; i < 4; ++i)
        corners[i] = PdfPointF{p[i].x, p[i].y};
    return 1;
}

int MuParagraph::GetRangeOfChar(int index, int* start, int* end) const
{
    const int n = GetCharCount();
    if (index < 0 || index >= n)
        return 0;
    const bool word = IsWordChar(m_state.chars[size_t(index)].ch);
    int s = index, e = index + 1;
    if (word) {
        while (s > 0 && IsWordChar(m_state.chars[size_t(s - 1)].ch))
            --s;
        while (e < n && IsWordChar(m_state.chars[size_t(e)].ch))
            ++e;
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
    return 1;
}

const Style* MuParagraph::StyleAt(int index) const
{
    if (m_state.styles.empty())
        return nullptr;
    const int n = GetCharCount();
    if (n == 0)
        return &m_state.styles[0];
    const int i = std::clamp(index > 0 ? index - 1 : 0, 0, n - 1);
    return &m_state.styles[size_t(m_state.chars[size_t(i)].style)];
}

int MuParagraph::TypingSourceAt(int index) const
{
    const int n = GetCharCount();
    if (n == 0)
        return -1;
    const int at = std::clamp(index > 0 ? index - 1 : 0, 0, n - 1);
    auto style = [&](int k) -> const Style& { return m_state.styles[size_t(m_state.chars[size_t(k)].style)]; };
    // The height most glyphs of each line read from the page stand at: a glyph off it is a mark the
    // page moved up or down without a rise (a footnote's number at a note's start).
    std::map<int, std::map<long, int>> heights;
    for (const Char& c : m_state.chars)
        if (c.oidx >= 0 && c.ch != ' ' && c.ch != '\n')
            ++heights[c.oline][std::lround(c.oy * 100)];
    std::map<int, float> lineHeight;
    for (const auto& [line, counts] : heights)
        lineHeight[line] = float(std::max_element(counts.begin(), counts.end(),
                                                  [](const auto& a, const auto& b) { return a.second < b.second; })
                                     ->first) /
                           100;
    auto marked = [&](int k) {
        const Char& c = m_state.chars[size_t(k)];
        // (A tenth of the size apart: a baseline that wanders by rounding is no mark.)
        return style(k).script != 0 || (c.oidx >= 0 && std::fabs(c.oy - lineHeight[c.oline]) > 0.1f * style(k).size);
    };
    auto gap = [&](int k) { return m_state.chars[size_t(k)].ch == ' ' || m_state.chars[size_t(k)].ch == '\n'; };
    // A word gap after a mark (the one the page left there, or one typed) was read or typed in the
    // mark's format: it gives none to what is typed beside it.
    auto gapAfterMark = [&](int k) {
        int j = k;
        while (j >= 0 && gap(j))
            --j;
        return j < k && j >= 0 && marked(j);
    };
    auto formatless = [&](int k) { return marked(k) || gapAfterMark(k); };
    if (!formatless(at))
        return at;
    auto markGlyph = [&](int k) { return !gap(k) && marked(k); };
    if (index > 0 && index < n && markGlyph(index - 1) && markGlyph(index))
        return at;
    for (int k = std::max(index, 0); k < n; ++k)
        if (!formatless(k))
            return k;
    for (int k = std::min(index, n) - 1; k >= 0; --k)
        if (!formatless(k))
            return k;
    return at;
}

const Style* MuParagraph::TypingStyleAt(int index) const
{
    if (m_state.styles.empty())
        return nullptr;
    const int k = TypingSourceAt(index);
    return &m_state.styles[size_t(k < 0 ? 0 : m_state.chars[size_t(k)].style)];
}

int MuParagraph::InsertText(int index, const IPdfEngineFont* font, float size, std::uint32_t argb,
                            const std::u32string& text, int style, int decoration, int script, IPdfEngineParaUndo* undo)
{
    if (index < 0 || index > GetCharCount())
        return 0;
    const Style* near = TypingStyleAt(index);
    if (!near)
        return 0;
    // Typed text stands at the height of the character whose format it takes: beside a mark the
    // page moved up, on the body's baseline; inside it, as raised as the mark.
    const int source = TypingSourceAt(index);
    const float oy = source >= 0 ? m_state.chars[size_t(source)].oy : 0;
    return InsertBeside(index, *near, font, size, argb, text, style, decoration, script, undo, oy);
}

int MuParagraph::InsertBeside(int index, const Style& nearStyle, const IPdfEngineFont* font, float size,
                              std::uint32_t argb, const std::u32string& text, int style, int decoration, int script,
                              IPdfEngineParaUndo* undo, float oy)
{
    if (text.empty())
        return 0;
    for (char32_t c : text)
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c < 0x20 && c != '\n') ||
            QChar::category(c) == QChar::Mark_NonSpacing || (c >= 0x0590 && c <= 0x08FF))
            return 0;                 // not shaped here: refused rather than drawn wrongly
    const Style nearCopy = nearStyle; // the state's styles may grow below
    const Style* near = &nearCopy;
    DocChange change(m_owner->Page()->DocMutex());
    m_owner->Fonts().Reset(m_owner->Page()->Doc().Pdf(), m_owner->Page()->PageObject());
    Style base = *near;
    if (font) {
        if (auto* f = dynamic_cast<const MuParaFont*>(font)) {
            base.font = f->resource;
            base.face = f->face;
        }
    }
    if (size > 0 && std::isfinite(size))
        base.size = std::min(size, 1000.0f);
    if (argb != 0 && argb != near->argb) {
        base.argb = argb | 0xFF000000u;
        base.fill.clear();
    }
    // -1 keeps the neighbour's weight and slant; otherwise the style's bits say them.
    base.bold = style == -1 ? near->bold : (style & kPdfStyleBold) != 0;
    base.italic = style == -1 ? near->italic : (style & kPdfStyleItalic) != 0;
    if (base.bold != near->bold || base.italic != near->italic)
        m_owner->RealFace(base);
    base.underline = decoration >= 0 ? (decoration & kPdfDecorationUnderline) != 0 : near->underline;
    base.script = script >= 0 ? std::clamp(script, 0, 2) : near->script;
    if (base.script != near->script)
        base.rise = 0; // the editor's own script, not the mark's rise as read
    // Typed beside CJK text, a letter of another script that the CJK font lacks takes the face of
    // the paragraph's text of its script (see ScriptNeighbourStyle) before a face of the CJK
    // font's look; unless the user chose a font of its own (the format read at the caret is none).
    const bool besideCjk = (index > 0 && IsCjk(m_state.chars[size_t(index - 1)].ch)) ||
                           (size_t(index) < m_state.chars.size() && IsCjk(m_state.chars[size_t(index)].ch));
    const auto* chosen = dynamic_cast<const MuParaFont*>(font);
    const bool asRead = !font || (chosen && chosen->resource == near->font && chosen->face == near->face);
    return Change(undo, [&] {
        std::vector<Char> add;
        for (char32_t c : text) {
            Char ch;
            ch.ch = c;
            Style typed = c == '\n' || c == ' ' ? base : m_owner->StyleFor(c, base);
            if (asRead && besideCjk && !(typed == base) && c != '\n' && c != ' ' && !IsCjk(c))
                typed = ScriptNeighbourStyle(*m_owner, m_state, index, c, base, typed);
            ch.style = m_state.StyleIndex(typed);
            ch.oy = oy;
            ch.typed = true;
            add.push_back(ch);
        }
        for (const Char& c : add) {
            const Style& s = m_state.styles[size_t(c.style)];
            if (s.font.empty() && s.face.empty()) {
                m_refusal = kPdfParaRefusedNoFace; // no installed face shows the character
                return 0;
            }
        }
        const int typed = int(add.size());
        // A word gap typed after a hyphen that ends the line inside a word (one that broke it or a
        // compound's) starts a new word there: the next line's text stays a word of its own, joined to this line as a
        // line end without a hyphen is (by a space).
        if (text.front() == ' ' && index > 0 && IsLineEndHyphen(m_state, size_t(index - 1))) {
            const Char& hyphen = m_state.chars[size_t(index - 1)];
            Char join;
            join.ch = ' ';
            join.style = hyphen.style;
            join.ox = hyphen.ox;
            join.oline = hyphen.oline;
            add.push_back(join);
        }
        m_state.chars.insert(m_state.chars.begin() + index, add.begin(), add.end());
        OneFacePerWord(*m_owner, m_state, index, index + typed);
        m_caret = index + typed;
        return typed;
    });
}

int MuParagraph::InsertLineBreak(int index, IPdfEngineParaUndo* undo)
{
    return InsertText(index, nullptr, 0, 0, std::u32string(1, U'\n'), -1, -1, -1, undo);
}

namespace {

// Whether `now`, laid out after character `gone` of `was` went, sets every other character on the
// line `was` set it on, at the same baseline. (Where a justified line is set again, its gaps may
// spread a fraction of a point otherwise than the page did: the line still ends where it ended.)
bool SameLines(const Layout& was, int gone, const Layout& now)
{
    if (was.lines.size() != now.lines.size() || was.chars.size() != now.chars.size() + 1)
        return false;
    for (size_t k = 0; k < now.chars.size(); ++k) {
        const Placed& p = now.chars[k];
        const Placed& q = was.chars[k < size_t(gone) ? k : k + 1];
        if (p.line != q.line || p.hidden != q.hidden || size_t(p.line) >= now.lines.size() ||
            std::fabs(now.lines[size_t(p.line)].baseline - was.lines[size_t(q.line)].baseline) > 0.01f)
            return false;
    }
    return true;
}

} // namespace

int MuParagraph::DeleteRange(int from, int to, IPdfEngineParaUndo* undo)
{
    if (to < 0)
        return 0;
    const auto [a, b] = Range(from, to);
    if (a == b)
        return 0;
    return Change(undo, [&, a = a, b = b] {
        // A line end that nothing draws (beside Hangul, a page may write no space there) and
        // without which the line would still end at the same place: deleting it would leave the
        // page as it is, and read again the line end would be back. It is refused with its reason.
        const bool lineEnd = b - a == 1 && m_state.chars[size_t(a)].ch == '\n';
        const Layout was = lineEnd ? Lay() : Layout{};
        m_state.chars.erase(m_state.chars.begin() + a, m_state.chars.begin() + b);
        if (lineEnd) {
            // Laid out as the change would be (see Change).
            const bool wasReflowed = m_state.reflowed;
            m_state.reflowed = true;
            Invalidate();
            const bool same = SameLines(was, a, Lay());
            m_state.reflowed = wasReflowed;
            Invalidate();
            if (same) {
                m_refusal = kPdfParaRefusedLineEndStays;
                return 0;
            }
        }
        m_caret = a;
        return b - a;
    });
}

int MuParagraph::DeleteBackward(int index, IPdfEngineParaUndo* undo)
{
    m_refusal = index == 0 && GetCharCount() > 0 && Editable() ? kPdfParaRefusedParagraphStart : kPdfParaRefusedNone;
    if (m_refusal != kPdfParaRefusedNone)
        return 0;
    if (index <= 0 || index > GetCharCount())
        return 0;
    return DeleteRange(index - 1, index, undo);
}

int MuParagraph::ReplaceText(int from, int to, const std::u32string& text, IPdfEngineParaUndo* undo)
{
    const auto [a, b] = Range(from, to);
    if (!Editable())
        return 0;
    const mupara::State before = m_state;
    auto* u = dynamic_cast<MuParaUndo*>(undo);
    // Copied before anything changes: the page still shows the paragraph as it is.
    const Snapshot pre = u && !u->Recorded() ? m_owner->Capture(*this, before) : Snapshot{};
    // The replacement takes the format of the first replaced character.
    const int at = a < b ? a + 1 : a;
    const Style* s = StyleAt(at);
    if (!s)
        return 0;
    const Style keep = *s;
    if (b > a)
        m_state.chars.erase(m_state.chars.begin() + a, m_state.chars.begin() + b);
    int n = b - a;
    if (!text.empty()) {
        // Insert with the kept style as neighbour.
        const int si = m_state.StyleIndex(keep);
        Char probe;
        probe.ch = ' ';
        probe.style = si;
        m_state.chars.insert(m_state.chars.begin() + a, probe);
        const int added = InsertBeside(a + 1, keep, nullptr, 0, 0, text, -1, -1, -1, nullptr);
        m_state.chars.erase(m_state.chars.begin() + a);
        if (added <= 0) {
            m_state = before;
            return 0;
        }
        m_caret = a + added;
        n += added;
    } else {
        m_caret = a;
    }
    if (n <= 0) {
        m_state = before;
        return 0;
    }
    if (u && !u->Recorded()) {
        RecordFirstText(*u);
        u->Before(m_id, pre);
    }
    m_state.reflowed = true;
    m_modified = true;
    Invalidate();
    if (u)
        u->After(Snapshot{true, m_state, {}});
    return n;
}

template <class F> int MuParagraph::Restyle(int from, int to, IPdfEngineParaUndo* undo, F edit)
{
    const auto [a, b] = Range(from, to);
    if (a == b)
        return 0;
    DocChange change(m_owner->Page()->DocMutex());
    m_owner->Fonts().Reset(m_owner->Page()->Doc().Pdf(), m_owner->Page()->PageObject());
    return Change(undo, [&, a = a, b = b] {
        int changed = 0;
        for (int i = a; i < b; ++i) {
            Char& c = m_state.chars[size_t(i)];
            Style s = m_state.styles[size_t(c.style)];
            const Style old = s;
            if (!edit(s, c))
                return 0;
            if (!(s == old)) {
                if (s.font != old.font || s.face != old.face) {
                    c.code.clear();
                    s = m_owner->StyleFor(c.ch, s);
                }
                c.style = m_state.StyleIndex(s);
                ++changed;
            }
        }
        return changed;
    });
}

int MuParagraph::SetFont(int from, int to, const IPdfEngineFont* font, IPdfEngineParaUndo* undo)
{
    auto* f = dynamic_cast<const MuParaFont*>(font);
    if (!f)
        return 0;
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        s.font = f->resource;
        s.face = f->face;
        return true;
    });
}

int MuParagraph::SetFontSize(int from, int to, float size, IPdfEngineParaUndo* undo)
{
    if (!(size > 0) || size > 1000)
        return 0;
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        s.size = size;
        return true;
    });
}

int MuParagraph::SetTextColor(int from, int to, std::uint32_t argb, IPdfEngineParaUndo* undo)
{
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        if (s.argb != (argb | 0xFF000000u) || !s.fill.empty()) {
            s.argb = argb | 0xFF000000u;
            s.fill.clear();
        }
        return true;
    });
}

int MuParagraph::SetBold(int from, int to, int bold, IPdfEngineParaUndo* undo)
{
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        s.bold = bold != 0;
        if (!s.bold && s.render == 2)
            s.render = 0;
        m_owner->RealFace(s);
        return true;
    });
}

int MuParagraph::SetItalic(int from, int to, int italic, IPdfEngineParaUndo* undo)
{
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        s.italic = italic != 0;
        m_owner->RealFace(s);
        return true;
    });
}

int MuParagraph::SetUnderline(int from, int to, int underline, IPdfEngineParaUndo* undo)
{
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        s.underline = underline != 0;
        return true;
    });
}

int MuParagraph::SetScript(int from, int to, int script, IPdfEngineParaUndo* undo)
{
    if (script < 0 || script > 2)
        return 0;
    return Restyle(from, to, undo, [&](Style& s, Char&) {
        // A mark read from the page turned into another script is drawn as the editor draws
        // scripts, at the size it was drawn at; turned normal, at that size on the baseline.
        if (s.rise != 0 && s.script != script) {
            s.rise = 0;
            if (script != 0)
                s.size /= 0.65f;
        }
        s.script = script;
        return true;
    });
}

int MuParagraph::SetAlignment(int, int, int align, IPdfEngineParaUndo* undo)
{
    if (align < 0 || align > 3)
        return 0;
    return Change(undo, [&] {
        if (m_state.align == align)
            return 0;
        m_state.align = align;
        m_state.kept = false;
        if (align != 0)
            m_state.autoWidth = false;
        return 1;
    });
}

IPdfEngineFont* MuParagraph::GetFontAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    if (!s)
        return nullptr;
    MuStructAnalyser* a = m_owner;
    DocLock lock(a->Page()->DocMutex());
    a->Fonts().Reset(a->Page()->Doc().Pdf(), a->Page()->PageObject());
    if (!s->font.empty()) {
        PageFont* pf = a->Fonts().Page(s->font);
        const QString name = pf ? pf->name : QString::fromStdString(s->font);
        const std::string res = s->font;
        auto* f = new MuParaFont(name, name.mid(SubsetName(name) ? 7 : 0).section(QLatin1Char('-'), 0, 0),
                                 SubsetName(name), s->bold, s->italic, [a, res](char32_t c) {
                                     DocLock inner(a->Page()->DocMutex());
                                     return !a->Fonts().Encode(res, c).empty();
                                 });
        f->resource = res;
        if (Face* twin = a->Fonts().FaceOf(a->Fonts().InstalledTwin(res)))
            f->installed = twin->family;
        return f;
    }
    Face* face = a->Fonts().FaceOf(s->face);
    const QString family = face ? face->family : QString();
    const std::string file = s->face;
    auto* f = new MuParaFont(family, family, false, s->bold, s->italic, [a, file](char32_t c) {
        DocLock inner(a->Page()->DocMutex());
        Face* fc = a->Fonts().FaceOf(file);
        return fc && fz_encode_character(mu::Ctx(), fc->font, int(c)) > 0;
    });
    f->face = file;
    f->installed = family;
    return f;
}

float MuParagraph::GetFontSizeAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s ? s->size : 0;
}

std::uint32_t MuParagraph::GetTextColorAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s ? s->argb : 0;
}

int MuParagraph::IsBoldAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s && s->bold ? 1 : 0;
}

int MuParagraph::IsItalicAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s && s->italic ? 1 : 0;
}

int MuParagraph::IsUnderlineAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s && s->underline ? 1 : 0;
}

int MuParagraph::IsSuperscriptAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s && s->script == 1 ? 1 : 0;
}

int MuParagraph::IsSubscriptAt(int index) const
{
    const Style* s = TypingStyleAt(index);
    return s && s->script == 2 ? 1 : 0;
}

int MuParagraph::GetCharsetAt(int index) const
{
    const int n = GetCharCount();
    if (n == 0)
        return 0;
    const char32_t c = m_state.chars[size_t(std::clamp(index, 0, n - 1))].ch;
    if (c < 0x370)
        return 0;
    if (c < 0x400)
        return 161;
    if (c < 0x530)
        return 204;
    if (c >= 0x590 && c < 0x600)
        return 177;
    if (c >= 0x600 && c < 0x700)
        return 178;
    if ((c >= 0x3040 && c < 0x3100) || (c >= 0x31F0 && c < 0x3200))
        return 128;
    if ((c >= 0xAC00 && c < 0xD7B0) || (c >= 0x1100 && c < 0x1200))
        return 129;
    if ((c >= 0x4E00 && c < 0xA000) || (c >= 0x3400 && c < 0x4DC0) || (c >= 0x20000 && c < 0x30000))
        return 134;
    return 1;
}

int MuParagraph::Commit()
{
    if (!Editable())
        return 0;
    m_refusalReason.clear();
    bool written = true;
    if (m_modified) {
        if (m_refusal == kPdfParaRefusedNotKept)
            m_refusal = kPdfParaRefusedNone;
        written = m_owner->Write(*this);
        if (!written && m_refusal == kPdfParaRefusedNotKept)
            TakeBack();
    }
    m_changePending = false;
    m_pendingUndo = nullptr;
    return written ? 1 : 0;
}

void MuParagraph::TakeBack()
{
    if (m_changePending) {
        m_state = m_beforeWrite;
        m_caret = m_caretBeforeWrite;
        m_modified = false;
    }
    if (m_pendingUndo && m_pendingHadAfter)
        m_pendingUndo->After(m_pendingAfter);
    Invalidate();
}
