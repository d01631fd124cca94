// Backgrounds on the page designer: a colour or a picture under the page content with opacity,
// centred and fitted to the visible page; one picture for all pages; bad sources refused; removal
// gives the page back exactly.

#include "engine/PdfPageDesigner.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QBuffer>
#include <QImage>

using namespace etest;

namespace {

class BackgroundDesignerTest : public EngineTest {
protected:
    int Stamp(IPdfEngineDocument* doc, int pageIndex)
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(pageIndex));
        return doc->GetPageDesigner()->ApplyToPage(page.get(), pageIndex, kDesignBackground);
    }
    // Page 1 rendered by mutool at 20 dpi.
    QImage Render(const QString& pdf)
    {
        const QString png = pdf + ".png";
        EXPECT_EQ(vtest::RunTool("mutool", {"draw", "-q", "-r", "20", "-o", png, pdf, "1"}).exitCode, 0);
        return QImage(png);
    }
    static QColor At(const QImage& image, float x, float y)
    {
        return image.pixelColor(int(x * 20 / 72), int(y * 20 / 72));
    }
};

// Red at 50 % over a page with a black bar: blank area turns pink, the bar stays dark; removal
// gives back the page object as it was.
TEST_F(BackgroundDesignerTest, ColourUnderContentWithOpacityAndRemoval)
{
    const QString source = MakePdfFromContents("bar.pdf", {"0 g 20 20 60 260 re f"}, 200, 300);
    const QString before = vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", source}).out;
    DocPtr doc = Open(source);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    designer->SetSource(kDesignBackground, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
    designer->SetColor(kDesignBackground, 0xFF0000);
    designer->SetAppearance(kDesignBackground, 1, 0, 0.5f);
    ASSERT_EQ(Stamp(doc.get(), 0), 1);
    const QImage image = Render(SaveChecked(doc.get(), "pink.pdf"));
    const QColor blank = At(image, 150, 150), bar = At(image, 50, 150);
    EXPECT_NEAR(blank.red(), 255, 8);
    EXPECT_NEAR(blank.green(), 128, 12);
    EXPECT_NEAR(blank.blue(), 128, 12);
    EXPECT_LT(bar.red(), 40) << "the content is drawn over the background";
    EXPECT_EQ(designer->PageHasBackground(0, 0), 1);

    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    EXPECT_EQ(designer->RemoveFromPage(page.get(), kDesignBackground), 1);
    const QString back = SaveChecked(doc.get(), "back.pdf");
    EXPECT_EQ(vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", back}).out, before);
}

// A picture is centred and fitted to the page (scale 1 = the turned picture just fits); a JPEG on
// many pages is one image object; a page of a protected PDF works with its password, which never
// lands in the file.
TEST_F(BackgroundDesignerTest, PictureSourcesFitAndAreShared)
{
    // Left half green, right half blue: placement and turn show in the colours.
    QImage picture(200, 100, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixelColor(x, y, Qt::green);
    ASSERT_TRUE(picture.save(Path("half.jpg"), "JPEG", 95));

    const struct {
        float scale, rotation;
        QPointF probe; // points from the top left of a 200 x 300 page
        int green, blue, white;
    } cases[] = {
        {1, 0, {50, 150}, 1, 0, 0},    // 200 x 100 fits the width: left half green
        {1, 0, {150, 150}, 0, 1, 0},   // right half blue
        {1, 0, {100, 40}, 0, 0, 1},    // above the picture the page stays white
        {0.5f, 0, {10, 150}, 0, 0, 1}, // half size leaves the left edge white
        {1, 90, {100, 60}, 0, 1, 0},   // turned 90 degrees counter-clockwise, fitted to the height:
        {1, 90, {100, 240}, 1, 0, 0},  // blue on top, green below
    };
    int n = 0;
    for (const auto& c : cases) {
        DocPtr doc = Open(MakePdf("blank.pdf", {" ", " ", " "}));
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetSource(kDesignBackground, kDesignSourceImage, QString(), Path("half.jpg"), QByteArray(), 0);
        designer->SetAppearance(kDesignBackground, c.scale, c.rotation, 1);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Stamp(doc.get(), i), 1);
        const QString out = SaveChecked(doc.get(), QString("pic%1.pdf").arg(n++));
        const QString json = vtest::RunTool("qpdf", {"--json=2", out}).out;
        EXPECT_EQ(json.count("\"/Subtype\": \"/Image\""), 1) << "one picture for all pages";
        EXPECT_TRUE(json.contains("\"/DCTDecode\"")) << "the JPEG bytes are kept";
        const QColor at = At(Render(out), float(c.probe.x()), float(c.probe.y()));
        const QString where = QString("scale %1 rotation %2 at %3,%4: %5")
                                  .arg(c.scale)
                                  .arg(c.rotation)
                                  .arg(c.probe.x())
                                  .arg(c.probe.y())
                                  .arg(at.name());
        const bool green = at.green() > 180 && at.red() < 80 && at.blue() < 80;
        const bool blue = at.blue() > 180 && at.red() < 80 && at.green() < 80;
        const bool white = at.red() > 230 && at.green() > 230 && at.blue() > 230;
        EXPECT_EQ(std::make_tuple(int(green), int(blue), int(white)), std::make_tuple(c.green, c.blue, c.white))
            << where.toStdString();
    }

    DocPtr doc = Open(MakePdf("onpdf.pdf", {"A", "B"}));
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    designer->SetSource(kDesignBackground, kDesignSourcePdf, QString(), vtest::Fixture("engine/aes256-user-owner.pdf"),
                        "user", 0);
    ASSERT_EQ(Stamp(doc.get(), 0), 1);
    ASSERT_EQ(Stamp(doc.get(), 1), 1);
    const QString out = SaveChecked(doc.get(), "frompdf.pdf");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("(user)"));
    EXPECT_EQ(vtest::RunTool("qpdf", {"--json=2", out}).out.count("\"/Group\""), 1) << "one form for both pages";
}

// Sources that cannot be used stamp nothing and leave the page as it was.
TEST_F(BackgroundDesignerTest, BadSourcesStampNothing)
{
    QFile fake(Path("fake.pdf"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("%PDF-1.7 but nothing else");
    fake.close();
    // A PNG cut inside its pixel data, and one that lost only its closing chunk.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    for (const auto& [name, bytes] : {std::pair{"cut.png", png.left(png.size() / 2)}, {"noend.png", png.chopped(12)}}) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString protectedPdf = vtest::Fixture("engine/aes256-user-owner.pdf");
    AllowMessages();
    const struct {
        int type;
        QString path;
        QByteArray password;
        int page;
    } bad[] = {
        {kDesignSourceImage, Path("missing.png"), {}, 0}, {kDesignSourceImage, Path("cut.png"), {}, 0},
        {kDesignSourceImage, Path("noend.png"), {}, 0},   {kDesignSourcePdf, Path("fake.pdf"), {}, 0},
        {kDesignSourcePdf, protectedPdf, "wrong", 0},     {kDesignSourcePdf, protectedPdf, "user", 5},
    };
    for (const auto& c : bad) {
        const QString source = MakePdf("plain.pdf", {"A"});
        const QString before = vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", source}).out;
        DocPtr doc = Open(source);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetSource(kDesignBackground, c.type, QString(), c.path, c.password, c.page);
        QString reason;
        EXPECT_EQ(designer->CheckSource(kDesignBackground, &reason), 0) << c.path.toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(Stamp(doc.get(), 0), 0) << c.path.toStdString();
        EXPECT_EQ(designer->PageHasBackground(0, 0), 0);
        const QString out = SaveChecked(doc.get(), "unchanged.pdf");
        EXPECT_EQ(vtest::RunTool("qpdf", {"--json=2", "--json-key=pages", out}).out, before) << c.path.toStdString();
    }
}

} // namespace
