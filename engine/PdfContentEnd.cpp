/*
 * Scans the content bytes once from front to back, stepping over each token whole so that brackets
 * inside strings, comments or image data are never counted. An unclosed string, hex string or
 * inline image ends the scan at once with true. Open arrays and dictionaries are only counted on
 * the way and judged at the end.
 */
#include "engine/PdfContentEnd.h"

#include <algorithm>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// Past the end of an inline image's data that starts at `at`: after white space, "EI" and white
// space, a delimiter or the end. -1 when the data has no end.
qsizetype InlineImageEnd(const QByteArray& s, qsizetype at)
{
    // Image bytes may hold the letters EI by chance, so a match without its separators is passed
    // over and the search goes on behind it.
    for (qsizetype i = at; (i = s.indexOf("EI", i)) >= 0; i += 2) {
        const bool before = i > 0 && IsWhite(s[i - 1]);
        const bool after = i + 2 >= s.size() || IsWhite(s[i + 2]) || IsDelimiter(s[i + 2]);
        if (before && after)
            return i + 2;
    }
    return -1;
}

} // namespace

bool ContentEndsInsideToken(const QByteArray& s)
{
    const qsizetype n = s.size();
    int arrays = 0, dicts = 0;
    qsizetype i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '%') {
            while (i < n && s[i] != '\n' && s[i] != '\r')
                ++i;
        } else if (c == '(') {
            int depth = 1;
            // A backslash skips the next byte, so in (a\)b) only the last parenthesis closes. As
            // the final byte it moves i past n, with depth still above 0.
            for (++i; i < n && depth > 0; ++i) {
                if (s[i] == '\\')
                    ++i;
                else if (s[i] == '(')
                    ++depth;
                else if (s[i] == ')')
                    --depth;
            }
            if (depth > 0)
                return true;
        } else if (c == '<' && i + 1 < n && s[i + 1] == '<') {
            ++dicts;
            i += 2;
        } else if (c == '<') {
            const qsizetype end = s.indexOf('>', i + 1);
            if (end < 0)
                return true;
            i = end + 1;
        } else if (c == '>' && i + 1 < n && s[i + 1] == '>') {
            // A stray closer must not go below zero, or it would cancel a later opener that stays
            // open.
            dicts = std::max(0, dicts - 1);
            i += 2;
        } else if (c == '[' || c == ']') {
            arrays = c == '[' ? arrays + 1 : std::max(0, arrays - 1);
            ++i;
        } else if (IsWhite(c) || IsDelimiter(c)) {
            ++i;
        } else {
            const qsizetype start = i;
            while (i < n && !IsWhite(s[i]) && !IsDelimiter(s[i]))
                ++i;
            // An inline image's data is binary: it ends at its EI, whatever bytes it holds.
            if (i - start == 2 && s[start] == 'I' && s[start + 1] == 'D') {
                // The search starts one byte on, past the separator after ID; for "ID EI" that is
                // index 3, and the scan resumes at 5.
                const qsizetype end = InlineImageEnd(s, i + 1);
                if (end < 0)
                    return true;
                i = end;
            }
        }
    }
    return arrays > 0 || dicts > 0;
}
