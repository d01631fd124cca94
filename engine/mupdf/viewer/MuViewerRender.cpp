// The viewer's rendering half: display lists, previews and tiles scheduled on the workers, their
// results taken back on the user-interface thread, the surface composed from what is finished.
#include "engine/mupdf/viewer/MuViewer.h"

#include "engine/PdfBitmap.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfRender.h"
#include "engine/mupdf/viewer/ViewerCompose.h"
#include "engine/mupdf/viewer/ViewerJobs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace vorel::viewer {

std::shared_ptr<IPdfEngineMatrix> MuViewer::matrixFor(const PageSlot& slot, int64_t pw, int64_t ph) const
{
    const float* v = slot.matrices[rotation_];
    IPdfEngineMatrix* m = PDSDK_NewMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    if (!m)
        return nullptr;
    m->Scale(float(double(pw) / 1000.0), float(double(ph) / 1000.0));
    return std::shared_ptr<IPdfEngineMatrix>(m, [](IPdfEngineMatrix* mm) { mm->Release(); });
}

DocRect MuViewer::devicePageRect(int index) const
{
    // Device pixels: document pixels times the device pixel ratio, sized from the page's points so
    // that tiles are sharp on high-density screens.
    const DocRect r = layout_.PageRect(index);
    if (r.IsEmpty())
        return r;
    double w, h;
    layout_.RotatedPagePt(index, w, h);
    const LayoutParams& p = layout_.Params();
    DocRect d;
    d.left = RoundToInt64(double(r.left) * dpr_);
    d.top = RoundToInt64(double(r.top) * dpr_);
    const double f = layout_.PageFactor(index);
    d.right = d.left + std::max<int64_t>(1, RoundToInt64(w * p.scaleX * f * dpr_));
    d.bottom = d.top + std::max<int64_t>(1, RoundToInt64(h * p.scaleY * f * dpr_));
    return d;
}

DocRect MuViewer::deviceBand(int64_t extra) const
{
    const DocRect b = viewBand(extra);
    return {int64_t(std::floor(double(b.left) * dpr_)), int64_t(std::floor(double(b.top) * dpr_)),
            int64_t(std::ceil(double(b.right) * dpr_)), int64_t(std::ceil(double(b.bottom) * dpr_))};
}

DocRect MuViewer::tileRect(int index, int tx, int ty) const
{
    const DocRect d = devicePageRect(index);
    if (drawnWhole(index))
        return d;
    DocRect t{d.left + int64_t(tx) * kTileSize, d.top + int64_t(ty) * kTileSize, 0, 0};
    t.right = std::min(t.left + kTileSize, d.right);
    t.bottom = std::min(t.top + kTileSize, d.bottom);
    return t;
}

namespace {

// Draws a page whole at `size` pixels under its unit-square matrix `unit` (page points to the
// unit square at the view's rotation) into a pooled picture.
bool DrawPicture(const PdfDisplayList& list, const float* unit, QSize size, ViewerTilePool& pool,
                 const std::atomic<int>& abort, ViewerResult& r)
{
    if (abort)
        return false;
    std::unique_ptr<IPdfEngineMatrix, void (*)(IPdfEngineMatrix*)> m(
        PDSDK_NewMatrix(unit[0], unit[1], unit[2], unit[3], unit[4], unit[5]), [](IPdfEngineMatrix* mm) {
            if (mm)
                mm->Release();
        });
    if (!m)
        return false;
    m->Scale(float(double(size.width()) / 1000.0), float(double(size.height()) / 1000.0));
    QImage image = pool.Acquire(size);
    if (image.isNull() || !list.RasteriseInto(image, m.get(), QPoint(0, 0), &abort))
        return false;
    r.image = std::move(image);
    return true;
}

} // namespace

void MuViewer::scheduleList(int index, int64_t priority, bool drawWhole)
{
    PageSlot& slot = slots_[size_t(index)];
    if (slot.list || slot.listJob || slot.failed || !callback_)
        return;
    IPdfEngineDocument* doc = callback_->GetDocument();
    if (!doc) {
        slot.failed = true;
        return;
    }
    // The page object is looked up by the worker: that takes the document's lock, which another
    // worker may hold for a long time while recording a heavy page.
    const int content = contentsOnly_ ? kPdfRenderContents : kPdfRenderWithAnnots;
    TileKey key{index, slot.version, 0, -1, -1};
    auto box = results_;
    const uint32_t resets = resets_;
    const TileKey picture = pictureKey(index);
    drawWhole = drawWhole && drawnWhole(index) && !cache_.Find(picture) && !tileJobs_.count(picture);
    const DocRect d = devicePageRect(index);
    const QSize size = drawWhole ? QSize(int(d.Width()), int(d.Height())) : QSize();
    const uint32_t epoch = drawWhole ? epoch_ : 0;
    const int rotation = rotation_;
    auto pool = pagePool_;
    slot.listJob = queue_->Submit(priority, [doc, content, key, box, resets, size, epoch, rotation,
                                             pool](const std::atomic<int>& abort) {
        ViewerResult r;
        r.kind = ViewerResult::List;
        r.key = key;
        r.resets = resets;
        r.rotation = rotation;
        std::unique_ptr<IPdfEnginePage, void (*)(IPdfEnginePage*)> page(doc->GetPage(key.page), [](IPdfEnginePage* p) {
            if (p)
                p->Release();
        });
        r.list = page ? PdfDisplayList::Build(page.get(), content, &abort) : nullptr;
        r.ok = r.list != nullptr;
        for (int rot = 0; r.ok && rot < 4; ++rot) {
            IPdfEngineMatrix* m = PDSDK_NewMatrix();
            r.ok = m != nullptr;
            if (m) {
                page->GetDisplayMatrix(m, 0, 0, 1000, 1000, rot);
                float* v = r.matrices[rot];
                m->GetValues(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                m->Release();
            }
        }
        if (r.ok && epoch && DrawPicture(*r.list, r.matrices[rotation], size, *pool, abort, r))
            r.pictureEpoch = epoch;
        r.aborted = abort != 0;
        box->Post(std::move(r));
    });
    if (drawWhole)
        tileJobs_[picture] = slot.listJob;
    noteActive(index);
}

QSize MuViewer::previewSize(int index) const
{
    double w, h;
    layout_.RotatedPagePt(index, w, h);
    const double s = kPreviewLongSide / std::max(w, h);
    return {std::max(1, RoundToInt(w * s)), std::max(1, RoundToInt(h * s))};
}

void MuViewer::schedulePreview(int index, int64_t priority)
{
    PageSlot& slot = slots_[size_t(index)];
    if (!slot.list || slot.previewJob || (slot.previewVersion == slot.version && slot.previewRotation == rotation_))
        return;
    if (drawnWhole(index) && cache_.Find(pictureKey(index)))
        return; // drawn: no stand-in needed
    const QSize preview = previewSize(index);
    const int pw = preview.width(), ph = preview.height();
    auto matrix = matrixFor(slot, pw, ph);
    if (!matrix)
        return;
    TileKey key{index, slot.version, 0, -1, -1};
    auto list = slot.list;
    auto box = results_;
    const int rotation = rotation_;
    const uint32_t resets = resets_;
    slot.previewJob =
        queue_->Submit(priority, [list, matrix, key, box, pw, ph, rotation, resets](const std::atomic<int>& abort) {
            ViewerResult r;
            r.kind = ViewerResult::Preview;
            r.key = key;
            r.resets = resets;
            r.rotation = rotation;
            r.image = list->Rasterise(matrix.get(), QRect(0, 0, pw, ph), &abort);
            r.ok = !r.image.isNull();
            box->Post(std::move(r));
        });
}

void MuViewer::scheduleTile(int index, int tx, int ty, int64_t priority)
{
    PageSlot& slot = slots_[size_t(index)];
    TileKey key{index, slot.version, epoch_, tx, ty};
    if (cache_.Find(key))
        return;
    auto it = tileJobs_.find(key);
    if (it != tileJobs_.end()) {
        queue_->Reprioritise(it->second, priority);
        return;
    }
    const DocRect d = devicePageRect(index);
    const int64_t pw = d.Width(), ph = d.Height();
    auto matrix = matrixFor(slot, pw, ph);
    if (!matrix)
        return;
    const QRect region(tx * kTileSize, ty * kTileSize, int(std::min<int64_t>(kTileSize, pw - int64_t(tx) * kTileSize)),
                       int(std::min<int64_t>(kTileSize, ph - int64_t(ty) * kTileSize)));
    auto list = slot.list;
    auto box = results_;
    auto pool = tilePool_;
    const uint32_t resets = resets_;
    tileJobs_[key] =
        queue_->Submit(priority, [list, matrix, key, box, pool, region, resets](const std::atomic<int>& abort) {
            ViewerResult r;
            r.kind = ViewerResult::Tile;
            r.key = key;
            r.resets = resets;
            // A job stopped before it starts takes no buffer.
            if (!abort) {
                QImage image = pool->Acquire(region.size());
                r.ok = !image.isNull() && list->RasteriseInto(image, matrix.get(), region.topLeft(), &abort);
                if (r.ok)
                    r.image = std::move(image);
            }
            r.aborted = abort != 0;
            box->Post(std::move(r));
        });
}

bool MuViewer::drawnWhole(int index) const
{
    const DocRect d = devicePageRect(index);
    return !d.IsEmpty() && d.Width() * d.Height() <= kWholePagePixels;
}

void MuViewer::schedulePage(int index, int64_t priority)
{
    PageSlot& slot = slots_[size_t(index)];
    const TileKey key = pictureKey(index);
    if (cache_.Find(key))
        return;
    if (auto it = tileJobs_.find(key); it != tileJobs_.end()) {
        queue_->Reprioritise(it->second, priority);
        return;
    }
    if (!slot.haveMatrices)
        return;
    const DocRect d = devicePageRect(index);
    const QSize size{int(d.Width()), int(d.Height())};
    std::array<float, 6> unit;
    std::copy(std::begin(slot.matrices[rotation_]), std::end(slot.matrices[rotation_]), unit.begin());
    auto list = slot.list;
    auto box = results_;
    auto pool = pagePool_;
    const uint32_t resets = resets_;
    const int rotation = rotation_;
    tileJobs_[key] =
        queue_->Submit(priority, [list, unit, key, box, pool, size, resets, rotation](const std::atomic<int>& abort) {
            ViewerResult r;
            r.kind = ViewerResult::Tile;
            r.key = key;
            r.resets = resets;
            r.rotation = rotation;
            r.ok = DrawPicture(*list, unit.data(), size, *pool, abort, r);
            r.aborted = abort != 0;
            box->Post(std::move(r));
        });
}

void MuViewer::takePicture(int index, uint32_t epoch, int rotation, QImage image)
{
    PageSlot& slot = slots_[size_t(index)];
    const TileKey key{index, slot.version, epoch, 0, 0};
    cache_.Insert(key, std::move(image));
    slot.pictureEpoch = epoch;
    slot.pictureRotation = rotation;
    // The preview stood in while the page was not drawn; it is not needed now.
    queue_->Abort(slot.previewJob);
    slot.previewJob.reset();
    cache_.Take(TileKey{index, 0, 0, -1, -1});
    slot.previewVersion = 0;
    slot.previewRotation = -1;
    noteActive(index);
    markDirty(tileRect(index, 0, 0));
}

void MuViewer::keepPictureAsStandIn(int index, const TileKey& key)
{
    PageSlot& slot = slots_[size_t(index)];
    QImage picture = cache_.Take(key);
    slot.pictureEpoch = 0;
    if (picture.isNull())
        return;
    cache_.Insert(TileKey{index, 0, 0, -1, -1}, std::move(picture));
    slot.previewVersion = key.version;
    slot.previewRotation = slot.pictureRotation;
}

std::vector<MuViewer::CurrentPicture> MuViewer::takeCurrentPictures()
{
    std::vector<TileKey> keys;
    cache_.ForEach([&](const TileKey& k, const QImage&) {
        if (k.page >= int(slots_.size()))
            return;
        const PageSlot& slot = std::as_const(slots_)[size_t(k.page)];
        // A page drawn whole since it last changed, or a stand-in taken from such a picture (an
        // invalidated page's stand-in is of an older version).
        const bool whole = slot.pictureEpoch && k == TileKey{k.page, slot.version, slot.pictureEpoch, 0, 0};
        const bool standIn = k.IsPreview() && slot.previewVersion == slot.version;
        if (whole || standIn)
            keys.push_back(k);
    });
    std::vector<CurrentPicture> pictures;
    pictures.reserve(keys.size());
    for (const TileKey& k : keys) {
        const PageSlot& slot = std::as_const(slots_)[size_t(k.page)];
        const int rotation = k.IsPreview() ? slot.previewRotation : slot.pictureRotation;
        pictures.push_back(CurrentPicture{k.page, rotation, cache_.Take(k)});
    }
    return pictures;
}

void MuViewer::keepPicturesAsStandIns()
{
    std::vector<TileKey> old;
    cache_.ForEach([&](const TileKey& k, const QImage&) {
        if (k.IsPreview() || k.epoch == epoch_ || k.tx != 0 || k.ty != 0 || k.page >= int(slots_.size()))
            return;
        const PageSlot& slot = slots_[size_t(k.page)];
        if (slot.pictureEpoch == k.epoch && slot.version == k.version)
            old.push_back(k);
    });
    for (const TileKey& k : old)
        keepPictureAsStandIn(k.page, k);
}

void MuViewer::drainResults()
{
    for (ViewerResult& r : results_->Take()) {
        if (r.kind == ViewerResult::Sizes) {
            // An aborted read was replaced by a new one (or the viewer is going).
            if (r.resets == resets_ && r.ok)
                takeSizes(r.key.page, std::move(r.sizes));
            continue;
        }
        const int index = r.key.page;
        if (index < 0 || index >= int(slots_.size()))
            continue;
        PageSlot& slot = slots_[size_t(index)];
        // Work from before the pages were read again may belong to another page now.
        const bool current = r.key.version == slot.version && r.resets == resets_;
        switch (r.kind) {
        case ViewerResult::List:
            if (!current)
                break;
            if (auto it = tileJobs_.find(pictureKey(index)); it != tileJobs_.end() && it->second == slot.listJob)
                tileJobs_.erase(it);
            slot.listJob.reset();
            if (r.ok) {
                slot.list = std::move(r.list);
                std::memcpy(slot.matrices, r.matrices, sizeof slot.matrices);
                slot.haveMatrices = true;
                slot.lastUse = ++useClock_;
            } else if (!r.aborted) {
                slot.failed = true; // drawn as a blank page; not tried again until the page changes
            }
            noteActive(index);
            if (r.pictureEpoch == epoch_ && r.rotation == rotation_ && !r.image.isNull())
                takePicture(index, r.pictureEpoch, r.rotation, std::move(r.image));
            break;
        case ViewerResult::Preview:
            if (!current)
                break;
            slot.previewJob.reset();
            noteActive(index);
            if (r.ok && r.rotation == rotation_ && !(drawnWhole(index) && cache_.Find(pictureKey(index)))) {
                cache_.Insert(TileKey{index, 0, 0, -1, -1}, std::move(r.image));
                slot.previewVersion = r.key.version;
                slot.previewRotation = r.rotation;
                markStandInsDirty(index);
            }
            break;
        case ViewerResult::Tile: {
            auto it = tileJobs_.find(r.key);
            if (it != tileJobs_.end() && r.resets == resets_)
                tileJobs_.erase(it);
            // Results of an older scale, rotation or page version are dropped here.
            if (r.ok && current && r.key.epoch == epoch_) {
                if (drawnWhole(index)) {
                    if (r.rotation == rotation_)
                        takePicture(index, r.key.epoch, r.rotation, std::move(r.image));
                } else {
                    cache_.Insert(r.key, std::move(r.image));
                    markDirty(tileRect(index, r.key.tx, r.key.ty));
                }
            }
            break;
        }
        case ViewerResult::Sizes:
            break; // taken above
        }
    }
}

void MuViewer::syncShownPages()
{
    std::vector<int> now;
    DocRect band = viewBand(0);
    if (clientW_ > 0 && clientH_ > 0)
        layout_.PagesInBand(band.top, band.bottom, now);
    now.erase(std::remove_if(now.begin(), now.end(), [&](int i) { return !layout_.PageRect(i).Intersects(band); }),
              now.end());
    if (now == shown_)
        return;
    std::vector<int> gone, added;
    std::set_difference(shown_.begin(), shown_.end(), now.begin(), now.end(), std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), shown_.begin(), shown_.end(), std::back_inserter(added));
    shown_ = now;
    if (!callback_)
        return;
    for (int index : gone)
        callback_->OnPageLoaded(index, 0);
    for (int index : added) {
        callback_->LoadPage(index);
        callback_->OnPageLoaded(index, 1);
    }
}

void MuViewer::tileRange(int index, const DocRect& band, int& tx0, int& ty0, int& tx1, int& ty1) const
{
    if (drawnWhole(index)) {
        tx0 = ty0 = tx1 = ty1 = 0;
        return;
    }
    DocRect r = devicePageRect(index);
    int64_t pw = r.Width(), ph = r.Height();
    const int64_t maxTx = (pw - 1) / kTileSize, maxTy = (ph - 1) / kTileSize;
    tx0 = int(std::clamp<int64_t>((band.left - r.left) / kTileSize, 0, maxTx));
    ty0 = int(std::clamp<int64_t>((band.top - r.top) / kTileSize, 0, maxTy));
    tx1 = int(std::clamp<int64_t>((band.right - 1 - r.left) / kTileSize, 0, maxTx));
    ty1 = int(std::clamp<int64_t>((band.bottom - 1 - r.top) / kTileSize, 0, maxTy));
}

void MuViewer::abortStale()
{
    // Tiles of another scale, a changed page, or too far from the view are not worth finishing.
    DocRect keep = deviceBand(kTileSize);
    for (auto it = tileJobs_.begin(); it != tileJobs_.end();) {
        const TileKey& k = it->first;
        bool stale = k.epoch != epoch_ || k.page >= int(slots_.size()) || k.version != slots_[size_t(k.page)].version;
        // A page drawn in one pass keeps its pass while any of it is near the view.
        if (!stale)
            stale = !layout_.IsLaidOut(k.page) ||
                    !(drawnWhole(k.page) ? devicePageRect(k.page) : tileRect(k.page, k.tx, k.ty)).Intersects(keep);
        if (stale) {
            // A page's picture drawn in its list's job: the list is still wanted (the far pages'
            // lists are stopped below); the picture is dropped when it arrives at another scale.
            if (k.page >= int(slots_.size()) || slots_[size_t(k.page)].listJob != it->second)
                queue_->Abort(it->second);
            it = tileJobs_.erase(it);
        } else {
            ++it;
        }
    }
    keepPicturesAsStandIns();
    cache_.DropIf([this](const TileKey& k) {
        return !k.IsPreview() &&
               (k.epoch != epoch_ || k.page >= int(slots_.size()) || k.version != slots_[size_t(k.page)].version);
    });
    DocRect near = viewBand(int64_t(clientH_) * 2 + kTileSize);
    std::vector<int> far;
    for (int i : active_) {
        PageSlot& slot = slots_[size_t(i)];
        if ((slot.listJob || slot.previewJob) && !layout_.PageRect(i).Intersects(near)) {
            queue_->Abort(slot.listJob);
            queue_->Abort(slot.previewJob);
            slot.listJob.reset();
            slot.previewJob.reset();
            far.push_back(i);
        }
    }
    for (int i : far)
        noteActive(i);
}

void MuViewer::schedule(bool prefetch)
{
    if (!callback_ || clientW_ <= 0 || clientH_ <= 0 || paused_)
        return;
    abortStale();
    const DocRect band = viewBand(0), dband = deviceBand(0);
    const int64_t cx = (dband.left + dband.right) / 2, cy = (dband.top + dband.bottom) / 2;
    auto distance = [&](const DocRect& r) {
        int64_t dx = std::max<int64_t>({r.left - cx, cx - r.right, 0});
        int64_t dy = std::max<int64_t>({r.top - cy, cy - r.bottom, 0});
        return dx + dy;
    };
    for (int index : shown_) {
        PageSlot& slot = slots_[size_t(index)];
        const DocRect r = devicePageRect(index);
        slot.lastUse = ++useClock_;
        scheduleList(index, kListBand + distance(r), true);
        if (!slot.list)
            continue;
        // A page drawn whole needs no preview: its picture stands in for it after a zoom.
        if (drawnWhole(index)) {
            schedulePage(index, kTileBand + distance(r));
            continue;
        }
        if (prefetch || std::max(r.Width(), r.Height()) > kPreviewLongSide)
            schedulePreview(index, kPreviewBand + distance(r));
        int tx0, ty0, tx1, ty1;
        tileRange(index, dband, tx0, ty0, tx1, ty1);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx)
                scheduleTile(index, tx, ty, kTileBand + distance(tileRect(index, tx, ty)));
    }
    // Ahead of need, once the pages in view are drawn and the view has settled (before, the work
    // ahead would share the workers and the window thread with them): a long document's later
    // sizes, then the pages within a client height above and below get lists and previews.
    if (!prefetch || !std::all_of(shown_.begin(), shown_.end(), [this](int i) { return pageComplete(i); }))
        return;
    if (sizesWaiting_)
        startReadingSizes();
    std::vector<int> around;
    layout_.PagesInBand(band.top - clientH_, band.bottom + clientH_, around);
    for (int index : around) {
        if (std::binary_search(shown_.begin(), shown_.end(), index))
            continue;
        const DocRect r = devicePageRect(index);
        scheduleList(index, kPrefetchBand + distance(r), false);
        if (slots_[size_t(index)].list)
            schedulePreview(index, kPrefetchBand + distance(r));
    }
}

void MuViewer::markDirty(const DocRect& d)
{
    if (!composed_ || d.IsEmpty())
        return;
    const DocRect r{d.left - composedX_, d.top - composedY_, d.right - composedX_, d.bottom - composedY_};
    if (!r.Intersects(DocRect{0, 0, int64_t(clientW_ * dpr_) + 1, int64_t(clientH_ * dpr_) + 1}))
        return;
    dirtyArea_ += QRect(ClampInt(r.left), ClampInt(r.top), ClampInt(r.Width()), ClampInt(r.Height()));
}

void MuViewer::markStandInsDirty(int index)
{
    // A new preview changes only the parts of the page in view still waiting for their tiles.
    if (!composed_ || !std::binary_search(shown_.begin(), shown_.end(), index))
        return;
    const PageSlot& slot = slots_[size_t(index)];
    int tx0, ty0, tx1, ty1;
    tileRange(index, deviceBand(0), tx0, ty0, tx1, ty1);
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            if (!cache_.Find(TileKey{index, slot.version, epoch_, tx, ty}))
                markDirty(tileRect(index, tx, ty));
}

QRgb MuViewer::backgroundColour() const
{
    // The application paints one colour around the pages: taken from a one-pixel picture, so that
    // a few changed strips need not have the whole surface filled.
    std::unique_ptr<IPdfEngineBitmap, void (*)(IPdfEngineBitmap*)> probe(PDSDK_NewDIBitmap(kPdfBitmapIcon, 1, 1),
                                                                         [](IPdfEngineBitmap* b) {
                                                                             if (b)
                                                                                 b->Release();
                                                                         });
    if (!probe || !callback_)
        return qRgb(0xE6, 0xE6, 0xE6);
    probe->Fill(0xFFE6E6E6);
    callback_->FillBackground(probe.get());
    return probe->Image().pixel(0, 0);
}

bool MuViewer::needsCompose() const
{
    if (dirty_ || !composed_ || (!surface_ && !direct_) || !dirtyArea_.isEmpty())
        return true;
    const DocRect band = deviceBand(0);
    return band.left != composedX_ || band.top != composedY_;
}

void MuViewer::composePages(QImage& target, const QRect& clip, const DocRect& band) const
{
    for (int index : shown_) {
        const PageSlot& slot = slots_[size_t(index)];
        const DocRect d = devicePageRect(index);
        const DocRect cr{d.left - band.left, d.top - band.top, d.right - band.left, d.bottom - band.top};
        const QRect visible =
            clip.intersected(QRect(ClampInt(cr.left), ClampInt(cr.top), ClampInt(cr.Width()), ClampInt(cr.Height())));
        if (visible.isEmpty())
            continue;
        const QImage* preview = slot.previewRotation == rotation_ ? cache_.Find(TileKey{index, 0, 0, -1, -1}) : nullptr;
        // Tile by tile: a finished tile is copied, a missing one stands in from the small preview
        // (stretched here, over the part that shows only) or stays white.
        const DocRect vis{visible.left() + band.left, visible.top() + band.top, visible.right() + 1 + band.left,
                          visible.bottom() + 1 + band.top};
        int tx0, ty0, tx1, ty1;
        tileRange(index, vis, tx0, ty0, tx1, ty1);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx) {
                const DocRect t = tileRect(index, tx, ty);
                const QPoint origin(ClampInt(t.left - band.left), ClampInt(t.top - band.top));
                const QRect cell = visible.intersected(QRect(origin, QSize(int(t.Width()), int(t.Height()))));
                if (cell.isEmpty())
                    continue;
                const QImage* tile = cache_.Find(TileKey{index, slot.version, epoch_, tx, ty});
                if (tile && tile->width() == t.Width() && tile->height() == t.Height())
                    CopyPixels(target, cell.topLeft(), *tile, cell.translated(-origin));
                else if (preview)
                    ScalePixels(target, cell, *preview, double(cr.left), double(cr.top), double(cr.Width()),
                                double(cr.Height()));
                else
                    FillPixels(target, cell, qRgb(255, 255, 255));
            }
    }
}

QRegion MuViewer::takeChangedArea(const DocRect& band, const QRect& all)
{
    QRegion area;
    if (dirty_ || !composed_) {
        area = all;
    } else {
        const int64_t dx = composedX_ - band.left, dy = composedY_ - band.top;
        if (std::abs(dx) >= all.width() || std::abs(dy) >= all.height()) {
            area = all;
        } else if (dx || dy) {
            // The surface's pixels move with the view; a window painted directly is painted again.
            if (surface_ && !direct_)
                ShiftPixels(surface_->Image(), int(dx), int(dy));
            dirtyArea_.translate(int(dx), int(dy));
            area = QRegion(all).subtracted(QRegion(all.translated(int(dx), int(dy))));
            changed_ = all; // every pixel moved
        }
        area += dirtyArea_.intersected(all);
    }
    changed_ |= area.boundingRect();
    dirty_ = false;
    composed_ = true;
    composedX_ = band.left;
    composedY_ = band.top;
    dirtyArea_ = QRegion();
    return area;
}

void MuViewer::paintArea(QImage& target, const QRegion& area, const DocRect& band) const
{
    // The background only around the pages: every pixel of a page is drawn below (a tile, its
    // preview stretched, or white).
    QRegion around = area;
    const int w = target.width(), h = target.height();
    for (int index : shown_) {
        const DocRect d = devicePageRect(index);
        auto clampX = [&](int64_t x) { return int(std::clamp<int64_t>(x - band.left, 0, w)); };
        auto clampY = [&](int64_t y) { return int(std::clamp<int64_t>(y - band.top, 0, h)); };
        around -= QRect(QPoint(clampX(d.left), clampY(d.top)), QPoint(clampX(d.right) - 1, clampY(d.bottom) - 1));
    }
    if (!around.isEmpty()) {
        const QRgb background = backgroundColour();
        for (const QRect& r : around)
            FillPixels(target, r, background);
    }
    for (const QRect& r : area)
        composePages(target, r, band);
}

void MuViewer::compose()
{
    if (clientW_ <= 0 || clientH_ <= 0)
        return;
    const int surfaceW = int(std::ceil(clientW_ * dpr_)), surfaceH = int(std::ceil(clientH_ * dpr_));
    const DocRect band = deviceBand(0);
    const QRect all(0, 0, surfaceW, surfaceH);
    if (direct_) {
        // The window is painted from the pictures (DrawView): only what changed is noted.
        takeChangedArea(band, all);
        return;
    }
    // The surface is opaque: held as RGB32, it is copied to the screen rather than blended.
    auto fresh = [&](auto& bitmap) {
        if (bitmap && bitmap->GetWidth() == surfaceW && bitmap->GetHeight() == surfaceH)
            return;
        bitmap.reset(PDSDK_NewDIBitmap(kPdfBitmapIcon, surfaceW, surfaceH));
        if (bitmap)
            bitmap->Image().reinterpretAsFormat(QImage::Format_RGB32);
    };
    if (!surface_ || surface_->GetWidth() != surfaceW || surface_->GetHeight() != surfaceH)
        composed_ = false;
    fresh(surface_);
    if (!surface_)
        return;
    const QRegion area = takeChangedArea(band, all);
    if (area.isEmpty())
        return;
    const bool whole = area.rectCount() == 1 && area.boundingRect() == all;
    if (!whole)
        fresh(spare_);
    IPdfEngineBitmap* target = whole || !spare_ ? surface_.get() : spare_.get();
    target->Image().setDevicePixelRatio(dpr_);
    paintArea(target->Image(), area, band);
    if (callback_)
        for (int index : shown_)
            callback_->DrawPageOverlay(target, index);
    if (target != surface_.get())
        for (const QRect& r : area)
            CopyPixels(surface_->Image(), r.topLeft(), target->Image(), r);
}

int MuViewer::DrawView(QImage& target, QPoint at, const QRegion& area)
{
    if (clientW_ <= 0 || clientH_ <= 0 || target.isNull() || target.depth() != 32)
        return 0;
    if (!direct_) {
        // From now on the window is painted from the pictures: the surface is not kept.
        direct_ = true;
        surface_.reset();
        spare_.reset();
    }
    drainResults();
    syncShownPages();
    const QRect all(0, 0, int(std::ceil(clientW_ * dpr_)), int(std::ceil(clientH_ * dpr_)));
    const DocRect band = deviceBand(0);
    takeChangedArea(band, all);
    const QRegion painted = area.intersected(all);
    const QRegion inTarget = painted.translated(at).intersected(target.rect());
    if (!inTarget.isEmpty())
        paintArea(target, inTarget,
                  DocRect{band.left - at.x(), band.top - at.y(), band.right - at.x(), band.bottom - at.y()});
    // What this paint drew is no longer owed; what it could not reach is painted on the next turn.
    if (!changed_.isEmpty()) {
        changed_ = QRegion(changed_).subtracted(painted).boundingRect();
        if (!changed_.isEmpty() && callback_)
            callback_->RequestRender();
    }
    return 1;
}

void MuViewer::trimCache()
{
    const DocRect band = deviceBand(0);
    auto distanceTo = [&](const DocRect& r) -> int64_t {
        int64_t dx = std::max<int64_t>({r.left - band.right, band.left - r.right, 0});
        int64_t dy = std::max<int64_t>({r.top - band.bottom, band.top - r.bottom, 0});
        return dx + dy;
    };
    cache_.Trim([&](const TileKey& k, const QImage&) -> int64_t {
        if (!layout_.IsLaidOut(k.page))
            return INT64_MAX / 2;
        const DocRect r = k.IsPreview() ? devicePageRect(k.page) : tileRect(k.page, k.tx, k.ty);
        int64_t d = distanceTo(r);
        if (d == 0)
            return -1; // in view: stays
        // Previews are small and stand in for whole pages: they go after the tiles near them.
        return k.IsPreview() ? d / 4 : d;
    });
    // Display lists: those in view and the most recently used others stay.
    std::vector<std::pair<uint64_t, int>> held;
    for (int i : active_)
        if (slots_[size_t(i)].list && !std::binary_search(shown_.begin(), shown_.end(), i))
            held.emplace_back(slots_[size_t(i)].lastUse, i);
    if (int(held.size()) > kKeptDisplayLists) {
        std::sort(held.begin(), held.end());
        for (size_t k = 0; k + kKeptDisplayLists < held.size(); ++k) {
            slots_[size_t(held[k].second)].list.reset();
            noteActive(held[k].second);
        }
    }
}

int MuViewer::jobsInFlight() const
{
    int n = int(tileJobs_.size()) + (sizesJob_ ? 1 : 0);
    for (int i : active_)
        n += (slots_[size_t(i)].listJob ? 1 : 0) + (slots_[size_t(i)].previewJob ? 1 : 0);
    return n;
}

void MuViewer::SetPaused(int paused)
{
    if (paused_ == (paused != 0))
        return;
    paused_ = paused != 0;
    if (paused_)
        letGoWhilePaused();
    else if (callback_)
        callback_->RequestRender();
}

void MuViewer::letGoWhilePaused()
{
    for (auto& [key, job] : tileJobs_)
        queue_->Abort(job);
    tileJobs_.clear();
    const std::vector<int> active(active_.begin(), active_.end());
    for (int index : active) {
        PageSlot& slot = slots_[size_t(index)];
        queue_->Abort(slot.listJob);
        queue_->Abort(slot.previewJob);
        slot.listJob.reset();
        slot.previewJob.reset();
        slot.list.reset(); // deleted on the disposal thread
        noteActive(index);
    }
    // The pictures in view stay, so that the view shows at once when it comes back.
    const DocRect band = deviceBand(0);
    cache_.DropIf([&](const TileKey& k) {
        if (!layout_.IsLaidOut(k.page))
            return true;
        const bool whole = k.IsPreview() || drawnWhole(k.page);
        return !(whole ? devicePageRect(k.page) : tileRect(k.page, k.tx, k.ty)).Intersects(band);
    });
}

int MuViewer::OnTimer()
{
    if (paused_) {
        // Work that ended as it was stopped: what it brings is let go of again.
        drainResults();
        letGoWhilePaused();
        if (callback_)
            callback_->CancelRender();
        return 0;
    }
    drainResults();
    syncShownPages();
    schedule(settled_);
    compose();
    trimCache();
    const int busy = jobsInFlight() > 0 ? 1 : 0;
    // Finished work posts a new render request, so the timer need not spin while workers run.
    if (callback_ && !results_->Pending())
        callback_->CancelRender();
    return busy;
}

void MuViewer::OnViewSettled()
{
    // Settled only counts once the pages in view are drawn: a view that rests while its first
    // page is still drawing starts nothing ahead of need when that page arrives.
    syncShownPages();
    settled_ = std::all_of(shown_.begin(), shown_.end(), [this](int i) { return pageComplete(i); });
    schedule(true);
    trimCache();
    if (callback_ && jobsInFlight() > 0)
        callback_->RequestRender();
}

IPdfEngineBitmap* MuViewer::GetSurface(int flag)
{
    if (direct_) {
        // A viewer painting its window directly keeps no surface; asked for one, it composes it
        // whole again from then on.
        direct_ = false;
        composed_ = false;
        flag = 1;
    }
    if (flag) {
        drainResults();
        syncShownPages();
        compose();
    }
    return surface_.get();
}

int MuViewer::TakeChangedRect(CRect* rect)
{
    const QRect changed = std::exchange(changed_, QRect());
    if (!rect)
        return 0;
    if (changed.isEmpty()) {
        rect->SetRectEmpty();
        return 0;
    }
    // Surface pixels to client pixels, rounded outwards.
    *rect = CRect(int(std::floor(changed.left() / dpr_)), int(std::floor(changed.top() / dpr_)),
                  int(std::ceil((changed.right() + 1) / dpr_)), int(std::ceil((changed.bottom() + 1) / dpr_)));
    return 1;
}

bool MuViewer::pageComplete(int index) const
{
    const PageSlot& slot = slots_[size_t(index)];
    if (slot.failed)
        return true;
    if (!slot.list)
        return false;
    int tx0, ty0, tx1, ty1;
    tileRange(index, deviceBand(0), tx0, ty0, tx1, ty1);
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            if (!cache_.Find(TileKey{index, slot.version, epoch_, tx, ty}))
                return false;
    return true;
}

bool MuViewer::IsComplete() const
{
    std::vector<int> now;
    DocRect band = viewBand(0);
    layout_.PagesInBand(band.top, band.bottom, now);
    for (int index : now)
        if (layout_.PageRect(index).Intersects(band) && !pageComplete(index))
            return false;
    return !needsCompose();
}

QRectF MuViewer::contentOf(int index) const
{
    // Measured on the page's picture, or else on its stand-in, when the zoom asks for it: most
    // pages drawn are never fitted to their content.
    const PageSlot& slot = slots_[size_t(index)];
    const QImage* picture = nullptr;
    if (slot.pictureEpoch && slot.pictureRotation == rotation_) // at any scale
        picture = cache_.Find(TileKey{index, slot.version, slot.pictureEpoch, 0, 0});
    if (!picture && slot.previewVersion == slot.version && slot.previewRotation == rotation_)
        picture = cache_.Find(TileKey{index, 0, 0, -1, -1});
    return picture ? ContentFraction(*picture) : QRectF();
}

MuViewer::Stats MuViewer::GetStats() const
{
    Stats s;
    s.cacheBytes = cache_.Bytes();
    s.cacheBudget = cache_.Budget();
    s.jobs = jobsInFlight();
    cache_.ForEach([&](const TileKey& k, const QImage&) {
        if (k.IsPreview())
            return;
        ++s.tiles;
        if (k.epoch != epoch_ || k.page >= int(slots_.size()) || k.version != slots_[size_t(k.page)].version)
            ++s.staleTiles;
    });
    for (int i : active_)
        s.displayLists += slots_[size_t(i)].list ? 1 : 0;
    s.pageSlots = int(slots_.Held());
    s.paused = paused_;
    return s;
}

void MuViewer::SetDevicePixelRatio(double ratio)
{
    ratio = std::isfinite(ratio) ? std::clamp(ratio, 1.0, 8.0) : 1.0;
    if (ratio == dpr_)
        return;
    dpr_ = ratio;
    ++epoch_; // every tile is made again at the new density
    keepPicturesAsStandIns();
    sizeCacheToScreen();
    surface_.reset();
    Refresh();
}

void MuViewer::SetCacheBudget(int64_t bytes)
{
    budgetFixed_ = true;
    cache_.SetBudget(std::max<int64_t>(bytes, 1));
    trimCache();
}

void MuViewer::sizeCacheToScreen()
{
    // Memory follows the screen, not the document: the tiles of a few screens (a tile's margin on
    // every side) and the small previews of the pages around. Trimmed on the next timer.
    if (budgetFixed_)
        return;
    if (clientW_ <= 0 || clientH_ <= 0) {
        cache_.SetBudget(kStartBudget);
        return;
    }
    const int64_t surfaceW = int64_t(std::ceil(clientW_ * dpr_)), surfaceH = int64_t(std::ceil(clientH_ * dpr_));
    const int64_t previewBytes = int64_t(kPreviewLongSide) * kPreviewLongSide * 4;
    if (thumbnails_) {
        // Each thumbnail is one small picture drawn whole: a few screens of them are a few screens
        // of pixels. Room for tiles' worth of them would keep hundreds of pages' thumbnails.
        cache_.SetBudget(kCachedScreens * surfaceW * surfaceH * 4 + kKeptThumbnailPreviews * previewBytes);
        return;
    }
    const int64_t across = (surfaceW + kTileSize - 1) / kTileSize + 1;
    const int64_t down = (surfaceH + kTileSize - 1) / kTileSize + 1;
    const int64_t tileBytes = int64_t(kTileSize) * kTileSize * 4;
    cache_.SetBudget(kCachedScreens * across * down * tileBytes + kKeptPreviews * previewBytes);
}

} // namespace vorel::viewer
