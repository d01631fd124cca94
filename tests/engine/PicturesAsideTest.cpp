// JPEG 2000 pictures decoded before a page's recording, without the document's lock
// (engine/mupdf/MuPicturesAside.h): the recording then finds them in the document's store, draws
// them as the library alone does (plain, inverted by /Decode, through a soft mask), and a picture
// that cannot be decoded leaves the page to the recording, which ends as it always did. The
// decoding runs apart (engine/mupdf/MuPictureDecoding.h): a stopped recording does not wait for
// it, the document may close and the program end while it runs, and the recordings of one page
// share it, also across a change that left the picture as it was.
// A picture found in the store is held until the recording has it.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfDocument.h"
#include "engine/PdfRender.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPictureDecoding.h"
#include "engine/mupdf/MuPicturesAside.h"
#include "engine/mupdf/MuRecordingRun.h"

#include <QFile>
#include <chrono>
#include <cstdlib>
#include <future>

namespace {

using namespace etest;

class PicturesAsideTest : public EngineTest {
protected:
    // The three pages of tests/fixtures/driver/jpx-pictures.pdf (bench/inputs/heavy-kinds.py jpx
    // OUT 3 400): a plain picture, one inverted by /Decode, one with a soft mask.
    static QString Pictures() { return vtest::Fixture(QStringLiteral("driver/jpx-pictures.pdf")); }

    static QImage DrawList(IPdfEnginePage* page, const PdfDisplayList& list, int dpi)
    {
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        const PdfRectF box = page->GetMediaBox();
        const QSize size(qRound((box.right - box.left) * dpi / 72.0), qRound((box.top - box.bottom) * dpi / 72.0));
        page->GetDisplayMatrix(m.get(), 0, 0, size.width(), size.height(), 0);
        return list.Rasterise(m.get(), QRect(QPoint(0, 0), size), nullptr);
    }
    // Whether the document's store holds the page's picture (/Im0) after it let go of whatever
    // nobody else holds, as a store over its size does whenever a holder lets go.
    static bool HeldAfterShrinking(MuPage& page)
    {
        const std::atomic<int> stop{0};
        bool held = false;
        EXPECT_TRUE(mu::RunAsRecording(page, &stop, [&](fz_context* ctx, MuPage& p, fz_cookie*) {
            fz_shrink_store(ctx, 0);
            pdf_obj* picture = pdf_dict_getp(ctx, p.Pdf()->obj, "Resources/XObject/Im0");
            fz_image* image = static_cast<fz_image*>(pdf_find_item(ctx, fz_drop_image_imp, picture));
            held = image != nullptr;
            fz_drop_image(ctx, image);
        }));
        return held;
    }
    static int StoredAside(IPdfEnginePage* page)
    {
        const std::atomic<int> stop{0};
        return mu::PicturesAside(*dynamic_cast<MuPage*>(page), &stop).Stored();
    }
    static mu::PictureDecodings& Decodings(IPdfEnginePage* page)
    {
        return dynamic_cast<MuPage&>(*page).DocMutex().Decodings();
    }
    // Records `page` on a worker of its own until *stop is raised.
    static std::future<std::shared_ptr<PdfDisplayList>> RecordOnWorker(IPdfEnginePage* page,
                                                                       const std::atomic<int>& stop)
    {
        return std::async(std::launch::async,
                          [page, &stop] { return PdfDisplayList::Build(page, kPdfRenderWithAnnots, &stop); });
    }
    // The page's document's one decoding, once `waits` waits for it have begun (null if none came).
    static std::shared_ptr<mu::PictureDecoding> DecodingWaitedFor(IPdfEnginePage* page, int waits)
    {
        std::shared_ptr<mu::PictureDecoding> decoding;
        vtest::WaitUntil([&] {
            const auto held = Decodings(page).Held();
            decoding = held.size() == 1 ? held.front() : nullptr;
            return decoding && decoding->WaitsBegun() >= waits;
        });
        return decoding && decoding->WaitsBegun() >= waits ? decoding : nullptr;
    }
    static bool EndsInTime(std::future<std::shared_ptr<PdfDisplayList>>& recording)
    {
        return recording.wait_for(std::chrono::milliseconds(vtest::kHangLimitMs)) == std::future_status::ready;
    }
};

TEST_F(PicturesAsideTest, APageRecordedAfterItsPicturesWereDecodedAsideDrawsAsTheLibraryAloneDoes)
{
    const std::atomic<int> stop{0};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index + 1);
        // A document of its own for every page: no picture of an earlier page in its store.
        DocPtr doc = Open(Pictures());
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        ASSERT_TRUE(page);
        EXPECT_EQ(StoredAside(page.get()), 1);
        // Already in the store: nothing decoded again, for this look or the recording's.
        EXPECT_EQ(StoredAside(page.get()), 0);
        auto list = PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop);
        ASSERT_TRUE(list);
        const QImage want = MutoolRender(Pictures(), index + 1, 36);
        ASSERT_FALSE(want.isNull());
        EXPECT_LE(PixelsDiffering(DrawList(page.get(), *list, 36), want), want.width() * want.height() / 1000);
    }
}

TEST_F(PicturesAsideTest, APictureFoundInTheStoreIsHeldUntilTheRecordingHasIt)
{
    // Decoded aside by an earlier recording, which let go of it: the store alone holds it. A
    // later look finds it there and holds it, so that a store over its size cannot let it go
    // before the recording takes it (the recording would decode it again under the lock).
    DocPtr doc = Open(Pictures());
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ASSERT_TRUE(page);
    MuPage& mp = *dynamic_cast<MuPage*>(page.get());
    ASSERT_EQ(StoredAside(page.get()), 1);
    {
        const std::atomic<int> stop{0};
        const mu::PicturesAside look(mp, &stop);
        EXPECT_EQ(look.Stored(), 0) << "found, not decoded again";
        EXPECT_TRUE(HeldAfterShrinking(mp));
    }
    EXPECT_FALSE(HeldAfterShrinking(mp)) << "once nobody holds it, the store lets it go";
}

TEST_F(PicturesAsideTest, APictureThatCannotBeDecodedIsLeftToTheRecordingWhichEndsAsTheLibraryAloneEnds)
{
    // The first picture's compressed data overwritten past its header: the library cannot decode it.
    QFile in(Pictures());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const int data = bytes.indexOf("/JPXDecode");
    ASSERT_GT(data, 0);
    const int start = bytes.indexOf("stream\n", data) + 7;
    for (int i = start + 200; i < start + 2000; ++i)
        bytes[i] = char(0xFF);
    const QString damaged = Path(QStringLiteral("damaged.pdf"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    AllowMessages();

    // Without the look aside (a print run's recording) and with it, each in a document of its own.
    DocPtr alone = Open(damaged), aside = Open(damaged);
    ASSERT_TRUE(alone && aside);
    Ptr<IPdfEnginePage> alonePage(alone->GetPage(0)), asidePage(aside->GetPage(0));
    const bool drawnAlone = PdfDisplayList::Build(alonePage.get(), kPdfRenderWithAnnots, nullptr) != nullptr;
    EXPECT_EQ(StoredAside(asidePage.get()), 0);
    const std::atomic<int> stop{0};
    EXPECT_EQ(PdfDisplayList::Build(asidePage.get(), kPdfRenderWithAnnots, &stop) != nullptr, drawnAlone);
    // mutool too refuses the page: the picture's failure ends it.
    EXPECT_NE(
        vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-o"),
                                                  Path(QStringLiteral("d.png")), damaged, QStringLiteral("1")})
            .exitCode,
        0);
    EXPECT_FALSE(drawnAlone);
}

// A stopped recording stops waiting for its picture at once, while the decoding has not even
// begun (held before its turn); the document closes, and the decoding, let go, comes to its end
// alone and lets go of all it held.
TEST_F(PicturesAsideTest, AStoppedRecordingDoesNotWaitForItsPictureWhichIsDecodedApartAfterTheDocumentCloses)
{
    DocPtr doc = Open(Pictures());
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ASSERT_TRUE(page);
    std::weak_ptr<mu::PictureDecoding> left;
    {
        const mu::DetachedDecodersHeld held;
        std::atomic<int> stop{0};
        auto recording = RecordOnWorker(page.get(), stop);
        std::shared_ptr<mu::PictureDecoding> decoding = DecodingWaitedFor(page.get(), 1);
        ASSERT_TRUE(decoding) << "the recording did not wait for a decoding apart";
        stop = 1;
        ASSERT_TRUE(EndsInTime(recording)) << "the stopped recording waits for the decoding";
        EXPECT_FALSE(recording.get());
        EXPECT_FALSE(decoding->Ended());
        left = decoding;
        page.reset();
        doc.reset();
    }
    EXPECT_TRUE(vtest::WaitUntil([&] { return left.expired(); })) << "the decoding left alone never ended";
}

// Two views recording one page wait for one decoding of its picture; a change while they wait
// ends their waits, and, the picture left as it was, they wait for the same decoding again. Both
// recordings then draw the page as the library alone does.
TEST_F(PicturesAsideTest, TwoRecordingsOfOnePageShareItsDecodingAlsoAcrossAChangeThatLeftThePicture)
{
    DocPtr doc = Open(Pictures());
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> first(doc->GetPage(2)), second(doc->GetPage(2));
    ASSERT_TRUE(first && second);
    std::atomic<int> stop{0};
    std::future<std::shared_ptr<PdfDisplayList>> one, two;
    {
        const mu::DetachedDecodersHeld held;
        one = RecordOnWorker(first.get(), stop);
        two = RecordOnWorker(second.get(), stop);
        std::shared_ptr<mu::PictureDecoding> decoding = DecodingWaitedFor(first.get(), 2);
        ASSERT_TRUE(decoding) << "the two recordings did not wait for one decoding";
        {
            const RecordingsCalledOff off(doc.get());
            EXPECT_TRUE(doc->SetInfo("Title", "Changed beside the picture"));
        }
        EXPECT_TRUE(vtest::WaitUntil([&] { return decoding->WaitsBegun() >= 4; }))
            << "the recordings did not come back to the decoding after the change";
    }
    ASSERT_TRUE(EndsInTime(one) && EndsInTime(two));
    const auto listOne = one.get(), listTwo = two.get();
    ASSERT_TRUE(listOne && listTwo);
    EXPECT_EQ(Decodings(first.get()).Started(), 1);
    const QImage want = MutoolRender(Pictures(), 3, 36);
    ASSERT_FALSE(want.isNull());
    for (const auto& list : {listOne, listTwo})
        EXPECT_LE(PixelsDiffering(DrawList(first.get(), *list, 36), want), want.width() * want.height() / 1000);
}

// The decoder runs one picture at a time: a decoding every waiter gave up while it waited for its
// turn (a hidden tab's, a stopped worker's) is dropped when the turn comes, and the picture still
// wanted, queued behind it, is decoded and drawn as the library alone draws it.
TEST_F(PicturesAsideTest, ADecodingGivenUpBeforeItsTurnIsDroppedAndThePictureStillWantedIsDecoded)
{
    DocPtr doc = Open(Pictures());
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> given(doc->GetPage(0)), wanted(doc->GetPage(1));
    ASSERT_TRUE(given && wanted);
    std::atomic<int> stopGiven{0}, stopWanted{0};
    std::future<std::shared_ptr<PdfDisplayList>> kept;
    {
        const mu::DetachedDecodersHeld held;
        auto gone = RecordOnWorker(given.get(), stopGiven);
        kept = RecordOnWorker(wanted.get(), stopWanted);
        ASSERT_TRUE(vtest::WaitUntil([&] {
            const auto decodings = Decodings(given.get()).Held();
            return decodings.size() == 2 && decodings[0]->WaitsBegun() > 0 && decodings[1]->WaitsBegun() > 0;
        })) << "the two recordings did not wait for two decodings";
        stopGiven = 1;
        ASSERT_TRUE(EndsInTime(gone));
        EXPECT_FALSE(gone.get());
    }
    ASSERT_TRUE(EndsInTime(kept));
    const auto list = kept.get();
    ASSERT_TRUE(list);
    EXPECT_TRUE(vtest::WaitUntil([&] { return Decodings(wanted.get()).Dropped() == 1; }))
        << "the decoding given up was not dropped";
    EXPECT_EQ(Decodings(wanted.get()).Started(), 2);
    const QImage want = MutoolRender(Pictures(), 2, 36);
    ASSERT_FALSE(want.isNull());
    EXPECT_LE(PixelsDiffering(DrawList(wanted.get(), *list, 36), want), want.width() * want.height() / 1000);
}

// The program ends (static objects destroyed, the process gone) while a decoding runs whose
// recording was stopped: it touches nothing the end destroys. Run in a child process of its own.
TEST_F(PicturesAsideTest, TheProgramEndsCleanlyWhileAPictureIsDecodedForNobody)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto endDuringDecoding = [this] {
        DocPtr doc = Open(Pictures());
        Ptr<IPdfEnginePage> page(doc ? doc->GetPage(0) : nullptr);
        if (!page)
            std::_Exit(3);
        auto held = std::make_unique<mu::DetachedDecodersHeld>();
        std::atomic<int> stop{0};
        auto recording = RecordOnWorker(page.get(), stop);
        std::shared_ptr<mu::PictureDecoding> decoding = DecodingWaitedFor(page.get(), 1);
        if (!decoding)
            std::_Exit(4);
        stop = 1;
        if (!EndsInTime(recording))
            std::_Exit(5);
        // Still held here (std::exit leaves the locals), so the decoding runs once it is let go
        // instead of being dropped unstarted.
        held.reset();
        std::exit(0);
    };
    EXPECT_EXIT(endDuringDecoding(), ::testing::ExitedWithCode(0), "");
}

} // namespace
