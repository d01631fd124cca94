#pragma once
// What the viewer's render jobs hand back to the user-interface thread, and what the viewer's
// layout and rendering halves share.

#include "engine/PdfPage.h"
#include "engine/ViewerLayout.h"
#include "engine/mupdf/viewer/ViewerTileCache.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class PdfDisplayList;

namespace vorel::viewer {

constexpr int kPreviewLongSide = 400;     // pixels of the small whole-page picture
constexpr int kKeptDisplayLists = 16;     // display lists kept beyond the pages in view
constexpr int kKeptPreviews = 32;         // previews the cache budget makes room for beyond the view
constexpr int kKeptThumbnailPreviews = 8; // the same for the thumbnails, whose pictures are small
constexpr int kCachedScreens = 3;         // screens of full-resolution tiles the budget makes room for
constexpr int kPooledTileBuffers = 8;     // unused tile buffers kept for the next tiles
// Pictures of pages drawn whole come from buffers that hold any of them (kWholePagePixels), a few
// kept for the next pages: a fresh picture pays its page faults every time, and its free hands
// the memory back to the system on the thread that drops it, mostly the window's (a Letter page
// at 150 %: 1 to 4 ms a page while scrolling).
constexpr int kPooledPageBuffers = 2;
// A page of at most this many device pixels is drawn in one pass and cut into its tiles: one run
// of its display list and one decode of each picture on it, where tile by tile every tile pays
// both again (a large JPEG is decoded once per tile it shows in).
constexpr int64_t kWholePagePixels = int64_t(2) << 20;
constexpr int64_t kStartBudget = 64ll << 20; // cache bytes before the client size is known
// Priority bands: display lists first, then previews, then tiles, then work ahead of need.
constexpr int64_t kListBand = 0;
constexpr int64_t kPreviewBand = int64_t(1) << 40;
constexpr int64_t kTileBand = int64_t(2) << 40;
constexpr int64_t kPrefetchBand = int64_t(3) << 40;

// Client coordinates for far-away pages at high zoom are held within int.
inline int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); }

// A page reference held by a job for as long as it may run.
struct PageRef {
    IPdfEnginePage* page;
    explicit PageRef(IPdfEnginePage* p) : page(p) { page->AddRef(); }
    ~PageRef() { page->Release(); }
    PageRef(const PageRef&) = delete;
    PageRef& operator=(const PageRef&) = delete;
};

// The drawn content's bounds as fractions of the picture (what is not near-white).
QRectF ContentFraction(const QImage& image);

// Work handed back from the workers.
struct ViewerResult {
    enum Kind { List, Preview, Tile, Sizes } kind = List;
    TileKey key; // Sizes: key.page is the first page of `sizes`
    std::vector<PageSizePt> sizes;
    std::shared_ptr<PdfDisplayList> list;
    float matrices[4][6] = {};
    QImage image;
    // List: when not 0, `image` is the whole page drawn at this layout epoch in the same job (a
    // page in view needs its picture as soon as its list is made: one job, one wake-up).
    uint32_t pictureEpoch = 0;
    int rotation = 0;
    uint32_t resets = 0; // the viewer's ResetPages count when the work was handed out
    bool ok = false;
    bool aborted = false;
};

struct ViewerResultBox {
    std::mutex mutex;
    std::vector<ViewerResult> items;
    bool posted = false;
    QObject* notifier = nullptr;
    std::function<void()> onArrive; // user-interface thread

    // Any thread: queues a result and, once per batch, posts a wake-up to the notifier.
    void Post(ViewerResult result);
    std::vector<ViewerResult> Take()
    {
        std::lock_guard lock(mutex);
        posted = false;
        return std::exchange(items, {});
    }
    bool Pending()
    {
        std::lock_guard lock(mutex);
        return !items.empty();
    }
};

} // namespace vorel::viewer
