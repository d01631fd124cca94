// Page layout geometry of the viewer: rectangles per layout mode, rotation and zoom, fit zooms,
// and the band query that replaces per-frame walks over every page.
#include "engine/ViewerLayout.h"

#include <gtest/gtest.h>

#include <random>

using namespace vorel::viewer;

namespace {

LayoutParams Params(int mode, int option, int clientW, int clientH, double scale = 1.0, int rotation = 0)
{
    LayoutParams p;
    p.mode = mode;
    p.option = option;
    p.clientWidth = clientW;
    p.clientHeight = clientH;
    p.scaleX = p.scaleY = scale;
    p.rotation = rotation;
    return p;
}

ViewerLayout Letters(int n)
{
    ViewerLayout l;
    l.SetPages(std::vector<PageSizePt>(size_t(n), PageSizePt{612, 792}));
    return l;
}

} // namespace

TEST(ViewerLayout, RectanglesPerLayoutMode)
{
    struct Case {
        const char* name;
        int mode, option, rotation, page;
        DocRect expected;
        int64_t docW, docH;
    };
    // margin 8, gap 8, Letter pages at 1 px/pt.
    const Case cases[] = {
        {"continuous first", 1, 1, 0, 0, {8, 8, 620, 800}, 628, 8 + 3 * 792 + 2 * 8 + 8},
        {"continuous third", 1, 1, 0, 2, {8, 8 + 2 * 800, 620, 8 + 2 * 800 + 792}, 628, 2408},
        {"rotated quarter", 1, 1, 1, 1, {8, 8 + 620, 800, 8 + 620 + 612}, 808, 8 + 3 * 612 + 16 + 8},
        {"facing left", 3, 2, 0, 2, {8, 808, 620, 1600}, 8 + 612 + 8 + 612 + 8, 8 + 792 + 8 + 792 + 8},
        {"facing right", 3, 2, 0, 1, {628, 8, 1240, 800}, 1248, 1608},
        {"single page shows only the focus", 0, 0, 0, 0, {8, 8, 620, 800}, 628, 808},
    };
    for (const Case& c : cases) {
        ViewerLayout l = Letters(3);
        l.Build(Params(c.mode, c.option, 400, 300, 1.0, c.rotation));
        EXPECT_EQ(l.PageRect(c.page), c.expected) << c.name;
        EXPECT_EQ(l.DocWidth(), c.docW) << c.name;
        EXPECT_EQ(l.DocHeight(), c.docH) << c.name;
    }
}

TEST(ViewerLayout, SinglePageLaysOutOnlyTheFocusPage)
{
    ViewerLayout l = Letters(5);
    LayoutParams p = Params(0, 0, 400, 300);
    p.focusPage = 3;
    l.Build(p);
    EXPECT_TRUE(l.IsLaidOut(3));
    EXPECT_FALSE(l.IsLaidOut(2));
    EXPECT_FALSE(l.IsLaidOut(4));
    EXPECT_TRUE(l.PageRect(2).IsEmpty());
    EXPECT_EQ(l.PageRect(3).top, 8);
}

TEST(ViewerLayout, MixedSizesAreCentredInTheirColumn)
{
    ViewerLayout l;
    l.SetPages({{612, 792}, {300, 400}, {842, 595}});
    l.Build(Params(1, 1, 2000, 2000));
    // The widest page sets the document width; narrower pages sit in its middle.
    EXPECT_EQ(l.DocWidth(), 842 + 16);
    DocRect small = l.PageRect(1);
    EXPECT_EQ(small.left, 8 + (842 - 300) / 2);
    EXPECT_EQ(small.Width(), 300);
    // The document is smaller than the client, so it is centred there.
    EXPECT_EQ(l.ClientOffsetX(), (2000 - l.DocWidth()) / 2);
    EXPECT_EQ(l.ClientOffsetY(), (2000 - l.DocHeight()) / 2);
}

TEST(ViewerLayout, FitZoomsMakeThePageFillTheClient)
{
    ViewerLayout l = Letters(4);
    const double dpi = 96;
    l.Build(Params(1, 1, 1000, 700));
    double fw = l.FitWidthZoom(0, dpi);
    l.Build(Params(1, 1, 1000, 700, fw * dpi / 72));
    EXPECT_NEAR(double(l.PageRect(0).Width()), 1000 - 16, 1.0);

    double fp = l.FitPageZoom(0, dpi, dpi);
    l.Build(Params(1, 1, 1000, 700, fp * dpi / 72));
    EXPECT_NEAR(double(l.PageRect(0).Height()), 700 - 16, 1.0);
    EXPECT_LE(l.PageRect(0).Width(), 1000 - 16);

    // Facing pages: two columns and the gap between them share the width.
    l.Build(Params(3, 2, 1000, 700));
    double f2 = l.FitWidthZoom(0, dpi);
    l.Build(Params(3, 2, 1000, 700, f2 * dpi / 72));
    EXPECT_NEAR(double(l.DocWidth()), 1000, 2.0);

    // A quarter turn makes the page's height the width to fit.
    l.Build(Params(1, 1, 1000, 700, 1.0, 1));
    EXPECT_NEAR(l.FitWidthZoom(0, dpi), (1000.0 - 16) / (792 * dpi / 72), 1e-9);
}

TEST(ViewerLayout, BandQueryMatchesABruteForceScan)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(50, 1500);
    std::vector<PageSizePt> pages(400);
    for (auto& p : pages)
        p = {size(rng), size(rng)};
    for (int mode : {1, 3}) {
        ViewerLayout l;
        l.SetPages(pages);
        l.Build(Params(mode, 3, 900, 700, 0.37));
        std::uniform_int_distribution<int64_t> pos(-100, l.DocHeight() + 100);
        std::vector<int> got;
        for (int trial = 0; trial < 200; ++trial) {
            int64_t a = pos(rng), b = a + 1 + pos(rng) % 900;
            l.PagesInBand(a, b, got);
            std::vector<int> want;
            for (int i = 0; i < l.PageCount(); ++i) {
                DocRect r = l.PageRect(i);
                if (r.bottom > a && r.top < b)
                    want.push_back(i);
            }
            ASSERT_EQ(got, want) << "mode " << mode << " band " << a << ".." << b;
        }
    }
}

TEST(ViewerLayout, NearestPageFindsThePageUnderAPointOrBelowAGap)
{
    ViewerLayout l = Letters(6);
    l.Build(Params(3, 2, 400, 300));
    EXPECT_EQ(l.NearestPage(100, 100), 0);
    EXPECT_EQ(l.NearestPage(700, 100), 1);
    EXPECT_EQ(l.NearestPage(700, 803), 3);   // in the gap below row 0: the row below
    EXPECT_EQ(l.NearestPage(-50, 99999), 4); // below the document: last row, nearest column
    EXPECT_EQ(l.NearestPage(622, 10), 0);    // in the gap between columns: nearer the left page
}

TEST(ViewerLayout, ThumbnailGridFillsTheClientWidth)
{
    ViewerLayout l = Letters(10);
    LayoutParams p = Params(1, 1, 700, 500, 0.125 * 96 / 72);
    p.thumbnails = true;
    p.gap = 16;
    p.margin = 16;
    p.labelHeight = 24;
    l.Build(p);
    // 612 pt at 1/8 of 96 dpi is 102 px; (700 - 32 + 16) / (102 + 16) = 5 columns.
    EXPECT_EQ(l.Columns(), 5);
    DocRect page = l.PageRect(6), cell = l.CellRect(6);
    EXPECT_EQ(l.RowOfPage(6), 1);
    EXPECT_TRUE(cell.left < page.left && cell.right > page.right);
    EXPECT_GE(cell.bottom - page.bottom, 24); // the number band lies below the page image
    EXPECT_EQ(l.ClientOffsetY(), 0);
}

TEST(ViewerLayout, ThousandsOfHugePagesStayInSixtyFourBits)
{
    ViewerLayout l;
    l.SetPages(std::vector<PageSizePt>(5000, PageSizePt{14400, 14400}));
    l.Build(Params(1, 1, 1000, 800, 64 * 96.0 / 72));
    EXPECT_GT(l.DocHeight(), int64_t(1) << 32);
    std::vector<int> got;
    DocRect last = l.PageRect(4999);
    l.PagesInBand(last.top + 10, last.top + 810, got);
    EXPECT_EQ(got, std::vector<int>{4999});
}

TEST(ViewerLayout, ThumbnailsOfExtremePageSizesStayClickableAndInsideTheClient)
{
    // 1/4 of 96 dpi, a 500-pixel client, 16-pixel margins and gaps, a 24-pixel smallest side.
    struct Case {
        PageSizePt page;
        int64_t width, height; // the page image in pixels
    };
    const Case cases[] = {
        {{612, 792}, 204, 264},     // an ordinary page keeps the common scale
        {{1, 1}, 24, 24},           // grown until its longer side can be pointed at
        {{1, 2}, 12, 24},           // keeping its shape
        {{14400, 14400}, 344, 344}, // shrunk into the client (400 less margins and the number band)
        {{14400, 200}, 468, 6},     // to its width
        {{200, 14400}, 5, 344},     // to its height
    };
    for (const Case& c : cases) {
        ViewerLayout l;
        l.SetPages({PageSizePt{612, 792}, c.page});
        LayoutParams p = Params(1, 1, 500, 400, 0.25 * 96 / 72);
        p.thumbnails = true;
        p.gap = p.margin = 16;
        p.labelHeight = 24;
        p.minThumbSide = 24;
        l.Build(p);
        const DocRect r = l.PageRect(1);
        EXPECT_EQ(r.Width(), c.width) << c.page.width << "x" << c.page.height;
        EXPECT_EQ(r.Height(), c.height) << c.page.width << "x" << c.page.height;
        EXPECT_LE(l.DocWidth(), 500) << c.page.width << "x" << c.page.height;
        EXPECT_LE(r.Height() + 2 * 16 + 24, 400) << c.page.width << "x" << c.page.height;
        EXPECT_NEAR(l.PageFactor(1) * c.page.width * p.scaleX, double(c.width), 1.0);
        EXPECT_EQ(l.PageRect(0).Width(), 204); // the others keep the common scale
    }
}
