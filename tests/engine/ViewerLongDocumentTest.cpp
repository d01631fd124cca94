// A long document's first screen is laid out from its first pages' sizes and an estimate for the
// rest; a worker reads the other sizes once the pages in view are drawn. The worker is held at a
// gate here, so "before" and "after" the sizes arrive are states the test sets, not moments it
// hopes for.
#include "engine/PdfDocument.h"
#include "tests/common/ForwardingDocument.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace vtest::viewer;
using vorel::viewer::MuViewer;

namespace {

// The real document, except that reading sizes beyond the first pages waits until the gate opens.
class GatedDocument : public vtest::ForwardingDocument {
public:
    explicit GatedDocument(IPdfEngineDocument* doc) : ForwardingDocument(doc) {}

    void Open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until the viewer's worker stands at the gate.
    bool WaitForReader()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(vtest::kHangLimitMs), [&] { return waiting_ > 0; });
    }
    int LaterReads() const
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    int GetPageSizeRange(int first, int count, float* widths, float* heights) const override
    {
        if (first >= MuViewer::kPagesReadFirst) {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        return Inner()->GetPageSizeRange(first, count, widths, heights);
    }
    int GetPageSizes(int count, float* widths, float* heights) const override
    {
        return GetPageSizeRange(0, count, widths, heights);
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int waiting_ = 0;
    bool open_ = false;
};

// 1,000 pages: Letter first, then landscape Letter and A4 pages among them, none of which the
// estimate (the first pages' size) foresees.
std::vector<QSize> MixedSizes()
{
    std::vector<QSize> sizes;
    for (int i = 0; i < 1000; ++i) {
        if (i >= MuViewer::kPagesReadFirst && i % 5 == 0)
            sizes.emplace_back(792, 612);
        else if (i >= MuViewer::kPagesReadFirst && i % 7 == 0)
            sizes.emplace_back(595, 842);
        else
            sizes.emplace_back(612, 792);
    }
    return sizes;
}

class ViewerLongDocument : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        path_ = new QString(MakeManyPagesPdf(*dir_, MixedSizes(), "mixed.pdf"));
    }
    static void TearDownTestSuite()
    {
        delete path_;
        delete dir_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(vtest::HaveTool("mutool"));
        doc_ = OpenPdf(*path_);
        ASSERT_TRUE(doc_->doc);
        gated_ = std::make_unique<GatedDocument>(doc_->doc);
        cb_ = std::make_unique<RecordingCallback>(gated_.get());
        viewer_ = NewViewer(*cb_, 800, 600, 72);
    }
    void TearDown() override
    {
        gated_->Open(); // the worker must not wait at the gate while the viewer joins it
        viewer_.reset();
        cb_.reset();
        gated_.reset();
        doc_.reset();
        EXPECT_EQ(messages_.Take(), std::vector<std::string>{});
    }
    bool WaitForSizes()
    {
        return DriveUntil(*viewer_, [&] {
            if (viewer_->IsComplete())
                viewer_->OnViewSettled(); // as the page view does once it rests
            return viewer_->SizesKnown();
        });
    }
    CRect PageRect(int index)
    {
        CRect r;
        viewer_->GetPageRect(index, &r, 0);
        return r;
    }

    static QTemporaryDir* dir_;
    static QString* path_;
    EngineMessages messages_;
    std::unique_ptr<DocHandle> doc_;
    std::unique_ptr<GatedDocument> gated_;
    std::unique_ptr<RecordingCallback> cb_;
    ViewerPtr viewer_;
};

QTemporaryDir* ViewerLongDocument::dir_ = nullptr;
QString* ViewerLongDocument::path_ = nullptr;

TEST_F(ViewerLongDocument, TheLaterSizesAreReadOnceTheFirstPageIsDrawnAndTheViewSettled)
{
    // Before each step of the viewer the page in view was not yet drawn, so no later size may
    // have been asked for; a view that settles while its first page draws does not count.
    ASSERT_FALSE(viewer_->IsComplete());
    viewer_->OnViewSettled();
    int earlyReads = 0;
    bool earlySizes = false;
    ASSERT_TRUE(DriveUntil(*viewer_, [&] {
        earlyReads += gated_->LaterReads();
        earlySizes = earlySizes || viewer_->SizesKnown();
        return earlyReads > 0 || viewer_->IsComplete();
    }));
    ASSERT_EQ(earlyReads, 0) << "the later sizes were read before the first page was drawn";
    EXPECT_FALSE(earlySizes);
    // Drawn but not settled since: the window thread's turns after the page start no read.
    for (int turn = 0; turn < 10; ++turn) {
        viewer_->OnTimer();
        QTest::qWait(5);
    }
    ASSERT_EQ(gated_->LaterReads(), 0) << "the later sizes were read before the view settled after its first page";
    // The view settles: the read starts, with nothing scrolled.
    viewer_->OnViewSettled();
    ASSERT_TRUE(gated_->WaitForReader());
    EXPECT_FALSE(viewer_->SizesKnown());

    IPdfEngineBitmap* surface = viewer_->GetSurface(1);
    ASSERT_TRUE(surface);
    const CRect r = PageRect(0);
    const QRect visible = r.ToQt().intersected(QRect(0, 0, surface->GetWidth(), surface->GetHeight()));
    ASSERT_FALSE(visible.isEmpty());
    const QImage reference = MutoolRender(*dir_, *path_, 0, 72);
    const ImageDiff diff =
        CompareImages(surface->Image().copy(visible), reference.copy(visible.translated(-r.left, -r.top)), 8);
    EXPECT_LE(diff.overTolerance, 0.001);

    gated_->Open();
    ASSERT_TRUE(WaitForSizes());
}

TEST_F(ViewerLongDocument, MixedSizesEndWithTheRightLayout)
{
    int width = 0, estimatedHeight = 0;
    viewer_->GetDocExtent(&width, &estimatedHeight);
    gated_->Open();
    ASSERT_TRUE(WaitForSizes());
    int height = 0;
    viewer_->GetDocExtent(&width, &height);
    EXPECT_NE(height, estimatedHeight) << "the estimate was never corrected";

    // Every page at its own size (72 dpi, 100 %: a point is a pixel), in order, one gap apart, the
    // first of which, between two pages read first, is taken as the gap.
    const std::vector<QSize> sizes = MixedSizes();
    const int64_t gap = PageRect(1).top - PageRect(0).bottom;
    ASSERT_GT(gap, 0);
    for (int i = 0; i < int(sizes.size()); ++i) {
        const CRect r = PageRect(i);
        ASSERT_EQ(QSize(r.Width(), r.Height()), sizes[size_t(i)]) << "page " << i;
        if (i > 0) {
            ASSERT_EQ(r.top, PageRect(i - 1).bottom + gap) << "page " << i;
        }
    }
    // The scroll range ends one margin below the last page, as it begins one above the first.
    viewer_->SetScrollY(height);
    EXPECT_EQ(viewer_->GetScrollY(), height - 600);
    const int64_t margin = PageRect(0).top + viewer_->GetScrollY();
    EXPECT_EQ(PageRect(int(sizes.size()) - 1).bottom + margin, 600);
    ASSERT_TRUE(RenderUntilComplete(*viewer_));
}

TEST_F(ViewerLongDocument, ThePageUnderTheViewsTopStaysPutWhileSizesArrive)
{
    // Well past the first pages, with a landscape page (every fifth) and A4 pages above.
    const int page = 503;
    viewer_->GotoPage(page, 0);
    viewer_->ScrollBy(0, 300, 0);
    ASSERT_TRUE(RenderUntilComplete(*viewer_));
    viewer_->OnViewSettled();
    ASSERT_TRUE(gated_->WaitForReader());
    const CRect before = PageRect(page);
    const int scrollBefore = viewer_->GetScrollY();
    ASSERT_LT(before.top, 0);
    ASSERT_GT(before.bottom, 0);

    gated_->Open();
    ASSERT_TRUE(WaitForSizes());
    EXPECT_NE(viewer_->GetScrollY(), scrollBefore) << "the pages above did not change the scroll position";
    const CRect after = PageRect(page);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.Height(), 792);
    ASSERT_TRUE(RenderUntilComplete(*viewer_));
    EXPECT_EQ(PageRect(page).top, before.top);
}

TEST_F(ViewerLongDocument, ShortDocumentsAreLaidOutAtOnce)
{
    QTemporaryDir dir;
    const int count = MuViewer::kPagesReadAtOnce;
    std::vector<QSize> sizes(size_t(count), QSize(612, 792));
    sizes.back() = QSize(300, 300);
    const QString path = MakeManyPagesPdf(dir, sizes, "short.pdf");
    auto doc = OpenPdf(path);
    ASSERT_TRUE(doc->doc);
    RecordingCallback cb(doc->doc);
    ViewerPtr viewer = NewViewer(cb, 800, 600, 72);
    EXPECT_TRUE(viewer->SizesKnown());
    CRect r;
    viewer->GetPageRect(count - 1, &r, 0);
    EXPECT_EQ(QSize(r.Width(), r.Height()), QSize(300, 300));
}

} // namespace
