// The print run on a recording device: copies and collation, cancel, failures at every stage, a
// job that ends in the queue, layouts and paper per page.
#include "PrintTestSupport.h"

#include "print/RecordingSheetSink.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

struct CountingProgress : IPrintProgressSink {
    void OnProgress(int sheet, int count) override { reports.push_back({sheet, count}); }
    void OnDone() override { ++done; }
    std::vector<std::pair<int, int>> reports;
    int done = 0;
};

struct RunFixture {
    explicit RunFixture(const QList<QSize>& sizes) : f(sizes) { f.job.m_pSink = &progress; }
    // Prepares the list for the device's A4 portrait sheet and prints with `settings`.
    int Print(PrinterSettings settings = {})
    {
        f.job.SetDeviceMetrics(device.MetricsFor(settings.pageSize, settings.orientation));
        f.job.LayOutSheets();
        return f.job.Print(device, settings);
    }
    JobFixture f;
    RecordingSheetSink device;
    CountingProgress progress;
};

using Sheets = std::vector<std::vector<int>>;

TEST(PrintRun, CopiesCollatedOrNotOrHandedToTheDevice)
{
    struct Case {
        bool collate, deviceCopies;
        Sheets order;
        int copiesAsked;
    } cases[] = {
        {true, false, {{1}, {2}, {3}, {1}, {2}, {3}}, 1},
        {false, false, {{1}, {1}, {2}, {2}, {3}, {3}}, 1},
        {true, true, {{1}, {2}, {3}}, 2},
        {false, true, {{1}, {2}, {3}}, 2},
    };
    for (const auto& c : cases) {
        RunFixture run(QList<QSize>(3, QSize(612, 792)));
        run.device.handlesCopies = c.deviceCopies;
        PrinterSettings settings;
        settings.copies = 2;
        settings.collate = c.collate;
        ASSERT_EQ(run.Print(settings), 1) << run.f.job.GetErrorText().toStdString();
        EXPECT_EQ(run.device.PageNumbers(), c.order) << c.collate << c.deviceCopies;
        EXPECT_EQ(run.device.settings.copies, c.copiesAsked);
        EXPECT_EQ(run.device.settings.collate, c.deviceCopies && c.collate);
        EXPECT_TRUE(run.device.finished);
        EXPECT_EQ(run.device.aborts, 0);
        EXPECT_EQ(run.progress.done, 1);
        EXPECT_EQ(run.progress.reports.size(), c.order.size());
        EXPECT_EQ(run.progress.reports.back().first + 1, run.progress.reports.back().second);
        EXPECT_EQ(run.device.documentName, "pages.pdf");
        // Every copy drew a real page: pages are freed only after their last copy.
        for (const auto& sheet : run.device.sheets)
            for (const SheetPage& p : sheet.pages)
                EXPECT_NE(p.page, nullptr);
    }
}

TEST(PrintRun, CancelFailuresAndRemovalEndTheRunWithAnAbort)
{
    struct Case {
        const char* what;
        std::function<void(RunFixture&)> arrange;
        size_t sheetsStarted;
        const char* message;
    } cases[] = {
        {"cancel after sheet 1",
         [](RunFixture& r) {
             r.device.onSheetEnded = [&r](int n) {
                 if (n == 1)
                     r.f.job.Cancel();
             };
         },
         1, ""},
        {"cancel before the first sheet", [](RunFixture& r) { r.f.job.Cancel(); }, 0, ""},
        {"failure at sheet 3", [](RunFixture& r) { r.device.failAtSheet = 3; }, 2, "Sheet 3"},
        {"failure at the start", [](RunFixture& r) { r.device.failBegin = true; }, 0, "refused"},
        {"failure at the end", [](RunFixture& r) { r.device.failFinish = true; }, 4, "complete"},
        {"removed from the queue", [](RunFixture& r) { r.device.removedAfterSheet = 2; }, 2, "queue"},
    };
    for (const auto& c : cases) {
        RunFixture run(QList<QSize>(4, QSize(612, 792)));
        c.arrange(run);
        EXPECT_EQ(run.Print(), 0) << c.what;
        EXPECT_FALSE(run.device.finished) << c.what;
        EXPECT_EQ(run.device.aborts, 1) << c.what;
        EXPECT_EQ(run.progress.done, 1) << c.what;
        EXPECT_EQ(run.device.sheets.size(), c.sheetsStarted) << c.what;
        EXPECT_TRUE(run.f.job.GetErrorText().contains(c.message))
            << c.what << ": " << run.f.job.GetErrorText().toStdString();
        EXPECT_FALSE(run.f.job.IsCancelled()) << c.what; // the next run starts afresh
    }
}

// Pages the document cannot give (a damaged file) leave their places blank: every other page
// prints, the job ends well, and its warning names those pages, once each, in one message.
TEST(PrintRun, PagesTheEngineCannotGiveAreLeftBlankAndNamed)
{
    const struct {
        std::vector<int> released;
        const char* named;
    } cases[] = {{{2}, "page 3 could not"}, {{0, 3}, "pages 1 and 4 could not"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        RunFixture run(QList<QSize>(4, QSize(612, 792)));
        for (int index : c.released)
            run.f.source.ReleasePage(index);
        PrinterSettings settings;
        settings.copies = 2;
        settings.collate = true;
        ASSERT_EQ(run.Print(settings), 1) << run.f.job.GetErrorText().toStdString();
        EXPECT_TRUE(run.device.finished);
        EXPECT_EQ(run.device.aborts, 0);
        ASSERT_EQ(run.device.sheets.size(), 8u);
        for (size_t sheet = 0; sheet < run.device.sheets.size(); ++sheet) {
            ASSERT_EQ(run.device.sheets[sheet].pages.size(), 1u);
            const bool released =
                std::count(c.released.begin(), c.released.end(), run.device.sheets[sheet].pages[0].pageIndex) > 0;
            EXPECT_EQ(run.device.sheets[sheet].pages[0].page == nullptr, released) << "sheet " << sheet + 1;
        }
        EXPECT_TRUE(run.f.job.GetWarningText().contains(c.named)) << run.f.job.GetWarningText().toStdString();
        EXPECT_EQ(run.f.job.GetWarningText().count("could not"), 1);
    }
}

TEST(PrintRun, LayoutsReachTheDevice)
{
    // Two pages per sheet: both on one sheet, each inside the printable area.
    RunFixture grid(QList<QSize>(4, QSize(612, 792)));
    grid.f.options.SetLayout(kLayoutMultiple);
    grid.f.options.m_nColumns = 2;
    grid.f.options.m_nRows = 1;
    grid.f.options.m_bPrintBorder = 1;
    ASSERT_EQ(grid.Print(), 1);
    EXPECT_EQ(grid.device.PageNumbers(), (Sheets{{1, 2}, {3, 4}}));
    const DeviceMetrics m = grid.device.MetricsFor(QPageSize(QPageSize::A4), 1);
    for (const auto& sheet : grid.device.sheets) {
        EXPECT_EQ(sheet.commands.size(), 8u); // a frame of four lines round each page
        for (const SheetPage& p : sheet.pages) {
            EXPECT_GE(p.rect.left, 0);
            EXPECT_LE(p.rect.right, m.printable.width());
        }
    }

    // Paper by page size: each sheet on its page's paper.
    RunFixture paper({QSize(595, 842), QSize(612, 792), QSize(842, 1191)});
    paper.f.options.m_bChoosePaperBySize = 1;
    ASSERT_EQ(paper.Print(), 1);
    ASSERT_EQ(paper.device.sheets.size(), 3u);
    EXPECT_EQ(paper.device.sheets[0].paper.id(), QPageSize::A4);
    EXPECT_EQ(paper.device.sheets[1].paper.id(), QPageSize::Letter);
    EXPECT_EQ(paper.device.sheets[2].paper.id(), QPageSize::A3);
    // A landscape page: turned onto upright paper by auto-rotate; without it, on paper turned to
    // the page, which then fits the sheet whole (upright paper would cut it).
    for (const int autoRotate : {1, 0}) {
        RunFixture wide({QSize(841, 594)});
        wide.f.options.m_bChoosePaperBySize = 1;
        wide.f.options.m_bAutoRotate = autoRotate;
        wide.f.options.SetLayout(kLayoutActualSize);
        ASSERT_EQ(wide.Print(), 1) << autoRotate;
        ASSERT_EQ(wide.device.sheets.size(), 1u);
        const auto& sheet = wide.device.sheets[0];
        EXPECT_EQ(sheet.paper.id(), QPageSize::A4);
        EXPECT_EQ(sheet.orientation, autoRotate ? 1 : 2) << autoRotate;
        const DeviceMetrics turned = wide.device.MetricsFor(sheet.paper, sheet.orientation);
        ASSERT_EQ(sheet.pages.size(), 1u);
        EXPECT_LE(sheet.pages[0].rect.Width(), turned.sheetWidth) << autoRotate;
        EXPECT_LE(sheet.pages[0].rect.Height(), turned.sheetHeight) << autoRotate;
    }

    // A poster: one page on four tiles with labels and cut marks, clipped to each tile.
    RunFixture poster({QSize(1000, 1400)});
    poster.f.options.SetLayout(kLayoutPoster);
    poster.f.options.m_bLabels = 1;
    poster.f.options.m_bCutMarks = 1;
    poster.f.options.m_bAutoRotate = 0;
    ASSERT_EQ(poster.Print(), 1);
    ASSERT_EQ(poster.device.sheets.size(), 4u);
    for (const auto& sheet : poster.device.sheets) {
        ASSERT_EQ(sheet.pages.size(), 1u);
        EXPECT_FALSE(sheet.pages[0].clip.IsRectEmpty());
        EXPECT_TRUE(std::any_of(sheet.commands.begin(), sheet.commands.end(),
                                [](const PrintDrawCommand& c) { return c.kind == PrintDrawCommand::kText; }));
    }
    EXPECT_NE(poster.device.sheets[0].pages[0].rect.left, poster.device.sheets[1].pages[0].rect.left);
}

} // namespace
