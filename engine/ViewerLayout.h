#pragma once
// Geometry of the engine viewer: where every page lies in document pixels for a layout mode,
// zoom, view rotation and client size. Rows are kept with cumulative offsets, so finding the
// pages in a band of the document is a binary search; rebuilding is linear in the page count
// and happens only when the layout changes, never per frame.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorel::viewer {

// A rectangle in document pixels (64-bit: thousands of large pages at high zoom overflow int).
struct DocRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    int64_t Width() const { return right - left; }
    int64_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const DocRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool operator==(const DocRect&) const = default;
};

// Page size in points with the page's own rotation applied (what the page reports).
struct PageSizePt {
    float width = 612;
    float height = 792;
};

enum class LayoutMode : int {
    SinglePage = 0, // only the focus page is laid out
    Continuous = 1, // one column of every page
    Columns = 3,    // several pages side by side (option = column count, 2 = facing pages)
};

struct LayoutParams {
    int mode = 1;
    int option = 1;
    int rotation = 0;    // view rotation in quarter turns, clockwise
    double scaleX = 1.0; // device pixels per point
    double scaleY = 1.0;
    int clientWidth = 0;
    int clientHeight = 0;
    bool thumbnails = false; // grid filling the client width, a label band below every page
    int focusPage = 0;       // the page a single-page layout shows
    int margin = 8;          // around the document
    int gap = 8;             // between pages
    int labelHeight = 0;     // below every page (thumbnails)
    int minThumbSide = 0;    // thumbnails: the longer side of a page image is at least this
};

class ViewerLayout {
public:
    void SetPages(std::vector<PageSizePt> pages) { pages_ = std::move(pages); }
    const std::vector<PageSizePt>& Pages() const { return pages_; }
    int PageCount() const { return int(pages_.size()); }

    // Lays every page out; linear in the page count.
    void Build(const LayoutParams& params);
    const LayoutParams& Params() const { return params_; }

    int64_t DocWidth() const { return docWidth_; }
    int64_t DocHeight() const { return docHeight_; }
    int Columns() const { return columns_; }

    // Where the document's origin lies in the client when the document is smaller than the client
    // (it is centred then); 0 otherwise.
    int64_t ClientOffsetX() const;
    int64_t ClientOffsetY() const;

    bool IsLaidOut(int index) const;
    DocRect PageRect(int index) const; // empty when the page is not laid out
    DocRect CellRect(int index) const; // page plus its share of the row and label band
    int RowOfPage(int index) const;

    // Page size in points after the view rotation.
    void RotatedPagePt(int index, double& w, double& h) const;
    // Thumbnails: the factor on the common scale that one page's image is drawn at (a tiny page
    // grown to a size one can point at, a page larger than the client shrunk into it); 1 otherwise.
    double PageFactor(int index) const { return pageFactor_.empty() ? 1.0 : pageFactor_[std::size_t(index)]; }

    // Pages whose rectangle meets the band [top, bottom) of the document, in page order.
    void PagesInBand(int64_t top, int64_t bottom, std::vector<int>& out) const;
    // The page whose row contains document y (the row below when y is in a gap; the nearest row
    // outside the document), and in that row the page nearest to x. -1 without pages.
    int NearestPage(int64_t x, int64_t y) const;

    // Zoom factors (1.0 = 100 %) that fit the row of `page` to the client: width, whole page,
    // height. `dpiX`/`dpiY` give points-to-pixels at 100 %.
    double FitWidthZoom(int page, double dpiX) const;
    double FitHeightZoom(int page, double dpiY) const;
    double FitPageZoom(int page, double dpiX, double dpiY) const;
    // Zoom that fits `contentWidthPt` (points after rotation) into the client width.
    double FitContentWidthZoom(double contentWidthPt, double dpiX) const;

private:
    struct Row {
        int first = 0; // first page
        int count = 0;
        int64_t top = 0;
        int64_t height = 0; // tallest page of the row
    };
    int firstPage() const;
    void rowPt(int row, double& widthPt, double& heightPt) const;

    std::vector<PageSizePt> pages_;
    LayoutParams params_;
    std::vector<Row> rows_;
    std::vector<int64_t> pageW_, pageH_; // device pixels of each laid-out page (after rotation)
    std::vector<double> pageFactor_;     // thumbnails only (see PageFactor)
    int64_t columnWidth_ = 0;
    int64_t docWidth_ = 0;
    int64_t docHeight_ = 0;
    int columns_ = 1;
};

} // namespace vorel::viewer
