#include "engine/mupdf/para/MuParaCjk.h"

#include <algorithm>
#include <iterator>

namespace mupara {

namespace {

struct Range {
    char32_t lo, hi;
};

// Blocks of scripts written without word spaces (Hangul is not: Korean parts its words).
constexpr Range kCjkBlocks[] = {
    {0x2E80, 0x2FDF},   // CJK radicals, Kangxi radicals
    {0x2FF0, 0x303F},   // ideographic description, CJK symbols and punctuation (the ideographic space too)
    {0x3040, 0x30FF},   // hiragana, katakana
    {0x3100, 0x312F},   // bopomofo
    {0x3190, 0x31FF},   // kanbun, bopomofo extended, CJK strokes, katakana phonetic extensions
    {0x3200, 0x4DBF},   // enclosed CJK letters, compatibility, ideographs extension A
    {0x4E00, 0x9FFF},   // unified ideographs
    {0xF900, 0xFAFF},   // compatibility ideographs
    {0xFE10, 0xFE1F},   // vertical forms
    {0xFE30, 0xFE4F},   // CJK compatibility forms
    {0xFF01, 0xFF60},   // full-width ASCII forms and brackets
    {0xFF61, 0xFF9F},   // half-width CJK punctuation and katakana
    {0xFFE0, 0xFFE6},   // full-width signs
    {0x20000, 0x3FFFF}, // ideographs extensions B and on
};

// Characters no line starts with (closing brackets and quotes, commas and stops, small kana...).
constexpr char32_t kNoStart[] = {
    // closing punctuation that Latin text inside CJK uses as well
    U')', U']', U'}', U',', U'.', U':', U';', U'?', U'!', U'%', 0x2019, 0x201D, 0x2026, 0x2025, 0x2030, 0x2032, 0x2033,
    0x2103,
    // CJK punctuation
    0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301E, 0x301F,
    0x303B, 0x30FB, 0x30FC, 0x309D, 0x309E, 0x30FD, 0x30FE,
    // small hiragana and katakana
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3,
    0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6,
    // full-width forms
    0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64,
    0xFF65, 0xFF70,
    // vertical and compatibility forms of closing punctuation
    0xFE10, 0xFE11, 0xFE12, 0xFE13, 0xFE14, 0xFE15, 0xFE16, 0xFE18, 0xFE36, 0xFE38, 0xFE3A, 0xFE3C, 0xFE3E, 0xFE40,
    0xFE42, 0xFE44, 0xFE48, 0xFE50, 0xFE51, 0xFE52, 0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFE5A, 0xFE5C, 0xFE5E};

// Characters no line ends with (opening brackets and quotes).
constexpr char32_t kNoEnd[] = {U'(',   U'[',   U'{',   0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014,
                               0x3016, 0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62, 0xFE17, 0xFE35,
                               0xFE37, 0xFE39, 0xFE3B, 0xFE3D, 0xFE3F, 0xFE41, 0xFE43, 0xFE47, 0xFE59, 0xFE5B, 0xFE5D};

// Punctuation both Latin and CJK text use (curly quotes, dashes, ellipses): beside a CJK character
// it is set as CJK punctuation, without a gap.
constexpr char32_t kShared[] = {0x00B7, 0x2014, 0x2015, 0x2018, 0x2019, 0x201C, 0x201D, 0x2025, 0x2026};

// Hangul: jamo, compatibility jamo, jamo extensions A and B, syllables.
constexpr Range kHangulBlocks[] = {
    {0x1100, 0x11FF}, {0x3130, 0x318F}, {0xA960, 0xA97F}, {0xAC00, 0xD7AF}, {0xD7B0, 0xD7FF}};

template <size_t N> bool InRanges(const Range (&ranges)[N], char32_t c)
{
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return c >= r.lo && c <= r.hi; });
}

template <size_t N> bool In(const char32_t (&set)[N], char32_t c)
{
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

} // namespace

bool IsCjk(char32_t c) { return InRanges(kCjkBlocks, c); }

bool IsHangul(char32_t c) { return InRanges(kHangulBlocks, c); }

bool UntoldLineEnd(char32_t before, char32_t after)
{
    return (IsHangul(before) || IsHangul(after)) && !JoinsWithoutGap(before, after) && before != ' ' && after != ' ';
}

bool NoLineStart(char32_t c) { return In(kNoStart, c); }

bool NoLineEnd(char32_t c) { return In(kNoEnd, c); }

bool JoinsWithoutGap(char32_t before, char32_t after)
{
    return (IsCjk(before) && (IsCjk(after) || In(kShared, after))) || (In(kShared, before) && IsCjk(after));
}

bool CjkBreakBetween(char32_t before, char32_t after)
{
    return JoinsWithoutGap(before, after) && !NoLineEnd(before) && !NoLineStart(after);
}

} // namespace mupara
