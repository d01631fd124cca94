// Signatures placed as pictures: the signature page made from a picture, placing it as page
// content (sizes, corners, turned pages, offset crop boxes, broken q/Q nesting), finding only the
// signatures the signer placed, moving, copying and removing them, judged with mutool, pdfimages
// and qpdf on saved files.

#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfSigner.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>

using namespace etest;

namespace {

// Builds small signature documents from solid red pictures, puts them on test pages through the
// signer, then saves and renders the result so that position can be read off as the box of red
// pixels. MakeSignature supplies the input, Saved regenerates and writes the document, and Render
// with RedBox turns the file back into numbers. The renders are compared at one pixel per point
// with rows counted downwards, so a page height of 300 turns a top edge at 200 into row 100.
// Objects returned by the signer are held as plain pointers while the test keeps their page open.
class SignerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_signer.reset(PDSDK_CreateSigner());
        ASSERT_TRUE(m_signer);
    }

    // A signature document made from a picture; `inkOnly`: a red square in the middle of an
    // otherwise transparent picture, else red all over.
    DocPtr MakeSignature(int w, int h, bool inkOnly = false)
    {
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(inkOnly ? Qt::transparent : Qt::red);
        // The painter is a temporary, so it is destroyed at the end of this statement and painting
        // has finished before the picture is handed on. Integer thirds place the ink: 300 x 150
        // gives a 100 x 50 square at (100, 50).
        if (inkOnly)
            QPainter(&picture).fillRect(w / 3, h / 3, w / 3, h / 3, Qt::red);
        DocPtr doc(PDSDK_NewDocument());
        QString error;
        // A non-fatal check, because a method that returns a value cannot use ASSERT. After a
        // failure the document still goes back to the caller.
        EXPECT_EQ(m_signer->MakeImagePage(picture, doc.get(), &error), 1) << error.toStdString();
        return doc;
    }

    QImage Render(const QString& pdf, int page = 1) { return MutoolRender(pdf, page); }

    // The box of clearly red pixels of a render (empty when none).
    static QRect RedBox(const QImage& img)
    {
        // Starts as a null rectangle, which uniting with the first red pixel simply replaces. With
        // no red pixel it stays null, so callers can test isEmpty().
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // All three channels are needed: white has full red too and is excluded by its
                // green and blue, black by its red. The margins let slightly blended pixels still
                // count.
                if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }

    // Counts dark pixels in an area that must lie within the image. The threshold of 80 leaves
    // signature ink out: pure red has a qGray of 255 * 11 / 32 = 87, so only dark page content is
    // counted.
    static int DarkPixels(const QImage& img, const QRect& area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 80)
                    ++n;
        return n;
    }

    // Regenerates every page before saving, so that edits made through the object pointers, such
    // as a Transform, reach the written content. Tests call it repeatedly on one document and go
    // on editing afterwards.
    QString Saved(IPdfEngineDocument* doc, const QString& name)
    {
        for (int i = 0; i < doc->GetPageCount(); ++i)
            if (Ptr<IPdfEnginePage> page{doc->GetPage(i)})
                page->Regenerate();
        return SaveChecked(doc, name);
    }

    // The page point shown at (sx, sy) pixels of a 72-dpi render.
    static PdfPointF ShownToPage(IPdfEnginePage* page, float sx, float sy)
    {
        // The display matrix takes page points to pixels, rotation and crop offset included, so
        // its inverse answers the opposite question. On a 200 x 300 page turned by 90, the shown
        // point (40, 30) is page point (30, 40); with the crop box starting at 100 and ending at
        // 350 it is (140, 320).
        Ptr<IPdfEngineMatrix> display{PDSDK_NewMatrix()};
        Ptr<IPdfEngineMatrix> inverse{PDSDK_NewMatrix()};
        page->GetDisplayMatrix(display.get(), 0, 0, int(page->GetWidth()), int(page->GetHeight()), 0);
        inverse->SetInverse(display.get());
        PdfPointF p{sx, sy};
        inverse->TransformPoint(&p.x, &p.y);
        return p;
    }

    Ptr<IPdfEngineSigner> m_signer;
};

TEST_F(SignerTest, ImagePageMeasuresPixelsAtNinetySixPerInchAndKeepsTransparency)
{
    DocPtr sig = MakeSignature(600, 300, true);
    ASSERT_EQ(sig->GetPageCount(), 1);
    Ptr<IPdfEnginePage> page{sig->GetPage(0)};
    // 600 pixels at 96 per inch are 6.25 inches, and 6.25 * 72 = 450 points; 300 pixels give 225
    // in the same way.
    EXPECT_FLOAT_EQ(page->GetWidth(), 450);
    EXPECT_FLOAT_EQ(page->GetHeight(), 225);
    const QString path = Saved(sig.get(), QStringLiteral("sig.pdf"));
    const auto list = vtest::RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(list.out.contains(QLatin1String("smask"))) << list.out.toStdString();

    // An opaque picture needs no mask.
    DocPtr opaque = MakeSignature(40, 20);
    const QString opaquePath = Saved(opaque.get(), QStringLiteral("opaque.pdf"));
    const auto opaqueList = vtest::RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), opaquePath});
    // Proves the picture was listed at all; without this, an empty list would also pass the check
    // for a missing mask.
    EXPECT_TRUE(opaqueList.out.contains(QLatin1String("image"))) << opaqueList.out.toStdString();
    EXPECT_FALSE(opaqueList.out.contains(QLatin1String("smask")));
}

TEST_F(SignerTest, RefusesEmptyAndOversizedPictures)
{
    struct Case {
        QImage picture;
        const char* why;
    };
    // The first two oversized pictures break the limit on one side by a single pixel and stay one
    // pixel thick. Mono needs one bit per pixel, so 8000 x 6000 takes about 6 MB here instead of
    // 192 MB at 32 bits.
    const Case cases[] = {
        {QImage(), "empty"},
        {QImage(IPdfEngineSigner::kMaxPictureSide + 1, 1, QImage::Format_RGB32), "too wide"},
        {QImage(1, IPdfEngineSigner::kMaxPictureSide + 1, QImage::Format_RGB32), "too high"},
        {QImage(8000, 6000, QImage::Format_Mono), "too many pixels"},
    };
    for (const Case& c : cases) {
        DocPtr doc(PDSDK_NewDocument());
        QString error;
        EXPECT_EQ(m_signer->MakeImagePage(c.picture, doc.get(), &error), 0) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
        // A refusal must leave the target document as it was, with no half-made page in it.
        EXPECT_EQ(doc->GetPageCount(), 0) << c.why;
    }
}

TEST_F(SignerTest, PlacedSignatureShowsItsTopLeftAtThePointAndLeavesTextUnderItVisible)
{
    // The baseline at 245 falls on row 55 of the render, inside the signature's box (rows 40 to
    // 139) but above its ink, which starts near row 73.
    const QString plain =
        MakePdfFromContents(QStringLiteral("text.pdf"), {QStringLiteral("BT /F1 18 Tf 40 245 Td (UNDER) Tj ET")}, 300,
                            300, QStringLiteral("%%Font F1 Helvetica\n"));
    DocPtr doc = Open(plain);
    Ptr<IPdfEnginePage> page{doc->GetPage(0)};
    DocPtr sig = MakeSignature(300, 150, true);
    QString error;
    IPdfEnginePageObject* placed = m_signer->PlaceSignature(page.get(), 30, 260, 200, 100, sig.get(), &error);
    ASSERT_NE(placed, nullptr) << error.toStdString();
    // The given point is the top left corner and page y grows upwards, so the box runs right to 30
    // + 200 = 230 and down to 260 - 100 = 160.
    const PdfRectF b = placed->GetBounds();
    EXPECT_NEAR(b.left, 30, 0.01);
    EXPECT_NEAR(b.top, 260, 0.01);
    EXPECT_NEAR(b.right, 230, 0.01);
    EXPECT_NEAR(b.bottom, 160, 0.01);
    EXPECT_EQ(page->IsContentModified(), 1);

    const QString path = Saved(doc.get(), QStringLiteral("placed.pdf"));
    const auto list = vtest::RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(list.out.contains(QLatin1String("smask"))) << list.out.toStdString();
    const QpdfView view = ReadWithQpdf(path);
    // The signature has to be part of the page content, not an annotation lying over it.
    EXPECT_FALSE(view.Object(view.pages.value(0)).contains(QLatin1String("/Annots")));
    EXPECT_TRUE(PageTexts(path).value(0).contains(QLatin1String("UNDER")));

    // The ink square sits in the middle third of the 200 x 100 box; the text beneath the clear
    // part of the box stays dark.
    const QImage before = Render(plain), after = Render(path);
    const QRect ink = RedBox(after);
    EXPECT_NEAR(ink.left(), 30 + 67, 1);
    EXPECT_NEAR(ink.top(), 300 - 260 + 33, 1);
    EXPECT_NEAR(ink.width(), 66, 1);
    // A third of 100 points; where the renderer rounds the picture's scaled rows puts it a pixel
    // either way.
    EXPECT_NEAR(ink.height(), 100.0 / 3, 1.5);
    // Rows 40 to 69 hold the text and end before the ink begins, so the dark count must be exactly
    // the same with and without the signature.
    const QRect textArea(30, 40, 200, 30);
    // Guards the comparison below: two renders without any text would also have equal counts.
    EXPECT_GT(DarkPixels(before, textArea), 50);
    EXPECT_EQ(DarkPixels(after, textArea), DarkPixels(before, textArea));
}

TEST_F(SignerTest, FindsOnlyItsOwnSignatures)
{
    // An image, text, a foreign marked sequence around a form and one that borrows the id key under
    // another tag: none of them is a signature.
    const QString png = Path(QStringLiteral("dot.png"));
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    ASSERT_TRUE(dot.save(png));
    const QString path = MakePdfFromContents(
        QStringLiteral("foreign.pdf"),
        {QStringLiteral("q 100 0 0 100 0 0 cm /Im0 Do Q\n"
                        "BT /F1 24 Tf 10 150 Td (Text) Tj ET\n"
                        "/Span <</MCID 0>> BDC q 100 0 0 100 100 100 cm /Im0 Do Q EMC\n"
                        "/Artifact <</VorelSignatureId 7>> BDC q 100 0 0 100 100 0 cm /Im0 Do Q EMC\n")},
        200, 300, QStringLiteral("%%Font F1 Helvetica\n%%Image Im0 ") + png + QStringLiteral("\n"));
    DocPtr doc = Open(path);
    Ptr<IPdfEnginePage> page{doc->GetPage(0)};
    // One point for each foreign item in turn: the bare image, the text, the image under Span, and
    // the image under Artifact that carries the id key.
    for (const PdfPointF p : {PdfPointF{50, 50}, PdfPointF{30, 155}, PdfPointF{150, 150}, PdfPointF{150, 50}}) {
        EXPECT_EQ(m_signer->GetSignatureAt(page.get(), p.x, p.y, 2), nullptr) << p.x << "," << p.y;
        if (IPdfEnginePageObject* other = page->GetObjectAt(p.x, p.y, 2)) {
            EXPECT_EQ(m_signer->IsSignature(page.get(), other), 0);
            EXPECT_EQ(m_signer->RemoveSignature(page.get(), other), 0);
        }
    }
    // Failed lookups and refused removals must not mark the page as changed.
    EXPECT_EQ(page->IsContentModified(), 0);

    // A placed signature is found by the signer, and not by the object editor's hit test.
    DocPtr sig = MakeSignature(60, 30);
    // Covers x 20 to 80 and y 260 to 290, above all the other content, so the probe at (50, 275)
    // can meet nothing but the signature.
    IPdfEnginePageObject* placed = m_signer->PlaceSignature(page.get(), 20, 290, 60, 30, sig.get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(m_signer->GetSignatureAt(page.get(), 50, 275, 1), placed);
    EXPECT_EQ(page->GetObjectAt(50, 275, 1), nullptr);
    EXPECT_EQ(page->RemoveObject(placed), 0);
}

TEST_F(SignerTest, SignaturesSurviveSavingAndCanBeMovedCopiedAndRemovedAfterwards)
{
    const QString plain = MakePdf(QStringLiteral("plain.pdf"), {QStringLiteral("Base")}, 300, 300);
    DocPtr doc = Open(plain);
    {
        // The scope releases the page and the signature document before saving, so the placed
        // signature must not depend on either staying open.
        Ptr<IPdfEnginePage> page{doc->GetPage(0)};
        DocPtr sig = MakeSignature(80, 40);
        ASSERT_NE(m_signer->PlaceSignature(page.get(), 100, 200, 80, 40, sig.get()), nullptr);
    }
    const QString first = Saved(doc.get(), QStringLiteral("first.pdf"));
    EXPECT_EQ(RedBox(Render(first)), QRect(100, 100, 80, 40));

    DocPtr again = Open(first);
    Ptr<IPdfEnginePage> page{again->GetPage(0)};
    IPdfEnginePageObject* found = m_signer->GetSignatureAt(page.get(), 140, 180, 0);
    ASSERT_NE(found, nullptr);
    PdfMatrixF shift;
    // Only the horizontal shift is set. The check after saving expects the size and the row to be
    // unchanged.
    shift.e = 50;
    ASSERT_EQ(found->Transform(shift), 1);
    const QString moved = Saved(again.get(), QStringLiteral("moved.pdf"));
    EXPECT_EQ(RedBox(Render(moved)), QRect(150, 100, 80, 40));

    found = m_signer->GetSignatureAt(page.get(), 190, 180, 0);
    ASSERT_NE(found, nullptr);
    // The offsets are to the right and downwards, hence left + 10 but top - 10 in page space.
    IPdfEnginePageObject* copy = m_signer->CopySignature(page.get(), found, 10, 10);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->GetBounds().left, found->GetBounds().left + 10, 0.01);
    EXPECT_NEAR(copy->GetBounds().top, found->GetBounds().top - 10, 0.01);
    // Original and copy overlap, and RedBox spans both: columns 150 to 239 and rows 100 to 149,
    // which is 90 x 50.
    EXPECT_EQ(RedBox(Render(Saved(again.get(), QStringLiteral("copied.pdf")))), QRect(150, 100, 90, 50));

    // The copy goes first because both boxes contain (190, 180); once it is gone, the lookup on
    // that point can only find the original.
    ASSERT_EQ(m_signer->RemoveSignature(page.get(), copy), 1);
    ASSERT_EQ(m_signer->RemoveSignature(page.get(), m_signer->GetSignatureAt(page.get(), 190, 180, 0)), 1);
    const QString removed = Saved(again.get(), QStringLiteral("removed.pdf"));
    EXPECT_TRUE(RedBox(Render(removed)).isEmpty());
    const auto shown = vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("show"), QStringLiteral("-b"), removed,
                                                                 QStringLiteral("pages/1/Contents")});
    // Removal has to take the marking around the signature out of the content stream as well, not
    // just the picture.
    EXPECT_FALSE(shown.out.contains(QLatin1String("VorelSignature"))) << shown.out.toStdString();
    EXPECT_EQ(PageTexts(removed).value(0), QStringLiteral("Base"));
}

TEST_F(SignerTest, PlacesUprightOnTurnedPagesOffsetCropBoxesAndUnbalancedContent)
{
    struct Case {
        const char* name;
        QByteArray page; // the page dictionary's own entries
        QByteArray content;
    };
    // Every page is shown 300 points wide or high enough for the same target box. The unmatched q
    // leaves a scale of 3 in force, under which a 90 x 30 signature would come out as 270 x 90;
    // the extra Q operators close states that were never opened.
    const Case cases[] = {
        {"turned 90", "/MediaBox [0 0 200 300] /Rotate 90", "0 g 0 0 5 5 re f"},
        {"turned 270", "/MediaBox [0 0 200 300] /Rotate 270", "0 g 0 0 5 5 re f"},
        {"offset crop box", "/MediaBox [0 0 400 400] /CropBox [100 50 400 350]", "0 g 100 50 5 5 re f"},
        {"unbalanced q", "/MediaBox [0 0 300 300]", "q 3 0 0 3 0 0 cm q 0 g 0 0 5 5 re f"},
        {"extra Q", "/MediaBox [0 0 300 300]", "Q Q 0 g 0 0 5 5 re f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R " + c.page + " /Contents 4 0 R >>",
             "<< /Length " + QByteArray::number(c.content.size()) + " >>\nstream\n" + c.content + "\nendstream"}));
        // Closing flushes the bytes to disk before the engine opens the same path.
        f.close();
        AllowMessages();
        DocPtr doc = Open(path);
        Ptr<IPdfEnginePage> page{doc->GetPage(0)};
        DocPtr sig = MakeSignature(60, 20);
        const PdfPointF at = ShownToPage(page.get(), 40, 30);
        QString error;
        // Width and height are meant as shown: on the turned pages the 90 x 30 box on screen is 30
        // wide and 90 high in page space.
        ASSERT_NE(m_signer->PlaceSignature(page.get(), at.x, at.y, 90, 30, sig.get(), &error), nullptr)
            << error.toStdString();
        const QImage shown = Render(Saved(doc.get(), QStringLiteral("out.pdf")));
        EXPECT_EQ(RedBox(shown), QRect(40, 30, 90, 30));
    }
}

} // namespace
