// Sheet geometry: fitting and centring on a sheet with uneven margins, turning pages, the paper for
// a page, and inputs without room.
#include "PrintTestSupport.h"

#include "print/PrintUnits.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

void Prepare(JobFixture& f)
{
    f.job.PreparePageList();
    f.job.SetPageSizes();
    f.job.AutoRotate();
    f.job.ComputePrintScales();
}

void UseGrid(CPrintOptions& o, int columns, int rows)
{
    o.SetLayout(kLayoutMultiple);
    o.m_nColumns = columns;
    o.m_nRows = rows;
}

TEST(Placement, FourUpFitsAndCentresOnTheRealPrintableArea)
{
    JobFixture f(QList<QSize>(4, QSize(612, 792)));
    UseGrid(f.options, 2, 2);
    const DeviceMetrics m = A4WithUnevenMargins(600);
    f.job.SetDeviceMetrics(m);
    Prepare(f);
    const std::vector<CRect> rects = f.job.PlaceSheet(0);
    ASSERT_EQ(rects.size(), 4u);
    const int p = m.printable.width(), q = m.printable.height();
    CRect all = rects[0];
    const CSize cell = f.job.GetCellSize(0);
    for (const CRect& r : rects) {
        EXPECT_LE(r.Width(), cell.cx);
        EXPECT_LE(r.Height(), cell.cy);
        EXPECT_GT(r.Width(), 0);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, p);
        EXPECT_LE(r.bottom, q);
        EXPECT_EQ(r.Width(), rects[0].Width());
        EXPECT_EQ(r.Height(), rects[0].Height());
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    // Reading order, no overlaps.
    EXPECT_LE(rects[0].right, rects[1].left);
    EXPECT_LE(rects[0].bottom, rects[2].top);
    EXPECT_EQ(rects[0].top, rects[1].top);
    EXPECT_EQ(rects[0].left, rects[2].left);
    // The group is centred on the printable area (not on the sheet less twice one margin).
    EXPECT_NEAR((all.left + all.right) / 2.0, p / 2.0, 1.0);
    EXPECT_NEAR((all.top + all.bottom) / 2.0, q / 2.0, 1.0);
    // Fit: the tighter direction is filled up to the margins.
    const int mx = f.job.GetMarginXPixels(), my = f.job.GetMarginYPixels();
    EXPECT_TRUE(std::abs(all.Width() - (p - 2 * mx)) <= 2 || std::abs(all.Height() - (q - 2 * my)) <= 2);
    // The same rectangles one entry at a time.
    for (int i = 0; i < 4; ++i) {
        const CRect r = f.job.GetPlacementRect(i);
        EXPECT_EQ(r.left, rects[i].left);
        EXPECT_EQ(r.bottom, rects[i].bottom);
    }
}

TEST(Placement, SmallerPageIsCentredInItsCell)
{
    JobFixture f({QSize(612, 792), QSize(612, 792), QSize(306, 396), QSize(612, 792)});
    UseGrid(f.options, 2, 2);
    f.options.SetLayout(kLayoutCustomScale); // every page at 100 %, so the third stays smaller
    f.options.m_bMultiple = 1;
    f.job.SetDeviceMetrics(A4WithUnevenMargins(300));
    Prepare(f);
    const std::vector<CRect> r = f.job.PlaceSheet(0);
    EXPECT_NEAR((r[2].left + r[2].right) / 2.0, (r[0].left + r[0].right) / 2.0, 1.0);
    EXPECT_NEAR((r[2].top + r[2].bottom) / 2.0 - (r[0].top + r[0].bottom) / 2.0, r[0].Height() + f.job.GetGapYPixels(),
                1.0);
    EXPECT_EQ(r[2].Width(), PointsToPixels(306, 300));
}

TEST(Placement, AutoRotateTurnsPagesAcrossTheirArea)
{
    struct Case {
        int columns, rows; // 0: no grid
        QSize page;
        int extra;
        int rotation;
    } cases[] = {
        {0, 0, {842, 595}, 0, 3},                           // landscape page, portrait sheet
        {0, 0, {595, 842}, 0, 0}, {0, 0, {842, 595}, 1, 1}, // a chosen turn stops auto-rotate
        {1, 2, {612, 792}, 0, 3},                           // cells half the sheet's height lie landscape
        {1, 2, {792, 612}, 0, 0}, {2, 1, {612, 792}, 0, 0}, // cells half its width stay upright
        {2, 1, {792, 612}, 0, 3},
    };
    for (const auto& c : cases) {
        JobFixture f({c.page, c.page});
        if (c.columns)
            UseGrid(f.options, c.columns, c.rows);
        f.options.m_nExtraRotation = c.extra;
        f.job.SetDeviceMetrics(A4WithUnevenMargins(300));
        Prepare(f);
        const CPrintPageEntry& e = *f.options.m_arrPages[0];
        EXPECT_EQ(e.m_nRotation, c.rotation) << c.columns << "x" << c.rows << " " << c.page.width();
        const bool turned = c.rotation % 2 == 1;
        EXPECT_EQ(e.m_fWidth, turned ? c.page.height() : c.page.width());
    }
}

TEST(Placement, ScalesPerLayoutAndPagesWithoutRoom)
{
    JobFixture f({QSize(306, 396), QSize(14400, 14400)});
    const DeviceMetrics m = A4WithUnevenMargins(600);
    f.job.SetDeviceMetrics(m);
    f.options.SetLayout(kLayoutShrink);
    Prepare(f);
    EXPECT_DOUBLE_EQ(f.options.m_arrPages[0]->m_dScale, 1.0); // shrink never enlarges
    EXPECT_LT(f.options.m_arrPages[1]->m_dScale, 0.1);
    f.options.SetLayout(kLayoutFit);
    f.job.ComputePrintScales();
    EXPECT_GT(f.options.m_arrPages[0]->m_dScale, 1.5);
    f.options.SetLayout(kLayoutCustomScale);
    for (double scale : {0.001, 8.0}) {
        f.options.m_dScale = scale;
        f.job.ComputePrintScales();
        EXPECT_DOUBLE_EQ(f.options.m_arrPages[1]->m_dScale, scale);
        const CRect r = f.job.GetPlacementRect(1);
        EXPECT_GE(r.Width(), 0);
        EXPECT_LE(r.Width(), 480000 * 8);
    }

    // Margins wider than the sheet: no room, scale 0, and the caller hears of it.
    DeviceMetrics tiny = m;
    tiny.printable = QRect(0, 0, 10, 10);
    f.options.SetLayout(kLayoutFit);
    f.options.m_fMarginX = 1.0f;
    f.job.SetDeviceMetrics(tiny);
    EXPECT_EQ(f.job.ComputePrintScales(), 2);
    EXPECT_EQ(f.options.m_arrPages[0]->m_dScale, 0.0);
}

TEST(Placement, ZeroSizedPagesAndDensestGridsStayDefined)
{
    JobFixture f({QSize(0, 0), QSize(612, 792)});
    UseGrid(f.options, 99, 99);
    for (int dpi : {72, 2400}) {
        f.job.SetDeviceMetrics(A4WithUnevenMargins(dpi));
        Prepare(f);
        // A 99 x 99 grid's gaps alone are wider than A4: nothing fits, nothing divides by zero.
        EXPECT_EQ(f.options.m_arrPages[1]->m_dScale, 0.0);
        EXPECT_EQ(f.job.GetSheetCount(), 1);
        const CRect r = f.job.GetPlacementRect(0);
        EXPECT_EQ(r.Width(), 0);
    }
}

TEST(Placement, PaperForAPage)
{
    const auto& papers = StandardPapers();
    double distance = -1;
    EXPECT_EQ(ChoosePaperForPage(papers, 595, 842, &distance), 9);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(ChoosePaperForPage(papers, 842, 595, &distance), 9); // either orientation
    EXPECT_EQ(ChoosePaperForPage(papers, 612, 792, &distance), 1);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(ChoosePaperForPage(papers, 2000, 3000), 66); // larger than all: the nearest smaller, A2
    EXPECT_EQ(ChoosePaperForPage(papers, 500, 700), 13);   // the nearest larger: B5 (JIS)
    EXPECT_EQ(ChoosePaperForPage({}, 595, 842), -1);
    EXPECT_EQ(ChoosePaperForPage(papers, 0, 0), 11); // nothing to print still gets the smallest paper
    const std::vector<PrintPaper> onlyA4{{9, 210, 297}};
    EXPECT_EQ(ChoosePaperForPage(onlyA4, 400, 500), 9);
    EXPECT_EQ(ChoosePaperForPage(onlyA4, 1000, 1000), 9);

    // Codes map to the Qt sizes both ways; B4 and B5 are the JIS sizes.
    for (const auto& p : papers)
        EXPECT_EQ(PaperCodeForPageSize(PageSizeForPaperCode(p.code)), p.code) << p.code;
    EXPECT_EQ(PageSizeForPaperCode(12).id(), QPageSize::JisB4);
    EXPECT_EQ(PageSizeForPaperCode(13).id(), QPageSize::JisB5);
    EXPECT_FALSE(PageSizeForPaperCode(256).isValid());

    // Through the job, the choice is kept per page in the document source.
    JobFixture f({QSize(612, 792), QSize(595, 842)});
    EXPECT_EQ(f.job.ChoosePaperForPage(papers, 1), 9);
    EXPECT_EQ(f.source.GetPaperSize(1), 9);
    EXPECT_EQ(f.source.GetPaperSize(0), -1);
}

} // namespace
