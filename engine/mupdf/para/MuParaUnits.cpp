// The larger units of a paragraph's text that a double-click with a modifier selects: the text
// between hard line breaks, and sentences (Unicode sentence boundaries inside that text).

#include "engine/mupdf/para/MuParagraph.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

bool IsBlank(char32_t c) { return c == '\n' || QChar::isSpace(c); }

// The text between the hard breaks around `index`, inside [lo, hi] (inclusive); a break belongs to
// the text it ends.
void BreakBlock(const std::vector<mupara::Char>& chars, int index, int lo, int hi, int* start, int* end)
{
    int a = index, b = index;
    while (a > lo && chars[size_t(a - 1)].ch != '\n')
        --a;
    while (b < hi && chars[size_t(b)].ch != '\n')
        ++b;
    *start = a;
    *end = b;
}

// Narrows [*start, *end] by the white space at its ends; false when nothing else is left.
bool TrimBlanks(const std::vector<mupara::Char>& chars, int* start, int* end)
{
    while (*start <= *end && IsBlank(chars[size_t(*start)].ch))
        ++*start;
    while (*end >= *start && IsBlank(chars[size_t(*end)].ch))
        --*end;
    return *start <= *end;
}

} // namespace

int MuParagraph::GetEnclosingRange(int index, int* start, int* end) const
{
    const int n = GetCharCount();
    if (!start || !end || index < 0 || index >= n)
        return 0;
    int lo = std::clamp(std::min(*start, *end), 0, n - 1);
    int hi = std::clamp(std::max(*start, *end), 0, n - 1);
    if (index < lo || index > hi)
        return 0;
    BreakBlock(m_state.chars, index, lo, hi, &lo, &hi);
    if (!TrimBlanks(m_state.chars, &lo, &hi))
        return 0;
    *start = lo;
    *end = hi;
    return 1;
}

int MuParagraph::GetSentenceOfChar(int index, int* start, int* end) const
{
    const int n = GetCharCount();
    if (!start || !end || index < 0 || index >= n)
        return 0;
    int a = 0, b = 0;
    BreakBlock(m_state.chars, index, 0, n - 1, &a, &b);
    // The block as UTF-16, with where each character starts in it (one more entry for the end).
    QString text;
    std::vector<int> offsets;
    offsets.reserve(size_t(b - a + 2));
    for (int i = a; i <= b; ++i) {
        offsets.push_back(int(text.size()));
        const char32_t c = m_state.chars[size_t(i)].ch;
        text += QString::fromUcs4(&c, 1);
    }
    offsets.push_back(int(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    const int at = offsets[size_t(index - a)];
    finder.setPosition(at);
    const int from = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    int to = finder.toNextBoundary();
    if (from < 0)
        return 0;
    if (to < 0)
        to = int(text.size());
    auto charAt = [&](int offset) {
        return a + int(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    };
    int s = charAt(from), e = charAt(to) - 1;
    if (!TrimBlanks(m_state.chars, &s, &e))
        return 0;
    *start = s;
    *end = e;
    return 1;
}
