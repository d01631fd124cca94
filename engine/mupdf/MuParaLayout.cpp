/*
 * Breaks a paragraph into lines, places its characters, and converts between character indices and
 * points. LayOut repeats the positions read from the page until the state is marked reflowed; from
 * then on it breaks greedily at the width and aligns the lines itself, with character widths from
 * the caller's Measure. LineOf, CaretX and IndexAt read the finished Layout, which must come from
 * the same State. The y axis points up, so baselines decrease from line to line, and a line's end
 * index is exclusive.
 */
#include "engine/mupdf/MuParaLayout.h"

#include <QChar>
#include <algorithm>
#include <cmath>

namespace mupara {

// Characters refer to styles by this index, so styles are appended and existing ones keep their
// place; an equal style is reused.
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
           (c >= 0x20000 && c <= 0x3FFFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF);
}

// The apostrophe keeps a word like "don't" in one piece.
bool IsWordChar(char32_t c) { return QChar::isLetterOrNumber(c) || c == '_' || c == '\''; }

namespace {

// The floor of half the size covers fonts that report little or no ascent: at size 10 an ascent of
// 0 still gives 5, and script 1 adds 3.
float Ascent(const Style& s) { return s.size * std::max(0.5f, s.src.ascent) + (s.script == 1 ? s.size * 0.3f : 0); }
// The font's descent is negative below the baseline, so it is negated: size 10 with -0.2 gives 2,
// or 4 with script 2.
float Descent(const Style& s) { return s.size * std::max(0.1f, -s.src.descent) + (s.script == 2 ? s.size * 0.2f : 0); }

void Metrics(const State& st, Line& line)
{
    // An empty line keeps zeros here; LayOut then fills them from a neighbouring style.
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
        // A change of the original line number starts a new line, and each character then pushes
        // that line's end one further.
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

} // namespace

Layout LayOut(const State& st, const Measure& measure)
{
    // An empty text has no read positions to repeat, so it goes on to the code below, which gives
    // it one empty line.
    if (!st.reflowed && !st.chars.empty())
        return AsRead(st, measure);
    Layout l;
    const size_t n = st.chars.size();
    l.chars.resize(n);
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = st.chars[i].ch == '\n' ? 0 : measure(st.chars[i], st.styles[size_t(st.chars[i].style)]);
    // With automatic width only hard breaks end a line.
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
            // Spaces may hang over the edge and never force a break, and `j > i` puts at least one
            // character on each line so that the loop advances. With a limit of 10 and widths of
            // 3, "ab cd" reaches 9 after the space; "c" would make 12, so the line ends after the
            // space at index 2. A word with no break before it is cut where it overflows.
            if (!space && x + w[j] > limit + 0.01f && j > i) {
                if (lastBreak != size_t(-1) && lastBreak >= i)
                    j = lastBreak + 1;
                break;
            }
            x += w[j];
            if (BreakAfter(c))
                lastBreak = j;
        }
        line.end = int(j);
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
        // An empty line takes its height from the character before it, or from the first style at
        // the start of the text.
        if (line.start == line.end && fallback) {
            const Style& s = line.start > 0 ? st.styles[size_t(st.chars[size_t(line.start - 1)].style)] : *fallback;
            line.ascent = Ascent(s);
            line.descent = Descent(s);
        }
        const bool hard = line.end > line.start && st.chars[size_t(line.end - 1)].ch == '\n';
        // The break and trailing spaces are left out of the measured width, otherwise they would
        // shift centred and right-aligned text.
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
        // Justifying spreads the remaining room over the visible spaces: a box of 100, text of 88
        // and 3 spaces give 4 more each. The last line and lines ending in a hard break stay
        // unstretched.
        if (st.align == 1)
            x = (box - lw) / 2;
        else if (st.align == 2)
            x = box - lw;
        else if (st.align == 3 && !hard && k + 1 < l.lines.size() && spaces > 0 && box > lw)
            extra = (box - lw) / float(spaces);
        // The box is 0 here, so centring or right alignment would have pushed the line to a
        // negative x.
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
        // A negative first baseline is kept as given; otherwise the top of the first line sits at
        // y = 0.
        if (k == 0) {
            y = st.firstBaseline < 0 ? st.firstBaseline : -line.ascent;
        } else {
            const Line& prev = l.lines[k - 1];
            // With descent 2 and ascent 8 the natural step is 11, so a lineStep of 12 holds. If
            // the ascent grows to 20, natural is 24.2 and three quarters of it, 18.15, replaces
            // the 12.
            const float natural = (prev.descent + line.ascent) * 1.1f;
            // The spacing read from the page, unless a larger font in these lines needs more.
            y -= std::max(st.lineStep > 0 ? st.lineStep : natural, natural * 0.75f);
        }
        line.baseline = y;
    }
    l.width = st.autoWidth ? std::max(st.width, maxW) : st.width;
    // The height grows to the bottom of the last line: baseline -30 and descent 2 give 32.
    l.height = l.lines.empty() ? st.height : std::max(st.height, -(l.lines.back().baseline - l.lines.back().descent));
    return l;
}

// An index on the border of two lines belongs to the later one; only the last line also takes its
// own end. Larger indices fall to the last line, and a layout without lines gives -1.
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

// The caret stands at the left edge of its character, at the right edge of the last one when the
// index is the text's end, and at x0 on an empty line.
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
    // The distance is 0 between a line's top and bottom; on a tie the earlier line wins.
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
    // A click past the end of a hard-broken line lands before the break, not on the next line.
    if (last > ln.start && st.chars[size_t(last - 1)].ch == '\n')
        --last;
    else if (best + 1 < l.lines.size())
        last = std::max(ln.start, last - 1); // a soft-wrapped line's end is the next line's start
    for (int c = ln.start; c < last; ++c) {
        const Placed& p = l.chars[size_t(c)];
        // The middle of the character decides: with x 10 and width 6, a click at 12 gives its
        // index and one at 14 moves on to the next.
        if (x < p.x + p.w / 2)
            return c;
    }
    return last;
}

} // namespace mupara
