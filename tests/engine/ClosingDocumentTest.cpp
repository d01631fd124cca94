// A closing document's pages' object models and the library document itself are dropped on the
// disposal thread, the models first, in the document's store; while the program ends, nothing let
// go of is freed any more, and its last unload waits only for the drop under way.

#include "engine/PdfRender.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuListDisposal.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QImage>
#include <QPainter>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace etest;

namespace {

// Holds the disposal thread in a drop of its own until Release (or its end). The drop shares the
// gate: it still leaves it after the holder is gone.
class DisposalHeld {
public:
    DisposalHeld()
    {
        mu::DropLater([gate = m_gate] {
            std::unique_lock lock(gate->mutex);
            gate->holding = true;
            gate->wake.notify_all();
            gate->wake.wait(lock, [&] { return gate->released; });
        });
        std::unique_lock lock(m_gate->mutex);
        m_gate->wake.wait(lock, [this] { return m_gate->holding; });
    }
    ~DisposalHeld() { Release(); }
    void Release()
    {
        std::lock_guard lock(m_gate->mutex);
        m_gate->released = true;
        m_gate->wake.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable wake;
        bool holding = false;
        bool released = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

class ClosingDocumentTest : public EngineTest {
protected:
    // One page: a grey square and a picture (left half red, right half blue) over it.
    QString MakePicturePage()
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter(&img).fillRect(0, 0, 20, 20, Qt::red);
        const QString png = Path(QStringLiteral("picture.png"));
        EXPECT_TRUE(img.save(png));
        return MakePdfFromContents(QStringLiteral("picture.pdf"),
                                   {QStringLiteral("0.8 g 10 10 180 280 re f\nq 80 0 0 40 60 100 cm /Im0 Do Q")}, 200,
                                   300, QStringLiteral("%%Image Im0 ") + png + QStringLiteral("\n"));
    }
    // The picture page opened, and the picture its page's object model holds (read now), with a
    // reference of the caller's (null when none).
    fz_image* OpenPicturePage(DocPtr& doc)
    {
        doc = Open(MakePicturePage());
        if (!doc)
            return nullptr;
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        for (int i = 0; i < page->GetObjectCount(); ++i) {
            auto* object = dynamic_cast<MuPageObject*>(page->GetObject(i));
            if (object && object->Data() && object->Data()->image)
                return fz_keep_image(mu::Ctx(), object->Data()->image.get());
        }
        return nullptr;
    }
    static int Refs(const fz_image* image) { return image->key_storable.storable.refs; }
};

// The close leaves the models (and with them the pictures they hold) to the disposal thread: while
// that thread is busy, the closed page's picture keeps every reference it had; once the thread is
// free, the models and the document (whose store held the picture too) let go of theirs.
TEST_F(ClosingDocumentTest, TheClosePassesItsPagesModelsToTheDisposalThread)
{
    DocPtr doc;
    fz_image* picture = OpenPicturePage(doc);
    ASSERT_TRUE(picture);
    int whileBusy = 0;
    {
        DisposalHeld busy;
        doc.reset();
        whileBusy = Refs(picture);
        EXPECT_EQ(mu::ListsAwaitingDisposal(), 2); // the held drop and the closed document
    }
    ASSERT_TRUE(vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 0; }));
    EXPECT_EQ(Refs(picture), 1) << "the models and the document's store let go of it";
    EXPECT_GT(whileBusy, 1) << "the closing thread let go of the model's picture";
    fz_drop_image(mu::Ctx(), picture); // by hand: the test's own reference
}

// A document's recorded list outlives it, as a view's last lists do, and is drawn on workers while
// the disposal thread drops its models and the document, which hold the same picture and the store
// its decoded tiles go to: every picture drawn is the page (the thread sanitizer's run takes this).
TEST_F(ClosingDocumentTest, ListsOfAClosedDocumentDrawWhileItsModelsAndItGoAside)
{
    // Workers decoding the picture at once each offer the store its tiles: all but one are dropped.
    AllowMessages("found duplicate fz_image in the store");
    const QString pdf = MakePicturePage();
    QImage want;
    {
        DocPtr doc = Open(pdf);
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        want = DrawWhole(page.get());
    }
    for (int round = 0; round < 4; ++round) {
        DocPtr doc = Open(pdf);
        ASSERT_TRUE(doc);
        std::shared_ptr<PdfDisplayList> list;
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        {
            Ptr<IPdfEnginePage> page(doc->GetPage(0));
            page->GetDisplayMatrix(m.get(), 0, 0, 200, 300, 0);
            list = PdfDisplayList::Build(page.get());
            ASSERT_GT(page->GetObjectCount(), 0);
        }
        ASSERT_TRUE(list);
        std::atomic<bool> go{false};
        std::vector<QImage> drawn(3);
        std::vector<std::thread> workers;
        for (size_t i = 0; i < drawn.size(); ++i)
            workers.emplace_back([&, i] {
                while (!go.load()) {
                }
                for (int k = 0; k < 3; ++k)
                    drawn[i] = list->Rasterise(m.get(), QRect(0, 0, 200, 300));
            });
        go = true;
        doc.reset();
        for (auto& w : workers)
            w.join();
        for (const QImage& image : drawn)
            EXPECT_EQ(PixelsDiffering(image, want), 0) << "round " << round;
        list.reset();
    }
    EXPECT_TRUE(vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 0; }));
}

// Once the program ends, what is let go of is left to the process's end (a closed document's
// models and pictures included), and the engine's last unload waits only for the drop under way,
// not for those still waiting behind it.
TEST_F(ClosingDocumentTest, TheProgramsEndLeavesWhatWaitsToTheProcesssEnd)
{
    DocPtr doc;
    fz_image* picture = OpenPicturePage(doc);
    ASSERT_TRUE(picture);
    // Never run: their captures may dangle.
    auto ranWaiting = std::make_shared<std::atomic<bool>>(false);
    auto ranAfterTheEnd = std::make_shared<std::atomic<bool>>(false);
    auto busy = std::make_unique<DisposalHeld>();
    mu::DropLater([ranWaiting] { *ranWaiting = true; });
    PDF_StopRendering(); // the program ends
    ASSERT_TRUE(mu::ProgramEnding());
    mu::DropLater([ranAfterTheEnd] { *ranAfterTheEnd = true; });
    doc.reset();
    EXPECT_GT(Refs(picture), 1) << "the closed document's model was freed at the program's end";
    EXPECT_EQ(mu::ListsAwaitingDisposal(), 2) << "the drop under way and the one waiting";
    std::thread ending([] { mu::EndDisposal(); });
    EXPECT_TRUE(vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 1; }))
        << "the drop waiting was not left undone";
    busy->Release();
    ending.join();
    EXPECT_EQ(mu::ListsAwaitingDisposal(), 0);
    EXPECT_FALSE(ranWaiting->load());
    EXPECT_FALSE(ranAfterTheEnd->load());
    EXPECT_GT(Refs(picture), 1);
    fz_drop_image(mu::Ctx(), picture); // by hand: the test's own reference
}

// What the program's end left undone keeps its documents' stores; a later load in the same process
// (the driver's restart) neither shares its budget with them nor empties them with its own context:
// its one open document's store takes the whole budget.
TEST_F(ClosingDocumentTest, ALoadAfterTheProgramsEndSharesNothingWithTheDocumentsItLeft)
{
    const QString pdf = MakePicturePage();
    const auto openDrawn = [&] {
        DocPtr doc = Open(pdf);
        if (doc) {
            doc->SetStaysOpen();
            Ptr<IPdfEnginePage> page(doc->GetPage(0));
            EXPECT_FALSE(DrawWhole(page.get()).isNull());
        }
        return doc;
    };
    {
        DocPtr left = openDrawn();
        ASSERT_TRUE(left);
        PDF_StopRendering(); // the program ends with the tab open; its close is left undone
    }
    int loads = 0; // the fixture's, and any a test run before in this process left
    for (; PDF_IsSDKLoaded(); ++loads)
        PDF_UnLoadSDK();
    for (int i = 0; i < loads; ++i)
        ASSERT_EQ(PDF_LoadSDK(), 1);
    DocPtr doc = openDrawn();
    ASSERT_TRUE(doc);
    auto* mu = dynamic_cast<MuDocument*>(doc.get());
    ASSERT_TRUE(mu);
    EXPECT_EQ(mu->Mutex().Store()->Cap(), mu::kStoreLimit - mu::kSharedStoreLimit);
}

} // namespace
