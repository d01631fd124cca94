/*
 * Turns calls for zooming, scrolling, rotating, jumping between pages and reading pages again into
 * a page layout plus a scroll offset, then asks the callback for a frame. SetCallback has to come
 * before Init, because Init reads the page count and sizes through the callback's document. A
 * change of layout typically runs in a fixed order: note the position relative to a page, change
 * the state, lay out, put the position back or clamp the scroll, then request rendering. Pictures
 * are matched by page version and layout epoch, so raising either number puts the older ones out
 * of use without searching for them.
 */
#include "engine/mupdf/viewer/MuViewer.h"

#include "engine/PdfBitmap.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfRender.h"
#include "engine/mupdf/viewer/ViewerJobs.h"
#include "platform/Rounding.h"

#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace vorel::viewer {

namespace {

constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 64.0;

CRect ToCRect(const DocRect& r)
{
    return CRect(ClampInt(r.left), ClampInt(r.top), ClampInt(r.right), ClampInt(r.bottom));
}

int RenderThreads()
{
    // One thread is left for the user interface, within two to four workers: 4 hardware threads
    // give 3, a single one still gives 2, and 16 give 4.
    int n = QThread::idealThreadCount() - 1;
    return std::clamp(n, 2, 4);
}

void ReleaseBitmap(IPdfEngineBitmap* bitmap)
{
    if (bitmap)
        bitmap->Release();
}

} // namespace

// The two bitmap pointers use a plain function as deleter, so it has to be passed here even though
// both start out empty.
MuViewer::MuViewer() : cache_(kStartBudget), surface_(nullptr, ReleaseBitmap), spare_(nullptr, ReleaseBitmap)
{
    notifier_ = std::make_unique<QObject>();
    results_ = std::make_shared<ViewerResultBox>();
    results_->notifier = notifier_.get();
    // The callback is looked up when a result arrives, so one set after construction is used, and
    // none at all is fine.
    results_->onArrive = [this] {
        if (callback_)
            callback_->RequestRender();
    };
    // A tile under half a buffer (an edge of a page) would hold a whole one. Pages drawn whole come
    // in every size the zoom gives, down to an eighth of the largest.
    const int64_t tilePixels = int64_t(kTileSize) * kTileSize;
    tilePool_ = std::make_shared<ViewerTilePool>(tilePixels, tilePixels / 2, kPooledTileBuffers);
    pagePool_ = std::make_shared<ViewerTilePool>(kWholePagePixels, kWholePagePixels / 8, kPooledPageBuffers);
    queue_ = std::make_unique<ViewerRenderQueue>(RenderThreads());
    if (qGuiApp)
        dpr_ = std::clamp(qGuiApp->devicePixelRatio(), 1.0, 8.0);
}

MuViewer::~MuViewer()
{
    // Workers stop before anything they post to goes away.
    queue_.reset();
    // Jobs share ownership of the result box, so it can outlive the viewer. Its handler captures
    // this and has to go before the members it uses do.
    results_->onArrive = nullptr;
    results_->Take();
}

// The object deletes itself, so it must have been created with new and must not be touched after
// this call.
void MuViewer::Release() { delete this; }

void MuViewer::SetCallback(IPDFViewerCallback* callback, int mode)
{
    // Mode 1 selects thumbnails; other values give the ordinary page view. Nothing is laid out
    // here, so the mode takes effect at the next layout.
    callback_ = callback;
    thumbnails_ = mode == 1;
    sizeCacheToScreen();
}

void MuViewer::SetClientSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == clientW_ && height == clientH_)
        return;
    // Taken before the client size changes, because the position is measured from the old client's
    // top centre.
    const Position pos = currentPosition();
    clientW_ = width;
    clientH_ = height;
    sizeCacheToScreen();
    // Both bitmaps belong to the old client size and are dropped even before Init, when there is
    // nothing yet to lay out.
    surface_.reset();
    spare_.reset();
    if (!inited_)
        return;
    // A fit mode follows the client: the zoom is worked out again for the new size.
    if (relayoutFitted())
        applyPosition(pos);
    else
        clampScroll();
    viewChanged();
    if (callback_)
        callback_->OnLayoutChanged(0);
}

// Unusable input falls back to defaults: a resolution of zero or less becomes 96, and a zoom that
// is not finite and positive becomes 1. The result is 1 only when the callback supplies a
// document; without one the viewer still counts as initialised, with no pages.
int MuViewer::Init(int dpiX, int dpiY, const ViewerOptions& options)
{
    dpiX_ = dpiX > 0 ? dpiX : 96;
    dpiY_ = dpiY > 0 ? dpiY : 96;
    contentsOnly_ = options.values[0] != 0;
    float z = options.Zoom();
    zoom_ = clampZoom(std::isfinite(z) && z > 0 ? z : 1.0);
    zoomMode_ = kViewerZoomCustom;
    gapOption_ = std::clamp(options.values[8], 0, 200);
    marginOption_ = std::clamp(options.values[9], 0, 200);
    readPages();
    inited_ = true;
    relayout();
    scrollX_ = scrollY_ = 0;
    viewChanged();
    return callback_ && callback_->GetDocument() ? 1 : 0;
}

namespace {

PageSizePt UsableSize(float w, float h)
{
    // A page without a usable size is shown at Letter size (and renders blank).
    const bool ok = w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
    return ok ? PageSizePt{w, h} : PageSizePt{612, 792};
}

// The most common size among `sizes` (the first of equals): what later pages most likely have.
PageSizePt CommonSize(const std::vector<PageSizePt>& sizes)
{
    PageSizePt best;
    // Each size is counted against the whole list, which stays cheap because the caller passes at
    // most 64 sizes. The strict comparison below keeps the first of equals: one Letter page
    // followed by two A4 pages gives A4, while one of each gives Letter.
    int bestCount = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        int count = 0;
        for (const PageSizePt& s : sizes)
            count += s.width == sizes[i].width && s.height == sizes[i].height;
        if (count > bestCount) {
            best = sizes[i];
            bestCount = count;
        }
    }
    return best;
}

} // namespace

void MuViewer::readPages()
{
    // A read still under way refers to the previous page list, so it is stopped and any waiting
    // one forgotten before the pages are counted again.
    if (sizesJob_) {
        queue_->Abort(sizesJob_);
        sizesJob_.reset();
    }
    sizesWaiting_.reset();
    std::vector<PageSizePt> sizes;
    IPdfEngineDocument* doc = callback_ ? callback_->GetDocument() : nullptr;
    int n = doc ? std::max(0, doc->GetPageCount()) : 0;
    // A long document's first screen needs only its first pages' sizes.
    const int now = n > kPagesReadAtOnce ? kPagesReadFirst : n;
    // Up to 256 pages are read here in one go. With 257 pages, 64 are read now and the other 193
    // get the commonest of those sizes until the worker has read them.
    if (now > 0) {
        std::vector<float> w(size_t(now), 0), h(size_t(now), 0);
        const int filled = doc->GetPageSizeRange(0, now, w.data(), h.data());
        sizes.reserve(size_t(n));
        for (int i = 0; i < now; ++i)
            sizes.push_back(i < filled ? UsableSize(w[size_t(i)], h[size_t(i)]) : UsableSize(0, 0));
        if (now < n) {
            const PageSizePt estimate = CommonSize(sizes);
            sizes.resize(size_t(n), estimate);
            readSizesLater(now, n - now, estimate);
        }
    }
    // Layout and slots must hold the same number of pages, since one page index is used for both.
    // The focus page is pulled into the new range for the same reason.
    layout_.SetPages(std::move(sizes));
    slots_.Reset(n);
    active_.clear();
    focusPage_ = std::clamp(focusPage_, 0, std::max(0, n - 1));
}

void MuViewer::readSizesLater(int first, int count, PageSizePt estimate)
{
    sizesWaiting_ = WaitingSizes{first, count, estimate};
}

void MuViewer::startReadingSizes()
{
    // The caller must have checked that a read is waiting and that there is a callback. Emptying
    // the waiting entry while submitting the job hands over the state that SizesKnown looks at.
    const WaitingSizes wanted = *std::exchange(sizesWaiting_, std::nullopt);
    IPdfEngineDocument* doc = callback_->GetDocument();
    // The job captures the result box, the document pointer and plain values, not the viewer, so
    // it reads no viewer state from the worker thread.
    auto box = results_;
    const uint32_t resets = resets_;
    // Before anything drawn ahead of need: the scroll range and the page bar wait for it. The
    // document is locked per part only, so pages brought into view meanwhile are not held up
    // behind a long read.
    sizesJob_ = queue_->Submit(kPreviewBand - 1, [doc, wanted, box, resets](const std::atomic<int>& abort) {
        const int first = wanted.first, count = wanted.count;
        ViewerResult r;
        r.kind = ViewerResult::Sizes;
        r.key.page = first;
        r.resets = resets;
        r.sizes.reserve(size_t(count));
        std::vector<float> w(size_t{kPagesReadAtOnce}), h(size_t{kPagesReadAtOnce});
        // The two buffers hold one part and are reused. Reading 600 pages from page 64 takes parts
        // of 256, 256 and 88, starting at 64, 320 and 576; the abort flag is looked at between
        // parts.
        for (int at = first; at < first + count && !abort; at += kPagesReadAtOnce) {
            const int part = std::min(kPagesReadAtOnce, first + count - at);
            const int filled = doc->GetPageSizeRange(at, part, w.data(), h.data());
            for (int i = 0; i < part; ++i)
                r.sizes.push_back(i < filled ? UsableSize(w[size_t(i)], h[size_t(i)]) : wanted.estimate);
        }
        r.aborted = abort != 0;
        // A stopped read is posted too, but marked as not ok, so a partial list can be told from a
        // full one.
        r.ok = !r.aborted && int(r.sizes.size()) == count;
        box->Post(std::move(r));
    });
}

void MuViewer::takeSizes(int first, std::vector<PageSizePt> sizes)
{
    sizesJob_.reset();
    // A range that does not fit the present page list is discarded whole.
    if (first < 0 || first + int(sizes.size()) > layout_.PageCount())
        return;
    const Position pos = currentPosition();
    std::vector<PageSizePt> pages = layout_.Pages();
    bool changed = false;
    // Pages whose estimate was right keep their pictures and running jobs; only those with a
    // different size start again.
    for (size_t i = 0; i < sizes.size(); ++i) {
        PageSizePt& page = pages[size_t(first) + i];
        if (page.width == sizes[i].width && page.height == sizes[i].height)
            continue;
        page = sizes[i];
        forgetPictures(first + int(i));
        changed = true;
    }
    if (!changed || !inited_) {
        layout_.SetPages(std::move(pages));
        return;
    }
    layout_.SetPages(std::move(pages));
    relayoutFitted();
    // The page under the view's top keeps its place; the scroll range around it changes.
    applyPosition(pos);
    // applyPosition returns early when the noted page has no rectangle, so the scroll range is
    // enforced here as well.
    clampScroll();
    viewChanged();
    if (callback_)
        callback_->OnLayoutChanged(0);
}

bool MuViewer::relayoutFitted()
{
    // Two passes are needed in a fit mode: the first brings the layout up to date so that the fit
    // can be measured on it, the second applies the resulting zoom. Custom zoom, actual size and
    // thumbnails stop after the first.
    relayout();
    if (zoomMode_ == kViewerZoomCustom || zoomMode_ == kViewerZoomActualSize || thumbnails_)
        return false;
    zoom_ = clampZoom(fitZoom(zoomMode_));
    relayout();
    return true;
}

double MuViewer::clampZoom(double zoom) const
{
    // std::clamp lets a NaN through, because its comparisons are all false, so non-finite values
    // are replaced first.
    if (!std::isfinite(zoom))
        zoom = 1.0;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// Builds the layout from the current state and leaves the scroll offset alone. The caller has to
// restore or clamp it afterwards, since the document's extent may have shrunk.
void MuViewer::relayout()
{
    LayoutParams p;
    p.mode = mode_;
    p.option = option_;
    p.rotation = rotation_;
    p.clientWidth = clientW_;
    p.clientHeight = clientH_;
    p.thumbnails = thumbnails_;
    p.focusPage = focusPage_;
    const double dpiScale = dpiX_ / 96.0;
    if (thumbnails_) {
        // An option of 0 stands for the default distance. Distances follow the resolution but not
        // the zoom: at 144 dpi the scale is 1.5, so the default 16 becomes 24 here and the default
        // 8 of the page view becomes 12.
        p.gap = int((gapOption_ ? gapOption_ : 16) * dpiScale);
        p.margin = int((marginOption_ ? marginOption_ : 16) * dpiScale);
        p.labelHeight = int(24 * dpiScale);
        p.minThumbSide = int(24 * dpiScale);
    } else {
        p.gap = int((gapOption_ ? gapOption_ : 8) * dpiScale);
        p.margin = int((marginOption_ ? marginOption_ : 8) * dpiScale);
    }
    // Layout scale is pixels per point, of which there are 72 to the inch: zoom 1.5 at 96 dpi
    // gives 2, so a page 612 points wide takes 1224 pixels.
    p.scaleX = zoom_ * dpiX_ / 72.0;
    p.scaleY = zoom_ * dpiY_ / 72.0;
    layout_.Build(p);
    // Scroll positions and extents are ints for the callers: keep the document within them.
    const int64_t limit = INT_MAX - 1;
    const int64_t biggest = std::max(layout_.DocWidth(), layout_.DocHeight());
    if (biggest > limit) {
        // The zoom is lowered in proportion to the excess, with one percent to spare because gaps
        // and margins do not shrink with it. A document twice the limit at zoom 8 comes down to
        // 3.96.
        zoom_ = std::max(kMinZoom, zoom_ * double(limit) / double(biggest) * 0.99);
        p.scaleX = zoom_ * dpiX_ / 72.0;
        p.scaleY = zoom_ * dpiY_ / 72.0;
        layout_.Build(p);
    }
    // Only a new scale or rotation puts pictures out of date; a changed gap, client size or page
    // mode leaves them usable. The stored scale starts at 0, so the first layout counts as a
    // change.
    if (p.scaleX != laidScaleX_ || rotation_ != laidRotation_) {
        laidScaleX_ = p.scaleX;
        laidRotation_ = rotation_;
        ++epoch_;
        keepPicturesAsStandIns(); // before anything is composed at the new scale
    }
    dirty_ = true;
}

void MuViewer::clampScroll()
{
    // A document smaller than the client gets the range 0 to 0. With a width of 1000 in a client
    // of 800, the offset can run from 0 to 200.
    scrollX_ = std::clamp<int64_t>(scrollX_, 0, std::max<int64_t>(0, layout_.DocWidth() - clientW_));
    scrollY_ = std::clamp<int64_t>(scrollY_, 0, std::max<int64_t>(0, layout_.DocHeight() - clientH_));
}

DocRect MuViewer::clientRectOf(int index) const
{
    DocRect r = layout_.PageRect(index);
    if (r.IsEmpty())
        return r;
    // Client position is document position plus the layout's client offset minus the scroll;
    // viewBand does the reverse.
    const int64_t dx = offsetX() - scrollX_, dy = offsetY() - scrollY_;
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The extra is added on all four sides. With scroll 300, no offset, height 600 and extra 100, the
// band runs from 200 to 1000.
DocRect MuViewer::viewBand(int64_t extra) const
{
    DocRect b;
    b.left = scrollX_ - offsetX() - extra;
    b.top = scrollY_ - offsetY() - extra;
    b.right = b.left + clientW_ + 2 * extra;
    b.bottom = b.top + clientH_ + 2 * extra;
    return b;
}

int MuViewer::currentPage() const
{
    if (layout_.PageCount() == 0)
        return 0;
    DocRect band = viewBand(0);
    // Uses the centre of the client, while currentPosition uses its top edge, so the two can name
    // different pages when several are in view.
    int p = layout_.NearestPage(band.left + clientW_ / 2, band.top + clientH_ / 2);
    return p < 0 ? 0 : p;
}

// Measures on the current layout and for the current page, and returns the value unclamped;
// callers pass it through clampZoom.
double MuViewer::fitZoom(int mode) const
{
    if (layout_.PageCount() == 0)
        return zoom_;
    int page = currentPage();
    switch (mode) {
    case kViewerZoomActualSize:
        return 1.0;
    case kViewerZoomFitPage:
        return layout_.FitPageZoom(page, dpiX_, dpiY_);
    case kViewerZoomFitWidth:
        return layout_.FitWidthZoom(page, dpiX_);
    case kViewerZoomFitHeight:
        return layout_.FitHeightZoom(page, dpiY_);
    case kViewerZoomFitVisible: {
        const QRectF content = contentOf(page);
        // Until the page has been drawn its content is unknown, and the full page width is fitted
        // instead. Otherwise the fitted width is the content's share: 0.8 of a 600 point page is
        // 480 points.
        if (content.isEmpty())
            return layout_.FitWidthZoom(page, dpiX_);
        double w, h;
        layout_.RotatedPagePt(page, w, h);
        return layout_.FitContentWidthZoom(w * content.width(), dpiX_);
    }
    default:
        return zoom_;
    }
}

float MuViewer::GetFitZoom(int mode) const { return float(clampZoom(fitZoom(mode))); }

// Zooms about a client point: the point is noted relative to its nearest page, the pages are laid
// out at the new zoom, and the scroll is chosen to bring the same spot back under it.
void MuViewer::applyZoom(int mode, double zoom, int anchorX, int anchorY)
{
    // A negative coordinate means no anchor was given, and the middle of the client's top edge is
    // used.
    if (anchorX < 0 || anchorY < 0) {
        anchorX = clientW_ / 2;
        anchorY = 0;
    }
    const int64_t docX = anchorX + scrollX_ - offsetX();
    const int64_t docY = anchorY + scrollY_ - offsetY();
    const int page = layout_.NearestPage(docX, docY);
    SpanAnchor ax, ay;
    if (page >= 0) {
        DocRect r = layout_.PageRect(page);
        ax = AnchorIn(docX, r.left, r.right);
        ay = AnchorIn(docY, r.top, r.bottom);
    }
    zoom_ = clampZoom(zoom);
    zoomMode_ = mode;
    relayout();
    if (page >= 0) {
        DocRect r = layout_.PageRect(page);
        // The reverse of the conversion above, with the client offset read again because the new
        // layout may have changed it. A spot now at document y 1000 with the anchor at 100 and no
        // offset gives scroll 900.
        scrollX_ = FromAnchor(ax, r.left, r.right) - anchorX + offsetX();
        scrollY_ = FromAnchor(ay, r.top, r.bottom) - anchorY + offsetY();
        if (mode == kViewerZoomFitVisible) {
            const QRectF content = contentOf(page);
            // Horizontally the content takes precedence over the anchor: its left edge goes one
            // margin in from the left. A page at 8, 1000 wide, with content from 0.1 and a margin
            // of 8 gives scroll 100.
            if (!content.isEmpty())
                scrollX_ = r.left + RoundToInt64(content.left() * double(r.Width())) - layout_.Params().margin;
        }
    }
    clampScroll();
}

void MuViewer::SetZoom(int mode, float factor, int x, int y, int flag)
{
    if (!inited_)
        return;
    double zoom;
    switch (mode) {
    case kViewerZoomCustom:
        // The factor counts in custom mode only, and an unusable one keeps the present zoom. The
        // fit modes work out their own value, and an unknown mode changes nothing.
        zoom = (std::isfinite(factor) && factor > 0) ? factor : zoom_;
        break;
    case kViewerZoomActualSize:
    case kViewerZoomFitPage:
    case kViewerZoomFitWidth:
    case kViewerZoomFitHeight:
    case kViewerZoomFitVisible:
        zoom = fitZoom(mode);
        break;
    default:
        return;
    }
    applyZoom(mode, zoom, x, y);
    // With a flag of 0 the surface is marked for composing but no frame is requested from the
    // callback.
    if (flag)
        viewChanged();
    else
        dirty_ = true;
}

int MuViewer::GetPageLayout(int* option) const
{
    if (option)
        *option = option_;
    return mode_;
}

void MuViewer::SetPageLayout(int mode, int option)
{
    // Unknown modes are turned into continuous before the comparison, so they do not cause a new
    // layout when that mode is already set.
    if (mode != kViewerSinglePage && mode != kViewerColumns)
        mode = kViewerContinuous;
    if (mode == mode_ && option == option_)
        return;
    // The page in view becomes the single page shown; it has to be found while the old layout
    // still stands.
    if (mode == kViewerSinglePage)
        focusPage_ = currentPage();
    mode_ = mode;
    option_ = option;
    if (!inited_)
        return;
    relayoutFitted();
    clampScroll();
    viewChanged();
}

void MuViewer::SetViewRotation(int rotation)
{
    // Keeps the value within 0 to 3: 5 becomes 1 and -1 becomes 3.
    rotation &= 3;
    if (rotation == rotation_)
        return;
    Position pos = currentPosition();
    rotation_ = rotation;
    if (!inited_)
        return;
    relayoutFitted();
    applyPosition(pos);
    viewChanged();
}

// Has to run before a jump changes zoom, focus page or scroll, so that going back leads to the
// place that was left.
void MuViewer::pushHistory()
{
    if (layout_.PageCount() > 0)
        history_.Push(currentPosition());
}

MuViewer::Position MuViewer::currentPosition() const
{
    Position pos;
    pos.zoom = zoom_;
    pos.zoomMode = zoomMode_;
    if (layout_.PageCount() == 0)
        return pos;
    DocRect band = viewBand(0);
    int page = layout_.NearestPage(band.left + clientW_ / 2, band.top);
    if (page < 0)
        return pos;
    DocRect r = layout_.PageRect(page);
    pos.page = page;
    // Stored relative to the page's rectangle rather than as scroll offsets, so that the position
    // still makes sense after a change of zoom, rotation or client size.
    SpanAnchor ax = AnchorIn(band.left, r.left, r.right), ay = AnchorIn(band.top, r.top, r.bottom);
    pos.fx = ax.fraction;
    pos.dx = ax.pixels;
    pos.fy = ay.fraction;
    pos.dy = ay.pixels;
    return pos;
}

// Restores page and scroll only. A caller that also wants the recorded zoom, such as
// showHistoryStep, must set it and lay out first.
void MuViewer::applyPosition(const Position& pos)
{
    if (pos.page < 0 || pos.page >= layout_.PageCount())
        return;
    // The single-page layout is built around the focus page, so the target page has to become that
    // page before its rectangle is asked for.
    if (mode_ == kViewerSinglePage && !thumbnails_ && focusPage_ != pos.page) {
        focusPage_ = pos.page;
        relayout();
    }
    DocRect r = layout_.PageRect(pos.page);
    if (r.IsEmpty())
        return;
    scrollX_ = FromAnchor({pos.fx, pos.dx}, r.left, r.right) + offsetX();
    scrollY_ = FromAnchor({pos.fy, pos.dy}, r.top, r.bottom) + offsetY();
    clampScroll();
}

int64_t MuViewer::pageTopScroll(int index) const
{
    // One gap above the page stays in view; the first row shows the whole margin.
    const DocRect r = layout_.PageRect(index);
    return r.top - (layout_.RowOfPage(index) == 0 ? layout_.Params().margin : layout_.Params().gap);
}

void MuViewer::GotoPage(int index, int flag)
{
    if (!inited_ || index < 0 || index >= layout_.PageCount())
        return;
    pushHistory();
    if (mode_ == kViewerSinglePage && !thumbnails_ && focusPage_ != index) {
        focusPage_ = index;
        relayout();
    }
    if (thumbnails_) {
        // A thumbnail already in view stays where it is; another comes to the top.
        const DocRect cell = layout_.CellRect(index), band = viewBand(0);
        if (cell.top < band.top || cell.bottom > band.bottom)
            scrollY_ = cell.top;
    } else {
        // The page's top one gap below the client's top (the first page shows the whole margin).
        scrollY_ = pageTopScroll(index);
    }
    // A flag of 0 also returns to the left edge; other values keep the horizontal scroll.
    if (flag == 0)
        scrollX_ = 0;
    clampScroll();
    viewChanged();
}

void MuViewer::GotoPagePoint(int index, int x, int y)
{
    if (!inited_ || index < 0 || index >= layout_.PageCount())
        return;
    pushHistory();
    if (mode_ == kViewerSinglePage && !thumbnails_ && focusPage_ != index) {
        focusPage_ = index;
        relayout();
    }
    DocRect r = layout_.PageRect(index);
    // The point is in page units from the displayed page's top-left corner, so y 72 at a vertical
    // scale of 2 lands 144 pixels below the page's top.
    scrollX_ = r.left + RoundToInt64(x * layout_.Params().scaleX) + offsetX();
    scrollY_ = r.top + RoundToInt64(y * layout_.Params().scaleY) + offsetY();
    if (x == 0 && y == 0) {
        // The page's top-left corner: shown as GotoPage shows a page.
        scrollX_ = 0;
        scrollY_ = pageTopScroll(index);
    }
    clampScroll();
    viewChanged();
}

// Converts a point in the page's own coordinates into fractions of the page as displayed; a
// transformed x of 250 gives 0.25. The outputs may be used only when the result is true.
bool MuViewer::pagePointToFraction(int index, float x, float y, double& fx, double& fy)
{
    IPdfEnginePage* page = callback_ ? callback_->GetPage(index) : nullptr;
    if (!page)
        return false;
    // The page mapped onto a 1000-unit square as displayed with the view's rotation.
    std::unique_ptr<IPdfEngineMatrix, void (*)(IPdfEngineMatrix*)> m(PDSDK_NewMatrix(), [](IPdfEngineMatrix* mm) {
        if (mm)
            mm->Release();
    });
    if (!m)
        return false;
    page->GetDisplayMatrix(m.get(), 0, 0, 1000, 1000, rotation_);
    float px = x, py = y;
    m->TransformPoint(&px, &py);
    fx = px / 1000.0;
    fy = py / 1000.0;
    return std::isfinite(fx) && std::isfinite(fy);
}

void MuViewer::RestorePosition(int index, int kind, float x, float y, float zoom, int extra)
{
    if (!inited_ || index < 0 || index >= layout_.PageCount())
        return;
    pushHistory();
    // A fit mode in the last argument takes precedence over the zoom factor. With neither usable,
    // the present zoom and mode stay.
    if (extra == kViewerZoomActualSize || extra == kViewerZoomFitPage || extra == kViewerZoomFitWidth ||
        extra == kViewerZoomFitHeight || extra == kViewerZoomFitVisible) {
        zoomMode_ = extra;
        zoom_ = clampZoom(fitZoom(extra));
    } else if (std::isfinite(zoom) && zoom > 0) {
        zoomMode_ = kViewerZoomCustom;
        zoom_ = clampZoom(zoom);
    }
    if (mode_ == kViewerSinglePage && !thumbnails_)
        focusPage_ = index;
    relayout();
    // Zoom and mode are left unset in this position because applyPosition does not read them; they
    // were applied above.
    Position pos;
    pos.page = index;
    double fx = 0, fy = 0;
    if (kind == kViewerPositionPagePoint && pagePointToFraction(index, x, y, fx, fy)) {
        pos.fx = fx;
        pos.fy = fy;
        applyPosition(pos);
    } else {
        scrollY_ = pageTopScroll(index);
        clampScroll();
    }
    viewChanged();
}

void MuViewer::GoBack()
{
    Position pos;
    if (history_.Back(currentPosition(), pos))
        showHistoryStep(pos);
}

void MuViewer::GoForward()
{
    Position pos;
    if (history_.Forward(currentPosition(), pos))
        showHistoryStep(pos);
}

void MuViewer::showHistoryStep(const Position& pos)
{
    // The recorded zoom is taken even for a fit mode, without fitting again, and is laid out first
    // because the position is measured on the page's rectangle.
    if (pos.zoom != zoom_ || pos.zoomMode != zoomMode_) {
        zoom_ = clampZoom(pos.zoom);
        zoomMode_ = pos.zoomMode;
        relayout();
    }
    applyPosition(pos);
    viewChanged();
}

void MuViewer::ScrollBy(int dx, int dy, int flag)
{
    const int64_t oldX = scrollX_, oldY = scrollY_;
    scrollX_ += dx;
    scrollY_ += dy;
    // Comparing after clamping means that pushing against the end requests no frame: at 190 of
    // 200, a step of 50 goes to 200 and a second one does nothing.
    clampScroll();
    if (scrollX_ != oldX || scrollY_ != oldY)
        viewChanged();
}

void MuViewer::SetScrollX(int x)
{
    const int64_t old = scrollX_;
    scrollX_ = x;
    clampScroll();
    if (scrollX_ != old)
        viewChanged();
}

void MuViewer::SetScrollY(int y)
{
    const int64_t old = scrollY_;
    scrollY_ = y;
    clampScroll();
    if (scrollY_ != old)
        viewChanged();
}

void MuViewer::GetDocExtent(int* width, int* height) const
{
    if (width)
        *width = int(std::min<int64_t>(layout_.DocWidth(), INT_MAX));
    if (height)
        *height = int(std::min<int64_t>(layout_.DocHeight(), INT_MAX));
}

int MuViewer::GetPageRect(int index, CRect* rect, int flag) const
{
    if (!rect)
        return 0;
    // A non-zero flag asks for document coordinates, zero for client coordinates. A page without a
    // rectangle empties the output and returns 0.
    DocRect r = flag ? layout_.PageRect(index) : clientRectOf(index);
    if (r.IsEmpty()) {
        rect->SetRectEmpty();
        return 0;
    }
    *rect = ToCRect(r);
    return 1;
}

int MuViewer::GetPageDisplayRect(int index, CRect* rect) const
{
    if (!rect)
        return 0;
    DocRect r = clientRectOf(index);
    // Unlike GetPageRect, a page outside the client counts as a failure. One partly in view is
    // returned whole, not cut to the client.
    if (r.IsEmpty() || !r.Intersects(DocRect{0, 0, clientW_, clientH_})) {
        rect->SetRectEmpty();
        return 0;
    }
    *rect = ToCRect(r);
    return 1;
}

int MuViewer::GetPageRect17(int index, CRect* rect) const
{
    if (!rect)
        return 0;
    // Reports the layout cell around the page instead of the page itself, in client coordinates.
    DocRect r = layout_.CellRect(index);
    if (r.IsEmpty()) {
        rect->SetRectEmpty();
        return 0;
    }
    const int64_t dx = offsetX() - scrollX_, dy = offsetY() - scrollY_;
    *rect = ToCRect({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    return 1;
}

void MuViewer::viewChanged()
{
    // A scroll alone moves the surface's pixels when it is composed; layout changes mark it dirty.
    settled_ = false;
    if (callback_)
        callback_->RequestRender();
}

void MuViewer::Refresh()
{
    dirty_ = true;
    if (callback_)
        callback_->RequestRender();
}

// Must follow each change to a slot's list or jobs: abortAll visits only the pages in this set, so
// a job on a page left out would keep running.
void MuViewer::noteActive(int index)
{
    const PageSlot& slot = slots_[size_t(index)];
    if (slot.list || slot.listJob || slot.previewJob)
        active_.insert(index);
    else
        active_.erase(index);
}

// The slots keep their job pointers here; readAgain replaces the slots right afterwards through
// readPages.
void MuViewer::abortAll()
{
    for (int index : active_) {
        PageSlot& slot = slots_[size_t(index)];
        queue_->Abort(slot.listJob);
        queue_->Abort(slot.previewJob);
    }
    active_.clear();
    for (auto& [key, job] : tileJobs_)
        queue_->Abort(job);
    tileJobs_.clear();
}

void MuViewer::ResetPages() { readAgain({}); }

// The pictures are taken out before readAgain starts, since it clears the cache.
void MuViewer::ReloadSamePages() { readAgain(takeCurrentPictures()); }

void MuViewer::readAgain(std::vector<CurrentPicture> standIns)
{
    // The old sizes are copied because readPages replaces them, and they decide below which
    // pictures still fit.
    const std::vector<PageSizePt> before = layout_.Pages();
    abortAll();
    // Finished results still waiting in the box belong to the old pages and are thrown away.
    results_->Take();
    if (callback_) {
        const int count = callback_->GetDocument() ? callback_->GetDocument()->GetPageCount() : 0;
        // Pages reported in view are withdrawn, except those past the new end of the document,
        // which the callback is not told about.
        for (int index : shown_)
            if (index < count)
                callback_->OnPageLoaded(index, 0);
    }
    shown_.clear();
    cache_.Clear();
    ++resets_;
    // Measured on the old layout, before readPages replaces the pages.
    Position pos = currentPosition();
    readPages();
    // A picture stands in only where its page is laid out as before.
    const std::vector<PageSizePt>& now = layout_.Pages();
    if (now.size() != before.size())
        standIns.clear();
    for (CurrentPicture& p : standIns) {
        if (p.index < 0 || size_t(p.index) >= now.size())
            continue;
        const PageSizePt& was = before[size_t(p.index)];
        const PageSizePt& is = now[size_t(p.index)];
        if (was.width != is.width || was.height != is.height)
            continue;
        PageSlot& slot = slots_[size_t(p.index)];
        // The picture is stored under the page's preview key, and the slot's version marks it as
        // showing the page as it is now.
        cache_.Insert(TileKey{p.index, 0, 0, -1, -1}, std::move(p.image));
        slot.previewVersion = slot.version;
        slot.previewRotation = p.rotation;
    }
    if (!inited_)
        return;
    // Slots begin again at version 1, so without a new epoch the new keys could equal those from
    // before the reset. relayout raises it only for a new scale or rotation.
    ++epoch_;
    relayout();
    applyPosition(pos);
    clampScroll();
    viewChanged();
}

void MuViewer::forgetPictures(int index)
{
    PageSlot& slot = slots_[size_t(index)];
    queue_->Abort(slot.listJob);
    queue_->Abort(slot.previewJob);
    slot.listJob.reset();
    slot.previewJob.reset();
    slot.list.reset();
    slot.failed = false;
    slot.haveMatrices = false;
    slot.previewVersion = 0;
    slot.pictureEpoch = 0;
    ++slot.version;
    noteActive(index);
    for (auto it = tileJobs_.begin(); it != tileJobs_.end();) {
        if (it->first.page == index) {
            queue_->Abort(it->second);
            it = tileJobs_.erase(it);
        } else {
            ++it;
        }
    }
    cache_.DropIf([index](const TileKey& k) { return k.page == index; });
}

void MuViewer::InvalidatePage(int index)
{
    if (index < 0 || index >= int(slots_.size()))
        return;
    PageSlot& slot = slots_[size_t(index)];
    // The key needs the old version, so the picture is saved before the version is raised below.
    if (slot.pictureEpoch)
        keepPictureAsStandIn(index, TileKey{index, slot.version, slot.pictureEpoch, 0, 0});
    queue_->Abort(slot.listJob);
    queue_->Abort(slot.previewJob);
    slot.listJob.reset();
    slot.previewJob.reset();
    slot.list.reset();
    slot.failed = false;
    slot.haveMatrices = false;
    ++slot.version;
    noteActive(index);
    for (auto it = tileJobs_.begin(); it != tileJobs_.end();) {
        if (it->first.page == index) {
            queue_->Abort(it->second);
            it = tileJobs_.erase(it);
        } else {
            ++it;
        }
    }
    // The old preview keeps standing in until the new picture is there; old tiles go.
    cache_.DropIf([index](const TileKey& k) { return k.page == index && !k.IsPreview(); });
    if (IPdfEnginePage* page = callback_ ? callback_->GetPage(index) : nullptr) {
        PageSizePt size{page->GetWidth(), page->GetHeight()};
        // This refers into the layout's own list, so it must not be read after SetPages; the list
        // is copied and edited instead.
        const PageSizePt& old = layout_.Pages()[size_t(index)];
        if (size.width > 0 && size.height > 0 && (size.width != old.width || size.height != old.height)) {
            std::vector<PageSizePt> pages = layout_.Pages();
            pages[size_t(index)] = size;
            layout_.SetPages(std::move(pages));
            // The zoom is kept even in a fit mode; only the page rectangles and the scroll range
            // follow the new size.
            relayout();
            clampScroll();
            if (callback_)
                callback_->OnLayoutChanged(0);
        }
    }
    // Only the page's own part of the surface is composed again (all of it after a new layout).
    markDirty(devicePageRect(index));
    if (callback_)
        callback_->RequestRender();
}

} // namespace vorel::viewer

// The caller owns the viewer and ends it through Release. It has no pages until SetCallback and
// Init have been called.
IPdfEngineViewer* PDSDK_NewViewer() { return new vorel::viewer::MuViewer(); }
