// The viewer's zoom, scrolling and navigation on a real document: fit modes, zoom around the
// pointer, scroll limits, go-to operations with their history, layouts, rotation, thumbnails.
#include "engine/mupdf/viewer/ViewerHistory.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include <gtest/gtest.h>

using namespace vtest::viewer;

namespace {

class ViewerNavigation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        std::vector<QString> pages;
        for (int i = 0; i < 6; ++i)
            pages.push_back(ColourPage(i));
        path_ = new QString(MakePdf(*dir_, "six.pdf", pages));
    }
    static void TearDownTestSuite()
    {
        delete path_;
        delete dir_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(vtest::HaveTool("mutool"));
        ASSERT_FALSE(path_->isEmpty());
        doc_ = OpenPdf(*path_);
        ASSERT_TRUE(doc_->doc);
        cb_ = std::make_unique<RecordingCallback>(doc_->doc);
    }
    void TearDown() override
    {
        viewer_.reset();
        cb_.reset();
        doc_.reset();
        EXPECT_EQ(messages_.Take(), std::vector<std::string>{});
    }
    EngineMessages messages_;
    vorel::viewer::MuViewer& Make(int w, int h, int dpi = 96, int thumbnails = 0)
    {
        viewer_ = NewViewer(*cb_, w, h, dpi, thumbnails);
        return *viewer_;
    }
    CRect Rect(int page)
    {
        CRect r;
        viewer_->GetPageRect(page, &r, 0);
        return r;
    }
    // The page under a client point and the point's place on it as fractions of the page.
    int PageUnder(int x, int y, double& fx, double& fy)
    {
        for (int i = 0; i < 6; ++i) {
            CRect r = Rect(i);
            if (r.PtInRect({x, y})) {
                fx = double(x - r.left) / r.Width();
                fy = double(y - r.top) / r.Height();
                return i;
            }
        }
        return -1;
    }

    static QTemporaryDir* dir_;
    static QString* path_;
    std::unique_ptr<DocHandle> doc_;
    std::unique_ptr<RecordingCallback> cb_;
    ViewerPtr viewer_;
};

QTemporaryDir* ViewerNavigation::dir_ = nullptr;
QString* ViewerNavigation::path_ = nullptr;

} // namespace

TEST_F(ViewerNavigation, FitModesSizeTheCurrentPageToTheClient)
{
    auto& v = Make(800, 600);
    v.GotoPage(0, 0);
    v.SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
    CRect r = Rect(0);
    EXPECT_EQ(v.GetZoomMode(), kViewerZoomFitWidth);
    EXPECT_FLOAT_EQ(v.GetZoom(), v.GetFitZoom(kViewerZoomFitWidth));
    // Centred, with the same margin on both sides, and no horizontal scrolling needed.
    EXPECT_NEAR(r.left, 800 - r.right, 1);
    int docW = 0, docH = 0;
    v.GetDocExtent(&docW, &docH);
    EXPECT_LE(docW, 800);
    EXPECT_EQ(r.top, r.left); // the first page starts one margin below the top

    // A fit mode follows the client's size.
    v.SetClientSize(1000, 600);
    EXPECT_NEAR(Rect(0).Width(), 1000 - 2 * 18, 1);
    EXPECT_EQ(v.GetZoomMode(), kViewerZoomFitWidth);
    v.SetClientSize(800, 600);

    v.SetZoom(kViewerZoomFitPage, 1.0f, -1, -1, 1);
    r = Rect(0);
    EXPECT_LE(r.Height(), 600 - 2 * 8);
    EXPECT_GE(r.Height(), 600 - 2 * 18 - 1);
    EXPECT_LT(v.GetFitZoom(kViewerZoomFitPage), v.GetFitZoom(kViewerZoomFitWidth));

    v.SetZoom(kViewerZoomFitHeight, 1.0f, -1, -1, 1);
    EXPECT_NEAR(v.GetZoom(), v.GetFitZoom(kViewerZoomFitPage), 1e-6); // a portrait page is height-bound

    v.SetZoom(kViewerZoomActualSize, 3.0f, -1, -1, 1);
    EXPECT_EQ(Rect(0).Width(), 816); // 612 pt at 96 dpi; the factor is ignored
    EXPECT_EQ(v.GetZoomMode(), kViewerZoomActualSize);

    // Out-of-range custom factors are held to the limits.
    v.SetZoom(kViewerZoomCustom, 1e6f, -1, -1, 1);
    EXPECT_FLOAT_EQ(v.GetZoom(), 64.0f);
    v.SetZoom(kViewerZoomCustom, 1e-6f, -1, -1, 1);
    EXPECT_FLOAT_EQ(v.GetZoom(), 0.01f);
}

TEST_F(ViewerNavigation, ZoomKeepsThePagePointUnderThePointer)
{
    struct Case {
        float from, to;
        int scrollY, x, y;
    };
    const Case cases[] = {
        {1.0f, 2.0f, 300, 100, 100}, {1.0f, 4.0f, 1000, 700, 500}, {2.0f, 1.5f, 2500, 400, 300},
        {0.5f, 3.0f, 900, 420, 380}, {3.0f, 2.9f, 9000, 10, 590},
    };
    auto& v = Make(800, 600);
    for (const Case& c : cases) {
        v.SetZoom(kViewerZoomCustom, c.from, -1, -1, 1);
        v.SetScrollX(200);
        v.SetScrollY(c.scrollY);
        double fx = 0, fy = 0;
        int page = PageUnder(c.x, c.y, fx, fy);
        ASSERT_GE(page, 0) << c.from << "->" << c.to;
        v.SetZoom(kViewerZoomCustom, c.to, c.x, c.y, 1);
        CRect r = Rect(page);
        EXPECT_NEAR(r.left + fx * r.Width(), c.x, 1.5) << c.from << "->" << c.to;
        EXPECT_NEAR(r.top + fy * r.Height(), c.y, 1.5) << c.from << "->" << c.to;
    }
}

TEST_F(ViewerNavigation, ScrollingStopsAtTheDocumentEdges)
{
    auto& v = Make(800, 600);
    v.SetZoom(kViewerZoomActualSize, 1.0f, -1, -1, 1);
    int docW = 0, docH = 0;
    v.GetDocExtent(&docW, &docH);
    ASSERT_GT(docW, 800);
    v.ScrollBy(1 << 20, 1 << 20, 0);
    EXPECT_EQ(v.GetScrollX(), docW - 800);
    EXPECT_EQ(v.GetScrollY(), docH - 600);
    v.ScrollBy(-(1 << 21), -(1 << 21), 0);
    EXPECT_EQ(v.GetScrollX(), 0);
    EXPECT_EQ(v.GetScrollY(), 0);
    v.SetScrollY(-5);
    EXPECT_EQ(v.GetScrollY(), 0);
    v.SetScrollY(docH);
    EXPECT_EQ(v.GetScrollY(), docH - 600);

    // Narrower than the client: centred, and there is nothing to scroll sideways.
    v.SetZoom(kViewerZoomFitPage, 1.0f, -1, -1, 1);
    v.ScrollBy(50, 0, 0);
    EXPECT_EQ(v.GetScrollX(), 0);
    CRect r = Rect(0);
    EXPECT_NEAR(r.left, 800 - r.right, 1);

    // A scroll asks for a render; a scroll that goes nowhere does not.
    v.SetScrollY(0);
    int before = cb_->requests;
    v.ScrollBy(0, -10, 0);
    EXPECT_EQ(cb_->requests, before);
    v.ScrollBy(0, 10, 0);
    EXPECT_EQ(cb_->requests, before + 1);
}

TEST_F(ViewerNavigation, GoToOperationsAndTheirHistory)
{
    auto& v = Make(800, 600);
    v.SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
    v.GotoPage(0, 0);
    const int margin = Rect(0).top;
    EXPECT_EQ(v.GetScrollY(), 0);
    // A page reached by go-to starts near the top, with the page above out of view.
    auto expectAtTop = [&](int page) {
        CRect shown;
        EXPECT_TRUE(v.GetPageDisplayRect(page, &shown)) << page;
        EXPECT_GE(Rect(page).top, 0) << page;
        EXPECT_LE(Rect(page).top, margin) << page;
        EXPECT_FALSE(v.GetPageDisplayRect(page - 1, &shown)) << page;
        EXPECT_TRUE(shown.IsRectEmpty());
    };
    v.GotoPage(3, 0);
    expectAtTop(3);
    const int atThree = v.GetScrollY();
    v.GotoPagePoint(5, 0, 0);
    expectAtTop(5);

    EXPECT_TRUE(v.CanGoBack());
    v.GoBack();
    EXPECT_EQ(v.GetScrollY(), atThree);
    v.GoBack();
    EXPECT_EQ(v.GetScrollY(), 0);
    EXPECT_FALSE(v.CanGoBack());
    EXPECT_TRUE(v.CanGoForward());
    v.GoForward();
    EXPECT_EQ(v.GetScrollY(), atThree);

    // A saved position: the page point (100, 700), origin bottom left, at the client's top left.
    v.RestorePosition(2, kViewerPositionPagePoint, 100.f, 700.f, 1.5f, 0);
    EXPECT_FLOAT_EQ(v.GetZoom(), 1.5f);
    EXPECT_EQ(v.GetZoomMode(), kViewerZoomCustom);
    CRect r = Rect(2);
    EXPECT_NEAR(r.left + 100.0 / 612 * r.Width(), 0, 1.0);
    EXPECT_NEAR(r.top + (792 - 700.0) / 792 * r.Height(), 0, 1.0);
    // An extra naming a fit mode wins over the stored factor.
    v.RestorePosition(1, kViewerPositionPageTop, 0, 0, 3.0f, kViewerZoomFitWidth);
    EXPECT_EQ(v.GetZoomMode(), kViewerZoomFitWidth);
    expectAtTop(1);
    // Out-of-range pages are ignored.
    int y = v.GetScrollY();
    v.GotoPage(6, 0);
    v.RestorePosition(-1, 1, 0, 0, 1, 0);
    EXPECT_EQ(v.GetScrollY(), y);
}

TEST_F(ViewerNavigation, LayoutModesAndViewRotation)
{
    auto& v = Make(1000, 700);
    v.SetZoom(kViewerZoomCustom, 0.5f, -1, -1, 1);
    v.SetPageLayout(kViewerColumns, 2);
    int option = 0;
    EXPECT_EQ(v.GetPageLayout(&option), kViewerColumns);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(v.GetColumnCount(), 2);
    EXPECT_EQ(Rect(1).top, Rect(0).top);
    EXPECT_GT(Rect(1).left, Rect(0).right);
    EXPECT_GT(Rect(2).top, Rect(0).bottom);

    v.SetPageLayout(kViewerSinglePage, 0);
    v.GotoPage(4, 0);
    CRect r;
    EXPECT_TRUE(v.GetPageRect(4, &r, 0));
    EXPECT_FALSE(v.GetPageRect(3, &r, 0));
    EXPECT_FALSE(v.GetPageRect(5, &r, 0));

    v.SetPageLayout(kViewerContinuous, 1);
    v.SetViewRotation(1);
    r = Rect(0);
    EXPECT_NEAR(double(r.Width()) / r.Height(), 792.0 / 612.0, 0.01);
    v.SetViewRotation(2);
    r = Rect(0);
    EXPECT_NEAR(double(r.Width()) / r.Height(), 612.0 / 792.0, 0.01);
}

TEST_F(ViewerNavigation, ThumbnailModeLaysOutAGridWithNumberBands)
{
    auto& v = Make(300, 600, 96, 1);
    v.SetZoom(kViewerZoomCustom, 0.125f, -1, -1, 1);
    v.GotoPage(0, 0);
    EXPECT_EQ(v.GetColumnCount(), 2);
    for (int i = 0; i < 6; ++i) {
        CRect page, cell;
        ASSERT_TRUE(v.GetPageRect(i, &page, 0));
        ASSERT_TRUE(v.GetPageRect17(i, &cell));
        EXPECT_TRUE(cell.left < page.left && cell.right > page.right && cell.top < page.top) << i;
        EXPECT_GE(cell.bottom - page.bottom, 20) << i; // room for the page number
    }
    // Going to a thumbnail in view keeps the position; one out of view is brought in.
    v.SetClientSize(300, 300);
    v.GotoPage(1, 0);
    EXPECT_EQ(v.GetScrollY(), 0);
    v.GotoPage(5, 0);
    CRect cell;
    v.GetPageRect17(5, &cell);
    EXPECT_GT(v.GetScrollY(), 0);
    EXPECT_GE(cell.top, 0);
    EXPECT_LE(cell.bottom, 300);
    // Growing the client adds columns.
    v.SetClientSize(700, 600);
    EXPECT_GT(v.GetColumnCount(), 2);
}

TEST(ViewerHistoryList, BackAndForwardKeepTheirOrderDropDuplicatesAndStayBounded)
{
    using vorel::viewer::ViewerHistory;
    using vorel::viewer::ViewerPosition;
    auto at = [](int page, double fy = 0) {
        ViewerPosition p;
        p.page = page;
        p.fy = fy;
        return p;
    };
    ViewerHistory h;
    ViewerPosition to;
    EXPECT_FALSE(h.Back(at(0), to));
    h.Push(at(1));
    h.Push(at(1)); // a jump from where the last one started adds no step
    h.Push(at(2, 0.5));
    h.Push(at(3));
    ASSERT_TRUE(h.Back(at(9), to));
    EXPECT_EQ(to.page, 3);
    ASSERT_TRUE(h.Back(at(3), to));
    EXPECT_EQ(to.page, 2);
    EXPECT_DOUBLE_EQ(to.fy, 0.5);
    ASSERT_TRUE(h.Forward(at(2), to));
    EXPECT_EQ(to.page, 3);
    ASSERT_TRUE(h.Forward(at(3), to));
    EXPECT_EQ(to.page, 9); // where the first step back started
    EXPECT_FALSE(h.CanGoForward());

    // A new jump drops the way forward.
    ASSERT_TRUE(h.Back(at(9), to));
    h.Push(at(3));
    EXPECT_FALSE(h.CanGoForward());

    // The oldest steps go first once the list is full.
    ViewerHistory full;
    for (int i = 0; i < ViewerHistory::kMaxSteps + 10; ++i)
        full.Push(at(i));
    int steps = 0, last = -1;
    while (full.Back(at(1000), to)) {
        last = to.page;
        ++steps;
    }
    EXPECT_EQ(steps, ViewerHistory::kMaxSteps);
    EXPECT_EQ(last, 10);
}
