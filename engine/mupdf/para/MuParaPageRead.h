#pragma once
// What the last read of a whole page keeps, so that a keystroke reads again only the paragraph it
// wrote, and an undo or redo only the paragraph it put back: the lines of every paragraph (the ones at its edges decide
// whether the written paragraph's new lines meet them), which paragraph each text object's glyphs were read into, and
// the facts the reading takes from the whole page. A paragraph read alone is taken only where this shows that reading
// the whole page would have given the same paragraphs; anywhere else the page is read whole.

#include "engine/mupdf/MuPdf.h"
#include <set>
#include <vector>

namespace mupara {

// A line of a paragraph as the page's read left it (page points; along and across its direction).
struct ReadLine {
    fz_point start{};  // its first glyph's origin, which glyphs after it are joined against
    fz_point origin{}; // on the baseline most of its glyphs share
    fz_point dir{}, up{};
    float size = 0;
    float x0 = 0;
    float joinedEnd = 0;     // where its glyphs end, word gaps drawn at its end included
    float x1 = 0;            // where its last glyph with ink ends
    int markId = 0;          // the editor's mark it was written in (0: none)
    unsigned lastObject = 0; // the text object of its last glyph
    bool written = false;    // one of the lines just written, kept together whatever their breaks
    bool anyCjk = false, allCjk = false;
    bool stretched = false;    // a stretched line's pieces were joined into it
    bool piecesFollow = false; // lines on its baseline follow it
    float piecesEnd = 0;       // where the last of them ends
    // What decides whether the line after it continues its paragraph (see Continues).
    float firstWordEnd = 0;
    bool label = false; // starts with a list label
    float textX0 = 0;   // where the text after the label starts
};

// A paragraph's lines and what it adds to the page's facts.
struct ReadParagraphFacts {
    std::vector<ReadLine> lines;
    bool texFont = false;        // set in a font of a typesetter that hyphenates
    bool roomyHangulEnd = false; // a Hangul line end that left room for the next syllable
};

// An object whose glyphs went into more than one paragraph.
constexpr unsigned kSharedObject = ~0u;

struct PageRead {
    bool current = false; // false: the next keystroke reads the whole page
    const void* model = nullptr;
    unsigned edition = 0; // the page's content edition the read saw
    size_t objects = 0;   // the model's objects then
    bool hyphenates = false, breaksAtGaps = false;
    bool rightToLeft = false, readings = false; // the page holds such text (read whole every time)
    // By drawing order: the paragraph id every glyph of the object was read into (0: none, or
    // kSharedObject).
    std::vector<unsigned> owner;
    // The page's paragraphs, in the order of the analyser's list, and their ids.
    std::vector<ReadParagraphFacts> paragraphs;
    std::vector<unsigned> ids;
};

// Writes since the last read that read nothing again (an analyser reading aside): the paragraphs
// they wrote and the text objects those were drawn with no longer stand as read.
struct UnreadWrites {
    bool any = false;
    std::set<unsigned> paragraphs, objects;
    unsigned edition = 0; // the page's content edition the last of them left
    unsigned last = 0;    // the paragraph the last of them wrote
};

} // namespace mupara
