/*
 * Keeps a page's characters in one flat array, with break entries between lines, and answers text,
 * rectangle, hit-test, word and search queries by index into it. Building goes BeginLine, AddChar,
 * then Finish, which settles the line numbers that RangeRects groups by. Searching reduces both
 * the needle and the page to normalised units, compares those, and maps each match back to the
 * original characters. Results therefore stay valid indexes for the other queries until the index
 * is refilled.
 */
#include "engine/mupdf/search/MuTextIndex.h"

#include "engine/PdfTextPage.h"
#include "engine/mupdf/objects/MuTextData.h"
#include "platform/TextScripts.h"
#include <QChar>
#include <QList>
#include <algorithm>
#include <limits>

namespace {

enum class CharClass { Space, Word, Ideograph, Other };

CharClass Classify(char32_t c)
{
    if (c == MuTextIndex::kLineBreak || QChar::isSpace(c))
        return CharClass::Space;
    // Must come before the letter test: characters of these scripts count as letters too and would
    // otherwise run together into one long word.
    if (IsUnspacedScript(c))
        return CharClass::Ideograph;
    // A soft hyphen joins the two halves of a broken word.
    if (QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_' || c == 0x00AD)
        return CharClass::Word;
    return CharClass::Other;
}

// Grows a rectangle to cover another. Empty ones are skipped on both sides, since taking them as
// real would stretch the result to the origin.
void Unite(PdfRectF& into, const PdfRectF& r)
{
    if (r.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.bottom = std::min(into.bottom, r.bottom);
    into.right = std::max(into.right, r.right);
    into.top = std::max(into.top, r.top);
}

// Text reduced to what matching compares: folded case (unless asked not to), ligatures spelled
// out, soft hyphens dropped, every whitespace run (line breaks included) one space. Each unit
// remembers the original characters it stands for.
struct Normalised {
    // Three parallel arrays, one entry per unit; Push keeps them the same length.
    std::u32string units;
    std::vector<int> first;
    std::vector<int> last;

    void Push(char32_t u, int from, int to)
    {
        units.push_back(u);
        first.push_back(from);
        last.push_back(to);
    }
};

// Takes the characters through a callback, so needle and page pass through identical rules. For
// "a", space, break, space, "b" the units are "a", " ", "b", and the middle one stands for
// characters 1 to 3.
template <typename At> Normalised Normalise(int count, At at, bool matchCase)
{
    Normalised n;
    for (int i = 0; i < count; ++i) {
        const char32_t c = at(i);
        if (c == 0x00AD)
            continue;
        if (Classify(c) == CharClass::Space) {
            // A word broken with a soft hyphen at the line end reads as one word.
            if (c == MuTextIndex::kLineBreak && i > 0 && at(i - 1) == 0x00AD)
                continue;
            // Extends the previous space unit over this character instead of adding a second one.
            if (!n.units.empty() && n.units.back() == U' ' && n.last.back() == i - 1) {
                n.last.back() = i;
                continue;
            }
            n.Push(U' ', i, i);
            continue;
        }
        // Each letter of a ligature points at the same character, so a search for one of them
        // yields the whole ligature as its range.
        if (const char32_t* lig = mupm::LigatureExpansion(c)) {
            for (; *lig; ++lig)
                n.Push(*lig, i, i);
            continue;
        }
        // This folding gives one character for one, so a unit still stands for a single original.
        n.Push(matchCase ? c : QChar::toCaseFolded(c), i, i);
    }
    return n;
}

} // namespace

// A last index below the first marks a line that has no character yet; AddChar and Finish both
// test for it.
void MuTextIndex::BeginLine() { lines_.push_back(Line{Count(), Count() - 1, PdfRectF{}}); }

void MuTextIndex::AddChar(char32_t c, const PdfRectF& box)
{
    if (lines_.empty())
        BeginLine();
    Line& line = lines_.back();
    if (line.last < line.first && !chars_.empty()) {
        // First character of a new line: the break goes between the two lines and belongs to the
        // earlier one.
        chars_.push_back(Char{kLineBreak, PdfRectF{}, int(lines_.size()) - 2});
        // Moves the start past the break. With "ab" at 0 and 1, the break takes 2 and the next
        // line begins at 3.
        line.first = Count();
    }
    if (line.last < line.first)
        line.first = Count();
    chars_.push_back(Char{c, box, int(lines_.size()) - 1});
    line.last = Count() - 1;
    Unite(line.box, box);
}

void MuTextIndex::Finish()
{
    // Lines that received no character were never joined by a break; drop them and renumber,
    // in place (a kept line never moves up).
    std::vector<int> newIndex(lines_.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].last >= lines_[i].first) {
            newIndex[i] = int(kept);
            // The write position never passes the read position, so no unread line is overwritten.
            lines_[kept++] = lines_[i];
        }
    }
    lines_.resize(kept);
    for (Char& ch : chars_)
        ch.line = ch.line >= 0 ? newIndex[ch.line] : -1;
}

void MuTextIndex::Clear()
{
    chars_.clear();
    lines_.clear();
}

// Accepts the ends in either order and clamps them to the index; a range wholly outside gives an
// empty string. A break is written as two characters, so the string can be longer than the range.
QString MuTextIndex::Text(int start, int end) const
{
    if (start > end)
        std::swap(start, end);
    start = std::max(start, 0);
    end = std::min(end, Count() - 1);
    std::u32string out;
    for (int i = start; i <= end; ++i) {
        if (IsBreak(i)) {
            out += U"\r\n";
            continue;
        }
        out.push_back(chars_[i].c);
    }
    return QString::fromUcs4(out.data(), qsizetype(out.size()));
}

std::vector<PdfRectF> MuTextIndex::RangeRects(int start, int end) const
{
    std::vector<PdfRectF> rects;
    if (start > end)
        std::swap(start, end);
    start = std::max(start, 0);
    end = std::min(end, Count() - 1);
    int currentLine = -1;
    PdfRectF current;
    for (int i = start; i <= end; ++i) {
        // Characters without a box add nothing, so a line made up of them gives no rectangle.
        if (IsBreak(i) || chars_[i].box.IsEmpty())
            continue;
        // Characters of one line are adjacent in the array, so a change of line number means the
        // previous rectangle is complete.
        if (chars_[i].line != currentLine) {
            if (!current.IsEmpty())
                rects.push_back(current);
            current = PdfRectF{};
            currentLine = chars_[i].line;
        }
        Unite(current, chars_[i].box);
    }
    // No line change follows the last line, so its rectangle is stored here.
    if (!current.IsEmpty())
        rects.push_back(current);
    return rects;
}

int MuTextIndex::CharAt(PdfPointF p, float tolX, float tolY) const
{
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    tolX = std::max(tolX, 0.0f);
    tolY = std::max(tolY, 0.0f);
    for (int i = 0; i < Count(); ++i) {
        const PdfRectF& b = chars_[i].box;
        if (b.IsEmpty())
            continue;
        // The distance to the box on each axis, 0 inside it: for a box from 10 to 16, x = 18 gives
        // 2 and x = 12 gives 0.
        const float dx = std::max({b.left - p.x, 0.0f, p.x - b.right});
        const float dy = std::max({b.bottom - p.y, 0.0f, p.y - b.top});
        if (dx > tolX || dy > tolY)
            continue;
        const float score = dx * dx + dy * dy;
        // The strict comparison lets the earlier character win a tie.
        if (score < bestScore) {
            bestScore = score;
            best = i;
            // The point lies in this box, and no later one can be nearer.
            if (score == 0)
                break;
        }
    }
    return best;
}

// Backwards gives the word's first character, forwards the position after its last. In "ab cd",
// index 4 gives 3 and 5, the latter equal to Count(). A character that is not part of a word, such
// as a space or an ideograph, is bounded by itself.
int MuTextIndex::WordBoundary(int index, int direction) const
{
    if (index < 0 || index >= Count())
        return -1;
    if (Classify(chars_[index].c) != CharClass::Word)
        return direction < 0 ? index : index + 1;
    int i = index;
    if (direction < 0) {
        while (i > 0 && Classify(chars_[i - 1].c) == CharClass::Word)
            --i;
        return i;
    }
    while (i + 1 < Count() && Classify(chars_[i + 1].c) == CharClass::Word)
        ++i;
    return i + 1;
}

std::vector<MuTextIndex::Match> MuTextIndex::FindAll(const QString& needleText, int flags) const
{
    std::vector<Match> matches;
    const bool matchCase = (flags & kPdfFindMatchCase) != 0;
    const bool wholeWord = (flags & kPdfFindWholeWord) != 0;

    const QList<uint> ucs = needleText.toUcs4();
    const Normalised needle = Normalise(
        int(ucs.size()), [&](int i) { return char32_t(ucs[i]); }, matchCase);
    // A needle of nothing but soft hyphens also ends up without units, and an empty needle would
    // match at every position.
    if (needle.units.empty() || chars_.empty())
        return matches;
    const Normalised hay = Normalise(
        Count(), [&](int i) { return chars_[i].c; }, matchCase);
    if (needle.units.size() > hay.units.size())
        return matches;

    // Looks at the original characters, not the units; positions outside the page count as no
    // word, so a match at either end of the text can be whole.
    auto isWord = [&](int i) { return i >= 0 && i < Count() && Classify(chars_[i].c) == CharClass::Word; };
    const size_t m = needle.units.size();
    size_t pos = 0;
    while (pos + m <= hay.units.size()) {
        auto it = std::search(hay.units.begin() + pos, hay.units.end(), needle.units.begin(), needle.units.end());
        if (it == hay.units.end())
            break;
        const size_t at = size_t(it - hay.units.begin());
        // From units back to characters: with "to", a break and "do", the needle "o d" matches
        // units 1 to 3, which are characters 1 to 3 including the break.
        Match match{hay.first[at], hay.last[at + m - 1]};
        bool accept = true;
        if (wholeWord) {
            // A match that begins or ends inside a word is not a whole word; ideographs are words
            // of one character, so they always stand alone.
            if (isWord(match.first) && isWord(match.first - 1))
                accept = false;
            if (isWord(match.last) && isWord(match.last + 1))
                accept = false;
        }
        if (accept) {
            matches.push_back(match);
            // Accepted matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
            pos = at + m;
        } else {
            // A rejected match may overlap a good one. For the whole word "a a" in "ba a a", the
            // try at 1 fails; stepping one unit finds the match at 3, which skipping the full
            // length would miss.
            pos = at + 1;
        }
    }
    return matches;
}
