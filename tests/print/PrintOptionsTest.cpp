// The options record's defaults and grid rules, unit conversions, the render pause and the render
// task's release.
#include "print/PrintOptions.h"
#include "engine/PdfMatrix.h"
#include "print/PosterSelection.h"
#include "print/PrintRenderTask.h"
#include "print/PrintUnits.h"
#include "print/RenderPause.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(PrintOptions, NewRecordPrintsOneFittedCopyOfEveryPageWithMarkups)
{
    // Nothing but the constructor has run on this record, so each expectation pins a default; a
    // changed default has to be changed here too.
    CPrintOptions o;
    EXPECT_EQ(o.m_nCopies, 1);
    EXPECT_EQ(o.m_bCollate, 0);
    EXPECT_EQ(o.m_nRange, kRangeAll);
    EXPECT_EQ(o.m_nLayout, kLayoutFit);
    EXPECT_EQ(o.m_nOrientation, 1);
    EXPECT_EQ(o.m_nPaperSize, 9);
    EXPECT_EQ(o.m_bAutoCenter, 1);
    EXPECT_EQ(o.m_bAutoRotate, 1);
    EXPECT_EQ(o.m_nPrintWhat, 1);
    EXPECT_TRUE(o.m_arrPages.empty());
    // Without a grid every sheet holds one page, whatever the columns and rows say.
    EXPECT_EQ(o.GetGrid(2), 1);
    // Once the grid flag is on, argument 2 asks for columns times rows, which is 4 with the
    // default counts. An argument it does not know, such as 7, gives 0.
    o.m_bMultiple = 1;
    EXPECT_EQ(o.GetGrid(2), 4);
    EXPECT_EQ(o.GetGrid(7), 0);
    o.m_nColumns = 99;
    o.m_nRows = 99;
    EXPECT_EQ(o.GetGrid(2), 9801);
    // 100000 times 100000 is ten thousand million, far beyond what an int holds, so the product
    // stops at INT_MAX.
    o.m_nColumns = o.m_nRows = 100000; // typed nonsense never wraps negative
    EXPECT_EQ(o.GetGrid(2), INT_MAX);
}

// Choice 0 takes its direction from the two-up setting, and choice 2 swaps 2 by 3 into 3 by 2 when
// the orientation is 2. The square grids read the same either way.
TEST(PrintOptions, PresetGridsFollowTheSheet)
{
    struct Case {
        int choice, orientation, twoUp, columns, rows;
    } cases[] = {
        {0, 1, 0, 2, 1}, {0, 1, 1, 1, 2}, {1, 1, 0, 2, 2}, {2, 1, 0, 2, 3},
        {2, 2, 0, 3, 2}, {3, 1, 0, 3, 3}, {4, 2, 0, 4, 4},
    };
    for (const auto& c : cases) {
        CPrintOptions o;
        o.m_nOrientation = c.orientation;
        o.m_nTwoUpOrientation = c.twoUp;
        // Starting from -1, which no grid can be, shows up an output that was never written.
        int columns = -1, rows = -1;
        o.GetPresetGrid(1, c.choice, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << "choice " << c.choice;
        EXPECT_EQ(rows, c.rows) << "choice " << c.choice;
    }
    CPrintOptions o;
    int columns = 7, rows = 7;
    o.GetPresetGrid(1, 9, &columns, &rows); // unknown choice leaves the outputs alone
    EXPECT_EQ(columns, 7);
    // A first argument of 0 gives a one by one grid even though choice 3 would mean 3 by 3.
    o.GetPresetGrid(0, 3, &columns, &rows);
    EXPECT_EQ(columns * rows, 1);
}

TEST(PrintOptions, RotationLayoutAndPaperRules)
{
    // The second argument picks the turn: 1 adds a quarter and wraps 3 to 0, 2 takes one away and
    // wraps 0 to 3, 0 resets to upright, and an unknown value leaves the rotation as it was.
    EXPECT_EQ(CPrintOptions::RotateQuarter(3, 1), 0);
    EXPECT_EQ(CPrintOptions::RotateQuarter(0, 2), 3);
    EXPECT_EQ(CPrintOptions::RotateQuarter(2, 0), 0);
    EXPECT_EQ(CPrintOptions::RotateQuarter(2, 5), 2);

    CPrintOptions o;
    o.SetLayout(kLayoutMultiple);
    EXPECT_EQ(o.m_nScaleMode, kLayoutFit);
    EXPECT_EQ(o.m_bMultiple, 1);
    o.m_bMultiple = 0;
    o.SetLayout(kLayoutPoster);
    EXPECT_EQ(o.m_nScaleMode, kLayoutPoster);

    o.m_bChoosePaperBySize = 1;
    // The comma operator sets the layout before the question is asked, and the inner parentheses
    // keep the macro from reading the comma as an argument separator.
    for (int layout : {0, 1, 2})
        EXPECT_EQ((o.SetLayout(layout), o.UsesChosenPaper()), 1) << layout;
    for (int layout : {3, 4, 5, 6})
        EXPECT_EQ((o.SetLayout(layout), o.UsesChosenPaper()), 0) << layout;
}

TEST(PrintOptions, BlankSlotsAreInsertedWhereAsked)
{
    CPrintOptions o;
    o.AddPage(0);
    o.AddPage(1);
    // The list goes from 0, 1 to 0, blank, 1, and the next call makes it 0, blank, 1, blank. Page
    // number -1 marks a blank.
    o.InsertBlank(1);
    o.InsertBlank(99); // past the end appends
    ASSERT_EQ(o.m_arrPages.size(), 4u);
    EXPECT_EQ(o.m_arrPages[1]->m_nPage, -1);
    EXPECT_EQ(o.m_arrPages[3]->m_nPage, -1);
    EXPECT_EQ(o.m_arrPages[2]->m_nPage, 1);
}

// A tile's place is its row times the old column count plus its column, capped at the last new
// tile and split again by the new column count. In the first case 1 * 3 + 2 = 5 is capped to 3,
// which in two columns is column 1, row 1.
TEST(PrintOptions, SelectedPosterTileKeepsItsReadingOrderPlace)
{
    struct Case {
        int lastColumns, lastRows, column, row, columns, rows, newColumn, newRow;
    } cases[] = {
        {3, 2, 2, 1, 2, 2, 1, 1}, // the sixth tile of six: past the four, the last tile
        {3, 2, 0, 1, 4, 1, 3, 0}, // the fourth tile stays the fourth
        {2, 2, 1, 0, 3, 3, 1, 0},
        {0, 0, 1, 1, 2, 2, 1, 1}, // first mapping: the grid is taken as it is
    };
    for (const auto& c : cases) {
        CPrintOptions o;
        o.m_nLastPosterColumns = c.lastColumns;
        o.m_nLastPosterRows = c.lastRows;
        o.m_nSelTileColumn = c.column;
        o.m_nSelTileRow = c.row;
        o.m_nPosterColumns = c.columns;
        o.m_nPosterRows = c.rows;
        RemapSelectedTile(&o);
        EXPECT_EQ(o.m_nSelTileColumn, c.newColumn) << c.column << "," << c.row;
        EXPECT_EQ(o.m_nSelTileRow, c.newRow) << c.column << "," << c.row;
        // The call also stores the new grid as the last one, so the next remap counts from it.
        EXPECT_EQ(o.m_nLastPosterColumns, c.columns);
    }
    CPrintOptions none;
    RemapSelectedTile(&none);
    EXPECT_EQ(none.m_nSelTileColumn, -1);
    EXPECT_EQ(none.m_nLastPosterColumns, 0);
}

TEST(PrintUnits, ConversionsAndPixelTruncation)
{
    // Values pass through inches, so 2.54 cm becomes 1 inch and then 72 points. An unknown source
    // unit gives 0.
    EXPECT_FLOAT_EQ(ConvertUnits(72, kUnitPoints, kUnitInches), 1);
    EXPECT_FLOAT_EQ(ConvertUnits(1, kUnitInches, kUnitMillimetres), 25.4f);
    EXPECT_FLOAT_EQ(ConvertUnits(1, kUnitInches, kUnitInches), 1);
    EXPECT_FLOAT_EQ(ConvertUnits(2.54f, kUnitCentimetres, kUnitPoints), 72);
    EXPECT_FLOAT_EQ(ConvertUnits(6, kUnitPicas, 9), 1); // unknown target stays in inches
    EXPECT_EQ(ConvertUnits(5, 9, kUnitPoints), 0);

    // Pixels are points times resolution over 72: 612 * 600 / 72 = 5100.
    EXPECT_EQ(PointsToPixels(612, 600), 5100);
    EXPECT_EQ(PointsToPixels(1, 71), 0);  // 0.986: truncated, not rounded
    EXPECT_EQ(PointsToPixels(-1, 71), 0); // toward zero
    EXPECT_EQ(PointsToPixels(14400, 2400), 480000);
    // A float too large for an int has no defined conversion in C++, so the result is held at
    // INT_MAX; NaN has none either and becomes 0.
    EXPECT_EQ(PointsToPixels(3e38f, 2400), INT_MAX);
    EXPECT_EQ(PointsToPixels(std::numeric_limits<float>::quiet_NaN(), 600), 0);
}

TEST(RenderPause, AnswersAfterTheIntervalAndKeepsAnsweringUntilRestarted)
{
    std::uint32_t now = 0xFFFFFFF0u; // just before the clock wraps
    // The lambda reads the local clock by reference, so the test moves time by changing the
    // variable, which must outlive the pause object.
    CRenderPause pause([&now] { return now; });
    pause.Start(CRenderPause::kSliceMs);
    EXPECT_EQ(pause.NeedToPause(), 0);
    // The clock wraps to 54 here. Unsigned subtraction of the start still gives 70, where
    // comparing the two times directly would go wrong.
    now += 70;
    EXPECT_EQ(pause.NeedToPause(), 0); // equal is not enough
    now += 1;
    EXPECT_EQ(pause.NeedToPause(), 1); // 71 ms, across the wrap
    now += 1000;
    EXPECT_EQ(pause.NeedToPause(), 1);
    pause.Start(CRenderPause::kSliceMs);
    EXPECT_EQ(pause.NeedToPause(), 0);
}

// A matrix that counts its releases.
class CountingMatrix : public IPdfEngineMatrix {
public:
    explicit CountingMatrix(int* releases) : m_releases(releases) {}
    // Counts without deleting, because the matrix lives on the test's stack and is handed over
    // more than once.
    void Release() override { ++*m_releases; }
    void Set(float, float, float, float, float, float) override {}
    void GetValues(float*, float*, float*, float*, float*, float*) const override {}
    void Concat(const IPdfEngineMatrix*) override {}
    void Scale(float, float) override {}
    void Translate(float, float) override {}
    void Rotate(float) override {}
    int SetInverse(const IPdfEngineMatrix*) override { return 0; }
    int SetRectToRect(const PdfRectF&, const PdfRectF&) override { return 0; }
    int MapRectToRect(const PdfRectF&, const PdfRectF&) override { return 0; }
    void TransformPoint(float*, float*) const override {}
    void TransformRect(PdfRectF*) const override {}
    void TransformQuad(PdfQuadF*) const override {}

private:
    int* m_releases;
};

TEST(PrintRenderTask, ReleasesWhatItHoldsExactlyOnce)
{
    int releases = 0;
    CountingMatrix matrix(&releases);
    {
        CPrintRenderTask task;
        task.matrix.reset(&matrix);
        task.bitmapLeft = 10;
        task.pageValue = 4;
        task.ReleaseAll();
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(task.bitmapLeft, 0);
        EXPECT_EQ(task.pageValue, 4); // the page stays with its user
        // The first call emptied the holder, so a second one finds no matrix and the count stays
        // at 1.
        task.ReleaseAll();
        EXPECT_EQ(releases, 1);
        task.matrix.reset(&matrix);
    } // the record's end releases what it still holds
    EXPECT_EQ(releases, 2);
}

} // namespace
