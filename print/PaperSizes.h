#pragma once
// Printer papers by their numeric codes (the codes the print settings and options store) and the
// choice of the paper that suits a page.

#include <QPageSize>
#include <QString>

#include <vector>

struct PrintPaper {
    int code = 0;
    double widthMm = 0;
    double heightMm = 0;
};

// The papers the print dialog offers: Letter 1, Tabloid 3, Ledger 4, Legal 5, A3 8, A4 9, A5 11,
// B4 12, B5 13, A2 66.
const std::vector<PrintPaper>& StandardPapers();
// The papers the print dialog's paper list offers, in the order shown, with the string id of each name.
struct OfferedPaper {
    int code;
    unsigned textId;
};
const std::vector<OfferedPaper>& OfferedPapers();
// The Qt page size of a code; an invalid QPageSize for an unknown code.
QPageSize PageSizeForPaperCode(int code);
// The code of a page size (by its size, either orientation, within 1 mm); -1 when none matches.
int PaperCodeForPageSize(const QPageSize& size);

// The paper of `papers` that suits a page of widthPt x heightPt points: the nearest paper at least
// as large in both directions (either orientation); when none is, the nearest smaller one. -1 for an
// empty list. `distance` (optional) receives the winner's distance in millimetres.
int ChoosePaperForPage(const std::vector<PrintPaper>& papers, float widthPt, float heightPt,
                       double* distance = nullptr);
