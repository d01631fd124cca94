// Progressive rendering of the viewer: the composed surface against mutool's rendering of the
// same page, abort on zoom, pages reported in view, the cache budget, huge pages and thousands of
// pages.
#include "tests/common/TestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <set>

using namespace vtest::viewer;

namespace {

class ViewerRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        std::vector<QString> pages;
        for (int i = 0; i < 30; ++i)
            pages.push_back(ColourPage(i));
        path_ = new QString(MakePdf(*dir_, "thirty.pdf", pages));
    }
    static void TearDownTestSuite()
    {
        delete path_;
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(vtest::HaveTool("mutool")); }
    void TearDown() override
    {
        viewer_.reset();
        cb_.reset();
        doc_.reset();
        EXPECT_EQ(messages_.Take(), std::vector<std::string>{});
    }
    EngineMessages messages_;
    vorel::viewer::MuViewer& Open(const QString& path, int w, int h, int dpi = 72, int thumbnails = 0)
    {
        // A viewer goes before its document, as a view closes before its document in the program:
        // its workers may still be reading the document's page sizes.
        viewer_.reset();
        cb_.reset();
        doc_ = OpenPdf(path);
        EXPECT_TRUE(doc_->doc) << path.toStdString();
        cb_ = std::make_unique<RecordingCallback>(doc_->doc);
        viewer_ = NewViewer(*cb_, w, h, dpi, thumbnails);
        return *viewer_;
    }
    // The visible part of a page in the surface against the same part of mutool's rendering.
    ImageDiff CompareWithMutool(int page, double dpi, int rotate = 0)
    {
        IPdfEngineBitmap* surface = viewer_->GetSurface(1);
        EXPECT_TRUE(surface);
        if (!surface)
            return {};
        CRect r;
        viewer_->GetPageRect(page, &r, 0);
        QRect visible = r.ToQt().intersected(QRect(0, 0, surface->GetWidth(), surface->GetHeight()));
        QImage reference = MutoolRender(*dir_, *path_, page, dpi, rotate);
        EXPECT_EQ(reference.size(), QSize(r.Width(), r.Height()));
        QImage ours = surface->Image().copy(visible);
        QImage theirs = reference.copy(visible.translated(-r.left, -r.top));
        return CompareImages(ours, theirs, 8);
    }

    static QTemporaryDir* dir_;
    static QString* path_;
    std::unique_ptr<DocHandle> doc_;
    std::unique_ptr<RecordingCallback> cb_;
    ViewerPtr viewer_;
};

QTemporaryDir* ViewerRender::dir_ = nullptr;
QString* ViewerRender::path_ = nullptr;

} // namespace

TEST_F(ViewerRender, SurfaceMatchesMutoolAcrossTileSeams)
{
    struct Case {
        float zoom;
        int rotation;
        int scrollX, scrollY;
    };
    // Pages span several 512-pixel tiles; the scroll offsets put seams inside the client.
    const Case cases[] = {{1.0f, 0, 0, 0}, {1.5f, 0, 130, 300}, {1.0f, 1, 0, 0}, {2.0f, 2, 400, 700}};
    auto& v = Open(*path_, 700, 900);
    for (const Case& c : cases) {
        v.SetViewRotation(c.rotation);
        v.SetZoom(kViewerZoomCustom, c.zoom, -1, -1, 1);
        v.GotoPage(0, 0);
        v.SetScrollX(c.scrollX);
        v.SetScrollY(c.scrollY);
        ASSERT_TRUE(RenderUntilComplete(v)) << c.zoom << " rot " << c.rotation;
        ImageDiff d = CompareWithMutool(0, 72.0 * c.zoom, 90 * c.rotation);
        // Anti-aliasing differs a little where a tile cuts an edge; nothing else may differ.
        EXPECT_LE(d.maxDiff, 40) << c.zoom << " rot " << c.rotation;
        EXPECT_LT(d.overTolerance, 0.002) << c.zoom << " rot " << c.rotation;
    }
    EXPECT_GT(cb_->cancels, 0); // the render timer is released once the work is done
    EXPECT_FALSE(cb_->overlays.empty());
}

TEST_F(ViewerRender, HighDensitySurfaceHoldsDevicePixels)
{
    auto& v = Open(*path_, 500, 600);
    v.SetDevicePixelRatio(2.0);
    v.SetZoom(kViewerZoomCustom, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    v.SetScrollX(40);
    v.SetScrollY(100);
    ASSERT_TRUE(RenderUntilComplete(v));
    IPdfEngineBitmap* surface = v.GetSurface(1);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetWidth(), 1000);
    EXPECT_EQ(surface->GetHeight(), 1200);
    EXPECT_DOUBLE_EQ(surface->Image().devicePixelRatio(), 2.0);
    // Client geometry stays in client pixels; the pixels are those of a 144 dpi rendering.
    CRect r;
    v.GetPageRect(0, &r, 0);
    EXPECT_EQ(r.Width(), 612);
    QRect device(r.left * 2, r.top * 2, r.Width() * 2, r.Height() * 2);
    QRect visible = device.intersected(QRect(0, 0, 1000, 1200));
    QImage reference = MutoolRender(*dir_, *path_, 0, 144);
    ASSERT_EQ(reference.size(), device.size());
    QImage ours = surface->Image().copy(visible);
    ours.setDevicePixelRatio(1.0);
    ImageDiff d = CompareImages(ours, reference.copy(visible.translated(-device.left(), -device.top())), 8);
    EXPECT_LE(d.maxDiff, 40);
    EXPECT_LT(d.overTolerance, 0.002);
}

TEST_F(ViewerRender, ZoomDuringRenderingLeavesNoStaleTiles)
{
    auto& v = Open(*path_, 700, 900);
    v.SetZoom(kViewerZoomCustom, 3.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    for (int i = 0; i < 3; ++i)
        v.OnTimer(); // display list, then tiles queued or under way
    v.SetZoom(kViewerZoomCustom, 1.5f, 0, 0, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    auto stats = v.GetStats();
    EXPECT_EQ(stats.staleTiles, 0);
    EXPECT_GT(stats.tiles, 0);
    ImageDiff d = CompareWithMutool(0, 108);
    EXPECT_LE(d.maxDiff, 40);
    EXPECT_LT(d.overTolerance, 0.002);
}

TEST_F(ViewerRender, PagesInViewAreReportedLoadedAndLeavingPagesUnloaded)
{
    auto& v = Open(*path_, 600, 500);
    v.SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    std::set<int> seen;
    for (int step = 0; step < 12; ++step) {
        v.OnTimer();
        std::vector<int> inView;
        for (int i = 0; i < 30; ++i) {
            CRect r;
            if (v.GetPageDisplayRect(i, &r))
                inView.push_back(i);
        }
        EXPECT_EQ(cb_->loaded, inView) << "step " << step;
        seen.insert(inView.begin(), inView.end());
        v.ScrollBy(0, 437, 0);
    }
    // Once the view settles with its pages drawn, the pages next to the view get their display
    // lists ahead of need, without being reported in view.
    ASSERT_TRUE(RenderUntilComplete(v));
    v.OnViewSettled();
    ASSERT_TRUE(RenderUntilIdle(v));
    EXPECT_GT(v.GetStats().displayLists, int(cb_->loaded.size()));
    // Scrolling one way, each page is loaded once, when it comes into view.
    EXPECT_EQ(cb_->loadCalls, int(seen.size()));
    EXPECT_GT(seen.size(), 5u);
}

TEST_F(ViewerRender, CacheStaysWithinItsBudgetWhileScrolling)
{
    auto& v = Open(*path_, 600, 800);
    const int64_t budget = 6 << 20;
    v.SetCacheBudget(budget);
    v.SetZoom(kViewerZoomCustom, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    int docW = 0, docH = 0;
    v.GetDocExtent(&docW, &docH);
    int64_t peak = 0;
    for (int y = 0; y < docH; y += 700) {
        v.SetScrollY(y);
        ASSERT_TRUE(RenderUntilComplete(v)) << y;
        v.OnViewSettled();
        ASSERT_TRUE(RenderUntilComplete(v)) << y;
        peak = std::max(peak, v.GetStats().cacheBytes);
        EXPECT_LE(v.GetStats().cacheBytes, budget) << y;
    }
    // The budget was actually under pressure: without eviction 30 pages would hold far more.
    EXPECT_GT(peak, budget / 2);
    EXPECT_LE(v.GetStats().displayLists, 30);
}

TEST_F(ViewerRender, CacheBudgetFollowsTheClientNotTheDocument)
{
    QTemporaryDir dir;
    const QString many = MakeManyPagesPdf(dir, 2000, 612, 792);
    ASSERT_FALSE(many.isEmpty());
    auto& big = Open(many, 600, 800, 96);
    const int64_t budget = big.GetStats().cacheBudget;
    auto& small = Open(*path_, 600, 800, 96);
    EXPECT_EQ(small.GetStats().cacheBudget, budget);
    EXPECT_LT(budget, 64 << 20);
    small.SetClientSize(1200, 1600);
    EXPECT_GT(small.GetStats().cacheBudget, budget);
    small.SetClientSize(600, 800);
    EXPECT_EQ(small.GetStats().cacheBudget, budget);

    // Every page at a large zoom: the cache never grows past the budget, and what it holds after a
    // zoom change is of the new zoom only.
    small.SetZoom(kViewerZoomCustom, 2.0f, -1, -1, 1);
    int docW = 0, docH = 0;
    small.GetDocExtent(&docW, &docH);
    for (int y = 0; y < docH; y += 1500) {
        small.SetScrollY(y);
        ASSERT_TRUE(RenderUntilComplete(small)) << y;
        small.OnViewSettled();
        ASSERT_TRUE(RenderUntilComplete(small)) << y;
        EXPECT_LE(small.GetStats().cacheBytes, budget) << y;
    }
    small.SetZoom(kViewerZoomCustom, 0.5f, -1, -1, 1);
    ASSERT_TRUE(RenderUntilComplete(small));
    EXPECT_EQ(small.GetStats().staleTiles, 0);
    EXPECT_LE(small.GetStats().cacheBytes, budget);
}

TEST_F(ViewerRender, ThumbnailsKeepAFewScreensOfPictures)
{
    // Thumbnails are small pictures: a budget sized in tiles would keep those of hundreds of pages.
    QTemporaryDir dir;
    const QString many = MakeManyPagesPdf(dir, 300, 612, 792);
    ASSERT_FALSE(many.isEmpty());
    auto& v = Open(many, 200, 600, 96, 1);
    const int64_t budget = v.GetStats().cacheBudget;
    EXPECT_LT(budget, 8 << 20);
    int docW = 0, docH = 0;
    v.GetDocExtent(&docW, &docH);
    int64_t peak = 0;
    for (int y = 0; y < docH; y += 500) {
        v.SetScrollY(y);
        ASSERT_TRUE(RenderUntilComplete(v)) << y;
        peak = std::max(peak, v.GetStats().cacheBytes);
        EXPECT_LE(v.GetStats().cacheBytes, budget) << y;
    }
    EXPECT_GT(peak, budget / 4); // the thumbnails did fill it
}

TEST_F(ViewerRender, ChangedRectCoversOnlyWhatWasComposedAgain)
{
    auto& v = Open(*path_, 600, 800, 96);
    v.SetZoom(kViewerZoomCustom, 0.5f, -1, -1, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    CRect changed;
    ASSERT_TRUE(v.TakeChangedRect(&changed));
    EXPECT_EQ(changed, CRect(0, 0, 600, 800)); // the first picture is all new
    v.OnTimer();
    EXPECT_FALSE(v.TakeChangedRect(&changed)); // nothing arrived since
    EXPECT_TRUE(changed.IsRectEmpty());

    // A page drawn again changes its own rectangle only.
    CRect page;
    ASSERT_TRUE(v.GetPageRect(0, &page, 0));
    ASSERT_LT(page.bottom, 800);
    v.InvalidatePage(0);
    ASSERT_TRUE(RenderUntilComplete(v));
    ASSERT_TRUE(v.TakeChangedRect(&changed));
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(changed, page));
    EXPECT_EQ(inside, changed) << "changed " << changed.left << "," << changed.top << " " << changed.right << ","
                               << changed.bottom;

    // A scroll moves every pixel.
    v.ScrollBy(0, 40, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    ASSERT_TRUE(v.TakeChangedRect(&changed));
    EXPECT_EQ(changed, CRect(0, 0, 600, 800));
}

TEST_F(ViewerRender, HugePageRendersOnlyTheTilesInView)
{
    QTemporaryDir dir;
    QString huge = MakePdf(dir, "huge.pdf", {ColourPage(1, 14400, 14400)});
    ASSERT_FALSE(huge.isEmpty());
    auto& v = Open(huge, 800, 600, 96);
    v.SetZoom(kViewerZoomCustom, 4.0f, -1, -1, 1); // 76,800 pixels square
    v.GotoPage(0, 0);
    v.SetScrollX(50000);
    v.SetScrollY(50000);
    ASSERT_TRUE(RenderUntilComplete(v));
    auto stats = v.GetStats();
    EXPECT_LE(stats.tiles, 3 * 3);
    EXPECT_LT(stats.cacheBytes, 16 << 20);
    // This part of the page lies inside its large blue rectangle, seen at full resolution.
    IPdfEngineBitmap* surface = v.GetSurface(1);
    ASSERT_TRUE(surface);
    for (QPoint p : {QPoint(1, 1), QPoint(400, 300), QPoint(798, 598)}) {
        QRgb px = surface->Image().pixel(p);
        EXPECT_LT(qRed(px), 10) << p.x() << "," << p.y();
        EXPECT_GT(qBlue(px), 245) << p.x() << "," << p.y();
    }
}

TEST_F(ViewerRender, ThousandsOfPagesTouchOnlyThePagesInView)
{
    QTemporaryDir dir;
    QString many = MakeManyPagesPdf(dir, 5000, 300, 400);
    ASSERT_FALSE(many.isEmpty());
    auto& v = Open(many, 800, 600, 96);
    int extentW = 0, extentH = 0;
    v.GetDocExtent(&extentW, &extentH);
    EXPECT_GT(extentH, 5000 * 400);
    v.SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
    v.GotoPage(4000, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    ASSERT_FALSE(cb_->loaded.empty());
    EXPECT_EQ(cb_->loaded.front(), 4000);
    EXPECT_LE(cb_->loadCalls, 4);
    EXPECT_LE(v.GetStats().displayLists, 4);
    // Render state is held for the pages drawn and those around them, not for every page.
    EXPECT_LE(v.GetStats().pageSlots, 32);
    // The blue square near the page's top left: a real picture, not a blank page.
    IPdfEngineBitmap* surface = v.GetSurface(1);
    CRect r;
    v.GetPageRect(4000, &r, 0);
    const double s = double(r.Width()) / 300.0;
    QRgb px = surface->Image().pixel(r.left + int(70 * s), r.top + int(70 * s));
    EXPECT_LT(qRed(px), 40);
    EXPECT_GT(qBlue(px), 200);
}

TEST_F(ViewerRender, InvalidatedPageIsDrawnAgainAndReleaseMidRenderIsSafe)
{
    auto& v = Open(*path_, 700, 900);
    v.SetZoom(kViewerZoomCustom, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    v.InvalidatePage(0);
    EXPECT_FALSE(v.IsComplete());
    ASSERT_TRUE(RenderUntilComplete(v));
    EXPECT_EQ(v.GetStats().staleTiles, 0);
    ImageDiff d = CompareWithMutool(0, 72);
    EXPECT_LE(d.maxDiff, 40);

    // Released with work queued and under way: the workers stop before the viewer goes.
    v.SetZoom(kViewerZoomCustom, 8.0f, -1, -1, 1);
    v.OnTimer();
    v.OnTimer();
    viewer_.reset();
}

TEST_F(ViewerRender, PageOperationsShowAfterResetAndInvalidate)
{
    auto& v = Open(*path_, 1000, 900);
    v.SetZoom(kViewerZoomCustom, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));

    // A page turned in the document: its picture and its place follow.
    IPdfEngineDocument* doc = doc_->doc;
    IPdfEnginePageOrganizer* organizer = doc->GetPageOrganizer();
    ASSERT_TRUE(organizer);
    ASSERT_TRUE(organizer->SetRotation(0, 1));
    v.InvalidatePage(0);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    CRect r;
    v.GetPageRect(0, &r, 0);
    EXPECT_EQ(r.Width(), 792);
    EXPECT_EQ(r.Height(), 612);
    ImageDiff d = CompareWithMutool(0, 72, 90);
    EXPECT_LE(d.maxDiff, 40);
    EXPECT_LT(d.overTolerance, 0.002);
    ASSERT_TRUE(organizer->SetRotation(0, 0));

    // Pages deleted: after a reset the viewer lays out and draws what is left.
    ASSERT_TRUE(organizer->DeletePages(0, 2));
    organizer->Release();
    cb_->ForgetPages();
    v.ResetPages();
    v.GotoPage(0, 0);
    EXPECT_FALSE(v.GetPageRect(28, &r, 0));
    EXPECT_TRUE(v.GetPageRect(27, &r, 0));
    ASSERT_TRUE(RenderUntilComplete(v));
    // The new first page is the old third one.
    IPdfEngineBitmap* surface = v.GetSurface(1);
    v.GetPageRect(0, &r, 0);
    QImage reference = MutoolRender(*dir_, *path_, 2, 72);
    QRect visible = r.ToQt().intersected(QRect(0, 0, 1000, 900));
    d = CompareImages(surface->Image().copy(visible), reference.copy(visible.translated(-r.left, -r.top)), 8);
    EXPECT_LE(d.maxDiff, 40);
    EXPECT_LT(d.overTolerance, 0.002);
}

// A document read again with the same pages (saved under a new name): the pictures that show
// their pages as they are stand in at once; a page changed since it was drawn, or one whose size
// is not as before, shows white until drawn anew, never its old picture.
TEST_F(ViewerRender, ReadAgainWithTheSamePagesKeepsOnlyCurrentPicturesAsStandIns)
{
    auto& v = Open(*path_, 700, 900);
    v.SetZoom(kViewerZoomCustom, 0.25f, -1, -1, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    auto shown = [&](int page) {
        CRect r;
        EXPECT_TRUE(v.GetPageDisplayRect(page, &r)) << "page " << page + 1 << " is not in view";
        return v.GetSurface(1)->Image().copy(r.ToQt());
    };
    std::vector<QImage> before;
    for (int page = 0; page < 4; ++page)
        before.push_back(shown(page));
    auto white = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 250)
                    return false;
        return true;
    };

    // Page 2 changed and is not drawn again yet; page 3 turns a quarter, so its size changes.
    v.InvalidatePage(1);
    IPdfEnginePageOrganizer* organizer = doc_->doc->GetPageOrganizer();
    ASSERT_TRUE(organizer);
    ASSERT_TRUE(organizer->SetRotation(2, 1));
    organizer->Release();
    cb_->ForgetPages();
    v.ReloadSamePages();
    EXPECT_FALSE(v.IsComplete());
    for (int page : {0, 3}) {
        const ImageDiff d = CompareImages(shown(page), before[size_t(page)], 8);
        EXPECT_LE(d.maxDiff, 8) << "page " << page + 1 << " stands in as it was drawn";
    }
    EXPECT_TRUE(white(shown(1))) << "a changed page shows no old picture";
    const QImage turned = shown(2);
    EXPECT_GT(turned.width(), turned.height());
    EXPECT_TRUE(white(turned)) << "a page of another size has no stand-in";
    ASSERT_TRUE(RenderUntilComplete(v));
    EXPECT_FALSE(white(shown(1)));

    // Fewer pages read: no page keeps a stand-in, the indices may name other pages now.
    organizer = doc_->doc->GetPageOrganizer();
    ASSERT_TRUE(organizer->DeletePages(0, 1));
    organizer->Release();
    cb_->ForgetPages();
    v.ReloadSamePages();
    v.GotoPage(0, 0);
    EXPECT_TRUE(white(shown(0)));
    ASSERT_TRUE(RenderUntilComplete(v));
}

TEST_F(ViewerRender, FitVisibleFillsTheWidthWithTheDrawnContent)
{
    QTemporaryDir dir;
    // Content only in the middle third of the page.
    QString narrow = MakePdf(dir, "narrow.pdf", {"%%MediaBox 0 0 600 800\n0 0 1 rg 200 100 200 600 re f\n"});
    ASSERT_FALSE(narrow.isEmpty());
    auto& v = Open(narrow, 800, 600, 96);
    v.SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v)); // the content's extent is known once the page was drawn
    EXPECT_NEAR(v.GetFitZoom(kViewerZoomFitVisible), 3 * v.GetFitZoom(kViewerZoomFitWidth), 0.1);
    v.SetZoom(kViewerZoomFitVisible, 1.0f, -1, -1, 1);
    EXPECT_EQ(v.GetZoomMode(), kViewerZoomFitVisible);
    CRect r;
    v.GetPageRect(0, &r, 0);
    // The blue band now spans the client between the margins.
    const double left = r.left + r.Width() / 3.0, right = r.left + 2 * r.Width() / 3.0;
    EXPECT_NEAR(left, 18, 4);
    EXPECT_NEAR(right, 800 - 18, 4);
}

TEST_F(ViewerRender, RenderTimerStopsWhileWorkersRunAndRestartsOnTheirResults)
{
    // Drives the viewer the way a view does: a zero-interval timer from RequestRender to
    // CancelRender, nothing else.
    struct TimerCallback : RecordingCallback {
        using RecordingCallback::RecordingCallback;
        QTimer timer;
        void RequestRender() override
        {
            ++requests;
            timer.start(0);
        }
        void CancelRender() override
        {
            ++cancels;
            timer.stop();
        }
    };
    doc_ = OpenPdf(*path_);
    ASSERT_TRUE(doc_->doc);
    auto cb = std::make_unique<TimerCallback>(doc_->doc);
    ViewerPtr v = NewViewer(*cb, 900, 1200, 72);
    int ticks = 0;
    QObject::connect(&cb->timer, &QTimer::timeout, [&] {
        ++ticks;
        v->OnTimer();
    });
    v->SetZoom(kViewerZoomCustom, 2.0f, -1, -1, 1);
    v->GotoPage(0, 0);
    ASSERT_TRUE(vtest::WaitUntil([&] { return v->IsComplete(); }));
    // A last batch of results may still have its tick queued; after it the timer rests.
    EXPECT_TRUE(vtest::WaitUntil([&] { return !cb->timer.isActive(); }));
    // One tick per batch of results, not a spin while the workers render.
    EXPECT_LT(ticks, 60);
    v.reset();
}

// A paused viewer (its tab behind another) stops its work at once, starts none, lets go of its
// recorded pages and keeps only the pictures in view; resumed, it draws what is missing. Released
// while paused with work stopped mid-way, its workers end before it goes.
TEST_F(ViewerRender, APausedViewerStopsItsWorkLetsGoOfItsListsAndDrawsAgainOnceResumed)
{
    auto& v = Open(*path_, 600, 800);
    v.SetZoom(kViewerZoomCustom, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    v.OnViewSettled();
    ASSERT_TRUE(RenderUntilIdle(v));
    ASSERT_GT(v.GetStats().displayLists, 0);
    const int64_t drawn = v.GetStats().cacheBytes;

    v.SetPaused(1);
    EXPECT_TRUE(v.GetStats().paused);
    EXPECT_EQ(v.GetStats().displayLists, 0);
    EXPECT_EQ(v.GetStats().jobs, 0);
    EXPECT_GT(v.GetStats().cacheBytes, 0) << "the pictures in view stay";
    EXPECT_LE(v.GetStats().cacheBytes, drawn);
    // Moved and changed while paused: nothing is recorded or drawn.
    v.SetZoom(kViewerZoomCustom, 2.0f, -1, -1, 1);
    v.InvalidatePage(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.OnTimer(), 0);
        v.OnViewSettled();
    }
    EXPECT_EQ(v.GetStats().jobs, 0);
    EXPECT_EQ(v.GetStats().displayLists, 0);
    EXPECT_FALSE(v.IsComplete());

    const int requests = cb_->requests;
    v.SetPaused(0);
    EXPECT_GT(cb_->requests, requests) << "resumed, the view asks to be drawn";
    v.GotoPage(0, 0);
    ASSERT_TRUE(RenderUntilComplete(v));
    EXPECT_EQ(v.GetStats().staleTiles, 0);
    EXPECT_LE(CompareWithMutool(0, 144).maxDiff, 40);

    // Paused mid-way at a large zoom, then released: the stopped work ends with the viewer.
    v.SetZoom(kViewerZoomCustom, 8.0f, -1, -1, 1);
    v.OnTimer();
    v.SetPaused(1);
    EXPECT_EQ(v.GetStats().jobs, 0);
    viewer_.reset();
}
