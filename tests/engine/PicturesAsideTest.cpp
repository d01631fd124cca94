// JPEG 2000 pictures decoded before a page's recording, without the document's lock
// (engine/mupdf/MuPicturesAside.h): the recording then finds them in the document's store, draws
// them as the library alone does (plain, inverted by /Decode, through a soft mask), and a picture
// that cannot be decoded leaves the page to the recording, which ends as it always did.
// A picture found in the store is held until the recording has it.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfRender.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPicturesAside.h"
#include "engine/mupdf/MuRecordingRun.h"

#include <QFile>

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

} // namespace
