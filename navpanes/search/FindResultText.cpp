#include "navpanes/search/FindResultText.h"

#include "platform/TextScripts.h"

#include <algorithm>
#include <vector>

namespace {

// Characters that say nothing to a reader: C0 and C1 controls, non-characters, and the
// replacement character the engine gives for a glyph its page maps to no character.
bool IsUndrawable(QChar c)
{
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || c == QChar(0xFFFE) || c == QChar(0xFFFF) ||
           c == QChar::ObjectReplacementCharacter || c == QChar::ReplacementCharacter;
}

} // namespace

FindRowText MakeFindRowText(const QString& around, int hit, int hitLength, bool fromStart, int lead, int trail)
{
    hit = std::clamp(hit, 0, int(around.size()));
    hitLength = std::clamp(hitLength, 0, int(around.size()) - hit);
    // Clean the text once, keeping where each cleaned character came from.
    QString clean;
    std::vector<int> source; // source[i]: position in `around` of clean[i]
    clean.reserve(around.size());
    for (int i = 0; i < around.size(); ++i) {
        const QChar c = around[i];
        if (c.isSpace() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            if (!clean.isEmpty() && clean.back() == QLatin1Char(' '))
                continue; // a run of white space is one blank
            clean += QLatin1Char(' ');
        } else if (IsUndrawable(c)) {
            continue;
        } else {
            clean += c;
        }
        source.push_back(i);
    }
    // The cleaned range of the hit: the characters that came from inside it.
    int first = int(std::lower_bound(source.begin(), source.end(), hit) - source.begin());
    int end = int(std::lower_bound(source.begin(), source.end(), hit + hitLength) - source.begin());
    const int n = int(clean.size());
    // A word starts after a blank, at a character of an unspaced script, or at the text's start
    // when that is the page text's start.
    const auto wordStart = [&](int p) {
        if (p >= n || clean[p] == QLatin1Char(' '))
            return false;
        if (p == 0)
            return fromStart;
        return clean[p - 1] == QLatin1Char(' ') || IsUnspacedScript(clean[p].unicode()) ||
               IsUnspacedScript(clean[p - 1].unicode());
    };
    int start = -1;
    for (int p = first; p >= 0 && (start < 0 || first - p <= lead); --p)
        if (wordStart(p))
            start = p;
    // A word end comes before a blank, at an unspaced script's character, or at the text's end.
    const auto wordEnd = [&](int p) { // p: one past the word's last character
        if (p >= n)
            return true;
        return clean[p] == QLatin1Char(' ') || IsUnspacedScript(clean[p].unicode()) ||
               (p > 0 && IsUnspacedScript(clean[p - 1].unicode()));
    };
    int stop = std::min(n, end + trail);
    while (stop > end && !wordEnd(stop))
        --stop;
    if (stop <= end) {
        stop = end; // the hit's own word runs past the limit: end at the limit, or the text's end
        while (stop < n && stop < end + trail && !wordEnd(stop))
            ++stop;
    }
    FindRowText row;
    if (start < 0) {
        // The hit's word began before the text given: show where the row begins inside a word.
        row.text = QStringLiteral("\u2026");
        start = first;
    }
    // No blank at either end of the row.
    while (stop > start && stop > end && clean[stop - 1] == QLatin1Char(' '))
        --stop;
    const int prefix = int(row.text.size());
    row.text += clean.mid(start, stop - start);
    row.hit = prefix + first - start;
    row.hitLength = end - first;
    return row;
}
