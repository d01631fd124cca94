#include "engine/mupdf/para/MuParaLayout.h"

#include "engine/mupdf/para/MuParaCjk.h"
#include "engine/mupdf/para/MuParaHyphens.h"

#include <QChar>
#include <algorithm>
#include <cmath>

namespace mupara {

int State::StyleIndex(const Style& s)
{
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == s)
            return int(i);
    styles.push_back(s);
    return int(styles.size()) - 1;
}

bool BreakAfter(char32_t c)
{
    // Spaces, hyphens and ideographs (which break anywhere).
    return c == ' ' || c == '-' || c == 0x2010 || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF) || (c >= 0x3040 && c <= 0x30FF);
}

bool BreakBetween(const State& st, size_t i)
{
    const char32_t c = st.chars[i].ch;
    const char32_t next = i + 1 < st.chars.size() ? st.chars[i + 1].ch : 0;
    if (next != 0 && JoinsWithoutGap(c, next))
        return CjkBreakBetween(c, next);
    // A line never ends before a word gap (the gap ends it), nor at one between two characters a
    // reader joins across a line end (a space set between two ideographs): there the gap would be
    // lost, and the line ends beside it.
    if (next == ' ' || (c == ' ' && i > 0 && next != 0 && JoinsWithoutGap(st.chars[i - 1].ch, next)))
        return false;
    const bool joined = next != 0 && next != ' ' && next != '\n' && c != ' ' && c != '\n';
    if (joined && NoLineStart(next))
        return false;
    // Korean breaks at its spaces; inside a word only where the page did.
    if (IsHangul(c) && joined)
        return st.syllableBreaks && IsHangul(next);
    // Beside a Latin word a CJK character parts from it only at a gap: a line end there would be
    // read as one.
    if (IsCjk(c) && joined)
        return false;
    return BreakAfter(c);
}

bool IsHyphen(char32_t c) { return c == '-' || c == 0x2010 || c == 0x00AD; }

bool IsLineEndHyphen(const State& st, size_t i)
{
    if (i == 0 || i + 1 >= st.chars.size() || !IsHyphen(st.chars[i].ch))
        return false;
    const Char& h = st.chars[i];
    const Char& before = st.chars[i - 1];
    const Char& after = st.chars[i + 1];
    const size_t line = size_t(h.oline);
    return h.oidx >= 0 && line < st.oLineFirst.size() && h.oidx == st.oLineFirst[line] + st.oLineCount[line] - 1 &&
           after.oidx >= 0 && after.oline == h.oline + 1 && QChar::isLetter(before.ch) && QChar::isLetter(after.ch);
}

bool IsBreakHyphen(const State& st, size_t i)
{
    return IsLineEndHyphen(st, i) && BrokeWord(st.chars[i].ch, st.chars[i + 1].ch, st.hyphenates);
}

bool IsDrawnIndent(const State& st, const Line& line, int i)
{
    const Char& c = st.chars[size_t(i)];
    if (c.ch != ' ' || c.oidx < 0 || c.code.empty() || c.oline != line.oline)
        return false;
    for (int k = line.start; k < i; ++k)
        if (st.chars[size_t(k)].ch != ' ' && st.chars[size_t(k)].ch != '\n')
            return false;
    return true;
}

bool HasLeader(const State& st, const Line& line)
{
    constexpr int kLeaderDots = 5;
    int dots = 0;
    for (int i = line.start; i < line.end; ++i) {
        const char32_t c = st.chars[size_t(i)].ch;
        if (c == '.' || c == 0x2026)
            dots += c == '.' ? 1 : 3;
        else if (c != ' ')
            dots = 0;
        if (dots >= kLeaderDots)
            return true;
    }
    return false;
}

bool IsWordChar(char32_t c) { return QChar::isLetterOrNumber(c) || c == '_' || c == '\''; }

float Ascent(const Style& s)
{
    if (s.rise != 0)
        return s.size * std::max(0.5f, s.src.ascent) + std::max(0.0f, s.rise);
    return s.size * std::max(0.5f, s.src.ascent) + (s.script == 1 ? s.size * 0.3f : 0);
}
float Descent(const Style& s)
{
    if (s.rise != 0)
        return s.size * std::max(0.1f, -s.src.descent) + std::max(0.0f, -s.rise);
    return s.size * std::max(0.1f, -s.src.descent) + (s.script == 2 ? s.size * 0.2f : 0);
}
float DrawnSize(const Style& s) { return s.script != 0 && s.rise == 0 ? s.size * 0.65f : s.size; }
float DrawnRise(const Style& s)
{
    if (s.rise != 0)
        return s.rise;
    return s.script == 1 ? s.size * 0.33f : (s.script == 2 ? -s.size * 0.15f : 0);
}

namespace {

// Whether a line must not end after character `i`: a hyphen after a letter followed by a space,
// or the spaces after it. At a line's end such a hyphen reads as joining its word to the next
// line's first word (as one that broke a word there does). Nor after either hyphen of a dash
// written as two: its last hyphen would read as one that broke a word, and go.
bool DanglingHyphen(const State& st, size_t i)
{
    if (IsHyphen(st.chars[i].ch) &&
        ((i > 0 && IsHyphen(st.chars[i - 1].ch)) || (i + 1 < st.chars.size() && IsHyphen(st.chars[i + 1].ch))))
        return true;
    size_t h = i;
    while (h > 0 && st.chars[h].ch == ' ')
        --h;
    if (h == 0 || !IsHyphen(st.chars[h].ch) || !QChar::isLetter(st.chars[h - 1].ch))
        return false;
    return h < i || (h + 1 < st.chars.size() && st.chars[h + 1].ch == ' ');
}

void Metrics(const State& st, Line& line)
{
    line.ascent = line.descent = 0;
    for (int i = line.start; i < line.end; ++i) {
        const Style& s = st.styles[size_t(st.chars[size_t(i)].style)];
        line.ascent = std::max(line.ascent, Ascent(s));
        line.descent = std::max(line.descent, Descent(s));
    }
}

// The original layout: lines and positions as they were read from the page.
Layout AsRead(const State& st, const Measure& measure)
{
    Layout l;
    l.chars.resize(st.chars.size());
    int line = -1;
    for (size_t i = 0; i < st.chars.size(); ++i) {
        const Char& c = st.chars[i];
        if (c.oline != line) {
            Line ln;
            ln.start = int(i);
            ln.baseline = size_t(c.oline) < st.oBaselines.size() ? st.oBaselines[size_t(c.oline)] : 0;
            l.lines.push_back(ln);
            line = c.oline;
        }
        Placed& p = l.chars[i];
        p.x = c.ox;
        p.w = c.ch == '\n' ? 0 : measure(c, st.styles[size_t(c.style)]);
        p.line = int(l.lines.size()) - 1;
        l.lines.back().end = int(i) + 1;
    }
    for (Line& ln : l.lines) {
        Metrics(st, ln);
        ln.x0 = l.chars[size_t(ln.start)].x;
        ln.x1 = l.chars[size_t(ln.end - 1)].x + l.chars[size_t(ln.end - 1)].w;
    }
    l.width = st.width;
    l.height = st.height;
    return l;
}

// An edit of text read from the page keeps the page's own layout: every line keeps its start,
// baseline and breaks, and characters that stood side by side keep their distance (kerning,
// justified gaps, word gaps set by positioning). Only a line that no longer fits, or the text
// after a typed line break, is broken again, and only from there on.
class KeptLayout {
public:
    KeptLayout(const State& st, const Measure& measure) : m_st(st), m_n(st.chars.size()), m_w(m_n)
    {
        const float gap = st.spaceWidth > 0 ? st.spaceWidth : 0;
        for (size_t i = 0; i < m_n; ++i) {
            const Char& c = st.chars[i];
            if (c.ch == '\n')
                m_w[i] = 0;
            else if (c.ch == ' ' && gap > 0)
                m_w[i] = gap;
            else
                m_w[i] = measure(c, st.styles[size_t(c.style)]);
        }
        if (st.justified && st.gapMax > 0) {
            m_gapMin = st.gapMin;
            m_gapMax = st.gapMax;
        } else {
            ReadGapRange();
        }
    }

    Layout Run()
    {
        Layout l;
        l.chars.resize(m_n);
        const int lines = int(m_st.oLineX0.size());
        // The line read from the page each character belongs to; typed ones join their neighbour's.
        std::vector<int> eline(m_n, 0);
        int cur = -1;
        for (size_t i = 0; i < m_n; ++i)
            if (m_st.chars[i].oidx >= 0) {
                cur = m_st.chars[i].oline;
                break;
            }
        for (size_t i = 0; i < m_n; ++i) {
            if (m_st.chars[i].oidx >= 0)
                cur = m_st.chars[i].oline;
            eline[i] = std::clamp(cur, 0, std::max(0, lines - 1));
        }
        size_t i = 0;
        // Layout lines less lines as read, for lines kept as read after a re-broken stretch.
        int shift = 0;
        for (;;) {
            size_t rebreak = m_n;
            // The stretch below is broken anew because a line no longer fits (not after a typed
            // break, which the user made).
            bool overflow = false;
            while (i < m_n) {
                const int ol = eline[i];
                size_t j = i;
                bool hard = false;
                while (j < m_n && eline[j] == ol) {
                    const bool typedBreak = m_st.chars[j].ch == '\n' && m_st.chars[j].oidx < 0;
                    ++j;
                    if (typedBreak) {
                        hard = true;
                        break;
                    }
                }
                Line line;
                line.start = int(i);
                line.end = int(j);
                line.oline = ol;
                line.baseline = Baseline(ol + shift);
                line.same = shift == 0 && Same(line);
                if ((!hard && GluedAcross(j)) || !Place(l, line, LineX0(ol), !line.same && ol + 1 < lines && !hard)) {
                    rebreak = i;
                    overflow = true;
                    break;
                }
                l.lines.push_back(line);
                i = j;
                if (hard) {
                    rebreak = j;
                    break;
                }
            }
            // From there on the text is broken again at the box's width, up to a line the page ended
            // early (a code listing's line, a short line set apart): from there the lines stand as
            // read, one line step up or down for each line the re-broken stretch lost or gained.
            size_t s = rebreak;
            bool resumed = false;
            while (s < m_n) {
                const int k = int(l.lines.size());
                if (s > rebreak && k > 0 && ResumesAsRead(s)) {
                    shift = k - m_st.chars[s].oline;
                    i = s;
                    resumed = true;
                    break;
                }
                Line line;
                line.start = int(s);
                line.oline = k < lines ? k : -1;
                line.baseline = Baseline(k);
                // A centred or right-aligned line is placed by its alignment: it may use the box's
                // whole width, wherever the line it stands for started.
                const bool aligned = !m_st.autoWidth && (m_st.align == 1 || m_st.align == 2);
                const float x0 = aligned ? 0 : LineX0(std::min(k, lines - 1));
                const float limit = m_st.autoWidth ? 1e30f : std::max(m_st.width, x0 + 1.0f);
                float x = x0;
                // What the word gaps so far may give up in a justified line: each down to the
                // narrowest gap the paragraph showed (the line's gaps are then set even).
                const bool justified = Justified(-1);
                float shrink = 0, before = 0;
                size_t lastBreak = size_t(-1), j = s;
                const size_t asRead = AsReadFrom(s, k);
                bool hard = false;
                // A word longer than the line (two joined into one) stands whole and ends the line: a
                // break inside it would read as two words. Whether the room past the edge is free is
                // the paragraph's to judge, as for any line that grew.
                bool overlong = false;
                for (; j < m_n; ++j) {
                    const char32_t c = m_st.chars[j].ch;
                    if (j > s && ResumesAsRead(j))
                        break;
                    if (c == '\n') {
                        if (overflow && KeptLineEnd(j) && k > m_st.chars[j].oline + shift)
                            l.keptEndMoved = true;
                        ++j;
                        hard = true;
                        break;
                    }
                    // A letter fits when its glyph does: character spacing after it is no ink.
                    // (A justified line fits by its gaps, with no slack past the margin.)
                    if (c != ' ' && !overlong && x + Ink(j) > limit + (justified ? kEdgeSlack : Tolerance()) + shrink &&
                        j > s) {
                        if (lastBreak != size_t(-1)) {
                            j = lastBreak + 1;
                            break;
                        }
                        overlong = true;
                    }
                    // A hyphen that broke a word at a line's end as read takes no room inside a
                    // line (it is not drawn there); one that ends the new line was found to fit above.
                    const float advance = IsBreakHyphen(m_st, j) ? 0 : j + 1 < m_n ? Advance(j, true, asRead) : m_w[j];
                    x += advance;
                    if (justified && c == ' ' && int(j) != LabelGap() && !Touching(j))
                        shrink += std::max(0.0f, advance + (j > s ? before - Ink(j - 1) : 0) - m_gapMin);
                    before = advance;
                    if (BreakBetween(m_st, j) && !DanglingHyphen(m_st, j)) {
                        lastBreak = j;
                        if (overlong) {
                            ++j;
                            break;
                        }
                    }
                }
                line.end = int(j);
                // A word broken at a hyphen on the page and joined again inside a line loses the
                // hyphen; one that ends the new line keeps it.
                std::vector<size_t> hidden;
                for (size_t h = s; h + 1 < j; ++h)
                    if (IsBreakHyphen(m_st, h)) {
                        hidden.push_back(h);
                        m_w[h] = 0;
                    }
                Place(l, line, x0, !hard && j < m_n, true);
                for (const size_t h : hidden)
                    l.chars[h].hidden = true;
                l.lines.push_back(line);
                s = j;
                if (k >= lines && !TypedBreak() && l.grownFrom < 0)
                    l.grownFrom = k;
            }
            if (!resumed)
                break;
        }
        if (shift > 0 && !TypedBreak() && l.grownFrom < 0 && int(l.lines.size()) > lines)
            l.grownFrom = lines;
        if (m_n > 0 && m_st.chars[m_n - 1].ch == '\n') {
            Line line;
            line.start = line.end = int(m_n);
            line.baseline = Baseline(int(l.lines.size()));
            l.lines.push_back(line);
        }
        for (Line& ln : l.lines) {
            Metrics(m_st, ln);
            if (ln.start == ln.end && !m_st.styles.empty()) {
                const Style& st =
                    ln.start > 0 ? m_st.styles[size_t(m_st.chars[size_t(ln.start - 1)].style)] : m_st.styles.front();
                ln.ascent = Ascent(st);
                ln.descent = Descent(st);
            }
        }
        l.gapMin = m_gapMin;
        l.gapMax = m_gapMax;
        float right = m_st.width;
        for (const Line& ln : l.lines)
            right = std::max(right, ln.x1);
        l.width = right;
        l.height =
            l.lines.empty() ? m_st.height : std::max(m_st.height, -(l.lines.back().baseline - l.lines.back().descent));
        return l;
    }

private:
    float Tolerance() const { return 0.5f; }
    static constexpr float kEdgeSlack = 0.01f;

    // Whether the break at `i` is a line end read from the page and kept as one because it does not
    // tell a word gap from a break inside a word, in a paragraph that breaks inside words: there a
    // line's text pushed over its end leaves a short line mid-paragraph, and every line after it
    // is set anew around the ends kept below.
    bool KeptLineEnd(size_t i) const
    {
        return m_st.syllableBreaks && m_st.chars[i].ch == '\n' && m_st.chars[i].oidx >= 0 && i > 0 && i + 1 < m_n &&
               UntoldLineEnd(m_st.chars[i - 1].ch, m_st.chars[i + 1].ch);
    }

    bool TypedBreak() const
    {
        for (const Char& c : m_st.chars)
            if (c.ch == '\n' && c.oidx < 0)
                return true;
        return false;
    }

    float LineX0(int ol) const
    {
        if (m_st.oLineX0.empty())
            return 0;
        return m_st.oLineX0[size_t(std::clamp(ol, 0, int(m_st.oLineX0.size()) - 1))];
    }

    float Baseline(int k) const
    {
        const int lines = int(m_st.oBaselines.size());
        if (k < lines)
            return m_st.oBaselines[size_t(k)];
        float step = m_st.lineStep;
        if (!(step > 0) && !m_st.styles.empty())
            step = m_st.styles.front().size * 1.2f;
        const float last = lines > 0 ? m_st.oBaselines.back() : m_st.firstBaseline;
        return last - step * float(k - std::max(lines - 1, 0));
    }

    // Whether the text from `s` on may stand as read again after a re-broken stretch: `s` is where
    // a line started as read, still joined to the line above as read, and the page set it apart: it
    // drew the line's indent, or it ended the line above early, with room for this line's first
    // word to spare, or the line above ends with a line end read as one (a break kept as read).
    bool ResumesAsRead(size_t s) const
    {
        const Char& c = m_st.chars[s];
        const int ol = c.oline;
        if (m_st.autoWidth || c.oidx < 0 || ol <= 0 || size_t(ol) >= m_st.oLineFirst.size() ||
            c.oidx != m_st.oLineFirst[size_t(ol)] || m_st.chars[s - 1].oidx != c.oidx - 1 ||
            size_t(ol - 1) >= m_st.oLineSpan.size())
            return false;
        if (m_st.chars[s - 1].ch == '\n')
            return true;
        if (c.ch == ' ' && !c.code.empty())
            return true; // the page drew the line's indent: a preformatted line
        float word = m_st.spaceWidth;
        size_t e = s;
        while (e < m_n && m_st.chars[e].ch == ' ')
            word += m_w[e++];
        while (e < m_n && m_st.chars[e].ch != ' ' && m_st.chars[e].ch != '\n')
            word += m_w[e++];
        return m_st.oLineSpan[size_t(ol - 1)].second + word < m_st.width - Tolerance();
    }

    // The end of the characters from `s` on that stand as they were read from the start of line
    // `k` as read: the line broken anew starts as it did and holds them in their order.
    size_t AsReadFrom(size_t s, int k) const
    {
        if (s >= m_n || k < 0 || size_t(k) >= m_st.oLineFirst.size())
            return s;
        const Char& first = m_st.chars[s];
        if (first.oidx < 0 || first.oline != k || first.oidx != m_st.oLineFirst[size_t(k)])
            return s;
        size_t e = s + 1;
        while (e < m_n && m_st.chars[e].oidx == m_st.chars[e - 1].oidx + 1 && m_st.chars[e].oline == k)
            ++e;
        return e;
    }

    // Distance from character i to the next one: as read when both were read side by side. In a
    // line broken anew (`evenGaps`) a word gap is even, unless it stands among the characters the
    // line starts with as it did when read (before `asReadEnd`: the gap after a list label, a first
    // line's spacing before the break point). A gap read on a line that now starts with other
    // words (the stretched last line of a justified paragraph joined to the line above) is as wide
    // as any other: it was as wide as its line's words needed, not as these do.
    float Advance(size_t i, bool evenGaps = false, size_t asReadEnd = 0) const
    {
        if (evenGaps && m_st.chars[i].ch == ' ' && i + 1 >= asReadEnd)
            return m_w[i];
        if (i + 1 < m_n) {
            const Char& a = m_st.chars[i];
            const Char& b = m_st.chars[i + 1];
            if (a.oidx >= 0 && b.oidx == a.oidx + 1 && a.oline == b.oline && a.style == a.ostyle && b.style == b.ostyle)
                return b.ox - a.ox;
        }
        return m_w[i];
    }

    // Whether a line standing for line `ol` as read is set justified: the paragraph was, and that
    // line reached the right margin; lines below the last as read (-1) or standing for it take the
    // paragraph's justification (the layout's last line is never filled).
    bool Justified(int ol) const
    {
        if (!m_st.justified || !(m_gapMax > 0))
            return false;
        const int lines = int(m_st.oLineFull.size());
        return ol < 0 || ol >= lines - 1 || m_st.oLineFull[size_t(ol)];
    }

    // The width of character `i`'s glyph without the character spacing that follows it: where a
    // page sets a word gap with character spacing (one show per word pair, the spacing widened),
    // that spacing belongs to the gap a reader sees, not to the letter.
    float Ink(size_t i) const
    {
        const Char& c = m_st.chars[i];
        if (c.ch == ' ' || c.ch == '\n')
            return m_w[i];
        const Style& s = m_st.styles[size_t(c.style)];
        return m_w[i] - s.charSpace * s.scale * std::hypot(s.lin.a, s.lin.b);
    }

    // The narrowest and widest word gap the justified lines show as read, from the end of the
    // glyph before each to the next one.
    void ReadGapRange()
    {
        if (!m_st.justified)
            return;
        float lo = 1e30f, hi = 0;
        for (size_t i = 1; i + 1 < m_n; ++i) {
            const Char& c = m_st.chars[i];
            const Char& prev = m_st.chars[i - 1];
            const Char& next = m_st.chars[i + 1];
            if (c.ch != ' ' || c.oidx < 0 || c.oidx == m_st.labelGap || prev.ch == ' ' || prev.oline != c.oline ||
                next.oline != c.oline || next.oidx < 0 || prev.oidx < 0 || size_t(c.oline) >= m_st.oLineFull.size() ||
                !m_st.oLineFull[size_t(c.oline)])
                continue;
            if (Touching(i))
                continue;
            const float gap = next.ox - prev.ox - Ink(i - 1);
            lo = std::min(lo, gap);
            hi = std::max(hi, gap);
        }
        if (hi > 0) {
            m_gapMin = lo;
            m_gapMax = hi;
        }
    }

    // Whether character `i` is a space read between glyphs that touch or overlap (a word gap is
    // never narrower than a tenth of its font's size): no word gap, it neither stretches nor shrinks.
    bool Touching(size_t i) const
    {
        if (i == 0 || i + 1 >= m_n || m_st.chars[i].ch != ' ' || m_st.chars[i].oidx < 0)
            return false;
        const Char& prev = m_st.chars[i - 1];
        const Char& next = m_st.chars[i + 1];
        if (prev.oidx < 0 || next.oidx < 0 || prev.oline != m_st.chars[i].oline || next.oline != prev.oline ||
            prev.ch == ' ')
            return false;
        constexpr float kNarrowestGap = 0.1f;
        return next.ox - prev.ox - Ink(i - 1) < kNarrowestGap * m_st.styles[size_t(prev.style)].size;
    }

    // The gap after a hanging label, as it stands now (-1: none).
    int FindLabelGap() const
    {
        if (m_st.labelGap >= 0)
            for (size_t i = 0; i < m_n; ++i)
                if (m_st.chars[i].oidx == m_st.labelGap)
                    return int(i);
        return -1;
    }
    int LabelGap() const { return m_labelGap; }

    // Whether the break the page had before character `j` lost what joined the lines there: the gap
    // or the line-end hyphen between two words was deleted (or letters typed in its place), so one
    // word now runs across the break, or the next line's indent follows the word above. The text is
    // set again from that line on: the word stands whole on one line, the lines joined.
    bool GluedAcross(size_t j) const
    {
        if (j == 0 || j >= m_n)
            return false;
        const Char& a = m_st.chars[j - 1];
        const Char& b = m_st.chars[j];
        if (BreakBetween(m_st, j - 1) || a.ch == '\n' || b.ch == '\n' || b.oidx < 0)
            return false;
        return !(a.oidx >= 0 && b.oidx == a.oidx + 1);
    }

    bool Same(const Line& line) const
    {
        const int ol = line.oline;
        if (ol < 0 || size_t(ol) >= m_st.oLineFirst.size() || line.end - line.start != m_st.oLineCount[size_t(ol)])
            return false;
        for (int i = line.start; i < line.end; ++i) {
            const Char& c = m_st.chars[size_t(i)];
            if (c.oidx != m_st.oLineFirst[size_t(ol)] + (i - line.start) || c.style != c.ostyle || c.oline != ol)
                return false;
        }
        return true;
    }

    // How much wider every joint of CJK characters in [a, end) may grow, their distances `adv`
    // (from a) as placed: each stays below what a reader takes for a blank.
    float JointRoom(int a, int end, const std::vector<float>& adv) const
    {
        constexpr float kLoosestJoint = 0.08f; // of an em: text extraction sees a blank from 0.1
        float room = 1e30f;
        for (int i = a; i + 1 < end; ++i)
            if (JoinsWithoutGap(m_st.chars[size_t(i)].ch, m_st.chars[size_t(i + 1)].ch)) {
                const float em = m_st.styles[size_t(m_st.chars[size_t(i)].style)].size;
                room = std::min(room, kLoosestJoint * em - std::max(0.0f, adv[size_t(i - a)] - Ink(size_t(i))));
            }
        return room;
    }

    // How many pairs of CJK characters stand side by side in [a, end).
    int CjkJoints(int a, int end) const
    {
        int joints = 0;
        for (int i = a; i + 1 < end; ++i)
            joints += JoinsWithoutGap(m_st.chars[size_t(i)].ch, m_st.chars[size_t(i + 1)].ch) ? 1 : 0;
        return joints;
    }

    // Places [start, end) from x0; false when a changed line does not fit its box (unless
    // `force`). `fill`: a justified line that is not the last of its paragraph spreads to the box's
    // right edge.
    bool Place(Layout& l, Line& line, float x0, bool fill, bool force = false)
    {
        const bool evenGaps = force; // a line broken anew
        const int a = line.start, b = line.end;
        int visibleEnd = b;
        while (visibleEnd > a &&
               (m_st.chars[size_t(visibleEnd - 1)].ch == ' ' || m_st.chars[size_t(visibleEnd - 1)].ch == '\n'))
            --visibleEnd;
        std::vector<float> adv(size_t(b - a));
        float natural = 0;
        const size_t asRead = AsReadFrom(size_t(a), int(l.lines.size()));
        for (int i = a; i < b; ++i) {
            adv[size_t(i - a)] = i + 1 < b ? Advance(size_t(i), evenGaps, asRead) : m_w[size_t(i)];
            // The line ends where its last glyph's ink does (character spacing after it is none).
            if (i < visibleEnd)
                natural += i + 1 < visibleEnd ? adv[size_t(i - a)] : Ink(size_t(i));
        }
        float start = x0;
        if (!line.same && !m_st.autoWidth) {
            const float room = m_st.width - x0;
            auto stretches = [&](int i) {
                return m_st.chars[size_t(i)].ch == ' ' && i != LabelGap() && !Touching(size_t(i));
            };
            int gaps = 0;
            for (int i = a; i < visibleEnd; ++i)
                gaps += stretches(i) ? 1 : 0;
            const bool over = natural > room + Tolerance();
            // A line of CJK text broken anew in a justified paragraph reaches the margin as a
            // typesetter sets it: the room its last character leaves goes evenly between its
            // characters (its word gaps, if any, keep the width a gap has in the paragraph). No
            // two characters part so far that a reader sees a blank between them (text extraction
            // takes a tenth of an em for one): a line that needs more stays short of the margin.
            const int joints = force && fill && m_st.justified ? CjkJoints(a, visibleEnd) : 0;
            const float perJoint = joints > 0 ? (room - natural) / float(joints) : 0;
            if (joints > 0 && !over && perJoint > 0 && perJoint < JointRoom(a, visibleEnd, adv)) {
                for (int i = a; i + 1 < visibleEnd; ++i)
                    if (JoinsWithoutGap(m_st.chars[size_t(i)].ch, m_st.chars[size_t(i + 1)].ch))
                        adv[size_t(i - a)] += perJoint;
                natural += perJoint * float(joints);
            }
            // Every line broken anew in a justified paragraph is justified; one kept as read is
            // when it was.
            else if ((fill || over) && gaps > 0 && Justified(force ? -1 : line.oline)) {
                // Word gaps take up the difference within the gaps the paragraph's justified lines
                // show as read: a line shrinks down to the narrowest and stretches up to the
                // widest. A line kept as read that cannot is broken again.
                // A gap as the reader sees it: from the end of the glyph before it to the next.
                const auto seen = [&](int i) {
                    return adv[size_t(i - a)] + (i > a ? adv[size_t(i - 1 - a)] - Ink(size_t(i - 1)) : 0);
                };
                if (force) {
                    // A line broken anew is set as a typesetter sets one: every word gap the same,
                    // as wide as fills it to the margin. It took every word that fits at the
                    // narrowest gap read, so where it needs wider gaps than the widest read it must
                    // have them, as a typesetter's loose line does; it never shrinks below the
                    // narrowest (over the margin: one long word), and a last line only shrinks.
                    std::vector<float> was(size_t(visibleEnd - a), 0);
                    float sum = 0;
                    for (int i = a; i < visibleEnd; ++i)
                        if (stretches(i))
                            sum += was[size_t(i - a)] = seen(i);
                    // No gap grows past an em, though: wider, a reader takes the words on either
                    // side for pieces apart, and the line stays short of the margin.
                    constexpr float kLoosest = 1.0f;
                    const float em = m_st.styles[size_t(m_st.chars[size_t(a)].style)].size;
                    float even = std::max(m_gapMin, (room - (natural - sum)) / float(gaps));
                    even = std::min(even, std::max(m_gapMax, kLoosest * em));
                    if (!fill)
                        even = std::min(even, sum / float(gaps));
                    for (int i = a; i < visibleEnd; ++i)
                        if (stretches(i))
                            adv[size_t(i - a)] += even - was[size_t(i - a)];
                    natural += even * float(gaps) - sum;
                } else {
                    float lo = 1e30f, hi = -1e30f;
                    for (int i = a; i < visibleEnd; ++i)
                        if (stretches(i)) {
                            lo = std::min(lo, seen(i));
                            hi = std::max(hi, seen(i));
                        }
                    constexpr float kGapSlack = 0.05f;
                    const float each = (room - natural) / float(gaps);
                    if ((each < 0 && lo + each < m_gapMin - kGapSlack) ||
                        (each > 0 && hi + each > m_gapMax + kGapSlack))
                        return false;
                    for (int i = a; i < visibleEnd; ++i)
                        if (stretches(i))
                            adv[size_t(i - a)] += each;
                    natural += each * float(gaps);
                }
            } else if (over && visibleEnd > a && !force) {
                return false;
            }
            // Centred and right-aligned lines keep their centre or right edge.
            if (m_st.align == 1)
                start = std::max(0.0f, (m_st.width - natural) / 2);
            else if (m_st.align == 2)
                start = std::max(0.0f, m_st.width - natural);
        }
        float x = start;
        line.x0 = x;
        for (int i = a; i < b; ++i) {
            Placed& p = l.chars[size_t(i)];
            p.x = x;
            p.w = m_w[size_t(i)];
            p.line = int(l.lines.size());
            x += adv[size_t(i - a)];
        }
        line.x1 = start + natural;
        return true;
    }

    const State& m_st;
    size_t m_n;
    std::vector<float> m_w;
    int m_labelGap = FindLabelGap();
    float m_gapMin = 0, m_gapMax = 0; // no justified lines as read: nothing stretches
};

} // namespace

Layout LayOut(const State& st, const Measure& measure)
{
    if (!st.reflowed && !st.chars.empty())
        return AsRead(st, measure);
    if (st.kept && !st.oLineX0.empty())
        return KeptLayout(st, measure).Run();
    Layout l;
    const size_t n = st.chars.size();
    l.chars.resize(n);
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = st.chars[i].ch == '\n' ? 0 : measure(st.chars[i], st.styles[size_t(st.chars[i].style)]);
    const float limit = st.autoWidth ? 1e30f : std::max(st.width, 1.0f);
    // Greedy breaking: a line ends at a hard break, or before the word that does not fit.
    size_t i = 0;
    while (i < n || l.lines.empty()) {
        Line line;
        line.start = int(i);
        float x = 0;
        size_t lastBreak = size_t(-1);
        size_t j = i;
        for (; j < n; ++j) {
            const char32_t c = st.chars[j].ch;
            if (c == '\n') {
                ++j;
                break;
            }
            const bool space = c == ' ';
            if (!space && x + w[j] > limit + 0.01f && j > i) {
                if (lastBreak != size_t(-1) && lastBreak >= i)
                    j = lastBreak + 1;
                break;
            }
            x += w[j];
            if (BreakBetween(st, j) && !DanglingHyphen(st, j))
                lastBreak = j;
        }
        line.end = int(j);
        // A word broken at a hyphen on the page and joined again inside a line loses the hyphen
        // (not drawn, no room); one that ends the new line keeps it.
        for (size_t h = size_t(line.start); h + 1 < j; ++h)
            if (IsBreakHyphen(st, h)) {
                w[h] = 0;
                l.chars[h].hidden = true;
            }
        l.lines.push_back(line);
        i = j;
        if (i >= n)
            break;
    }
    if (n > 0 && st.chars[n - 1].ch == '\n') { // an empty last line after a final break
        Line line;
        line.start = line.end = int(n);
        l.lines.push_back(line);
    }
    // Positions, alignment and baselines.
    float maxW = 0;
    float y = 0;
    const Style* fallback = st.styles.empty() ? nullptr : &st.styles[0];
    for (size_t k = 0; k < l.lines.size(); ++k) {
        Line& line = l.lines[k];
        Metrics(st, line);
        if (line.start == line.end && fallback) {
            const Style& s = line.start > 0 ? st.styles[size_t(st.chars[size_t(line.start - 1)].style)] : *fallback;
            line.ascent = Ascent(s);
            line.descent = Descent(s);
        }
        const bool hard = line.end > line.start && st.chars[size_t(line.end - 1)].ch == '\n';
        int visibleEnd = line.end - (hard ? 1 : 0);
        while (visibleEnd > line.start && st.chars[size_t(visibleEnd - 1)].ch == ' ')
            --visibleEnd;
        float lw = 0;
        int spaces = 0;
        for (int c = line.start; c < visibleEnd; ++c) {
            lw += w[size_t(c)];
            spaces += st.chars[size_t(c)].ch == ' ' ? 1 : 0;
        }
        const float box = st.autoWidth ? 0 : st.width;
        float x = 0, extra = 0;
        if (st.align == 1)
            x = (box - lw) / 2;
        else if (st.align == 2)
            x = box - lw;
        else if (st.align == 3 && !hard && k + 1 < l.lines.size() && spaces > 0 && box > lw)
            extra = (box - lw) / float(spaces);
        if (st.autoWidth)
            x = 0;
        line.x0 = x;
        for (int c = line.start; c < line.end; ++c) {
            Placed& p = l.chars[size_t(c)];
            p.x = x;
            p.w = w[size_t(c)] + (st.chars[size_t(c)].ch == ' ' && c < visibleEnd ? extra : 0);
            p.line = int(k);
            x += p.w;
        }
        line.x1 = line.x0 + lw + extra * float(spaces);
        maxW = std::max(maxW, line.x1);
        if (k == 0) {
            y = st.firstBaseline < 0 ? st.firstBaseline : -line.ascent;
        } else {
            const Line& prev = l.lines[k - 1];
            const float natural = (prev.descent + line.ascent) * 1.1f;
            // The spacing read from the page, unless a larger font in these lines needs more.
            y -= std::max(st.lineStep > 0 ? st.lineStep : natural, natural * 0.75f);
        }
        line.baseline = y;
    }
    l.width = st.autoWidth ? std::max(st.width, maxW) : st.width;
    l.height = l.lines.empty() ? st.height : std::max(st.height, -(l.lines.back().baseline - l.lines.back().descent));
    // A paragraph read within the editor's mark that now takes more lines than it showed grows
    // over what stands below it: the lines past those are judged for room.
    if (st.markedBox && l.lines.size() > st.oBaselines.size())
        l.grownFrom = int(st.oBaselines.size());
    return l;
}

int LineOf(const Layout& l, int index)
{
    if (l.lines.empty())
        return -1;
    for (size_t k = 0; k < l.lines.size(); ++k) {
        const Line& ln = l.lines[k];
        const bool hard = false;
        (void)hard;
        if (index < ln.end)
            return int(k);
        if (index == ln.end && k + 1 == l.lines.size())
            return int(k);
    }
    return int(l.lines.size()) - 1;
}

float CaretX(const Layout& l, const State& st, int index)
{
    (void)st;
    const int k = LineOf(l, index);
    if (k < 0)
        return 0;
    const Line& ln = l.lines[size_t(k)];
    if (index < ln.end && index >= ln.start && size_t(index) < l.chars.size())
        return l.chars[size_t(index)].x;
    if (ln.end > ln.start)
        return l.chars[size_t(ln.end - 1)].x + l.chars[size_t(ln.end - 1)].w;
    return ln.x0;
}

int IndexAt(const Layout& l, const State& st, float x, float y)
{
    if (l.lines.empty())
        return -1;
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t k = 0; k < l.lines.size(); ++k) {
        const Line& ln = l.lines[k];
        const float top = ln.baseline + ln.ascent, bottom = ln.baseline - ln.descent;
        const float d = y > top ? y - top : (y < bottom ? bottom - y : 0);
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    const Line& ln = l.lines[best];
    int last = ln.end;
    if (last > ln.start && st.chars[size_t(last - 1)].ch == '\n')
        --last;
    else if (best + 1 < l.lines.size() && last > ln.start && st.chars[size_t(last - 1)].ch == ' ')
        --last; // before the space that joins a soft-wrapped line to the next
    for (int c = ln.start; c < last; ++c) {
        const Placed& p = l.chars[size_t(c)];
        if (x < p.x + p.w / 2)
            return c;
    }
    return last;
}

} // namespace mupara
