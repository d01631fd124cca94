// Pages: sizes, boxes, rotation, display matrices and identity.

#include "tests/common/TestSupport.h"
#include "tests/common/WorkerHoldingDocument.h"
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfPageOrganizer.h"
#include "engine/mupdf/MuDocument.h"

#include <cmath>
#include <functional>
#include <future>
#include <thread>

using namespace etest;

namespace {

class EnginePageTest : public EngineTest {};

TEST_F(EnginePageTest, SizesRotationAndBoxes)
{
    const QString path = MakePdf("p.pdf", {"A", "B"}, 200, 300);
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Load(), 1);
    EXPECT_FLOAT_EQ(page->GetWidth(), 200);
    EXPECT_FLOAT_EQ(page->GetHeight(), 300);
    EXPECT_EQ(page->GetRotation(), 0);
    EXPECT_FLOAT_EQ(page->GetUnitScale(), 1);
    const PdfRectF media = page->GetMediaBox();
    EXPECT_EQ(std::tie(media.left, media.bottom, media.right, media.top), std::make_tuple(0.f, 0.f, 200.f, 300.f));
    // No crop box: it reports the media box; trim falls back to the crop box.
    EXPECT_FLOAT_EQ(page->GetCropBox().top, 300);
    EXPECT_FLOAT_EQ(page->GetPageBox(kPdfTrimBox).right, 200);

    EXPECT_EQ(page->SetPageBox(kPdfCropBox, {10, 20, 110, 220}), 1);
    EXPECT_EQ(page->SetPageBox(kPdfCropBox, {110, 20, 10, 220}), 0); // inverted
    EXPECT_EQ(page->SetPageBox(kPdfCropBox, {10, 20, 10, 220}), 0);  // empty
    EXPECT_FLOAT_EQ(page->GetWidth(), 100);
    EXPECT_FLOAT_EQ(page->GetHeight(), 200);

    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    ASSERT_EQ(org->SetRotation(0, 1), 1);
    EXPECT_EQ(page->GetRotation(), 1);
    EXPECT_FLOAT_EQ(page->GetWidth(), 200);
    EXPECT_FLOAT_EQ(page->GetHeight(), 100);
    ASSERT_EQ(org->SetRotation(0, -1), 1);
    EXPECT_EQ(page->GetRotation(), 3);

    // The saved file agrees (read by qpdf).
    const QString out = Path("out.pdf");
    ASSERT_EQ(Save(doc.get(), out), 1);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", out}).exitCode, 0);
    const auto info = vtest::RunTool("pdfinfo", {"-box", out});
    EXPECT_TRUE(info.out.contains("Page rot:        270")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("CropBox:            10.00    20.00   110.00   220.00")) << info.out.toStdString();
}

TEST_F(EnginePageTest, DisplayMatrixPutsPageCornersOnTheTargetRectangle)
{
    const QString path = MakePdf("p.pdf", {"A"}, 200, 300);
    DocPtr doc = Open(path);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    struct Case {
        int rotation;
        float px, py; // page point
        float dx, dy; // where it lands in the rectangle (10, 20, 400 x 600 or 600 x 400)
    } cases[] = {
        {0, 0, 0, 10, 620}, {0, 200, 300, 410, 20},  {0, 0, 300, 10, 20},
        {1, 0, 0, 10, 20},  {1, 200, 300, 610, 420}, // a quarter turn clockwise
        {2, 0, 0, 410, 20}, {3, 0, 0, 610, 420},
    };
    for (const Case& c : cases) {
        const bool turned = c.rotation % 2 == 1;
        page->GetDisplayMatrix(m.get(), 10, 20, turned ? 600 : 400, turned ? 400 : 600, c.rotation);
        float x = c.px, y = c.py;
        m->TransformPoint(&x, &y);
        EXPECT_NEAR(x, c.dx, 0.01) << "rotation " << c.rotation;
        EXPECT_NEAR(y, c.dy, 0.01) << "rotation " << c.rotation;
    }
    // The inverse brings device points back; rectangles come back normalised.
    page->GetDisplayMatrix(m.get(), 0, 0, 200, 300, 0);
    Ptr<IPdfEngineMatrix> inv(PDSDK_NewMatrix());
    ASSERT_EQ(inv->SetInverse(m.get()), 1);
    PdfRectF r{0, 0, 100, 50};
    inv->TransformRect(&r);
    EXPECT_NEAR(r.left, 0, 0.01);
    EXPECT_NEAR(r.right, 100, 0.01);
    EXPECT_NEAR(r.bottom, 250, 0.01);
    EXPECT_NEAR(r.top, 300, 0.01);
    Ptr<IPdfEngineMatrix> singular(PDSDK_NewMatrix(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(inv->SetInverse(singular.get()), 0);
}

TEST_F(EnginePageTest, CoordinateConversionsDoNotWaitForAThreadHoldingTheDocument)
{
    // A render worker holds the document while it records a page; the window thread converting mouse
    // positions on that page meanwhile must not stall behind it.
    const QString path = MakePdf("p.pdf", {"A", "B"}, 200, 300);
    DocPtr doc = Open(path);
    Ptr<IPdfEnginePage> page(doc->GetPage(1));
    ASSERT_TRUE(page);
    auto* mu = dynamic_cast<MuDocument*>(doc.get());
    ASSERT_TRUE(mu);

    std::promise<void> holding, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread worker([&] {
        DocLock lock(mu->Mutex());
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        page->GetDisplayMatrix(m.get(), 0, 0, 400, 600, 0); // what the worker does while recording
        holding.set_value();
        released.wait();
    });
    holding.get_future().wait();
    auto converted = std::async(std::launch::async, [&] {
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        page->GetDisplayMatrix(m.get(), 10, 20, 400, 600, 0);
        float x = 0, y = 300; // the top left corner in page points
        m->TransformPoint(&x, &y);
        return std::make_tuple(x, y, page->GetWidth(), page->GetHeight());
    });
    const bool inTime = converted.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    worker.join();
    EXPECT_TRUE(inTime) << "the conversion waited for the thread holding the document";
    const auto [x, y, w, h] = converted.get();
    EXPECT_NEAR(x, 10, 0.01);
    EXPECT_NEAR(y, 20, 0.01);
    EXPECT_FLOAT_EQ(w, 200);
    EXPECT_FLOAT_EQ(h, 300);
}

TEST_F(EnginePageTest, PagesTakenWhileAThreadHoldsTheDocumentComeWithoutWaitingAndNeverStale)
{
    // A render worker holds the document for a whole page's recording; the window thread painting
    // a page it never drew before, saving its place or letting go of a page meanwhile must not
    // wait. After a change to the pages, what it takes is never the page from before the change.
    const QString path = MakePdf("p.pdf", {"A", "B", "C"}, 200, 300);
    DocPtr doc = Open(path);
    auto* mu = dynamic_cast<MuDocument*>(doc.get());
    ASSERT_TRUE(mu);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    ASSERT_EQ(org->SetRotation(2, 1), 1);
    float widths[3] = {}, heights[3] = {};
    ASSERT_EQ(doc->GetPageSizes(3, widths, heights), 3); // the view's layout reads every size first

    // Holds the document on another thread while `taken` runs here, for at most `held` when it
    // waits; whether it ended in that time.
    auto whileHeld = [&](const std::function<void()>& taken,
                         std::chrono::milliseconds held = std::chrono::milliseconds(5000)) {
        std::promise<void> holding, release;
        std::shared_future<void> released = release.get_future().share();
        std::thread worker([&] {
            DocLock lock(mu->Mutex());
            holding.set_value();
            released.wait();
        });
        holding.get_future().wait();
        auto done = std::async(std::launch::async, taken);
        const bool inTime = done.wait_for(held) == std::future_status::ready;
        release.set_value();
        worker.join();
        done.get();
        return inTime;
    };

    IPdfEnginePage* turned = nullptr;
    float width = 0, height = 0, x = 0, y = 0;
    EXPECT_TRUE(whileHeld([&] {
        turned = doc->GetPage(2);
        ASSERT_TRUE(turned);
        width = turned->GetWidth();
        height = turned->GetHeight();
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        turned->GetDisplayMatrix(m.get(), 0, 0, 300, 200, 0);
        m->TransformPoint(&x, &y); // the page's origin
    })) << "a page never taken before waited for the thread holding the document";
    EXPECT_FLOAT_EQ(width, 300);
    EXPECT_FLOAT_EQ(height, 200);
    EXPECT_NEAR(x, 0, 0.01); // turned a quarter clockwise: the bottom left corner lands top left
    EXPECT_NEAR(y, 0, 0.01);
    {
        Ptr<IPdfEnginePage> again(doc->GetPage(2)); // with the lock: the same page
        EXPECT_EQ(again.get(), turned);
        EXPECT_EQ(again->GetIndex(), 2);
    }
    EXPECT_TRUE(whileHeld([&] { turned->Release(); })) << "letting go of a page waited";

    // Page 1 deleted: page 3 is now the second, and the second taken while the document is held is
    // never the deleted page.
    Ptr<IPdfEnginePage> first(doc->GetPage(0));
    const PdfPageHandle deleted = first->GetHandle();
    first.reset();
    ASSERT_EQ(org->DeletePages(0, 1), 1);
    IPdfEnginePage* second = nullptr;
    // It may wait for the document here (the change forgot what the directory knew).
    whileHeld([&] { second = doc->GetPage(1); }, std::chrono::milliseconds(200));
    ASSERT_TRUE(second);
    EXPECT_NE(second->GetHandle(), deleted);
    EXPECT_EQ(second->GetIndex(), 1);
    EXPECT_FLOAT_EQ(second->GetWidth(), 300);
    second->Release();
}

// After each change to the pages, the sizes the views read again are answered beside the lock
// (a worker holds the document) and are those of the pages now: what the directory knew of the
// pages a change left is kept, and the pages it changed, moved in or turned are read again.
TEST_F(EnginePageTest, AfterAChangeThePagesItLeftKeepTheirPlaceInTheDirectoryAndTheOthersAreReadAgain)
{
    DocPtr doc = Open(MakePdf("sizes.pdf", {"A", "B", "C", "D"}, 200, 300));
    DocPtr other = Open(MakePdf("other.pdf", {"E"}, 500, 100));
    ASSERT_TRUE(doc && other);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    using Sizes = std::vector<std::pair<float, float>>;
    // Every size read while a worker holds the document; empty when the read waited for it.
    auto sizesWhileHeld = [&] {
        std::vector<float> widths(size_t(doc->GetPageCount())), heights(widths.size());
        vtest::WorkerHoldingDocument hold(doc.get());
        auto read = std::async(std::launch::async,
                               [&] { return doc->GetPageSizes(int(widths.size()), widths.data(), heights.data()); });
        const bool inTime = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        hold.LetGo();
        EXPECT_EQ(read.get(), int(widths.size()));
        Sizes sizes;
        for (size_t i = 0; inTime && i < widths.size(); ++i)
            sizes.emplace_back(widths[i], heights[i]);
        return sizes;
    };
    const int moved[] = {0};
    const int fromOther[] = {0};
    struct Step {
        const char* what;
        std::function<int()> change;
        Sizes after;
    };
    const Step steps[] = {
        {"widen page 2",
         [&] {
             return org->SetFirstBox(1, {0, 0, 400, 300});
         },
         {{200, 300}, {400, 300}, {200, 300}, {200, 300}}},
        {"turn page 3", [&] { return org->SetRotation(2, 1); }, {{200, 300}, {400, 300}, {300, 200}, {200, 300}}},
        {"crop page 4",
         [&] {
             return org->SetCropBox(3, {0, 0, 100, 150});
         },
         {{200, 300}, {400, 300}, {300, 200}, {100, 150}}},
        {"move page 1 last",
         [&] { return org->MovePages(4, moved, 1); },
         {{400, 300}, {300, 200}, {100, 150}, {200, 300}}},
        {"insert another page second",
         [&] { return org->InsertPages(1, other.get(), fromOther, 1); },
         {{400, 300}, {500, 100}, {300, 200}, {100, 150}, {200, 300}}},
        {"delete pages 1 and 2", [&] { return org->DeletePages(0, 2); }, {{300, 200}, {100, 150}, {200, 300}}},
        {"turn the first page back", [&] { return org->SetRotation(0, 0); }, {{200, 300}, {100, 150}, {200, 300}}},
    };
    float widths[4] = {}, heights[4] = {};
    ASSERT_EQ(doc->GetPageSizes(4, widths, heights), 4); // the view's layout reads every size first
    ASSERT_EQ(sizesWhileHeld(), (Sizes{{200, 300}, {200, 300}, {200, 300}, {200, 300}}));
    for (const Step& step : steps) {
        {
            const RecordingsCalledOff off(doc.get());
            ASSERT_EQ(step.change(), 1) << step.what;
        }
        EXPECT_EQ(sizesWhileHeld(), step.after) << step.what;
    }
}

TEST_F(EnginePageTest, MatrixOperationsAppend)
{
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    m->Scale(2, 3);
    m->Translate(10, 20); // applied after the scale
    float x = 1, y = 1;
    m->TransformPoint(&x, &y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 23);
    Ptr<IPdfEngineMatrix> r(PDSDK_NewMatrix());
    ASSERT_EQ(r->SetRectToRect({0, 0, 100, 100}, {10, 10, 20, 30}), 1);
    x = 20, y = 30;
    r->TransformPoint(&x, &y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
    EXPECT_EQ(r->SetRectToRect({0, 0, 1, 1}, {5, 5, 5, 9}), 0);
    PdfQuadF q{{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    m->TransformQuad(&q);
    EXPECT_FLOAT_EQ(q.rt.x, 12);
    EXPECT_FLOAT_EQ(q.rt.y, 23);
}

TEST_F(EnginePageTest, PageObjectsKeepTheirIdentity)
{
    const QString path = MakePdf("p.pdf", {"A", "B", "C"});
    DocPtr doc = Open(path);
    IPdfEnginePage* first = doc->GetPage(1);
    IPdfEnginePage* second = doc->GetPage(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetHandle(), second->GetHandle());
    EXPECT_EQ(doc->FindPageByHandle(first->GetHandle()), first);
    EXPECT_EQ(doc->GetPage(3), nullptr);
    EXPECT_EQ(doc->GetPage(-1), nullptr);
    EXPECT_EQ(first->GetIndex(), 1);
    first->Release();
    second->Release();
}

} // namespace
