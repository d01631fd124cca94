// Scales and placement of pages on sheets for every layout but the poster.
#include "print/PrintJob.h"

#include "print/PrintUnits.h"

#include <algorithm>
#include <cmath>

// Gives each printable, non-blank entry its scale for the chosen layout and returns how many ended
// up without a positive one. Skipped entries keep the scale they had. The poster case depends on
// m_bTiled, so ComputePosterTiles has to run before this.
int CPrintJob::ComputePrintScales()
{
    int withoutRoom = 0;
    for (auto& ptr : m_pOptions->m_arrPages) {
        CPrintPageEntry& e = *ptr;
        if (!e.m_bPrintable || e.IsBlank())
            continue;
        switch (m_pOptions->m_nScaleMode) {
        case kLayoutActualSize:
            e.m_dScale = 1;
            break;
        case kLayoutFit:
        case kLayoutShrink:
            e.m_dScale = IsCurrentView() ? GetCurrentViewFitScale() : GetFitScale(e);
            break;
        case kLayoutBooklet:
            e.m_dScale = GetFitScale(e);
            break;
        case kLayoutPoster:
            e.m_dScale = GetPosterScale(e);
            break;
        default:
            e.m_dScale = m_pOptions->m_dScale;
            break;
        }
        // Negated so that a NaN scale counts as no room too.
        if (!(e.m_dScale > 0))
            ++withoutRoom;
    }
    return withoutRoom;
}

// Largest scale at which the page fits one grid cell on both axes, after the frame is taken off
// the printable area. With 2400 printable pixels, no frame, 2 columns and a page 1000 pixels wide,
// sx is 2400 / 2 / 1000 = 1.2.
double CPrintJob::GetFitScale(const CPrintPageEntry& entry) const
{
    const int pw = GetPageWidthPixels(entry);
    const int ph = GetPageHeightPixels(entry);
    if (pw <= 0 || ph <= 0)
        return 0; // nothing to fit
    const CSize frame = GetFrameSize();
    const double c = std::max(1, m_pOptions->GetGrid(0));
    const double r = std::max(1, m_pOptions->GetGrid(1));
    double sx = (double(m_device.printable.width()) - frame.cx) / c / pw;
    double sy = (double(m_device.printable.height()) - frame.cy) / r / ph;
    // A frame larger than the printable area gives 0, which ComputePrintScales counts, instead of
    // a negative scale.
    if (sx < 0 || sy < 0)
        sx = sy = 0;
    double s = std::min(sx, sy);
    if (m_pOptions->m_nScaleMode == kLayoutShrink)
        s = std::min(s, 1.0);
    return s;
}

// Measures against the whole sheet, not the printable area GetFitScale uses; turned swaps the
// sheet's sides.
double CPrintJob::GetCurrentViewFitScale(bool turned) const
{
    const QRectF v = GetViewRectOnSheet();
    if (!(v.width() > 0) || !(v.height() > 0))
        return 0;
    const double w = turned ? m_device.sheetHeight : m_device.sheetWidth;
    const double h = turned ? m_device.sheetWidth : m_device.sheetHeight;
    double s = std::min(std::abs(h / v.height()), w / v.width());
    if (m_pOptions->m_nScaleMode == kLayoutShrink)
        s = std::min(s, 1.0);
    return s;
}

double CPrintJob::GetPosterScale(const CPrintPageEntry& entry) const
{
    return entry.m_bTiled ? m_pOptions->m_dScale : 1.0;
}

CPoint CPrintJob::GetCellPosition(int index) const
{
    const int n = PagesPerSheet();
    const int c = std::max(1, m_pOptions->GetGrid(0));
    const int r = std::max(1, m_pOptions->GetGrid(1));
    // Widened first, since INT_MIN has no positive int. With 3 columns, 2 rows and 6 pages per
    // sheet, index 9 gives b = 3: order 0 puts it at column 0, row 1, order 1 at column 2, row 1,
    // orders 2 and 3 at column 1, row 1.
    const int b = int(std::abs(static_cast<long long>(index)) % n);
    switch (m_pOptions->m_nPageOrder) {
    case 0:
        return {b % c, b / c};
    case 1:
        return {c - 1 - b % c, b / c};
    case 2:
        return {b / r, b % r};
    case 3:
        return {c - 1 - b / r, b % r};
    default:
        return {0, 0};
    }
}

CRect CPrintJob::PlaceInCell(const CPrintPageEntry& e, int index, const CSize& cell, const CPoint& offset) const
{
    const double s = e.m_dScale;
    const double w = GetPageWidthPixels(e) * s;
    const double h = GetPageHeightPixels(e) * s;
    double left, top;
    if (IsCurrentView()) {
        const QRectF v = GetViewRectOnSheet();
        // Shifts the page so that the view's scaled corner, not the page's, lands on the offset.
        left = TruncToInt(offset.x - v.left() * s);
        top = TruncToInt(offset.y - v.top() * s);
    } else {
        // The page is centred in its cell whatever auto-centre says; auto-centre moves the grid.
        const CPoint at = GetCellPosition(index);
        left = double(cell.cx + GetGapXPixels()) * at.x + offset.x + GetMarginXPixels();
        top = double(cell.cy + GetGapYPixels()) * at.y + offset.y + GetMarginYPixels();
        // A page larger than its cell starts at the cell's edge and runs over to the right or
        // below.
        left += std::max(TruncToInt((cell.cx - w) / 2), 0);
        top += std::max(TruncToInt((cell.cy - h) / 2), 0);
    }
    return {TruncToInt(left), TruncToInt(top), TruncToInt(left + w), TruncToInt(top + h)};
}

CRect CPrintJob::GetPlacementRect(int index, int tileSheet) const
{
    const CPrintPageEntry* e = Entry(index);
    if (!e || e->IsBlank())
        return {};
    // For a poster tile this is the clip; the page's own rectangle comes from GetPosterPageRect.
    if (IsPoster())
        return GetPosterClipRect(index, tileSheet);
    return PlaceInCell(*e, index, GetCellSize(e->m_nSheet), GetCenterOffset(e->m_nSheet));
}

std::vector<CRect> CPrintJob::PlaceSheet(int sheet) const
{
    std::vector<CRect> rects;
    const long long n = PagesPerSheet();
    const long long first = static_cast<long long>(sheet) * n;
    const long long end = std::min<long long>(m_pOptions->m_arrPages.size(), first + n);
    if (sheet < 0 || first >= end)
        return rects;
    const CSize cell = GetCellSize(sheet);
    const CPoint offset = GetCenterOffset(sheet);
    for (long long i = first; i < end; ++i) {
        const CPrintPageEntry& e = *m_pOptions->m_arrPages[i];
        // Blank entries get an empty rectangle, so rects[k] still belongs to entry first + k when
        // PrintSheet draws it.
        rects.push_back(e.IsBlank() ? CRect() : PlaceInCell(e, int(i), cell, offset));
    }
    return rects;
}
