#pragma once
// The words of a PDF file as pdftotext finds them, with their boxes: one reader of its -bbox output
// for every test that asks where a word was drawn.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace vtest {

// One word: its text (entities decoded), its box in page points with y growing downwards from the
// top of the page, the 1-based page it is on and, with layout, the 0-based text block and line it is
// in (counted over the whole output).
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int page = 0;
    int block = -1;
    int line = -1;
};

struct PdfWordsOptions {
    int firstPage = 0;    // 0: from the first page
    int lastPage = 0;     // 0: to the last page
    bool cropBox = false; // boxes in the crop box's space (pdftotext -cropbox)
    bool layout = false;  // group the words into blocks (pdftotext -bbox-layout)
};

// The words in pdftotext's order; empty when pdftotext fails or finds none.
std::vector<PdfWord> PdfWords(const QString& pdf, const PdfWordsOptions& options = {});
// The first word whose text is exactly `text`.
std::optional<PdfWord> FindPdfWord(const std::vector<PdfWord>& words, const QString& text);
// With layout: each block's words joined by single blanks.
QStringList PdfBlocks(const std::vector<PdfWord>& words);
// The words grouped into lines by their height on the page, top to bottom, each line's words left to
// right: a word joins the line above it when its middle lies within 0.4 of that line's first word's
// height of that word's middle (a raised footnote mark stays on its line).
std::vector<std::vector<PdfWord>> PdfLines(std::vector<PdfWord> words);
// The word gaps of a line (its words left to right): none beside a raised or lowered word (a
// footnote mark sits on no word gap), nor after a hanging label (`skipFirst`). A word of a face with
// a taller box on the same baseline (a letter typed from an added face) has its gaps.
std::vector<double> PdfWordGaps(const std::vector<PdfWord>& line, bool skipFirst = false);
// What is wrong with `line`, a line set anew in a justified paragraph that is not its last, followed
// by `next`; empty when nothing. It ends within half a point of the edge `right`, and its word gaps
// stay within [gapMin, gapMax], the range the paragraph's full lines showed as read (0.35 pt of
// slack). Where the line cannot be filled within that range (`next`'s first word would not fit on
// it even with every gap at gapMin, or that word ends in a hyphen and has another after it, so it
// cannot end a line) it may have wider gaps, as a typesetter's loose line does, but even ones: none
// wider than gapMax or the line's mean gap; and where even an em per gap (or gapMax, what the
// original itself shows, where wider) does not fill it, it may end short with every gap that wide.
// A line without a word gap has nothing to spread.
std::string JustifiedLineFault(const std::vector<PdfWord>& line, const std::vector<PdfWord>& next, double right,
                               double gapMin, double gapMax, bool skipFirst = false);

// One glyph as the library's own text extraction finds it (mutool draw -F stext): its text, font
// and drawn size, its origin in page points (y growing downwards) and how far its origin stands
// above the baseline most glyphs of its line share, by their size (a raised mark: positive; lowered:
// negative).
struct PdfGlyph {
    QString text, font;
    double size = 0, x = 0, y = 0, raise = 0;
    double endX = 0, endY = 0; // where its advance (as the font draws it) ends on the baseline
    int line = 0;              // the extraction's line it stands on
};
// The glyphs of one page (1-based) in the extraction's order; empty when mutool fails.
std::vector<PdfGlyph> PdfGlyphs(const QString& pdf, int page);
// What is wrong with `after`, a page's glyphs after one edit, against `before`, the glyphs as they
// were; empty when nothing. The edit added the glyphs of `added` (as many glyphs as it has letters,
// kept in `addedGlyphs`, whatever text a font without a map to Unicode gives them) or removed
// `removed` glyphs, at one place; every other glyph shows the same text in the same face at the same
// size and height above its line (where it stands within the line's height). With `spacing`, two glyphs set side by
// side (within a word) stand as far apart as they did, whichever line they moved to. Word gaps and hyphens (which a
// line broken anew may no longer draw) are not compared.
std::string GlyphsKeptFault(const std::vector<PdfGlyph>& before, const std::vector<PdfGlyph>& after,
                            const QString& added, int removed, std::vector<PdfGlyph>* addedGlyphs, bool spacing);
// Glyphs of `after` drawn over their neighbour on their line (the next one starts before this
// one's advance ends, by more than a kerning's share of its size) that `before` did not show so:
// as many pairs of the same two characters overlapping as before are the page's own. Empty when
// none; otherwise the first such pair.
std::string NewOverlapFault(const std::vector<PdfGlyph>& before, const std::vector<PdfGlyph>& after);
// What `mutool draw` warns of a page's (1-based) glyphs while it draws it: a glyph its font file
// does not hold ("FT_Load_Glyph(...): invalid argument"), one it cannot show; each warning once.
QStringList GlyphWarnings(const QString& pdf, int page);
// The glyphs among `glyphs` (of a page, 1-based) that show no ink where they stand when mutool
// draws the page: one drawn from a code its font file lacks or leaves empty draws nothing. White
// space is not counted.
std::vector<PdfGlyph> InklessGlyphs(const QString& pdf, int page, const std::vector<PdfGlyph>& glyphs);

} // namespace vtest
