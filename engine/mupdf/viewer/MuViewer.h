#pragma once
// The engine viewer over display lists: layout and navigation on the user-interface thread;
// display lists and pictures made by worker threads and composed into the surface when finished.
// A page small enough is drawn whole at the view's resolution in the job that makes its list; a
// larger one in tiles, with a small preview standing in until they come. A page not drawn yet
// shows its preview, or its picture from an older scale stretched.

#include "engine/PdfEngineViewer.h"
#include "engine/ViewerLayout.h"
#include "engine/mupdf/viewer/ViewerHistory.h"
#include "engine/mupdf/viewer/ViewerRenderQueue.h"
#include "engine/mupdf/viewer/ViewerSparseSlots.h"
#include "engine/mupdf/viewer/ViewerTileCache.h"
#include "engine/mupdf/viewer/ViewerTilePool.h"

#include <QObject>
#include <QRectF>
#include <QRegion>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class PdfDisplayList;
class IPdfEngineMatrix;

namespace vorel::viewer {

struct ViewerResult;
struct ViewerResultBox;

class MuViewer final : public IPdfEngineViewer {
public:
    MuViewer();
    ~MuViewer() override;

    // IPdfEngineViewer
    void Release() override;
    void SetCallback(IPDFViewerCallback* callback, int mode) override;
    void SetClientSize(int width, int height) override;
    int Init(int dpiX, int dpiY, const ViewerOptions& options) override;
    int GetPageLayout(int* option) const override;
    void SetPageLayout(int mode, int option) override;
    void SetViewRotation(int rotation) override;
    int GetViewRotation() const override { return rotation_; }
    void GotoPage(int index, int flag) override;
    void GotoPagePoint(int index, int x, int y) override;
    void RestorePosition(int index, int kind, float x, float y, float zoom, int extra) override;
    int CanGoBack() const override { return history_.CanGoBack() ? 1 : 0; }
    void GoBack() override;
    int CanGoForward() const override { return history_.CanGoForward() ? 1 : 0; }
    void GoForward() override;
    void SetZoom(int mode, float factor, int x, int y, int flag) override;
    float GetZoom() const override { return float(zoom_); }
    int GetZoomMode() const override { return zoomMode_; }
    float GetFitZoom(int mode) const override;
    void ScrollBy(int dx, int dy, int flag) override;
    int GetScrollX() const override { return int(scrollX_); }
    int GetScrollY() const override { return int(scrollY_); }
    void SetScrollX(int x) override;
    void SetScrollY(int y) override;
    void GetDocExtent(int* width, int* height) const override;
    int GetPageRect(int index, CRect* rect, int flag) const override;
    int GetPageDisplayRect(int index, CRect* rect) const override;
    int GetPageRect17(int index, CRect* rect) const override;
    int GetColumnCount() const override { return layout_.Columns(); }
    void Refresh() override;
    void ResetPages() override;
    void ReloadSamePages() override;
    void InvalidatePage(int index) override;
    void SetPaused(int paused) override;
    int OnTimer() override;
    void OnViewSettled() override;
    IPdfEngineBitmap* GetSurface(int flag) override;
    int DrawView(QImage& target, QPoint at, const QRegion& area) override;
    int IsRenderComplete() const override { return IsComplete() ? 1 : 0; }
    int IsPageUnreadable(int index) const override
    {
        return index >= 0 && index < int(slots_.size()) && slots_[size_t(index)].failed ? 1 : 0;
    }
    int TakeChangedRect(CRect* rect) override;

    // Diagnostics for tests and benchmarks.
    struct Stats {
        int64_t cacheBytes = 0;
        int64_t cacheBudget = 0;
        int tiles = 0;      // full-resolution tiles held
        int staleTiles = 0; // tiles of another scale, rotation or page version
        int jobs = 0;       // render jobs queued or running
        int displayLists = 0;
        int pageSlots = 0; // pages holding render state
        bool paused = false;
    };
    Stats GetStats() const;
    // Fixes the cache budget (tests); otherwise it follows the client size: a few screens of tiles
    // and the previews of the pages around.
    void SetCacheBudget(int64_t bytes);
    // Device pixels per client pixel; starts as the application's (Qt's) ratio. The surface and
    // the tiles are made at this density, so pages stay sharp on high-density screens.
    void SetDevicePixelRatio(double ratio);
    // Every page in view is drawn at full resolution (or failed to draw).
    bool IsComplete() const;
    static constexpr int kTileSize = 512;
    // A longer document is laid out from the sizes of this many first pages and an estimate for
    // the rest, which a worker reads once the pages in view are drawn.
    static constexpr int kPagesReadFirst = 64;
    static constexpr int kPagesReadAtOnce = 4 * kPagesReadFirst;
    // The later pages' sizes have all arrived (or there were none to read).
    bool SizesKnown() const { return !sizesJob_ && !sizesWaiting_; }

private:
    struct PageSlot {
        uint32_t version = 1;
        std::shared_ptr<PdfDisplayList> list;
        std::shared_ptr<RenderJob> listJob;
        std::shared_ptr<RenderJob> previewJob;
        bool failed = false;
        bool haveMatrices = false;
        float matrices[4][6] = {}; // page points -> unit square, per view rotation
        uint32_t previewVersion = 0;
        int previewRotation = -1; // the stand-in picture's: a preview, or the page drawn at an older scale
        // The layout epoch and rotation of the page's picture when drawn whole (epoch 0: none).
        uint32_t pictureEpoch = 0;
        int pictureRotation = -1;
        uint64_t lastUse = 0;
    };
    using Position = ViewerPosition;

    // Layout
    void readPages();
    // Reads the sizes of the pages after `first` on a worker; until they arrive those pages are
    // laid out at `estimate`. The read waits until the pages in view are drawn (schedule()).
    void readSizesLater(int first, int count, PageSizePt estimate);
    void startReadingSizes();
    // The sizes read on the worker replace the estimates; what the view shows stays in place.
    void takeSizes(int first, std::vector<PageSizePt> sizes);
    // A picture that shows its page as it is now (drawn whole since the page last changed, or a
    // stand-in taken from such), with the view rotation it was drawn at.
    struct CurrentPicture {
        int index;
        int rotation;
        QImage image;
    };
    // Everything read again: ResetPages, and ReloadSamePages with the pictures to stand in.
    void readAgain(std::vector<CurrentPicture> standIns);
    // Drops a page's pictures and the work under way for them (the page or its size changed).
    void forgetPictures(int index);
    void relayout();
    // Lays the pages out again; in a fit mode the zoom follows the new layout (true then).
    bool relayoutFitted();
    double clampZoom(double zoom) const;
    double fitZoom(int mode) const;
    void applyZoom(int mode, double zoom, int anchorX, int anchorY);
    void clampScroll();
    int64_t offsetX() const { return layout_.ClientOffsetX(); }
    int64_t offsetY() const { return layout_.ClientOffsetY(); }
    DocRect clientRectOf(int index) const; // document rect moved to client pixels
    DocRect viewBand(int64_t extra) const; // the client area in document pixels, grown by `extra`
    int currentPage() const;
    Position currentPosition() const;
    void showHistoryStep(const Position& pos);
    void applyPosition(const Position& pos);
    void pushHistory();
    int64_t pageTopScroll(int index) const;
    bool pagePointToFraction(int index, float x, float y, double& fx, double& fy);
    void viewChanged();

    // Rendering
    void drainResults();
    void syncShownPages();
    void schedule(bool prefetch);
    // `drawWhole`: a page in view that is drawn whole gets its picture in the same job.
    void scheduleList(int index, int64_t priority, bool drawWhole);
    void schedulePreview(int index, int64_t priority);
    QSize previewSize(int index) const; // the small whole-page picture's pixels
    void scheduleTile(int index, int tx, int ty, int64_t priority);
    // The picture of a page small enough to draw in one pass (see kWholePagePixels): its one tile.
    void schedulePage(int index, int64_t priority);
    bool drawnWhole(int index) const;
    TileKey pictureKey(int index) const { return TileKey{index, slots_[size_t(index)].version, epoch_, 0, 0}; }
    // Takes a page's picture drawn whole; it replaces the page's preview, which is kept for pages
    // not drawn yet only.
    void takePicture(int index, uint32_t epoch, int rotation, QImage image);
    // Drawn content as fractions of the displayed page; empty when not drawn yet.
    QRectF contentOf(int index) const;
    // Takes the pictures that show their pages as they are now out of the cache.
    std::vector<CurrentPicture> takeCurrentPictures();
    // Pictures drawn whole at an older scale stand in (stretched) for their pages until drawn again.
    void keepPicturesAsStandIns();
    // The picture under `key` becomes its page's stand-in (the page changed, or the scale did).
    void keepPictureAsStandIn(int index, const TileKey& key);
    void abortStale();
    void abortAll();
    void noteActive(int index); // keeps `active_` in step with the slot
    void compose();
    // What changed since the view was last shown, in client device pixels (all of it after a new
    // layout or a long scroll); the surface's pixels are moved by a short scroll.
    QRegion takeChangedArea(const DocRect& band, const QRect& all);
    // Background, pictures, stand-ins and white over `area` of `target`, whose pixel (0, 0) shows
    // the document device point (band.left, band.top).
    void paintArea(QImage& target, const QRegion& area, const DocRect& band) const;
    void composePages(QImage& target, const QRect& clip, const DocRect& band) const;
    bool needsCompose() const;
    QRgb backgroundColour() const;
    // Marks a rectangle of device pixels for composing again.
    void markDirty(const DocRect& deviceRect);
    void markStandInsDirty(int index);
    void trimCache();
    // While paused: every job stopped, the recorded pages let go of, the pictures out of view dropped.
    void letGoWhilePaused();
    void sizeCacheToScreen();
    std::shared_ptr<IPdfEngineMatrix> matrixFor(const PageSlot& slot, int64_t pw, int64_t ph) const;
    bool pageComplete(int index) const;
    // Tile geometry in device pixels (document pixels times the device pixel ratio).
    DocRect devicePageRect(int index) const;
    DocRect deviceBand(int64_t extra) const;
    // A page drawn whole is one tile of its own size; a larger one is cut into squares of kTileSize.
    DocRect tileRect(int index, int tx, int ty) const;
    void tileRange(int index, const DocRect& deviceBand, int& tx0, int& ty0, int& tx1, int& ty1) const;
    int jobsInFlight() const;

    IPDFViewerCallback* callback_ = nullptr;
    bool thumbnails_ = false;
    bool inited_ = false;
    int clientW_ = 0, clientH_ = 0;
    double dpiX_ = 96, dpiY_ = 96;
    double dpr_ = 1.0;
    bool contentsOnly_ = true;
    int gapOption_ = 0, marginOption_ = 0;

    ViewerLayout layout_;
    int mode_ = kViewerContinuous;
    int option_ = 1;
    int rotation_ = 0;
    double zoom_ = 1.0;
    int zoomMode_ = kViewerZoomCustom;
    int focusPage_ = 0;
    int64_t scrollX_ = 0, scrollY_ = 0;
    double laidScaleX_ = 0;
    int laidRotation_ = -1;

    SparseSlots<PageSlot> slots_;
    std::shared_ptr<RenderJob> sizesJob_; // reading the sizes of a long document's later pages
    std::vector<int> shown_;              // pages reported in view, sorted
    std::set<int> active_;                // pages holding a display list or a list or preview job
    // The read of the later sizes, until the pages in view are drawn.
    struct WaitingSizes {
        int first = 0, count = 0;
        PageSizePt estimate;
    };
    std::optional<WaitingSizes> sizesWaiting_;
    std::unordered_map<TileKey, std::shared_ptr<RenderJob>, TileKeyHash> tileJobs_;
    uint32_t epoch_ = 1;
    uint64_t useClock_ = 0;
    ViewerTileCache cache_;
    bool budgetFixed_ = false;
    std::shared_ptr<ViewerTilePool> tilePool_; // before queue_: outlives the jobs that draw into it
    std::shared_ptr<ViewerTilePool> pagePool_; // the same, for pages drawn whole
    bool dirty_ = true;                        // the whole surface is composed again
    bool settled_ = false;
    bool paused_ = false; // SetPaused
    // What the surface shows: the device band's top-left corner it was composed at, and the parts
    // (surface pixels) whose pictures changed since. Scrolling moves the pixels and composes only
    // what comes into view.
    bool composed_ = false;
    // The window is painted from the pictures by DrawView; no surface kept. A viewer starts so and
    // makes its surface when first asked for it (GetSurface): a window that paints directly has no
    // surface composed for nothing before its first paint.
    bool direct_ = true;
    int64_t composedX_ = 0, composedY_ = 0;
    QRegion dirtyArea_;
    QRect changed_;       // surface pixels changed since TakeChangedRect
    uint32_t resets_ = 0; // ResetPages calls: results of work started before one are dropped

    ViewerHistory history_;

    std::unique_ptr<IPdfEngineBitmap, void (*)(IPdfEngineBitmap*)> surface_;
    // Where a partly changed surface is composed before the changed parts are copied over: the
    // application's overlays are drawn over whole pages and must not blend twice.
    std::unique_ptr<IPdfEngineBitmap, void (*)(IPdfEngineBitmap*)> spare_;
    std::unique_ptr<QObject> notifier_; // lives on the user-interface thread; receives posted results
    std::shared_ptr<ViewerResultBox> results_;
    std::unique_ptr<ViewerRenderQueue> queue_; // last: its workers stop first
};

} // namespace vorel::viewer
