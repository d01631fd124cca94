#pragma once
// A paragraph written into the page is read back before it is kept: the text objects as they
// would be written are read with the library's structured text (as a reader extracts a page's
// text) and held against what the edit meant. Every character of the paragraph stands in order,
// word gaps where the text has them and none where it has none (a line end stands for either),
// each glyph where the layout put it (a glyph drawn elsewhere was measured with another width than
// the reader draws it with) and none over its neighbour, and nothing drawn outside the paragraph's
// box. Glyphs that stand where they stood before are the page's own and are not judged again.
// Call with the document lock held.

#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/para/MuParaLayout.h"
#include <string>
#include <vector>

namespace mupara {

// A glyph as the reader reads it, in page points (the page's user space).
struct ReadGlyph {
    std::u32string text;
    fz_point origin{0, 0}; // on the baseline, rise included
    fz_point end{0, 0};    // origin plus the glyph's advance
    float size = 0;
    // Drawn by a face that stands in for a font the file does not embed: the reader fits its glyphs
    // to the font's widths, whatever advance the face gives them.
    bool standIn = false;
};

// Content shown with a transformation: a text object and the state it is drawn in.
struct ShownContent {
    fz_matrix ctm = fz_identity;
    std::string body;
};

// The glyphs `pieces` show, read through the page's resources `res`; false when they cannot be read.
bool ReadShownGlyphs(fz_context* ctx, pdf_document* doc, pdf_obj* res, const std::vector<ShownContent>& pieces,
                     std::vector<ReadGlyph>& out);

struct ReadBackFault {
    bool found = false;
    int at = -1;      // the character of the state it concerns (-1: the paragraph as a whole)
    const char* what; // for the log and the tests
};

// Whether the glyphs read from the written objects (`written`) show the paragraph `st` as laid out
// in `lay`. `kept` are the glyphs of those objects that are no part of the paragraph (other
// paragraphs' text sharing its objects) as they stood before: found where they stood, they are left
// out. Returns the first fault.
ReadBackFault JudgeReadBack(const State& st, const Layout& lay, const std::vector<ReadGlyph>& kept,
                            const std::vector<ReadGlyph>& written);

} // namespace mupara
