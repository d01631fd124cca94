#pragma once
// The editable state of one paragraph and its layout. Positions are in the paragraph's own space:
// x along the text, y upwards, the box's upper left corner at (0, 0). `basis` maps that space to
// page points. Widths come from a measuring callback, so the layout itself knows no fonts.

#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/objects/MuTextData.h"
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mupara {

// The format of a run of characters.
struct Style {
    std::string font; // resource name of a font of the page; empty: `face` (an installed face)
    std::string face; // file of an installed face ("path#index")
    float size = 12;  // in page points
    std::uint32_t argb = 0xFF000000;
    std::string fill; // fill colour operators as read (empty: from argb)
    bool bold = false, italic = false, underline = false;
    int script = 0;
    // A raised or lowered mark read from the page (a footnote's number set with a rise) is drawn
    // as read: `size` is the size it was drawn at and `rise` its rise in page points. The editor's
    // own scripts (`rise` 0) are drawn smaller than `size`, the body's, and moved from its baseline.
    float rise = 0;
    float charSpace = 0; // in the text space read (Tc)
    float scale = 1;     // horizontal scaling
    int render = 0;
    fz_matrix lin = fz_identity; // text orientation in page space per point of size (no translation)
    mupm::TextStyle src;         // the state read from the page (cats of the original text)
    bool operator==(const Style& o) const
    {
        return font == o.font && face == o.face && size == o.size && argb == o.argb && fill == o.fill &&
               bold == o.bold && italic == o.italic && underline == o.underline && script == o.script &&
               rise == o.rise && charSpace == o.charSpace && scale == o.scale && render == o.render &&
               lin.a == o.lin.a && lin.b == o.lin.b && lin.c == o.lin.c && lin.d == o.lin.d && src == o.src;
    }
};

struct Char {
    char32_t ch = 0; // '\n': hard line break
    int style = 0;
    float ox = 0;       // position read from the page (original layout)
    float oy = 0;       // height above its line's baseline as read (a raised footnote mark)
    int oline = 0;      // line read from the page
    std::string code;   // the character code read from the page (empty for new text)
    int oidx = -1;      // index among the characters read from the page (-1: typed)
    int ostyle = -1;    // the style it was read with
    bool typed = false; // typed in this editor, also once written and read back
};

struct State {
    std::vector<Char> chars;
    std::vector<Style> styles;
    fz_matrix basis = fz_identity;
    float width = 0, height = 0;
    int align = 0;
    float lineStep = 0; // baseline distance read from the page (0: from the sizes)
    float firstBaseline = 0;
    bool autoWidth = false;
    bool reflowed = false;         // laid out by the editor (else as read)
    std::vector<float> oBaselines; // baselines read from the page
    // Lines as read, for edits that keep them: where each starts, its first character and count.
    bool kept = false;
    fz_matrix oBasis = fz_identity; // the basis as read (a paragraph moved is written anew)
    std::vector<float> oLineX0;
    std::vector<int> oLineFirst, oLineCount;
    std::vector<std::pair<float, float>> oLineSpan; // each line's extent along it as read
    float spaceWidth = 0;                           // a word gap as read
    // Justification as read: which lines reached the right margin (never the last; a line set
    // anew keeps within the word gaps they show).
    bool justified = false;
    std::vector<bool> oLineFull;
    // The narrowest and widest word gap of the justified lines as first read, before the paragraph
    // was written anew (0: taken from the lines as read now).
    float gapMin = 0, gapMax = 0;
    int labelGap = -1; // the gap after a hanging label on the first line (its index as read), kept as read
    // Whether the paragraph as read ends a line between two Hangul syllables with no space written
    // there: only then may a line set anew end inside a Korean word.
    bool syllableBreaks = false;
    // Whether the page shows that it breaks words by hyphenation (see MuParaHyphens.h): only then is
    // a hyphen-minus ending a line inside a word taken for one that broke the word.
    bool hyphenates = false;
    // Read from the page within the editor's mark: its box is the one the paragraph was written
    // with, so it takes more lines only where nothing else stands (one the user sized is theirs).
    bool markedBox = false;
    int StyleIndex(const Style& s);
};

struct Placed {
    float x = 0, w = 0;
    int line = 0;
    bool hidden = false; // a line-end hyphen that a new break left inside its line: not drawn
};

struct Line {
    int start = 0, end = 0; // characters [start, end); a hard break is the last character
    int oline = -1;         // the line read from the page it stands for (-1: a new line)
    bool same = false;      // exactly that line as read: its glyphs stay on the page as they are
    float baseline = 0;
    float ascent = 0, descent = 0; // above and below the baseline (descent positive)
    float x0 = 0, x1 = 0;
};

struct Layout {
    std::vector<Placed> chars;
    std::vector<Line> lines;
    float width = 0, height = 0;
    // The first line below the lines read from the page (-1: none), which text read from the page
    // needs after an edit.
    int grownFrom = -1;
    // A line end kept as read (a break the page made inside a word) now ends a later line: the text
    // before it no longer fits its line, and the lines it was kept to hold would be broken anew.
    bool keptEndMoved = false;
    float gapMin = 0, gapMax = 0; // the word gaps a justified paragraph's lines were set within
};

// Advance of a character in a style, in page points.
using Measure = std::function<float(const Char&, const Style&)>;

Layout LayOut(const State& st, const Measure& measure);
// How far a line in the style reaches above and below its baseline (page points).
float Ascent(const Style& s);
float Descent(const Style& s);
// The size a style's glyphs are drawn at and how far they stand above the baseline (page points).
float DrawnSize(const Style& s);
float DrawnRise(const Style& s);

// Caret and ranges on a layout.
int LineOf(const Layout& l, int index);
float CaretX(const Layout& l, const State& st, int index);
int IndexAt(const Layout& l, const State& st, float x, float y);
bool BreakAfter(char32_t c);
// Whether a line may end after character `i`: after a space or hyphen, between two characters of
// a script written without word spaces where neither the line-start nor the line-end prohibition
// stands in the way; never between such a character and a Latin letter beside it, nor before
// closing punctuation or a stop. Between two Hangul syllables only where the paragraph as read
// breaks so.
bool BreakBetween(const State& st, size_t i);
// A hyphen that ends a line inside a word: the line joins the next without a space.
bool IsHyphen(char32_t c);
// Whether character `i` is a hyphen read at the end of its line inside a word, still joined to
// the next line's first letter (a word broken there, or a compound's hyphen).
bool IsLineEndHyphen(const State& st, size_t i);
// Whether character `i` is such a hyphen that broke a word the page hyphenated (not a compound's):
// joined again inside a line, the word loses it. When the page does not show so, it stays.
bool IsBreakHyphen(const State& st, size_t i);
bool IsWordChar(char32_t c);
// Whether character `i` of `line` is a space the page drew as a glyph at that line's start (a code
// listing's indent, the gap after a footnote's mark set apart): it is written again, so that the
// line starts where it did and is read back as the same line.
bool IsDrawnIndent(const State& st, const Line& line, int i);
// Whether the line holds a dot leader: a run of dots, set close or spaced, that leads to a number.
bool HasLeader(const State& st, const Line& line);

} // namespace mupara
