// The preview's page rendering on workers: finished pages arrive on the window's thread, a Refresh
// drops what was still rendering, closing while rendering leaves no thread behind.
#include "PrintTestSupport.h"

#include "engine/PdfEngine.h"
#include "print/PreviewRenderer.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <set>

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

struct Pages {
    Pages()
    {
        PDF_LoadSDK();
        const QString path = dir.filePath("colours.pdf");
        vtest::WritePagesPdf(path, QList<QSize>(4, QSize(612, 792)), {false, colours});
        source.Open(path, {});
    }
    // The four pages at 2 x 2 in a preview of width x height pixels.
    std::vector<CPreviewRenderer::Page> Grid(int width, int height)
    {
        std::vector<CPreviewRenderer::Page> pages;
        for (int i = 0; i < 4; ++i) {
            CPreviewRenderer::Page p;
            p.page = source.GetPage(i);
            p.rect = QRect((i % 2) * width / 2, (i / 2) * height / 2, width / 2 - 4, height / 2 - 4);
            pages.push_back(p);
        }
        return pages;
    }
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QTemporaryDir dir;
    CPrintDocSource source;
};

bool WaitFor(QSignalSpy& spy, int count)
{
    return vtest::WaitUntil([&] { return spy.count() >= count; });
}

TEST(PreviewRenderer, FourPagesArriveWithTheirColours)
{
    Pages pages;
    CPreviewRenderer renderer;
    QSignalSpy spy(&renderer, &CPreviewRenderer::PageReady);
    const int generation = renderer.Refresh(pages.Grid(400, 520));
    ASSERT_TRUE(WaitFor(spy, 4));
    std::set<int> seen;
    for (const auto& args : spy) {
        EXPECT_EQ(args[0].toInt(), generation);
        const int slot = args[1].toInt();
        seen.insert(slot);
        const QImage image = args[2].value<QImage>();
        const QRect area = args[3].toRect();
        EXPECT_EQ(image.size(), area.size());
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_EQ(centre.rgb(), pages.colours[slot].rgb()) << slot;
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(PreviewRenderer, ARefreshDropsTheStalePages)
{
    Pages pages;
    CPreviewRenderer renderer;
    QSignalSpy spy(&renderer, &CPreviewRenderer::PageReady);
    renderer.Refresh(pages.Grid(6000, 7800)); // large: still rendering when the layout changes
    const int second = renderer.Refresh(pages.Grid(200, 260));
    ASSERT_TRUE(WaitFor(spy, 4));
    renderer.Stop(); // every worker done: whatever they posted is now queued
    vtest::ProcessEvents();
    for (const auto& args : spy)
        EXPECT_EQ(args[0].toInt(), second);
    EXPECT_EQ(spy.count(), 4);
}

// The threads of this process.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(PreviewRenderer, ClosingWhileRenderingLeavesNothingRunning)
{
    Pages pages;
    const int threadsBefore = ThreadCount();
    int delivered = 0;
    {
        CPreviewRenderer renderer;
        QObject::connect(&renderer, &CPreviewRenderer::PageReady, &renderer, [&delivered] { ++delivered; });
        QObject::connect(&renderer, &CPreviewRenderer::PagePartReady, &renderer, [&delivered] { ++delivered; });
        renderer.Refresh(pages.Grid(6000, 7800));
        // Close only once the workers are drawing; what arrived before the close does not count.
        ASSERT_TRUE(vtest::WaitUntil([&] { return ThreadCount() > threadsBefore; })) << "no worker started";
        delivered = 0;
    } // aborted and joined here
    // A joined thread may take a moment to leave the process's task list on a loaded machine; one
    // that stays is a worker that outlived the preview.
    EXPECT_TRUE(vtest::WaitUntil([&] { return ThreadCount() <= threadsBefore; }));
    EXPECT_EQ(ThreadCount(), threadsBefore) << "a worker outlived the preview";
    vtest::ProcessEvents();
    EXPECT_EQ(delivered, 0) << "a page arrived after the preview closed";
}

// A page that takes longer than a render slice shows what is drawn so far: with a clock on which
// every check finds the 70 ms slice used up, each page arrives in parts, band by band, before it
// arrives whole; with a clock that stands still it arrives only whole.
TEST(PreviewRenderer, APageLongerThanARenderSliceArrivesInPartsFirst)
{
    Pages pages;
    for (const bool slow : {true, false}) {
        SCOPED_TRACE(slow ? "slices used up" : "slices never used up");
        std::atomic<std::uint32_t> now{0}; // outlives the renderer's workers
        CPreviewRenderer renderer;
        renderer.SetPauseClockForTesting(
            [&now, slow] { return slow ? now += CRenderPause::kSliceMs + 1 : now.load(); });
        QSignalSpy parts(&renderer, &CPreviewRenderer::PagePartReady);
        QSignalSpy done(&renderer, &CPreviewRenderer::PageReady);
        const int height = 4 * CPreviewRenderer::kBandRows + 10; // five bands of the tallest page
        renderer.Refresh({pages.Grid(2 * height, 2 * height + 8)[0]});
        ASSERT_TRUE(WaitFor(done, 1));
        if (!slow) {
            EXPECT_EQ(parts.count(), 0);
            continue;
        }
        ASSERT_EQ(parts.count(), 4); // after each band but the last
        for (int i = 0; i < parts.count(); ++i) {
            const QImage image = parts[i][2].value<QImage>();
            const QRect area = parts[i][3].toRect();
            ASSERT_EQ(image.size(), area.size());
            const int drawn = (i + 1) * CPreviewRenderer::kBandRows;
            EXPECT_EQ(image.pixelColor(image.width() / 2, drawn - 1).rgb(), QColor(Qt::red).rgb()) << i;
            EXPECT_EQ(image.pixelColor(image.width() / 2, drawn).rgb(), QColor(Qt::white).rgb()) << i;
        }
        const QImage whole = done[0][2].value<QImage>();
        EXPECT_EQ(whole.pixelColor(whole.width() / 2, whole.height() - 2).rgb(), QColor(Qt::red).rgb());
    }
}

} // namespace
