#pragma once
// What a text object shows, glyph by glyph, as the parser read it: each glyph's character code,
// its Unicode text, where it sits and the text state it was shown with. Paragraphs are found from
// these records, and a text object is written again from them without its edited glyphs. Only
// numbers, text and resource names: no library objects.

#include "engine/mupdf/MuPdf.h"
#include <QString>
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace mupm {

enum class FontKind : int { Simple = 0, Cid = 1, Type3 = 3 };

// The text state one or more glyphs were shown with.
struct TextStyle {
    std::vector<std::string> cats; // the state operators in force (indexed by StateCat)
    std::string fontName;          // resource name of the font
    float size = 0;
    float charSpace = 0, wordSpace = 0, scale = 1, rise = 0;
    int render = 0;
    FontKind fontKind = FontKind::Simple;
    bool vertical = false;
    bool identity = false; // two-byte Identity-H codes
    float ascent = 0.8f, descent = -0.2f;
    bool operator==(const TextStyle& o) const
    {
        return cats == o.cats && fontName == o.fontName && size == o.size && charSpace == o.charSpace &&
               wordSpace == o.wordSpace && scale == o.scale && rise == o.rise && render == o.render;
    }
};

struct GlyphRec {
    std::string code;    // the character code's bytes
    std::u32string text; // its Unicode text (U+FFFD when the font does not tell)
    fz_matrix tm;        // text matrix before the glyph (text space -> user space)
    fz_matrix trm;       // glyph space -> page (size, scale, rise and transformation applied)
    fz_point origin;     // baseline start and end in page space
    fz_point end;
    int style = 0;
    int piece = 0;         // the string operand it came from
    int show = 0;          // the showing operator it came from (strings of one array share it)
    float adjust = 0;      // the array's numbers between the previous string and this glyph's (its first)
    int mark = 0;          // paragraph mark (see ParaMark) or 0
    bool ctmMoved = false; // the transformation changed inside the text object
};

// A paragraph written by the editor names itself in its marked content, so that it is found
// again as one paragraph (with its box and hard line breaks) after writing and saving.
struct ParaMark {
    int id = 0;
    float width = 0, height = 0;
    int align = 0;
    bool autoWidth = false;
    std::vector<int> breaks; // lines that end with a hard line break
    std::vector<int> joins;  // lines wrapped inside a word: no space between them and the next
};

struct TextData {
    std::vector<GlyphRec> glyphs;
    std::vector<TextStyle> styles;
    std::vector<ParaMark> marks;        // by mark index - 1
    std::vector<std::string> startCats; // state in force at the start of the object
    std::vector<std::string> endCats;   // state in force at the end of the object
    bool clips = false;                 // a glyph was shown in a clipping mode
    bool foreign = false;               // holds more than text (see the parser)
    bool transformed = false;           // the transformation changed inside the object
    // Glyphs after which an empty replacement-text span of one space stood (cairo's mark of the
    // space a line break took), in content order; written again after them when they are kept.
    std::vector<int> lineEndSpaces;
    // Glyphs a replacement-text span of their own letters stood around (cairo's mark of a
    // ligature), in content order; written again around them when they are kept.
    std::vector<int> letterSpans;
    // Marked content around glyphs that says more than they show (a replacement text for a cluster
    // of a complex script, a tag): its opening operator as read and its glyphs [first, end), in
    // content order. Its glyphs' paragraphs are not edited (a rewrite would lose it); it is
    // written again around them while another paragraph of the object is edited.
    struct HeldSpan {
        int first = 0, end = 0;
        std::string open;
    };
    std::vector<HeldSpan> heldSpans;
    // The held span glyph `g` stands in, or null.
    const HeldSpan* HeldSpanOf(int g) const
    {
        const auto after = std::upper_bound(heldSpans.begin(), heldSpans.end(), g,
                                            [](int i, const HeldSpan& s) { return i < s.first; });
        return after == heldSpans.begin() || g >= std::prev(after)->end ? nullptr : &*std::prev(after);
    }
};

// The Unicode text of a character id of a font, the way the library's own text extraction finds
// it; U+FFFD when the font does not tell.
std::u32string GlyphUnicode(pdf_font_desc* font, int cid);

// The letters a ligature code point stands for (null for any other character), and those of a
// text that is one such code point (empty otherwise).
const char32_t* LigatureExpansion(char32_t c);
std::u32string LigatureLetters(const std::u32string& text);

} // namespace mupm
