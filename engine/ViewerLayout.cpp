/*
 * Turns page sizes in points into pixel rectangles for a given scale, view rotation and client
 * size. Build does the work: it sizes each page in range, picks a column count and stacks the
 * rows, and the queries then read what it stored. It has to run again after the pages or the
 * parameters change, since the rows and pixel sizes are indexed by page. The zoom fits go back to
 * the sizes in points, because their answer is the scale a later Build will use.
 */
#include "engine/ViewerLayout.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vorel::viewer {

namespace {
bool Sideways(int rotation) { return (rotation & 1) != 0; }
} // namespace

// The inner max keeps the clamp's bounds in order without pages. With 10 pages a focus page of 12
// gives 9.
int ViewerLayout::firstPage() const
{
    if (params_.mode == int(LayoutMode::SinglePage) && !params_.thumbnails)
        return std::clamp(params_.focusPage, 0, std::max(0, PageCount() - 1));
    return 0;
}

// The index is not checked. The rotation is the one from the last Build.
void ViewerLayout::RotatedPagePt(int index, double& w, double& h) const
{
    const PageSizePt& p = pages_[size_t(index)];
    w = p.width;
    h = p.height;
    if (Sideways(params_.rotation))
        std::swap(w, h);
}

void ViewerLayout::Build(const LayoutParams& params)
{
    params_ = params;
    // Brings any number of quarter turns into 0 to 3: 5 becomes 1 and -1 becomes 3.
    params_.rotation &= 3;
    rows_.clear();
    const int n = PageCount();
    // Sized for all pages even when one is laid out, so that page numbers index them directly; the
    // others stay 0.
    pageW_.assign(size_t(n), 0);
    pageH_.assign(size_t(n), 0);
    pageFactor_.clear();
    columnWidth_ = 0;
    columns_ = 1;
    const int64_t margin = params_.margin;
    const int64_t gap = params_.gap;
    if (n == 0) {
        // The rows stay empty here, which is what the queries test for.
        docWidth_ = docHeight_ = 2 * margin;
        return;
    }

    int first = firstPage();
    int last = n; // exclusive
    if (params_.mode == int(LayoutMode::SinglePage) && !params_.thumbnails)
        last = first + 1;

    if (params_.thumbnails)
        pageFactor_.assign(size_t(n), 1.0);
    // A thumbnail never grows past the client: the grid has no horizontal scrolling, and a page
    // is seen (and pointed at) whole.
    const double widest = double(params_.clientWidth - 2 * margin);
    const double tallest = double(params_.clientHeight - 2 * margin - params_.labelHeight);
    for (int i = first; i < last; ++i) {
        double w, h;
        RotatedPagePt(i, w, h);
        double f = 1.0;
        if (params_.thumbnails) {
            // The factor first grows a tiny page, then the client limits lower it, so the client
            // wins. With a least side of 48, a page of 20 x 10 pixels gets 2.4; if only 40 pixels
            // are free across, that drops to 2.
            const double pw = w * params_.scaleX, ph = h * params_.scaleY, longer = std::max(pw, ph);
            if (params_.minThumbSide > 0 && longer > 0 && longer < params_.minThumbSide)
                f = params_.minThumbSide / longer;
            if (widest >= 1 && pw * f > widest)
                f = widest / pw;
            if (tallest >= 1 && ph * f > tallest)
                f = tallest / ph;
            pageFactor_[size_t(i)] = f;
        }
        // At least one pixel a side, so a laid-out page is never an empty rectangle.
        pageW_[size_t(i)] = std::max<int64_t>(1, RoundToInt64(w * params_.scaleX * f));
        pageH_[size_t(i)] = std::max<int64_t>(1, RoundToInt64(h * params_.scaleY * f));
        columnWidth_ = std::max(columnWidth_, pageW_[size_t(i)]);
    }

    if (params_.thumbnails) {
        // n columns have only n - 1 gaps between them, so one gap is added before dividing. Client
        // 500, margin 8, gap 8 and columns of 100 give 492 / 108 = 4.
        const int64_t usable = params_.clientWidth - 2 * margin + gap;
        columns_ = int(std::max<int64_t>(1, usable / (columnWidth_ + gap)));
    } else if (params_.mode == int(LayoutMode::Columns)) {
        columns_ = std::max(2, params_.option);
    }

    // Rounds up for a short last row: 10 pages in 3 columns make 4 rows.
    rows_.reserve(size_t((last - first + columns_ - 1) / columns_));
    int64_t y = margin;
    for (int i = first; i < last; i += columns_) {
        Row row;
        row.first = i;
        row.count = std::min(columns_, last - i);
        for (int k = 0; k < row.count; ++k)
            row.height = std::max(row.height, pageH_[size_t(i + k)]);
        // The label band is part of the row height; PageRect takes it off again to centre the
        // page.
        row.height += params_.labelHeight;
        row.top = y;
        y += row.height + gap;
        rows_.push_back(row);
    }
    // The loop adds a gap after the last row too, which comes off here. Two rows of 100 with
    // margin and gap 8 leave y at 224, and the height is 224.
    docHeight_ = y - gap + margin;
    docWidth_ = 2 * margin + int64_t(columns_) * columnWidth_ + int64_t(columns_ - 1) * gap;
}

int64_t ViewerLayout::ClientOffsetX() const
{
    return docWidth_ < params_.clientWidth ? (params_.clientWidth - docWidth_) / 2 : 0;
}

int64_t ViewerLayout::ClientOffsetY() const
{
    // A grid starts at the top even when its rows do not fill the client.
    if (params_.thumbnails)
        return 0;
    return docHeight_ < params_.clientHeight ? (params_.clientHeight - docHeight_) / 2 : 0;
}

// Rows hold consecutive pages, so the first and last row give the whole range.
bool ViewerLayout::IsLaidOut(int index) const
{
    if (index < 0 || index >= PageCount() || rows_.empty())
        return false;
    const Row& last = rows_.back();
    return index >= rows_.front().first && index < last.first + last.count;
}

// Plain division works because only the last row may hold fewer than columns_ pages.
int ViewerLayout::RowOfPage(int index) const
{
    if (!IsLaidOut(index))
        return -1;
    return (index - rows_.front().first) / columns_;
}

// Centres the page in its column and in the row above the label band. A page 60 wide in a column
// of 100 starts 20 pixels in.
DocRect ViewerLayout::PageRect(int index) const
{
    int r = RowOfPage(index);
    if (r < 0)
        return {};
    const Row& row = rows_[size_t(r)];
    const int col = index - row.first;
    const int64_t w = pageW_[size_t(index)];
    const int64_t h = pageH_[size_t(index)];
    const int64_t cellLeft = params_.margin + col * (columnWidth_ + params_.gap);
    DocRect rc;
    rc.left = cellLeft + (columnWidth_ - w) / 2;
    rc.top = row.top + (row.height - params_.labelHeight - h) / 2;
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    return rc;
}

DocRect ViewerLayout::CellRect(int index) const
{
    int r = RowOfPage(index);
    if (r < 0)
        return {};
    const Row& row = rows_[size_t(r)];
    const int col = index - row.first;
    // Half a gap on each side makes neighbouring cells meet when the gap is even.
    const int64_t pad = params_.gap / 2;
    DocRect rc;
    rc.left = params_.margin + col * (columnWidth_ + params_.gap) - pad;
    rc.right = rc.left + columnWidth_ + 2 * pad;
    rc.top = row.top - pad;
    rc.bottom = row.top + row.height + pad;
    return rc;
}

void ViewerLayout::PagesInBand(int64_t top, int64_t bottom, std::vector<int>& out) const
{
    out.clear();
    // Rows lie in order without overlap, so this finds the first one that ends below `top`. Its
    // pages are still tested one by one, since a short page may miss a band its row meets.
    auto it = std::partition_point(rows_.begin(), rows_.end(), [top](const Row& r) { return r.top + r.height <= top; });
    for (; it != rows_.end() && it->top < bottom; ++it) {
        for (int k = 0; k < it->count; ++k) {
            DocRect rc = PageRect(it->first + k);
            if (rc.bottom > top && rc.top < bottom)
                out.push_back(it->first + k);
        }
    }
}

int ViewerLayout::NearestPage(int64_t x, int64_t y) const
{
    if (rows_.empty())
        return -1;
    auto it = std::partition_point(rows_.begin(), rows_.end(), [y](const Row& r) { return r.top + r.height <= y; });
    // Below the last row the last row answers.
    if (it == rows_.end())
        --it;
    int best = it->first;
    int64_t bestDist = INT64_MAX;
    for (int k = 0; k < it->count; ++k) {
        DocRect rc = PageRect(it->first + k);
        // The right edge is exclusive, so x equal to it is already 1 away. On a tie the page
        // further left stays.
        int64_t d = x < rc.left ? rc.left - x : (x >= rc.right ? x - rc.right + 1 : 0);
        if (d < bestDist) {
            bestDist = d;
            best = it->first + k;
        }
    }
    return best;
}

// Gives the row's size in points; the row must exist.
void ViewerLayout::rowPt(int row, double& widthPt, double& heightPt) const
{
    const Row& r = rows_[size_t(row)];
    widthPt = heightPt = 0;
    for (int k = 0; k < r.count; ++k) {
        double w, h;
        RotatedPagePt(r.first + k, w, h);
        widthPt = std::max(widthPt, w);
        heightPt = std::max(heightPt, h);
    }
    if (columns_ > 1) {
        // Columns share the widest page's width so the grid stays aligned.
        for (int i = rows_.front().first; i < rows_.back().first + rows_.back().count; ++i) {
            double w, h;
            RotatedPagePt(i, w, h);
            widthPt = std::max(widthPt, w);
        }
        widthPt *= columns_;
    }
}

// A page that is not laid out is measured by the first row. Margins and gaps do not scale with the
// zoom, so they come off first. Client 832 with margin 8 leaves 816 for one column, and 612 points
// at 96 dpi are 816 pixels, so the zoom is 1.0.
double ViewerLayout::FitWidthZoom(int page, double dpiX) const
{
    int r = RowOfPage(page);
    if (r < 0)
        r = 0;
    if (rows_.empty())
        return 1.0;
    double wPt, hPt;
    rowPt(r, wPt, hPt);
    double avail = double(params_.clientWidth) - 2.0 * params_.margin - double(columns_ - 1) * params_.gap;
    // Without room or a page width there is nothing to divide, and a tiny positive zoom is
    // returned.
    if (avail < 1 || wPt <= 0)
        return 0.01;
    return avail / (wPt * dpiX / 72.0);
}

double ViewerLayout::FitHeightZoom(int page, double dpiY) const
{
    int r = RowOfPage(page);
    if (r < 0)
        r = 0;
    if (rows_.empty())
        return 1.0;
    double wPt, hPt;
    rowPt(r, wPt, hPt);
    // The label band keeps its pixel height at any zoom, so it comes off like the margins.
    double avail = double(params_.clientHeight) - 2.0 * params_.margin - params_.labelHeight;
    if (avail < 1 || hPt <= 0)
        return 0.01;
    return avail / (hPt * dpiY / 72.0);
}

double ViewerLayout::FitPageZoom(int page, double dpiX, double dpiY) const
{
    return std::min(FitWidthZoom(page, dpiX), FitHeightZoom(page, dpiY));
}

double ViewerLayout::FitContentWidthZoom(double contentWidthPt, double dpiX) const
{
    // The content is taken as one block, so no column gaps come off.
    double avail = double(params_.clientWidth) - 2.0 * params_.margin;
    if (avail < 1 || contentWidthPt <= 0)
        return 0.01;
    return avail / (contentWidthPt * dpiX / 72.0);
}

} // namespace vorel::viewer
