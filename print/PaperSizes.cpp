/*
 * Pairs numeric paper codes with Qt page sizes, translates between the two and picks the paper
 * nearest to a page. One table, kPaperCodes, feeds both directions: StandardPapers measures its
 * sizes in millimetres on first use, and PaperCodeForPageSize compares against those.
 * ChoosePaperForPage works on the list its caller passes, so it depends on the sizes given there
 * and not on the table.
 */
#include "print/PaperSizes.h"

#include "resources/ResourceIds.h"

#include <QSizeF>

#include <cmath>

namespace {

struct PaperCodeSize {
    int code;
    QPageSize::PageSizeId id;
};

// B4 and B5 are the JIS sizes (250 x 354 and 182 x 257 mm): what printer drivers report for these
// two codes.
const PaperCodeSize kPaperCodes[] = {
    {1, QPageSize::Letter}, {3, QPageSize::Tabloid}, {4, QPageSize::Ledger}, {5, QPageSize::Legal},
    {8, QPageSize::A3},     {9, QPageSize::A4},      {11, QPageSize::A5},    {12, QPageSize::JisB4},
    {13, QPageSize::JisB5}, {66, QPageSize::A2},
};

// A square counts as both upright and landscape, so Differences never turns a page against it.
bool Upright(double w, double h) { return w <= h; }
bool Landscape(double w, double h) { return w >= h; }

// Paper minus page in each direction, the page turned when the two lie across each other.
void Differences(double paperW, double paperH, double pageW, double pageH, double* dw, double* dh)
{
    // A landscape page of 297 x 210 mm on upright A4 (210 x 297) is turned, and both differences
    // are 0. A negative difference means the paper is too small in that direction.
    const bool same =
        (Upright(paperW, paperH) && Upright(pageW, pageH)) || (Landscape(paperW, paperH) && Landscape(pageW, pageH));
    *dw = same ? paperW - pageW : paperW - pageH;
    *dh = same ? paperH - pageH : paperH - pageW;
}

} // namespace

const std::vector<OfferedPaper>& OfferedPapers()
{
    // A paper added here needs an entry in kPaperCodes too; otherwise PageSizeForPaperCode has no
    // size for its code.
    static const std::vector<OfferedPaper> papers = {{1, IDS_LETTER}, {3, IDS_TABLOID}, {4, IDS_LEDGER}, {5, IDS_LEGAL},
                                                     {66, IDS_A2},    {8, IDS_A3},      {9, IDS_A4},     {11, IDS_A5},
                                                     {12, IDS_B4},    {13, IDS_B5}};
    return papers;
}

const std::vector<PrintPaper>& StandardPapers()
{
    static const std::vector<PrintPaper> papers = [] {
        std::vector<PrintPaper> list;
        for (const auto& p : kPaperCodes) {
            const QSizeF mm = QPageSize(p.id).size(QPageSize::Millimeter);
            list.push_back({p.code, mm.width(), mm.height()});
        }
        return list;
    }();
    return papers;
}

QPageSize PageSizeForPaperCode(int code)
{
    for (const auto& p : kPaperCodes)
        if (p.code == code)
            return QPageSize(p.id);
    return QPageSize();
}

int PaperCodeForPageSize(const QPageSize& size)
{
    if (!size.isValid())
        return -1;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // A size in its own orientation first: Tabloid and Ledger are one paper turned.
    for (const bool turned : {false, true}) {
        // Width and height are swapped in the second pass, reached when nothing matched as it
        // lies: 297 x 210 mm finds A4 there and gives 9.
        const double w = turned ? mm.height() : mm.width();
        const double h = turned ? mm.width() : mm.height();
        for (const auto& p : StandardPapers())
            if (std::abs(p.widthMm - w) <= 1 && std::abs(p.heightMm - h) <= 1)
                return p.code;
    }
    return -1;
}

int ChoosePaperForPage(const std::vector<PrintPaper>& papers, float widthPt, float heightPt, double* distance)
{
    // Set first, so that the caller reads -1 on each path that chooses no paper.
    if (distance)
        *distance = -1;
    if (!(widthPt >= 0) || !(heightPt >= 0)) // NaN and negative sizes suit no paper
        return -1;
    // The page in whole millimetres (rounded at the tenth).
    const double pageW = std::trunc((widthPt / 72.0 * 2.54 + 0.05) * 10);
    // For an A4 height of 842 points: 29.70 cm plus 0.05, times ten, is 297.5, cut to 297.
    const double pageH = std::trunc((heightPt / 72.0 * 2.54 + 0.05) * 10);

    int best = -1;
    bool found = false;
    double bestDistance = 0;
    std::vector<const PrintPaper*> smaller;
    for (const auto& paper : papers) {
        // Papers are rounded to whole millimetres like the page, so that a paper given as 209.9 mm
        // still matches a 210 mm page exactly.
        const double w = std::floor(paper.widthMm + 0.5);
        const double h = std::floor(paper.heightMm + 0.5);
        double dw, dh;
        Differences(w, h, pageW, pageH, &dw, &dh);
        if (dw < 0 && dh < 0) {
            smaller.push_back(&paper);
            continue;
        }
        // A paper too small in one direction is passed over, unless the other direction matches
        // exactly; then it competes by distance like the larger ones.
        if ((dw < 0 && std::abs(dh) > 0.00001) || (dh < 0 && std::abs(dw) > 0.00001))
            continue;
        const double d = std::sqrt(dw * dw + dh * dh);
        // The strict comparison lets the earlier paper win a tie, so the order of `papers`
        // matters.
        if (!found || d < bestDistance) {
            best = paper.code;
            bestDistance = d;
            found = true;
        }
        if (d == 0)
            break;
    }
    if (!found) {
        // Nothing is large enough: the nearest of the smaller papers, by their exact sizes.
        for (const PrintPaper* paper : smaller) {
            double dw, dh;
            Differences(paper->widthMm, paper->heightMm, pageW, pageH, &dw, &dh);
            const double d = std::sqrt(dw * dw + dh * dh);
            if (!found || d < bestDistance) {
                best = paper->code;
                bestDistance = d;
                found = true;
            }
            if (d == 0)
                break;
        }
    }
    if (distance && found)
        *distance = bestDistance;
    return best;
}
