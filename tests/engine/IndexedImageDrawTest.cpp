// Large indexed-colour images drawn by the engine's own row-wise decode: the pixels match the
// library's own decode exactly at every reduction and index depth, the decoded picture is kept once, and
// a raised stop ends the decode with nothing drawn or kept.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuIndexedImage.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

using namespace etest;

namespace {

struct Depth {
    int bpc;
    QByteArray base; // the palette's colour space
};

// A picture with smooth gradients, hard edges, thin lines and noise, reduced to 2^bpc colours.
QImage Picture(int w, int h, int bpc)
{
    QImage rgb(w, h, QImage::Format_RGB32);
    QPainter p(&rgb);
    QRadialGradient g(w * 0.3, h * 0.4, w * 0.8);
    g.setColorAt(0, QColor(250, 220, 40));
    g.setColorAt(0.5, QColor(30, 120, 200));
    g.setColorAt(1, QColor(120, 10, 60));
    p.fillRect(rgb.rect(), g);
    p.setPen(QPen(Qt::black, 1));
    for (int x = 0; x < w; x += 7)
        p.drawLine(x, 0, w - x, h);
    p.setBrush(QColor(10, 200, 90));
    p.drawEllipse(QPoint(w * 2 / 3, h / 2), w / 5, h / 4);
    p.end();
    QRandomGenerator rng(7);
    for (int i = 0; i < w * h / 50; ++i)
        rgb.setPixel(int(rng.bounded(w)), int(rng.bounded(h)), qRgb(255, 255, 255));
    if (bpc == 8)
        return rgb.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < (1 << bpc); ++i)
        table << qRgb(i * 255 / ((1 << bpc) - 1), (i * 97) % 256, 255 - i * 255 / ((1 << bpc) - 1));
    return rgb.convertToFormat(QImage::Format_Indexed8, table);
}

QByteArray PaletteHex(const QImage& image, const QByteArray& base)
{
    QByteArray out;
    for (QRgb c : image.colorTable()) {
        if (base == "/DeviceGray") {
            out += char(qGray(c));
        } else if (base == "/DeviceCMYK") {
            const int k = 255 - std::max({qRed(c), qGreen(c), qBlue(c)});
            out += char(255 - qRed(c) - k);
            out += char(255 - qGreen(c) - k);
            out += char(255 - qBlue(c) - k);
            out += char(k);
        } else {
            out += char(qRed(c));
            out += char(qGreen(c));
            out += char(qBlue(c));
        }
    }
    return out.toHex();
}

// Rows of indices packed at bpc bits, each row starting on a byte.
QByteArray Packed(const QImage& image, int bpc)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        QByteArray packed((image.width() * bpc + 7) / 8, 0);
        for (int x = 0; x < image.width(); ++x) {
            const int bit = x * bpc;
            packed[bit / 8] = char(uchar(packed[bit / 8]) | (row[x] << (8 - bpc - bit % 8)));
        }
        out += packed;
    }
    return out;
}

QByteArray Flate(const QByteArray& data) { return qCompress(data, 6).mid(4); } // zlib, without Qt's length

// The largest difference of any channel of any pixel.
int LargestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                most = std::max(most, std::abs(d));
        }
    return most;
}

class IndexedImageDrawTest : public EngineTest {
protected:
    // A 200 x 180 point page filled by one w x h indexed image.
    QString MakeFile(const QString& name, int w, int h, const Depth& depth)
    {
        const QImage picture = Picture(w, h, depth.bpc);
        const QByteArray data = Flate(Packed(picture, depth.bpc));
        const int high = int(picture.colorTable().size()) - 1;
        const QByteArray content = "q 200 0 0 180 0 0 cm /Im Do Q";
        const QByteArray image =
            "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height " + QByteArray::number(h) +
            " /ColorSpace [/Indexed " + depth.base + " " + QByteArray::number(high) + " <" +
            PaletteHex(picture, depth.base) + ">] /BitsPerComponent " + QByteArray::number(depth.bpc) +
            " /Filter /FlateDecode /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 180] /Contents 4 0 R /Resources << /XObject << /Im 5 "
            "0 R >> >> >>",
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
            image,
        }));
        return f.fileName();
    }
    // The view's banded render of `page` at `width` pixels (large indexed images decoded by the
    // engine's own rows) against the library's single-pass draw of the same page at the same
    // matrix (its whole-image conversion): the largest difference. Callers go from small to large:
    // the library reuses a larger picture of an image it still keeps, never a smaller one.
    int AgainstLibrary(IPdfEnginePage* page, int width)
    {
        const int height = int(std::lround(width * page->GetHeight() / page->GetWidth()));
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        page->GetDisplayMatrix(m.get(), 0, 0, width, height, 0);
        const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page);
        EXPECT_TRUE(list);
        if (!list)
            return 255;
        const QImage mine = list->Rasterise(m.get(), QRect(0, 0, width, height));
        const QImage library = PdfRenderPageToImage(page, m.get(), QRect(0, 0, width, height));
        EXPECT_FALSE(mine.isNull());
        EXPECT_EQ(mine.size(), library.size());
        if (mine.isNull() || mine.size() != library.size())
            return 255;
        return LargestDifference(mine, library);
    }
};

} // namespace

// Every index depth over each base at reductions 5, 3, 2, 1 and 0 (full size: 1101 pixels for the
// image's 1101); odd sizes leave partial blocks at the right and bottom edges, and the full-size
// render spans two bands.
TEST_F(IndexedImageDrawTest, DrawsAsTheLibraryAtEveryReductionAndDepth)
{
    const QList<Depth> depths = {{8, "/DeviceRGB"}, {4, "/DeviceGray"}, {2, "/DeviceCMYK"}, {1, "/DeviceRGB"}};
    for (const Depth& depth : depths) {
        SCOPED_TRACE(depth.bpc);
        DocPtr doc = Open(MakeFile(QString("indexed%1.pdf").arg(depth.bpc), 1101, 991, depth));
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        for (int width : {33, 130, 270, 540, 1101}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(AgainstLibrary(page.get(), width), 0);
        }
    }
}

// Real pictures (a presentation's pages through pdfTeX: palette PNG rows with their predictor) on
// every page, at reductions 4, 2, 1 and 0.
TEST_F(IndexedImageDrawTest, RealPicturesDrawAsTheLibrary)
{
    DocPtr doc = Open(vtest::Fixture("driver/indexed-pictures.pdf"));
    ASSERT_EQ(doc->GetPageCount(), 3);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        for (int width : {100, 300, 500, 900}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(AgainstLibrary(page.get(), width), 0);
        }
    }
}

// The decode itself: which images it takes, the size it gives, the one picture kept per reduction,
// and a raised stop that ends it with nothing kept.
TEST_F(IndexedImageDrawTest, KeepsOnePicturePerReductionAndStopsWithNothingKept)
{
    const QString large = MakeFile("large.pdf", 1101, 991, {8, "/DeviceRGB"});
    const QString small = MakeFile("small.pdf", 300, 300, {8, "/DeviceRGB"});
    fz_context* ctx = mu::Ctx();
    auto load = [&](const QString& path) {
        fz_image* image = nullptr;
        pdf_document* doc = nullptr;
        mu::Call(ctx, [&] {
            doc = pdf_open_document(ctx, path.toUtf8().constData());
            pdf_obj* ref = pdf_new_indirect(ctx, doc, 5, 0);
            image = pdf_load_image(ctx, doc, ref);
            pdf_drop_obj(ctx, ref);
        });
        return std::make_pair(doc, image);
    };
    auto [smallDoc, smallImage] = load(small);
    EXPECT_FALSE(mu::DecodesIndexed(ctx, smallImage));
    EXPECT_EQ(mu::DecodeIndexed(ctx, smallImage, 1, nullptr), nullptr);
    auto [doc, image] = load(large);
    ASSERT_TRUE(mu::DecodesIndexed(ctx, image));

    std::atomic<int> stop{1};
    EXPECT_EQ(mu::DecodeIndexed(ctx, image, 2, &stop), nullptr);
    stop = 0;
    fz_pixmap* first = mu::DecodeIndexed(ctx, image, 2, &stop);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->w, (1101 + 3) / 4);
    EXPECT_EQ(first->h, (991 + 3) / 4);
    EXPECT_EQ(first->n, 3);
    fz_pixmap* again = mu::DecodeIndexed(ctx, image, 2, &stop);
    EXPECT_EQ(again, first); // kept: not decoded twice
    fz_pixmap* other = mu::DecodeIndexed(ctx, image, 3, &stop);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->w, (1101 + 7) / 8);
    // Stopped at reduction 4: nothing kept, so the next undisturbed call decodes a fresh picture.
    stop = 1;
    EXPECT_EQ(mu::DecodeIndexed(ctx, image, 4, &stop), nullptr);
    stop = 0;
    fz_pixmap* fourth = mu::DecodeIndexed(ctx, image, 4, &stop);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->w, (1101 + 15) / 16);
    for (fz_pixmap* p : {first, again, other, fourth})
        fz_drop_pixmap(ctx, p);
    fz_drop_image(ctx, image);
    fz_drop_image(ctx, smallImage);
    pdf_drop_document(ctx, doc);
    pdf_drop_document(ctx, smallDoc);
}

// A view's render called off while it draws a page of large indexed images returns nothing, and
// the same list draws in full afterwards.
TEST_F(IndexedImageDrawTest, ARenderCalledOffReturnsNothingAndTheNextDrawsInFull)
{
    const QString path = MakeFile("stop.pdf", 1101, 991, {8, "/DeviceRGB"});
    DocPtr doc = Open(path);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    const std::shared_ptr<PdfDisplayList> list = PdfDisplayList::Build(page.get());
    ASSERT_TRUE(list);
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, 400, 360, 0);
    std::atomic<int> abort{1};
    QImage target(400, 360, QImage::Format_RGB32);
    EXPECT_FALSE(list->RasteriseInto(target, m.get(), QPoint(0, 0), &abort));
    abort = 0;
    const QImage drawn = list->Rasterise(m.get(), QRect(0, 0, 400, 360), &abort);
    ASSERT_FALSE(drawn.isNull());
    const QImage library = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 400, 360));
    ASSERT_EQ(library.size(), drawn.size());
    EXPECT_EQ(LargestDifference(drawn, library), 0);
}
