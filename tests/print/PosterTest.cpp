// Posters: tile counts, tiles that together show the whole page, and the marks and labels drawn on
// them.
#include "PrintTestSupport.h"

#include "print/PrintUnits.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace printtest;

namespace {

// A sheet whose printable part is exactly `printableWidth` pixels wide.
DeviceMetrics Sheet(int dpi, int printableWidth, int printableHeight)
{
    // The left margin is a tenth of an inch and the top one an eighth; the sheet adds twice that
    // to the printable size. At 150 dpi with 1200 x 1600 printable pixels, the offsets are 15 and
    // 18 and the sheet is 1230 x 1637 after integer division.
    DeviceMetrics m;
    m.dpiX = m.dpiY = dpi;
    m.printable = QRect(dpi / 10, dpi / 8, printableWidth, printableHeight);
    m.sheetWidth = printableWidth + dpi / 5;
    m.sheetHeight = printableHeight + dpi / 4;
    return m;
}

// Takes a one-page fixture through the steps that lead to its tiles. Overlap, marks, labels and
// scale must be set before the call, because the tiles are computed here from the options as they
// stand.
void PreparePoster(JobFixture& f, const DeviceMetrics& m)
{
    f.options.SetLayout(kLayoutPoster);
    f.job.SetDeviceMetrics(m);
    f.job.PreparePageList();
    f.job.SetPageSizes();
    f.job.ComputeAllPosterTiles();
    f.job.ComputePrintScales();
    f.job.GetSheetCount();
}

TEST(Poster, TileCounts)
{
    // 1200 px at 150 dpi is 576 points: the page is exactly two printable widths wide.
    const DeviceMetrics m = Sheet(150, 1200, 1600);
    // The page is 1152 points wide, exactly twice 576, so the first case sits right on the limit
    // for two columns. Cut marks or an overlap leave less of each sheet for new content, and
    // either one forces a third.
    struct Case {
        double overlap;
        bool marks;
        int columns;
    } cases[] = {{0, false, 2}, {0, true, 3}, {0.5, false, 3}};
    for (const auto& c : cases) {
        JobFixture f({QSize(1152, 300)});
        // With auto-rotation left on, the sheet might be turned for such a wide page and the
        // column count would change, as the 1700 x 1000 page below shows.
        f.options.m_bAutoRotate = 0;
        f.options.m_dOverlap = c.overlap;
        f.options.m_bCutMarks = c.marks;
        PreparePoster(f, m);
        const CPrintPageEntry& e = *f.options.m_arrPages[0];
        EXPECT_EQ(e.m_nTileColumns, c.columns) << c.overlap << " " << c.marks;
        EXPECT_EQ(e.m_nTileRows, 1);
        EXPECT_EQ(f.job.GetSheetCount(), c.columns);
    }
    // Turning the sheet takes fewer tiles for a wide page: its tiles print on the turned sheet.
    JobFixture wide({QSize(1700, 1000)});
    // At 72 dpi a pixel is a point. Upright, the 1000 wide sheet would need two tiles for 1700
    // points; turned, it offers 1700 x 1000 and one is enough.
    wide.options.m_dOverlap = 0;
    PreparePoster(wide, Sheet(72, 1000, 1700));
    EXPECT_EQ(wide.options.m_arrPages[0]->m_bTurnedSheet, 1);
    EXPECT_EQ(wide.job.GetSheetCount(), 1);

    // Overlap and bands wider than the printable part: one tile, and the caller is told.
    JobFixture f({QSize(2000, 2000)});
    f.options.m_dOverlap = 2.0;
    f.options.m_bLabels = 1;
    f.options.SetLayout(kLayoutPoster);
    f.job.SetDeviceMetrics(Sheet(72, 100, 100));
    f.job.SetPageSizes();
    // Called directly because PreparePoster drops the result, and the result is what tells the
    // caller. The column count must still be 1, not 0 or negative.
    EXPECT_FALSE(f.job.ComputePosterTiles(0).ok);
    EXPECT_EQ(f.options.m_arrPages[0]->m_nTileColumns, 1);
}

// Walks the tiles of every page and checks that the parts they show join up into the whole page.
void ExpectTilesCoverPage(JobFixture& f, const char* what)
{
    // Looks at the first page entry only. The product check below therefore holds only for a job
    // with a single page, where all sheets are that page's tiles.
    const int sheets = f.job.GetSheetCount();
    ASSERT_GT(sheets, 0) << what;
    const CPrintPageEntry& e = *f.options.m_arrPages[0];
    const int columns = e.m_nTileColumns, rows = e.m_nTileRows;
    ASSERT_EQ(columns * rows, sheets) << what;
    // The limits come from the sheet as this entry uses it, which may be the turned one.
    const DeviceMetrics m = f.job.SheetFor(e);
    for (int axis = 0; axis < 2; ++axis) {
        double coveredTo = 0;
        double pageSize = 0;
        const int count = axis == 0 ? columns : rows;
        for (int t = 0; t < count; ++t) {
            // Tiles are numbered row by row, so the first row is enough for the horizontal axis
            // and the first column for the vertical. With 3 columns the rows start at sheets 0, 3
            // and 6.
            const int sheet = axis == 0 ? t : t * columns;
            const CRect clip = f.job.GetPlacementRect(0, sheet);
            const CRect page = f.job.GetPosterPageRect(0, sheet);
            // Inside the printable part.
            EXPECT_GE(std::min(clip.left, clip.top), 0) << what;
            EXPECT_LE(clip.right, m.printable.width()) << what;
            EXPECT_LE(clip.bottom, m.printable.height()) << what;
            // Both rectangles are in the sheet's pixels, and the page's may reach far beyond the
            // sheet. Subtracting its origin gives the part shown: with the page at -1000 and a
            // clip from 0 to 900, the tile shows 1000 to 1900.
            const double from = axis == 0 ? clip.left - page.left : clip.top - page.top;
            const double to = axis == 0 ? clip.right - page.left : clip.bottom - page.top;
            pageSize = axis == 0 ? page.Width() : page.Height();
            // A tile must start no later than where the previous ones ended, with one pixel
            // allowed for rounding; a larger start means a strip of the page is lost. As coveredTo
            // begins at 0, this also ties the first tile to the page's edge.
            EXPECT_LE(from, coveredTo + 1) << what << " axis " << axis << " tile " << t;
            coveredTo = std::max(coveredTo, to);
        }
        EXPECT_GE(coveredTo, pageSize - 1) << what << " axis " << axis;
    }
}

TEST(Poster, TilesTogetherShowTheWholePage)
{
    // The loops give 48 combinations, each with a fresh fixture so that no option carries over
    // from the one before.
    for (int dpi : {72, 600}) {
        for (double overlap : {0.0, 0.5}) {
            for (bool band : {false, true}) {
                for (bool centre : {false, true}) {
                    for (double scale : {1.0, 2.5, 8.0}) {
                        JobFixture f({QSize(1224, 1584)});
                        f.options.m_dOverlap = overlap;
                        f.options.m_bCutMarks = band;
                        f.options.m_bAutoCenter = centre;
                        f.options.m_dScale = scale;
                        PreparePoster(f, A4WithUnevenMargins(dpi));
                        const std::string what = std::to_string(dpi) + " dpi, overlap " + std::to_string(overlap) +
                                                 (band ? ", band" : "") + (centre ? ", centred" : "") + ", scale " +
                                                 std::to_string(scale);
                        ExpectTilesCoverPage(f, what.c_str());
                    }
                }
            }
        }
    }
}

bool Finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

TEST(Poster, MarksAndLabelsLieOnTheSheetAtEveryResolution)
{
    for (int dpi : {72, 150, 600}) {
        JobFixture f({QSize(1800, 2400)});
        f.options.m_bCutMarks = 1;
        f.options.m_bLabels = 1;
        f.options.m_dOverlap = 0.25;
        f.options.m_dScale = 1.0;
        PreparePoster(f, A4WithUnevenMargins(dpi));
        const CPrintPageEntry& e = *f.options.m_arrPages[0];
        // The label check for sheet 1 needs a second column, and the comparison at the end needs
        // tiles with more neighbours than the first.
        ASSERT_GE(e.m_nTileColumns * e.m_nTileRows, 4) << dpi;
        const DeviceMetrics m = f.job.SheetFor(e);
        const QRectF printable(0, 0, m.printable.width(), m.printable.height());
        // A fixed time makes the label predictable, and its single digits show that the parts are
        // printed without leading zeros.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        size_t cornerOnly = 0, mostMarks = 0;
        for (int sheet = 0; sheet < e.m_nTileColumns * e.m_nTileRows; ++sheet) {
            PrintDrawList marks;
            // Marks go in first and the label last, which is why marks.back() below is the label.
            f.job.DrawCutMarks(&marks, 0, sheet);
            f.job.DrawTileLabel(&marks, 0, sheet, when);
            for (const auto& c : marks) {
                EXPECT_TRUE(Finite(c.from) && Finite(c.to)) << dpi;
                EXPECT_TRUE(printable.adjusted(0, 0, 1, 1).contains(c.from)) << dpi << " " << c.from.x();
                // A line has two ends to check, a text only its starting point and its size: 6
                // points, which is 6 pixels at 72 dpi, 12.5 at 150 and 50 at 600.
                if (c.kind == PrintDrawCommand::kLine)
                    EXPECT_TRUE(printable.adjusted(0, 0, 1, 1).contains(c.to)) << dpi;
                else
                    EXPECT_NEAR(c.fontPixels, 6.0 * dpi / 72, 0.01);
            }
            ASSERT_EQ(marks.back().kind, PrintDrawCommand::kText);
            if (sheet == 0) {
                cornerOnly = marks.size();
                EXPECT_EQ(marks.back().text, "(1,1) -1- pages.pdf 2026-3-4 5:6:7");
            }
            if (sheet == 1) {
                // The column comes first in the label: the second sheet is (2,1), not (1,2).
                EXPECT_TRUE(marks.back().text.startsWith("(2,1) -1- pages.pdf")) << marks.back().text.toStdString();
            }
            // Both counts include one label, so the difference between them comes from the marks
            // alone.
            mostMarks = std::max(mostMarks, marks.size());
        }
        // Inner tiles carry overlap marks on more sides than the first one.
        EXPECT_GT(mostMarks, cornerOnly) << dpi;
    }
}

TEST(Poster, PageBorderStaysInsideThePrintableArea)
{
    JobFixture f({QSize(612, 792)});
    f.options.m_bPrintBorder = 1;
    const DeviceMetrics m = A4WithUnevenMargins(300);
    f.job.SetDeviceMetrics(m);
    PrintDrawList lines;
    // The rectangle sticks out on the left and on the right, so those sides have to be pulled in.
    // Its bottom at 200 is well within the sheet, which is why no lower limit is checked.
    f.job.DrawPageBorder(&lines, CRect(-50, 0, m.printable.width() + 10, 200));
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) {
        EXPECT_GE(std::min(l.from.x(), l.to.x()), 1);
        EXPECT_LE(std::max(l.from.x(), l.to.x()), m.printable.width() - 1);
        EXPECT_GE(std::min(l.from.y(), l.to.y()), 1);
    }
    f.options.m_bPrintBorder = 0;
    // Cleared first, as the four lines from above would otherwise hide whether the switched-off
    // border adds anything.
    lines.clear();
    f.job.DrawPageBorder(&lines, CRect(0, 0, 10, 10));
    EXPECT_TRUE(lines.empty());
}

} // namespace
