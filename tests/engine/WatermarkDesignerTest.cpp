// Watermarks on the page designer: text on chosen pages found again in a later run, in front of
// or behind the content with opacity, rotated and placed; image and PDF-page sources shared by all
// pages; bad sources refused without harm.

#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageDesigner.h"
#include "engine/PdfRender.h"
#include "tests/common/PdfWords.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QImage>
#include <QJsonDocument>

using namespace etest;

namespace {

class WatermarkDesignerTest : public EngineTest {
protected:
    void Stamp(IPdfEngineDocument* doc, std::initializer_list<int> pages)
    {
        for (int i : pages) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            ASSERT_EQ(doc->GetPageDesigner()->ApplyToPage(page.get(), i, kDesignWatermark), 1) << i;
        }
    }
    // The colour at a point of page 1 (in points from the top left) rendered by mutool at 20 dpi.
    QColor PixelAt(const QString& pdf, float x, float y)
    {
        const QString png = pdf + ".png";
        EXPECT_EQ(vtest::RunTool("mutool", {"draw", "-q", "-r", "20", "-o", png, pdf, "1"}).exitCode, 0);
        const QImage image(png);
        return image.pixelColor(int(x * 20 / 72), int(y * 20 / 72));
    }
};

// "DRAFT" on the even pages of 2..4 of 5, saved and opened again: found where it was put only,
// and its settings come back with it.
TEST_F(WatermarkDesignerTest, TextOnChosenPagesIsFoundAgain)
{
    QString out;
    {
        DocPtr doc = Open(MakePdf("five.pdf", {"P1", "P2", "P3", "P4", "P5"}, 300, 400));
        ASSERT_TRUE(doc);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetSource(kDesignWatermark, kDesignSourceText, "DRAFT", QString(), QByteArray(), 0);
        designer->SetAppearance(kDesignWatermark, -1.5f, 45, 0.5f);
        designer->SetPageRange(kDesignWatermark, 1, 3, 0, 1);
        Stamp(doc.get(), {1, 3});
        out = SaveChecked(doc.get(), "draft.pdf");
    }
    EXPECT_EQ(vtest::RunTool("qpdf", {"--json=2", out}).out.count("\"/PieceInfo\""), 1) << "one form for both pages";
    const auto text = vtest::RunTool("mutool", {"draw", "-q", "-F", "txt", "-o", "-", out});
    const QStringList pages = text.out.split(QChar('\f'));
    ASSERT_GE(pages.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pages[i].contains("DRAFT"), i == 1 || i == 3) << "page " << i + 1 << ": " << pages[i].toStdString();

    DocPtr doc = Open(out);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    EXPECT_EQ(designer->PageHasWatermark(0, 1), 0);
    EXPECT_EQ(designer->PageHasWatermark(3, 1), 1);
    EXPECT_EQ(designer->GetSourceType(kDesignWatermark), kDesignSourceText);
    float scale = 0, rotation = 0, opacity = 0;
    designer->GetAppearance(kDesignWatermark, &scale, &rotation, &opacity);
    EXPECT_FLOAT_EQ(scale, 1.5f);
    EXPECT_FLOAT_EQ(rotation, 45);
    EXPECT_FLOAT_EQ(opacity, 0.5f);
    int start, end, odd, even;
    designer->GetPageRange(kDesignWatermark, &start, &end, &odd, &even);
    EXPECT_EQ(std::tie(start, end, odd, even), std::make_tuple(1, 3, 0, 1));
    // Stamped again after removal: still one mark per page.
    Ptr<IPdfEnginePage> page(doc->GetPage(3));
    EXPECT_EQ(designer->RemoveFromPage(page.get(), kDesignWatermark), 1);
    EXPECT_EQ(designer->ApplyToPage(page.get(), 3, kDesignWatermark), 1);
    const QString again = SaveChecked(doc.get(), "again.pdf");
    const auto text2 = vtest::RunTool("mutool", {"draw", "-q", "-F", "txt", "-o", "-", again, "4"});
    EXPECT_EQ(text2.out.count("DRAFT"), 1) << text2.out.toStdString();
}

// A big square mark over a blue rectangle: behind it the rectangle keeps its colour; in front it
// shows; at 50 % it blends.
TEST_F(WatermarkDesignerTest, FrontBackAndOpacity)
{
    const QString source = MakePdfFromContents("blue.pdf", {"0 0 1 rg 50 50 200 300 re f"}, 300, 400,
                                               QStringLiteral("%%Font F1 Helvetica\n"));
    const struct {
        int front;
        float opacity;
        int red, blue; // expected at the centre, within 40
    } cases[] = {{0, 1.0f, 0, 255}, {1, 1.0f, 255, 0}, {1, 0.5f, 128, 128}};
    int n = 0;
    for (const auto& c : cases) {
        DocPtr doc = Open(source);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        // A red square: one full-block glyph.
        designer->SetSource(kDesignWatermark, kDesignSourceText, QString::fromUtf8("█"), QString(), QByteArray(), 0);
        designer->SetFont(kDesignWatermark, "DejaVu Sans", 200, 0, 0);
        designer->SetColor(kDesignWatermark, 0xFF0000);
        designer->SetAppearance(kDesignWatermark, 1, 0, c.opacity);
        designer->SetPosition(kDesignWatermark, c.front, 5, 1, 0, 1, 0);
        Stamp(doc.get(), {0});
        const QColor at = PixelAt(SaveChecked(doc.get(), QString("layer%1.pdf").arg(n++)), 150, 200);
        EXPECT_NEAR(at.red(), c.red, 40) << c.front << " " << c.opacity;
        EXPECT_NEAR(at.blue(), c.blue, 40) << c.front << " " << c.opacity;
    }
}

// Alignment and offsets on the visible page, in points and as fractions of the page.
TEST_F(WatermarkDesignerTest, PlacedByAlignmentAndOffsets)
{
    const struct {
        int unit, hAlign;
        float h;
        int vAlign;
        float v;
        float x, y; // expected centre of the mark, points from the top left
    } cases[] = {
        {5, 0, 20, 0, 30, -1, -1}, // left/top: the mark's box starts at the offsets
        {1, 1, 0.25f, 1, 0.25f, 150 + 75, 200 + 100},
    };
    for (const auto& c : cases) {
        DocPtr doc = Open(MakePdf("place.pdf", {" "}, 300, 400));
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetSource(kDesignWatermark, kDesignSourceText, "XX", QString(), QByteArray(), 0);
        designer->SetFont(kDesignWatermark, "Helvetica", 20, 0, 0);
        designer->SetPosition(kDesignWatermark, 1, c.unit, c.hAlign, c.h, c.vAlign, c.v);
        Stamp(doc.get(), {0});
        const QString out = SaveChecked(doc.get(), "placed.pdf");
        const auto xx = vtest::FindPdfWord(vtest::PdfWords(out), "XX");
        ASSERT_TRUE(xx) << vtest::RunTool("pdftotext", {"-bbox", out, "-"}).out.toStdString();
        if (c.x < 0) {
            EXPECT_NEAR(xx->xMin, c.h, 2);
            EXPECT_NEAR(xx->yMin, c.v, 9);
        } else {
            EXPECT_NEAR((xx->xMin + xx->xMax) / 2, c.x, 2);
            EXPECT_NEAR((xx->yMin + xx->yMax) / 2, c.y, 6);
        }
    }
}

// Image and PDF-page sources are added once for all pages; a protected source needs its password,
// which never lands in the file; bad sources are refused and change nothing.
TEST_F(WatermarkDesignerTest, SourcesAreSharedAndBadOnesRefused)
{
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    ASSERT_TRUE(picture.save(Path("mark.png")));
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(Path("mark.jpg"), "JPEG"));
    const QString protectedPdf = vtest::Fixture("engine/aes256-user-owner.pdf");
    const struct {
        int type;
        QString path;
        QByteArray password;
        const char* expect; // in the qpdf JSON of the result
        int images;         // image objects in the result: one picture for all pages
    } good[] = {
        {kDesignSourceImage, Path("mark.png"), {}, "\"/SMask\"", 2},
        {kDesignSourceImage, Path("mark.jpg"), {}, "\"/DCTDecode\"", 1},
        {kDesignSourcePdf, protectedPdf, "user", "\"/Transparency\"", 0},
    };
    int n = 0;
    for (const auto& c : good) {
        DocPtr doc = Open(MakePdf("src.pdf", {"A", "B", "C"}));
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetSource(kDesignWatermark, c.type, QString(), c.path, c.password, 0);
        Stamp(doc.get(), {0, 1, 2});
        const QString out = SaveChecked(doc.get(), QString("src%1.pdf").arg(n++));
        const QString json = vtest::RunTool("qpdf", {"--json=2", out}).out;
        EXPECT_TRUE(json.contains(c.expect)) << c.path.toStdString();
        EXPECT_EQ(json.count("\"/Subtype\": \"/Image\""), c.images) << c.path.toStdString();
        if (c.type == kDesignSourcePdf) {
            EXPECT_EQ(json.count("\"/Group\""), 1) << "one form for all pages";
        }
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("(user)")) << "the password is never written";
    }

    QFile fake(Path("fake.pdf"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a pdf at all");
    fake.close();
    AllowMessages();
    const struct {
        int type;
        QString path;
        QByteArray password;
        int page;
    } bad[] = {
        {kDesignSourcePdf, Path("fake.pdf"), {}, 0},   {kDesignSourcePdf, protectedPdf, "wrong", 0},
        {kDesignSourcePdf, protectedPdf, "user", 99},  {kDesignSourceImage, Path("missing.png"), {}, 0},
        {kDesignSourceImage, Path("fake.pdf"), {}, 0},
    };
    for (const auto& c : bad) {
        DocPtr doc = Open(MakePdf("bad.pdf", {"A"}));
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetSource(kDesignWatermark, c.type, QString(), c.path, c.password, c.page);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        EXPECT_EQ(designer->ApplyToPage(page.get(), 0, kDesignWatermark), 0) << c.path.toStdString();
        EXPECT_EQ(designer->PageHasWatermark(0, 0), 0);
        EXPECT_TRUE(designer->RenderPreview(0, kDesignWatermark, 1, 100, 100).isNull() ||
                    designer->PageHasWatermark(0, 0) == 0);
    }
}

// Screen-only and print-only marks: a red block over a white page, saved and opened again. The
// view (mutool draw, the program's own page render) and the print render each show it only where
// it was asked for, and a later run reads the choice back.
TEST_F(WatermarkDesignerTest, ShownOnScreenAndInPrintAsChosen)
{
    const QString source = MakePdf("white.pdf", {""}, 300, 400);
    const struct {
        int onScreen, onPrint;
    } cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    const auto isRed = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    int n = 0;
    for (const auto& c : cases) {
        const QString label = QString("screen %1 print %2").arg(c.onScreen).arg(c.onPrint);
        QString out;
        {
            DocPtr doc = Open(source);
            IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
            designer->SetSource(kDesignWatermark, kDesignSourceText, QString::fromUtf8("█"), QString(), QByteArray(),
                                0);
            designer->SetFont(kDesignWatermark, "DejaVu Sans", 200, 0, 0);
            designer->SetColor(kDesignWatermark, 0xFF0000);
            designer->SetVisibility(kDesignWatermark, c.onScreen, c.onPrint);
            Stamp(doc.get(), {0});
            out = SaveChecked(doc.get(), QString("visible%1.pdf").arg(n++));
        }
        EXPECT_EQ(isRed(PixelAt(out, 150, 200)), c.onScreen != 0) << label.toStdString() << " (mutool)";

        DocPtr doc = Open(out);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        page->GetDisplayMatrix(m.get(), 0, 0, 300, 400, 0);
        const QImage view = PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, 300, 400));
        const auto printList = PdfDisplayList::BuildForPrint(page.get(), true, nullptr);
        ASSERT_TRUE(printList);
        const QImage print = printList->Rasterise(m.get(), QRect(0, 0, 300, 400));
        ASSERT_FALSE(view.isNull());
        ASSERT_FALSE(print.isNull());
        EXPECT_EQ(isRed(view.pixelColor(150, 200)), c.onScreen != 0) << label.toStdString() << " (view)";
        EXPECT_EQ(isRed(print.pixelColor(150, 200)), c.onPrint != 0) << label.toStdString() << " (print)";

        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        ASSERT_EQ(designer->PageHasWatermark(0, 1), 1);
        int onScreen = -1, onPrint = -1;
        designer->GetVisibility(kDesignWatermark, &onScreen, &onPrint);
        EXPECT_EQ(onScreen, c.onScreen) << label.toStdString();
        EXPECT_EQ(onPrint, c.onPrint) << label.toStdString();
    }
}

} // namespace
