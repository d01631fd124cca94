// Rendering: pixels compared with the reference renderer's output, orientation, bitmaps, icons,
// display lists on worker threads, and the drawing devices.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDisplayList.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuListDisposal.h"
#include "engine/mupdf/MuMatrix.h"
#include "engine/mupdf/MuOpaqueGround.h"
#include "engine/mupdf/MuPage.h"
#include "platform/DC.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QPainter>
#include <future>
#include <thread>

using namespace etest;

namespace {

// Mean absolute difference per channel, 0..255.
double MeanDiff(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

class EngineRenderTest : public EngineTest {
protected:
    // A 200 x 300 page: a red square at the bottom left, a blue bar along the top, some text.
    QString Sample()
    {
        return MakePdfFromContents("sample.pdf",
                                   {"1 0 0 rg 0 0 50 50 re f 0 0 1 rg 0 280 200 20 re f "
                                    "BT /F1 20 Tf 0 g 20 150 Td (Render me) Tj ET"},
                                   200, 300, "%%Font F1 Helvetica\n");
    }
    QImage Reference(const QString& path, int dpi, int rotation)
    {
        const QString png = Path(QString("ref%1_%2.png").arg(dpi).arg(rotation));
        const auto r = vtest::RunTool("mutool", {"draw", "-q", "-r", QString::number(dpi), "-R",
                                                 QString::number(rotation), "-o", png, path, "1"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QImage(png);
    }
};

TEST_F(EngineRenderTest, MatchesTheReferenceRendererAtEachRotation)
{
    const QString path = Sample();
    DocPtr doc = Open(path);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    for (int quarter = 0; quarter < 4; ++quarter) {
        SCOPED_TRACE(quarter);
        const QImage ref = Reference(path, 96, quarter * 90);
        ASSERT_FALSE(ref.isNull());
        page->GetDisplayMatrix(m.get(), 0, 0, ref.width(), ref.height(), quarter);
        const QImage mine = PdfRenderPageToImage(page.get(), m.get(), QRect(QPoint(0, 0), ref.size()));
        ASSERT_EQ(mine.size(), ref.size());
        EXPECT_LT(MeanDiff(mine, ref), 2.0);
    }
    // Orientation without the reference: unrotated, the red square sits at the bottom left.
    page->GetDisplayMatrix(m.get(), 0, 0, 200, 300, 0);
    const QImage image = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 200, 300));
    EXPECT_TRUE(IsRed(image.pixel(10, 290)));
    EXPECT_TRUE(IsWhite(image.pixel(190, 290)));
    // A region: the top-left 50 x 50 pixels of the bottom-left corner area.
    const QImage region = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 250, 50, 50));
    ASSERT_EQ(region.size(), QSize(50, 50));
    EXPECT_TRUE(IsRed(region.pixel(25, 25)));
}

TEST_F(EngineRenderTest, RenderContextIntoEachBitmapFormat)
{
    DocPtr doc = Open(Sample());
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 100, 150, 0);
    QImage first;
    for (int format : {kPdfBitmapPage, kPdfBitmapIcon, kPdfBitmapBand}) {
        SCOPED_TRACE(format);
        Ptr<IPdfEngineBitmap> bmp(PDSDK_NewDIBitmap(format, 100, 150));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->GetBitsPerPixel(), format == kPdfBitmapPage ? 24 : 32);
        bmp->Fill(0xFFFFFF);
        Ptr<IPdfEngineRenderContext> rc(PDSDK_NewRenderContext());
        ASSERT_EQ(rc->AddPage(page.get(), m.get()), 1);
        ASSERT_EQ(rc->Render(bmp.get(), m.get(), PdfRenderOptions{}), 1);
        const QImage img = bmp->ToImage();
        EXPECT_TRUE(IsRed(img.pixel(5, 145)));
        EXPECT_TRUE(IsWhite(img.pixel(95, 145)));
        if (first.isNull())
            first = img;
        else
            EXPECT_LT(MeanDiff(first, img), 0.5);
    }
    Ptr<IPdfEngineBitmap> gray(PDSDK_NewDIBitmap(kPdfBitmapIcon, 100, 150));
    gray->Fill(0xFFFFFF);
    Ptr<IPdfEngineRenderContext> rc(PDSDK_NewRenderContext());
    rc->AddPage(page.get(), nullptr);
    ASSERT_EQ(rc->Render(gray.get(), m.get(), PdfRenderOptions{1, 0xFFFFFF, 0, 1}), 1);
    const QRgb c = gray->ToImage().pixel(5, 145);
    EXPECT_EQ(qRed(c), qGreen(c));
    EXPECT_EQ(qGreen(c), qBlue(c));
    EXPECT_LT(qRed(c), 200);

    EXPECT_EQ(PDSDK_NewDIBitmap(1, 10, 10), nullptr);
    EXPECT_EQ(PDSDK_NewDIBitmap(2, 0, 10), nullptr);
    EXPECT_EQ(PDSDK_NewDIBitmap(2, 1 << 20, 1 << 20), nullptr);
}

TEST_F(EngineRenderTest, AnnotationsOnlyWhenAsked)
{
    // A square annotation with its own appearance, over an empty page.
    const QByteArray ap = "0 0 1 rg 0 0 40 40 re f";
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /AP << /N 5 0 R >> /P 3 0 R >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Length " + QByteArray::number(ap.size()) +
            " >>\nstream\n" + ap + "\nendstream",
    });
    QFile f(Path("annot.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    DocPtr doc = Open(Path("annot.pdf"));
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 100, 100, 0);
    const QRgb plain = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 100, 100)).pixel(30, 70);
    const QRgb with =
        PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 100, 100), kPdfRenderWithAnnots).pixel(30, 70);
    EXPECT_TRUE(IsWhite(plain));
    EXPECT_EQ(qBlue(with), 255);
    EXPECT_LT(qRed(with), 30);
}

TEST_F(EngineRenderTest, FileIconsAtAnySize)
{
    const QString path =
        MakePdfFromContents("icon.pdf", {"1 0 0 rg 0 0 50 50 re f", "0 0 1 rg 0 0 100 100 re f"}, 100, 100);
    const QImage small = PdfRenderFilePage(path, 0, 32, 48); // stretched, the aspect ratio is not kept
    ASSERT_EQ(small.size(), QSize(32, 48));
    EXPECT_TRUE(IsRed(small.pixel(8, 40)));
    EXPECT_TRUE(IsWhite(small.pixel(24, 10)));
    const QImage second = PdfRenderFilePage(path, 1, 7, 7);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(qBlue(second.pixel(3, 3)), 255);
    EXPECT_TRUE(PdfRenderFilePage(path, 2, 16, 16).isNull());
    EXPECT_TRUE(PdfRenderFilePage(path, -1, 16, 16).isNull());
    EXPECT_TRUE(PdfRenderFilePage(path, 0, 0, 16).isNull());
    EXPECT_TRUE(PdfRenderFilePage(Path("missing.pdf"), 0, 16, 16).isNull());
    const QImage big = PdfRenderFilePage(path, 0, 1024, 1024);
    EXPECT_TRUE(IsRed(big.pixel(10, 1013)));
}

// A page of another file for a source thumbnail: fitted with its proportions, faded by alpha, and
// a protected file drawn only with its password.
TEST_F(EngineRenderTest, SourcePagesOfOtherFilesWithTheirPassword)
{
    const QString plain =
        MakePdfFromContents("wide.pdf", {"1 0 0 rg 0 0 100 50 re f", "0 0 1 rg 0 0 200 100 re f"}, 200, 100);
    const QString locked = Path("locked-source.pdf");
    ASSERT_EQ(vtest::RunTool("qpdf", {"--encrypt", QString::fromUtf8("пароль"), "owner", "256", "--", plain, locked})
                  .exitCode,
              0);
    const QImage wide = RenderSourcePdfPage(plain, 0, QByteArray(), 255, 100, 100);
    ASSERT_EQ(wide.size(), QSize(100, 50)) << "fitted, proportions kept";
    EXPECT_TRUE(IsRed(wide.pixel(10, 40)));
    EXPECT_TRUE(IsWhite(wide.pixel(90, 10)));
    const QImage faded = RenderSourcePdfPage(plain, 1, QByteArray(), 128, 40, 40);
    ASSERT_EQ(faded.size(), QSize(40, 20));
    EXPECT_NEAR(qAlpha(faded.pixel(20, 10)), 128, 2);

    const struct {
        QByteArray password;
        int page;
        bool drawn;
    } cases[] = {
        {QString::fromUtf8("пароль").toUtf8(), 0, true},  {"owner", 1, true}, {"", 0, false}, {"wrong", 0, false},
        {QString::fromUtf8("пароль").toUtf8(), 2, false},
    };
    for (const auto& c : cases) {
        const QImage image = RenderSourcePdfPage(locked, c.page, c.password, 255, 60, 60);
        EXPECT_EQ(!image.isNull(), c.drawn) << c.password.toStdString() << " page " << c.page;
    }
    EXPECT_TRUE(RenderSourcePdfPage(plain, 0, QByteArray(), 255, 0, 10).isNull());
    EXPECT_TRUE(RenderSourcePdfPage(Path("missing.pdf"), 0, QByteArray(), 255, 10, 10).isNull());
}

TEST_F(EngineRenderTest, DisplayListsRasteriseOnWorkerThreads)
{
    DocPtr doc = Open(Sample());
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 400, 600, 0);
    const QImage direct = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 400, 600));
    const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get());
    ASSERT_TRUE(list);
    std::vector<QImage> results(4);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] { results[i] = list->Rasterise(m.get(), QRect(0, 0, 400, 600)); });
    // The document stays usable on this thread meanwhile.
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(page->GetWidth(), 200);
    for (auto& w : workers)
        w.join();
    for (const QImage& r : results) {
        ASSERT_FALSE(r.isNull());
        EXPECT_LT(MeanDiff(r, direct), 0.5);
    }
    // A region, and a render stopped before it starts.
    const QImage part = list->Rasterise(m.get(), QRect(0, 500, 100, 100));
    EXPECT_LT(MeanDiff(part, direct.copy(0, 500, 100, 100)), 0.5);
    std::atomic<int> abort{1};
    EXPECT_TRUE(list->Rasterise(m.get(), QRect(0, 0, 400, 600), &abort).isNull());
    EXPECT_TRUE(list->Rasterise(m.get(), QRect(0, 0, 1 << 20, 1 << 20)).isNull());
}

// A recorded list let go of is deleted on the disposal thread, not by whoever let go of it (the
// window, for a heavy page, paid a lock and a free for each of millions of nodes); it is deleted
// also when its document was closed first, as a view's last lists are.
TEST_F(EngineRenderTest, ListsLetGoOfAreDeletedAsideEvenAfterTheirDocument)
{
    std::vector<std::shared_ptr<PdfDisplayList>> lists;
    {
        DocPtr doc = Open(Sample());
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        for (int i = 0; i < 8; ++i) {
            lists.push_back(PdfDisplayList::Build(page.get()));
            ASSERT_TRUE(lists.back());
        }
    }
    // The closed document's own drop goes aside too.
    ASSERT_TRUE(vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 0; }));
    lists.clear();
    EXPECT_TRUE(vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 0; }));
}

// A picture the size of a page in the view is drawn in one pass, a larger one in bands. Either
// is, pixel for pixel, the page drawn as tiles' strips of 512 rows (how every picture was drawn
// before), on real files of several producers (text set as one object across the strips,
// pictures, vector art), but for the rows along a seam of the strips, where the strips' edges
// shade an edge crossing them a little differently: there the one pass is the page drawn straight
// from the file.
// A page's recording called off gives nothing: raised before it starts, or while the recording
// waits for the document another thread holds (then it leaves at once, the document still held,
// instead of waiting to record the page). The next recording is whole.
TEST_F(EngineRenderTest, ARecordingCalledOffGivesNothingAndTheNextIsWhole)
{
    DocPtr doc = Open(Sample());
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    std::atomic<int> stop{1};
    EXPECT_FALSE(PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop));

    auto* engine = dynamic_cast<MuPage*>(page.get());
    ASSERT_NE(engine, nullptr);
    stop = 0;
    std::shared_ptr<PdfDisplayList> waited;
    std::promise<void> done;
    std::thread recorder;
    {
        DocLock held(engine->DocMutex());
        recorder = std::thread([&] {
            waited = PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop);
            done.set_value();
        });
        stop = 1;
        // It leaves while the other thread still holds the document: a worker called off is not
        // kept behind another pane's recording of a heavy page.
        EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    recorder.join();
    EXPECT_FALSE(waited);

    stop = 0;
    const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop);
    ASSERT_TRUE(list);
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 400, 600, 0);
    const QImage direct = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 400, 600));
    EXPECT_LT(MeanDiff(list->Rasterise(m.get(), QRect(0, 0, 400, 600)), direct), 0.5);
}

// A page whose recording would not end in any time a user waits (MakeEndlessPage). Called off, the
// recording ends at its next operator and gives nothing; the document is free for the next user.
TEST_F(EngineRenderTest, ARecordingOfOperatorsThatPaintNothingEndsWhenCalledOff)
{
    const QString path = MakeEndlessPage("endless.pdf");
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page0(doc->GetPage(0));
    ASSERT_TRUE(page0);
    std::atomic<int> stop{0};
    std::promise<std::shared_ptr<PdfDisplayList>> recorded;
    std::thread recorder([&] { recorded.set_value(PdfDisplayList::Build(page0.get(), kPdfRenderWithAnnots, &stop)); });
    // Called off once it is under way (it then holds the document).
    auto* engine = dynamic_cast<MuPage*>(page0.get());
    ASSERT_NE(engine, nullptr);
    vtest::WaitUntil([&] { return !engine->DocMutex().try_lock() || (engine->DocMutex().unlock(), false); }, 60000);
    stop = 1;
    auto result = recorded.get_future();
    EXPECT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the recording went on after it was called off";
    recorder.join();
    EXPECT_FALSE(result.get());
    DocLock free(engine->DocMutex()); // given back
}

TEST_F(EngineRenderTest, PicturesInOnePassOrInBandsMatchTheirStrips)
{
    const QList<vtest::RealFile> files = vtest::RealCorpus();
    ASSERT_GE(files.size(), 4);
    for (const vtest::RealFile& file : files.mid(0, 4)) {
        SCOPED_TRACE(file.name.toStdString());
        DocPtr doc = Open(file.path);
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        ASSERT_TRUE(page);
        const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get(), kPdfRenderContents);
        ASSERT_TRUE(list);
        // 1.2 million pixels (one pass, over three strips) and 2.4 million (in bands).
        for (const int width : {900, 1300}) {
            const int height = width * 4 / 3;
            Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
            page->GetDisplayMatrix(m.get(), 0, 0, width, height, 0);
            QImage picture(width, height, QImage::Format_RGB32);
            ASSERT_TRUE(list->RasteriseInto(picture, m.get(), QPoint(0, 0)));
            QImage strips(width, height, QImage::Format_RGB32);
            QPainter painter(&strips);
            for (int top = 0; top < height; top += 512) {
                const QImage strip = list->Rasterise(m.get(), QRect(0, top, width, std::min(512, height - top)));
                ASSERT_FALSE(strip.isNull());
                painter.drawImage(0, top, strip);
            }
            painter.end();
            const QImage direct = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, width, height));
            int atSeams = 0, elsewhere = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const QRgb p = picture.pixel(x, y);
                    if (p == strips.pixel(x, y))
                        continue;
                    const bool seam = y % 512 == 0 || y % 512 == 511;
                    ++(seam && p == direct.pixel(x, y) ? atSeams : elsewhere);
                }
            EXPECT_EQ(elsewhere, 0) << width << " x " << height;
            EXPECT_LE(atSeams, width / 10) << width << " x " << height;
            EXPECT_LT(MeanDiff(picture, direct), 0.05) << width << " x " << height;
        }
    }
}

// A picture is drawn on white paper unless the page's own first fill covers it opaquely: whatever
// the picture held before, every pixel comes out as drawn on white. Pages with bare paper (a ground
// short of the edges, half a ground, a translucent one, one under a clip, a three-cornered one,
// none) still show white there, as does paper beyond the page; a ground over the whole picture,
// upright or turned, is taken for the paper.
TEST_F(EngineRenderTest, PicturesShowWhiteWhereThePageLeavesItsPaperBare)
{
    const QByteArray text = " BT /F1 20 Tf 0 g 20 150 Td (Ground) Tj ET";
    const struct Case {
        const char* name;
        QByteArray content;
        int rotate;
        fz_rect ground;    // what the page's first fill covers, in the page's space (y down)
        bool covers;       // that ground covers the whole picture
        QPoint bare;       // a pixel (at 1:1) left white, or (-1, -1)
        bool past = false; // the ground covers a picture a pixel wider and taller than the page too
    } cases[] = {
        {"whole ground", "0.2 0.6 0.2 rg 0 0 200 300 re f" + text, 0, {0, 0, 200, 300}, true, {-1, -1}},
        {"ground past the page", "0.2 0.6 0.2 rg -10 -10 220 320 re f", 0, {-10, -10, 210, 310}, true, {-1, -1}, true},
        {"ground drawn by lines",
         "1 1 0 rg 0 0 m 200 0 l 200 300 l 0 300 l h f" + text,
         0,
         {0, 0, 200, 300},
         true,
         {-1, -1}},
        {"turned page", "0.5 g 0 0 200 300 re f" + text, 90, {0, 0, 300, 200}, true, {-1, -1}},
        {"ground short of the edges", "0 0 1 rg 1 1 198 298 re f", 0, {1, 1, 199, 299}, false, {0, 0}},
        {"half a ground", "0 0 1 rg 0 0 100 300 re f", 0, {0, 0, 100, 300}, false, {190, 150}},
        {"translucent ground", "/Half gs 0 0 1 rg 0 0 200 300 re f", 0, fz_empty_rect, false, {-1, -1}},
        {"ground under a clip", "0 0 100 300 re W n 0 0 1 rg 0 0 200 300 re f", 0, fz_empty_rect, false, {190, 150}},
        {"three-cornered ground", "0 0 1 rg 100 150 m 100 250 l 0 150 l h f", 0, fz_empty_rect, false, {190, 20}},
        {"no ground", text.mid(1), 0, fz_empty_rect, false, {5, 5}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Rotate " + QByteArray::number(c.rotate) +
                " /Contents 4 0 R /Resources << /ExtGState << /Half << /ca 0.5 >> >> /Font << /F1 << /Type /Font "
                "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
            "<< /Length " + QByteArray::number(c.content.size()) + " >>\nstream\n" + c.content + "\nendstream"};
        const QString path = Path(QString("ground%1.pdf").arg(n++));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(BuildPdf(objects));
        }
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        ASSERT_TRUE(page);
        const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get(), kPdfRenderContents);
        ASSERT_TRUE(list);
        const fz_rect ground = mu::OpaqueGround(mu::Ctx(), static_cast<MuDisplayList&>(*list).List());
        EXPECT_EQ(fz_is_empty_rect(ground), fz_is_empty_rect(c.ground));
        if (!fz_is_empty_rect(c.ground)) {
            EXPECT_EQ(ground.x0, c.ground.x0);
            EXPECT_EQ(ground.y0, c.ground.y0);
            EXPECT_EQ(ground.x1, c.ground.x1);
            EXPECT_EQ(ground.y1, c.ground.y1);
        }
        // At 1:1, in a picture a pixel wider and taller than the page, and large enough to be drawn
        // in bands.
        const bool upright = c.rotate % 180 == 0;
        for (const double zoom : {1.0, 1.2345, 6.5}) {
            const int width = int((upright ? 200 : 300) * zoom), height = int((upright ? 300 : 200) * zoom);
            const int beyond = zoom == 1.2345 ? 1 : 0;
            Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
            page->GetDisplayMatrix(m.get(), 0, 0, width, height, 0);
            QImage onWhite(width + beyond, height + beyond, QImage::Format_RGB32);
            QImage onDirt(onWhite.size(), QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            onDirt.fill(QColor(0x12, 0x34, 0x56));
            ASSERT_TRUE(list->RasteriseInto(onWhite, m.get(), QPoint(0, 0)));
            ASSERT_TRUE(list->RasteriseInto(onDirt, m.get(), QPoint(0, 0)));
            EXPECT_TRUE(onDirt == onWhite) << "zoom " << zoom;
            if (beyond && !c.past) {
                EXPECT_EQ(onDirt.pixel(width, height), qRgb(255, 255, 255));
            }
            const fz_matrix run =
                fz_concat(fz_invert_matrix(static_cast<MuDisplayList&>(*list).PageToFz()), mu::ToFz(m.get()));
            EXPECT_EQ(mu::GroundCovers(ground, run, onDirt.width(), onDirt.height()), c.covers && (!beyond || c.past))
                << "zoom " << zoom;
            if (zoom == 1.0 && c.bare.x() >= 0) {
                EXPECT_EQ(onDirt.pixel(c.bare), qRgb(255, 255, 255));
            }
        }
    }
}

// The same on the first two pages of every file of the real-world corpus, at a size that leaves no
// sliver: a picture filled with another colour first draws as one filled white.
TEST_F(EngineRenderTest, RealPagesDrawAsOnWhiteWhateverThePictureHeld)
{
    AllowMessages();
    const QList<vtest::RealFile> files = vtest::RealCorpus();
    ASSERT_FALSE(files.isEmpty());
    int grounds = 0;
    for (const vtest::RealFile& file : files) {
        SCOPED_TRACE(file.name.toStdString());
        DocPtr doc = Open(file.path);
        ASSERT_TRUE(doc);
        for (int index = 0; index < std::min(2, doc->GetPageCount()); ++index) {
            Ptr<IPdfEnginePage> page(doc->GetPage(index));
            ASSERT_TRUE(page);
            const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get());
            ASSERT_TRUE(list);
            const QRectF bounds = list->Bounds();
            const int width = 400, height = std::max(1, int(400 * bounds.height() / bounds.width()));
            Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
            page->GetDisplayMatrix(m.get(), 0, 0, width, height, 0);
            QImage onWhite(width, height, QImage::Format_RGB32), onDirt(width, height, QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            onDirt.fill(QColor(0x12, 0x34, 0x56));
            ASSERT_TRUE(list->RasteriseInto(onWhite, m.get(), QPoint(0, 0)));
            ASSERT_TRUE(list->RasteriseInto(onDirt, m.get(), QPoint(0, 0)));
            EXPECT_TRUE(onDirt == onWhite) << "page " << index + 1;
            const auto& mu = static_cast<MuDisplayList&>(*list);
            const fz_matrix run = fz_concat(fz_invert_matrix(mu.PageToFz()), mu::ToFz(m.get()));
            grounds += mu::GroundCovers(mu::OpaqueGround(mu::Ctx(), mu.List()), run, width, height) ? 1 : 0;
        }
    }
    // Some of them were drawn without the white first.
    EXPECT_GT(grounds, 0);
}

// Whether a ground covers a picture: only a map that keeps it a rectangle, only when no pixel of
// the picture's edge is left partly bare.
TEST_F(EngineRenderTest, AGroundCoversAPictureOnlyToItsEveryEdgePixel)
{
    const fz_rect page = {0, 0, 200, 300};
    const struct {
        fz_rect ground;
        fz_matrix ctm;
        int width, height;
        bool covers;
    } cases[] = {
        {page, fz_identity, 200, 300, true},
        {page, fz_identity, 201, 300, false},
        {page, fz_identity, 200, 301, false},
        {{0.001f, 0, 200, 300}, fz_identity, 200, 300, false},
        {page, fz_scale(1.5f, 1.5f), 300, 450, true},
        {page, fz_concat(fz_rotate(90), fz_translate(300, 0)), 300, 200, true},
        {page, fz_concat(fz_rotate(30), fz_scale(0.1f, 0.1f)), 1, 1, false},
        {page, fz_translate(-10, -20), 190, 280, true},
        {fz_empty_rect, fz_identity, 200, 300, false},
        {page, fz_identity, 0, 300, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mu::GroundCovers(cases[i].ground, cases[i].ctm, cases[i].width, cases[i].height), cases[i].covers)
            << "case " << i;
}

TEST_F(EngineRenderTest, OneDocumentRendersFromSeveralThreads)
{
    QStringList texts;
    for (int i = 0; i < 8; ++i)
        texts << QString("Page %1").arg(i);
    DocPtr doc = Open(MakePdf("many.pdf", texts));
    auto render = [&](int index) {
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        page->GetDisplayMatrix(m.get(), 0, 0, 100, 150, index % 4);
        const QSize size = index % 2 ? QSize(150, 100) : QSize(100, 150);
        return PdfRenderPageToImage(page.get(), m.get(), QRect(QPoint(0, 0), size));
    };
    std::vector<QImage> serial;
    for (int i = 0; i < 8; ++i)
        serial.push_back(render(i));
    std::vector<QImage> parallel(8);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = t; i < 8; i += 4)
                parallel[i] = render(i);
        });
    for (auto& w : workers)
        w.join();
    for (int i = 0; i < 8; ++i) {
        ASSERT_FALSE(parallel[i].isNull());
        EXPECT_EQ(parallel[i], serial[i]) << "page " << i;
    }
}

TEST_F(EngineRenderTest, DevicesDrawBitmapsLinesAndShapes)
{
    Ptr<IPdfEngineBitmap> target(PDSDK_NewDIBitmap(kPdfBitmapIcon, 40, 40));
    target->Fill(0xFFFFFFFF);
    Ptr<IPdfEngineBitmap> red(PDSDK_NewDIBitmap(kPdfBitmapIcon, 10, 10));
    red->Fill(0xFFFF0000);
    Ptr<IPdfEngineRasterDevice> raster(PDSDK_CreateRasterDevice());
    ASSERT_EQ(raster->Attach(target.get()), 1);
    raster->DrawBitmap(red.get(), 30, 30, 0);
    raster->DrawLine(0, 5.5f, 40, 5.5f, 0xFF000000, 0, 0);
    QImage img = target->ToImage();
    EXPECT_TRUE(IsRed(img.pixel(35, 35)));
    EXPECT_LT(qGray(img.pixel(20, 5)), 60);

    QImage surface(40, 40, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        CDC dc(&painter);
        Ptr<IPdfEngineWindowsDevice> dev(PDSDK_CreateWindowsDevice());
        ASSERT_EQ(dev->Attach(&dc, 0, 0, 2), 1);
        dev->DrawBitmap(red.get(), 0, 0, 0);
        const PdfPathPoint square[] = {{20, 20, 6}, {38, 20, 2}, {38, 38, 2}, {20, 38, 2}, {20, 20, 2}};
        dev->DrawShape(square, 5, 1, 0, 0xFF0000FF, 1);
        dev->DrawLine(0, 15, 40, 15, 0x800000FF, 2, 45);
    }
    EXPECT_TRUE(IsRed(surface.pixel(5, 5)));
    EXPECT_EQ(qBlue(surface.pixel(30, 30)), 255);
    EXPECT_LT(qRed(surface.pixel(30, 30)), 30);
    const QRgb translucent = surface.pixel(30, 15);
    EXPECT_GT(qRed(translucent), 80); // half blue over white
    EXPECT_LT(qRed(translucent), 180);

    // Bitmaps from image files, composed and rescaled in place.
    const QString png = Path("red.png");
    ASSERT_TRUE(red->ToImage().save(png));
    Ptr<IPdfEngineBitmap> loaded(PDSDK_LoadDIBitmap(png));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetWidth(), 10);
    EXPECT_EQ(PDSDK_LoadDIBitmap(Path("missing.png")), nullptr);
    Ptr<IPdfEngineBitmap> canvas(PDSDK_NewDIBitmap(kPdfBitmapPage, 20, 20));
    ASSERT_EQ(canvas->CopyFrom(loaded.get(), 10, 10), 1);
    EXPECT_TRUE(IsRed(canvas->ToImage().pixel(15, 15)));
    EXPECT_TRUE(IsWhite(canvas->ToImage().pixel(5, 5)));
    ASSERT_EQ(canvas->ScaleTo(40, 10), 1);
    EXPECT_EQ(canvas->GetWidth(), 40);
    EXPECT_EQ(canvas->GetBitsPerPixel(), 24);
    EXPECT_TRUE(IsRed(canvas->ToImage().pixel(35, 8)));
    EXPECT_EQ(canvas->ScaleTo(0, 10), 0);
}

TEST_F(EngineRenderTest, AThreadWhoseWorkIsThrownAwayAtTheEndLogsNoneOfItsFailures)
{
    // A page the library complains about as it records it: a picture named, none given.
    const QString pdf = MakePdfFromContents("missing.pdf", {"q 100 0 0 100 50 50 cm /Absent Do Q"});
    AllowMessages();
    DocPtr doc = Open(pdf);
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    ASSERT_TRUE(page);
    // Recorded on a worker whose work the program's end throws away (the render threads once the
    // program ends), and on one it does not; each from a fresh look at the page.
    auto recordOn = [&](bool ending) {
        std::thread([&] {
            const std::atomic<bool> end{ending};
            mu::RefuseLargeBlocksWhen(&end);
            PdfDisplayList::Build(page.get());
            mu::RefuseLargeBlocksWhen(nullptr);
        }).join();
        return Messages().size();
    };
    EXPECT_EQ(recordOn(true), 0u);
    EXPECT_GT(recordOn(false), 0u) << "the page does make the library complain";
}

} // namespace
