#pragma once
// The words of a PDF file as pdftotext finds them, with their boxes: one reader of its -bbox output
// for every test that asks where a word was drawn.

#include <QString>
#include <QStringList>

#include <optional>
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

} // namespace vtest
