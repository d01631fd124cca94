// A paragraph read again after it was written. The page cannot show every space the paragraph
// holds: a gap beside another gap reads as one, and a space ending a line or the paragraph has no
// glyph after it to make a gap. Such spaces are put back into the state read from the page, so
// that the next keystroke goes where the user typed the last one, and the caret keeps its place
// among the characters.

#include "engine/mupdf/para/MuParaCjk.h"
#include "engine/mupdf/para/MuParagraph.h"
#include <algorithm>

using namespace mupara;

namespace {

// The paragraph-space position of a written character in the space of the state read again.
fz_point ReadPosition(const State& written, const Layout& lay, size_t i, const fz_matrix& toRead)
{
    const Placed& p = lay.chars[i];
    const float baseline = size_t(p.line) < lay.lines.size() ? lay.lines[size_t(p.line)].baseline : 0;
    return fz_transform_point(fz_transform_point(fz_make_point(p.x, baseline), written.basis), toRead);
}

// Whether the line break `i` of `written` is a line end the page told nothing of (beside Hangul,
// no space written): it may be the only word gap there, so a space typed before it is the user's
// own and stays, though the page shows none.
bool UntoldAfter(const State& written, size_t i)
{
    size_t before = i;
    while (before > 0 && written.chars[before - 1].ch == ' ')
        --before;
    return before > 0 && i + 1 < written.chars.size() &&
           UntoldLineEnd(written.chars[before - 1].ch, written.chars[i + 1].ch);
}

} // namespace

bool MuParagraph::Reconcile(const mupara::State& written, const Layout& lay, int caret)
{
    mupara::State& st = m_state;
    const fz_matrix toRead = fz_invert_matrix(st.basis);
    std::vector<Char> out;
    out.reserve(written.chars.size() + 1);
    int mapped = -1;
    size_t i = 0, j = 0;
    const size_t nw = written.chars.size(), nr = st.chars.size();
    while (i < nw || j < nr) {
        if (int(i) == caret && mapped < 0)
            mapped = int(out.size());
        if (i < nw && i < lay.chars.size() && lay.chars[i].hidden) {
            ++i; // a hyphen not drawn: the word reads joined
        } else if (i < nw && j < nr && written.chars[i].ch == st.chars[j].ch) {
            out.push_back(st.chars[j]);
            out.back().typed = written.chars[i].typed;
            ++i, ++j;
        } else if (i < nw && written.chars[i].ch == ' ' && i + 1 < nw && written.chars[i + 1].ch == '\n' &&
                   !UntoldAfter(written, i + 1)) {
            ++i; // a space before a line break is not kept
        } else if (i < nw && written.chars[i].ch == ' ' && i < lay.chars.size()) {
            // Written but not read: the same space, typed, on the line of what precedes it.
            Char sp = written.chars[i];
            sp.style = st.StyleIndex(written.styles[size_t(sp.style)]);
            sp.ox = ReadPosition(written, lay, i, toRead).x;
            sp.oy = 0;
            sp.oline = !out.empty() ? out.back().oline : (j < nr ? st.chars[j].oline : 0);
            sp.oidx = sp.ostyle = -1;
            sp.code.clear();
            out.push_back(sp);
            ++i;
        } else if (j < nr && st.chars[j].ch == ' ') {
            out.push_back(st.chars[j]); // a gap the reader sees where none was written
            ++j;
        } else {
            // The page reads otherwise than written: its own reading stands.
            m_caret = std::clamp(caret, 0, int(nr));
            return false;
        }
    }
    if (mapped < 0)
        mapped = int(out.size());
    st.chars = std::move(out);
    m_caret = mapped;
    return true;
}

std::vector<fz_point> MuParagraph::LineStarts() const
{
    std::vector<fz_point> out;
    const Layout& lay = Lay();
    for (const Line& ln : lay.lines)
        for (int i = ln.start; i < ln.end; ++i) {
            const Char& c = m_state.chars[size_t(i)];
            if ((c.ch == ' ' || c.ch == '\n') && !IsDrawnIndent(m_state, ln, i))
                continue;
            // On the line's baseline: a raised mark that starts the line stands above it.
            out.push_back(fz_transform_point(fz_make_point(lay.chars[size_t(i)].x, ln.baseline), m_state.basis));
            break;
        }
    return out;
}
