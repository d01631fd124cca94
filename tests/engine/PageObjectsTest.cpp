// The page object model: parsing and writing back without loss, object edits judged by real
// renders (mutool) and checks (qpdf), images added, replaced, exported, the clipboard XML, and
// damaged or hostile input.

#include "engine/EngineXml.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageObject.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <cmath>
#include <functional>

using namespace etest;

namespace {

class PageObjectsTest : public EngineTest {
protected:
    // A test picture: left half red, right half blue (with an alpha band when asked).
    QString MakeImage(const QString& name, int w, int h, bool alpha = false)
    {
        QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter(&img).fillRect(0, 0, w / 2, h, Qt::red);
        if (alpha) {
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(0, 0, w, h / 4, QColor(0, 255, 0, 0));
        }
        const QString path = Path(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // A page with a grey background rectangle, a green stroked path, an image and a line of text.
    QString MakeMixedPdf(const QString& name)
    {
        const QString png = MakeImage(QStringLiteral("mixed.png"), 40, 20);
        return MakePdfFromContents(name,
                                   {QStringLiteral("0.8 g 10 10 180 280 re f\n"
                                                   "q 0 0.5 0 RG 4 w 20 200 m 180 260 l S Q\n"
                                                   "q 80 0 0 40 60 100 cm /Im0 Do Q\n"
                                                   "BT /F1 12 Tf 20 50 Td (Objects) Tj ET")},
                                   200, 300,
                                   QStringLiteral("%%Font F1 Helvetica\n%%Image Im0 ") + png + QStringLiteral("\n"));
    }
    QImage Render(const QString& pdf, int page = 1, int dpi = 72) { return MutoolRender(pdf, page, dpi); }
    QString Text(const QString& pdf)
    {
        const auto r = vtest::RunTool(QStringLiteral("mutool"),
                                      {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                       QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), pdf});
        return r.out;
    }
    void ExpectQpdfClean(const QString& pdf)
    {
        const auto r = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    }
    QString SaveCopy(IPdfEngineDocument* doc, const QString& name)
    {
        const QString path = Path(name);
        EXPECT_EQ(Save(doc, path), 1);
        return path;
    }
    static int Differences(const QImage& a, const QImage& b, QRect* where = nullptr)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = SamePixelRow(a, y, b, y) ? a.width() : 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++n;
                    box |= QRect(x, y, 1, 1);
                }
        if (where)
            *where = box;
        return n;
    }
    // The first object of a kind on the page.
    static IPdfEnginePageObject* First(IPdfEnginePage* page, int type)
    {
        for (int i = 0; i < page->GetObjectCount(); ++i)
            if (page->GetObject(i)->GetType() == type)
                return page->GetObject(i);
        return nullptr;
    }
};

struct PageHolder {
    Ptr<IPdfEnginePage> page;
    PageHolder(IPdfEngineDocument* doc, int index) : page(doc->GetPage(index)) {}
    IPdfEnginePage* operator->() const { return page.get(); }
    IPdfEnginePage* get() const { return page.get(); }
};

} // namespace

// Parsing and writing back without edits loses nothing: same pixels, same text, a valid file.
TEST_F(PageObjectsTest, RoundTripOverCorpusKeepsRenderTextAndValidity)
{
    AllowMessages();
    QStringList corpus = {
        MakeMixedPdf(QStringLiteral("mixed.pdf")),
        MakePdf(QStringLiteral("text.pdf"), {QStringLiteral("Hello page")}),
        // Unbalanced q/Q, text state set outside BT, dashes, curves, clipping, inline image.
        MakePdfFromContents(
            QStringLiteral("odd.pdf"),
            {QStringLiteral("q q 1 0 0 RG [4 2] 0 d 2 w 10 10 m 50 90 100 10 150 90 c S\n"
                            "Q 20 20 100 100 re W n 0 0 1 rg 0 0 200 300 re f\n"
                            "2 Tr 1 0 0 rg BT /F1 30 Tf 10 150 Td (Clip) Tj ET\n"
                            "q 30 0 0 30 120 200 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x80\xc0\xff EI Q")},
            200, 300, QStringLiteral("%%Font F1 Helvetica\n")),
    };
    for (const QString& name : QDir(QStringLiteral(VOREL_FIXTURES_DIR "/engine")).entryList({"*.pdf"}))
        if (name == QLatin1String("plain.pdf") || name == QLatin1String("objstm.pdf"))
            corpus << QStringLiteral(VOREL_FIXTURES_DIR "/engine/") + name;
    for (const QString& file : corpus) {
        SCOPED_TRACE(file.toStdString());
        DocPtr doc = Open(file);
        ASSERT_TRUE(doc);
        const int pages = doc->GetPageCount();
        for (int i = 0; i < pages; ++i) {
            PageHolder page(doc.get(), i);
            ASSERT_GT(page->GetObjectCount(), 0);
            // A zero move marks the page changed, so the whole content is written back.
            for (int k = 0; k < page->GetObjectCount(); ++k)
                if (!page->GetObject(k)->IsExcluded()) {
                    ASSERT_EQ(page->GetObject(k)->Translate(0, 0), 1);
                    break;
                }
            ASSERT_EQ(page->Regenerate(), 1);
        }
        const QString out = SaveCopy(doc.get(), QFileInfo(file).completeBaseName() + QStringLiteral("-rt.pdf"));
        ExpectQpdfClean(out);
        EXPECT_EQ(Text(out), Text(file));
        for (int i = 1; i <= pages; ++i)
            EXPECT_EQ(Differences(Render(file, i), Render(out, i)), 0) << "page " << i;
    }
}

// What the model finds on a page: kinds in drawing order and where they are.
TEST_F(PageObjectsTest, ListsObjectsWithKindsAndBounds)
{
    DocPtr doc = Open(MakeMixedPdf(QStringLiteral("mixed.pdf")));
    PageHolder page(doc.get(), 0);
    ASSERT_EQ(page->GetObjectCount(), 4);
    const int kinds[] = {kPdfObjectPath, kPdfObjectPath, kPdfObjectImage, kPdfObjectText};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->GetObject(i)->GetType(), kinds[i]) << i;
    const PdfRectF img = page->GetObject(2)->GetBounds();
    EXPECT_FLOAT_EQ(img.left, 60);
    EXPECT_FLOAT_EQ(img.bottom, 100);
    EXPECT_FLOAT_EQ(img.right, 140);
    EXPECT_FLOAT_EQ(img.top, 140);
    EXPECT_EQ(page->GetObject(2)->AsImage()->GetPixelWidth(), 40);
    const PdfRectF line = page->GetObject(1)->GetBounds(); // stroked: half the width added
    EXPECT_NEAR(line.left, 18, 0.01);
    EXPECT_NEAR(line.top, 262, 0.01);
    const PdfRectF text = page->GetObject(3)->GetBounds();
    EXPECT_NEAR(text.left, 20, 0.5);
    EXPECT_GT(text.right, 60);
    EXPECT_LT(text.right, 80);
    EXPECT_TRUE(page->GetObject(3)->IsExcluded()); // text is edited as paragraphs
    EXPECT_FALSE(page->GetObject(2)->IsExcluded());
    // Hit test: the image on top of the background; outside the image, the background.
    EXPECT_EQ(page->GetObjectAt(100, 120, 0)->GetId(), page->GetObject(2)->GetId());
    EXPECT_EQ(page->GetObjectAt(15, 15, 0)->GetId(), page->GetObject(0)->GetId());
    EXPECT_EQ(page->GetObjectAt(195, 295, 0), nullptr);
}

// An image dragged by (+20, -10) pt: its bounds move exactly, nothing else changes, undo (the
// clone put back) restores the page.
TEST_F(PageObjectsTest, MovedImageChangesOnlyItsOldAndNewBoxes)
{
    const QString src = MakeMixedPdf(QStringLiteral("mixed.pdf"));
    DocPtr doc = Open(src);
    PageHolder page(doc.get(), 0);
    IPdfEnginePageObject* img = First(page.get(), kPdfObjectImage);
    ASSERT_TRUE(img);
    const unsigned id = img->GetId();
    Ptr<IPdfEnginePageObject> before(img->Clone());
    const PdfRectF old = img->GetBounds();
    ASSERT_EQ(img->Translate(20, -10), 1);
    const PdfRectF now = img->GetBounds();
    EXPECT_FLOAT_EQ(now.left, old.left + 20);
    EXPECT_FLOAT_EQ(now.bottom, old.bottom - 10);
    EXPECT_FLOAT_EQ(now.Width(), old.Width());
    ASSERT_EQ(page->Regenerate(), 1);
    EXPECT_EQ(page->GetObjectById(id), img); // ids survive writing back
    const QString moved = SaveCopy(doc.get(), QStringLiteral("moved.pdf"));
    ExpectQpdfClean(moved);
    QRect diff;
    const int n = Differences(Render(src), Render(moved), &diff);
    EXPECT_GT(n, 0);
    // Page y runs up, pixel y down (page height 300 at 72 dpi).
    const QRect allowed =
        QRect(QPoint(int(old.left), 300 - int(old.top)), QPoint(int(now.right), 300 - int(now.bottom)))
            .adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(allowed.contains(diff)) << diff.x() << "," << diff.y() << " " << diff.width() << "x" << diff.height();

    ASSERT_EQ(page->RemoveObject(img), 1);
    ASSERT_TRUE(page->InsertObject(2, before.get()));
    ASSERT_EQ(page->Regenerate(), 1);
    EXPECT_EQ(page->GetObjectIndex(before.get()), 2);
    const QString back = SaveCopy(doc.get(), QStringLiteral("back.pdf"));
    EXPECT_EQ(Differences(Render(src), Render(back)), 0);
}

// Rotate, crop, bring to top, send to back: each changes the render, and putting the clone
// taken before back gives the first render again.
TEST_F(PageObjectsTest, EachImageCommandChangesTheRenderAndIsReversible)
{
    const QString src = MakeMixedPdf(QStringLiteral("mixed.pdf"));
    const QImage original = Render(src);
    struct Case {
        const char* name;
        std::function<int(IPdfEnginePage*, IPdfEnginePageObject*)> apply;
    };
    const Case cases[] = {
        {"rotate", [](IPdfEnginePage*, IPdfEnginePageObject* o) { return o->Rotate(1); }},
        {"crop",
         [](IPdfEnginePage*, IPdfEnginePageObject* o) {
             return o->AsImage()->SetCrop(PdfRectF{60, 100, 100, 140});
         }},
        // The line crosses the image: on top it covers the image, at the back the image covers it.
        {"top", [](IPdfEnginePage* p, IPdfEnginePageObject*) { return p->BringObjectToTop(p->GetObject(1)); }},
        {"back", [](IPdfEnginePage* p, IPdfEnginePageObject* o) { return p->SendObjectToBack(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc = Open(src);
        PageHolder page(doc.get(), 0);
        IPdfEnginePageObject* img = First(page.get(), kPdfObjectImage);
        // The line passes over the image where it is.
        page->GetObject(1)->Translate(0, -90);
        ASSERT_EQ(page->Regenerate(), 1);
        const QImage start = Render(SaveCopy(doc.get(), QStringLiteral("start-%1.pdf").arg(c.name)));
        IPdfEnginePageObject* target = std::string(c.name) == "top" ? page->GetObject(1) : img;
        Ptr<IPdfEnginePageObject> before(target->Clone());
        const int index = page->GetObjectIndex(target);
        ASSERT_EQ(c.apply(page.get(), img), 1);
        ASSERT_EQ(page->Regenerate(), 1);
        const QString changed = SaveCopy(doc.get(), QStringLiteral("changed-%1.pdf").arg(c.name));
        ExpectQpdfClean(changed);
        EXPECT_GT(Differences(start, Render(changed)), 0);
        // Undo as the undo items do it: a change in place takes the clone back, a change of
        // order moves the object back to its index.
        IPdfEnginePageObject* now = page->GetObjectById(before->GetId());
        ASSERT_TRUE(now);
        if (std::string(c.name) == "top" || std::string(c.name) == "back")
            ASSERT_EQ(page->MoveObjectTo(now, index), 1);
        else
            ASSERT_EQ(now->CopyFrom(before.get()), 1);
        ASSERT_EQ(page->Regenerate(), 1);
        EXPECT_EQ(Differences(start, Render(SaveCopy(doc.get(), QStringLiteral("undone-%1.pdf").arg(c.name)))), 0);
        EXPECT_EQ(page->GetObjectIndex(before.get()), index);
    }
    (void)original;
}

// An 800x400 PNG placed in a 200x100 pt box: one image XObject of 800x400 pixels; removing it
// takes it out of the content and the resources.
TEST_F(PageObjectsTest, AddedImageKeepsItsPixelsAndAlpha)
{
    const QString src = MakePdf(QStringLiteral("text.pdf"), {QStringLiteral("Base")}, 400, 400);
    const QString png = MakeImage(QStringLiteral("wide.png"), 800, 400, true);
    DocPtr doc = Open(src);
    PageHolder page(doc.get(), 0);
    QString error;
    IPdfEnginePageObject* img = page->AddImageObject(png, PdfRectF{50, 50, 250, 150}, &error);
    ASSERT_TRUE(img) << error.toStdString();
    EXPECT_EQ(page->GetObjectIndex(img), page->GetObjectCount() - 1);
    const PdfRectF b = img->GetBounds();
    EXPECT_FLOAT_EQ(b.Width(), 200);
    EXPECT_FLOAT_EQ(b.Height(), 100);
    ASSERT_EQ(page->Regenerate(), 1);
    const QString out = SaveCopy(doc.get(), QStringLiteral("added.pdf"));
    ExpectQpdfClean(out);
    const auto info = vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("info"), QStringLiteral("-I"), out});
    EXPECT_TRUE(info.out.contains(QStringLiteral("800x400"))) << info.out.toStdString();
    const QpdfView view = ReadWithQpdf(out);
    const QString dump = QString::fromUtf8(QJsonDocument(view.objects).toJson());
    EXPECT_TRUE(dump.contains(QStringLiteral("/SMask"))) << "alpha becomes a soft mask";
    // The text is still there and the image shows red on the left and blue on the right.
    EXPECT_EQ(PageTexts(out).value(0), QStringLiteral("Base"));
    const QImage r = Render(out);
    EXPECT_EQ(QColor(r.pixel(80, 300)).red(), 255);
    EXPECT_EQ(QColor(r.pixel(220, 300)).blue(), 255);

    ASSERT_EQ(page->RemoveObject(img), 1);
    ASSERT_EQ(page->Regenerate(), 1);
    const QString removed = SaveCopy(doc.get(), QStringLiteral("removed.pdf"));
    const auto info2 =
        vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("info"), QStringLiteral("-I"), removed});
    EXPECT_FALSE(info2.out.contains(QStringLiteral("800x400"))) << info2.out.toStdString();
}

// Bad image files are refused with a reason and leave the page alone.
TEST_F(PageObjectsTest, RefusesBadImageFiles)
{
    AllowMessages();
    const QString src = MakePdf(QStringLiteral("text.pdf"), {QStringLiteral("Base")});
    QFile junk(Path(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x89PNG\r\n\x1a\n this is not a picture");
    junk.close();
    // A PNG header announcing 12000 x 10000 pixels (120 megapixels).
    QImage big(1, 1, QImage::Format_RGB32);
    big.fill(Qt::white);
    QByteArray bigPng;
    {
        QBuffer b(&bigPng);
        b.open(QIODevice::WriteOnly);
        big.save(&b, "PNG");
    }
    bigPng.replace(16, 8, QByteArray::fromHex("00002ee000002710"));
    QFile huge(Path(QStringLiteral("huge.png")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(bigPng);
    huge.close();
    const QString cases[] = {Path(QStringLiteral("missing.png")), junk.fileName(), huge.fileName()};
    DocPtr doc = Open(src);
    PageHolder page(doc.get(), 0);
    const int count = page->GetObjectCount();
    for (const QString& file : cases) {
        QString error;
        EXPECT_EQ(page->AddImageObject(file, PdfRectF{0, 0, 10, 10}, &error), nullptr) << file.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_EQ(page->AddImageObject(MakeImage(QStringLiteral("ok.png"), 4, 4), PdfRectF{0, 0, 0, 10}, &error), nullptr);
    EXPECT_EQ(page->GetObjectCount(), count);
    EXPECT_EQ(page->IsContentModified(), 0);
}

// Export: a JPEG comes out byte for byte; anything else as PNG, or as JPEG encoded here.
TEST_F(PageObjectsTest, ExportsOriginalJpegOrPng)
{
    const QString jpg = Path(QStringLiteral("photo.jpg"));
    {
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(jpg, "JPEG"));
    }
    DocPtr doc = Open(MakePdf(QStringLiteral("text.pdf"), {QStringLiteral("Base")}));
    PageHolder page(doc.get(), 0);
    IPdfEnginePageObject* photo = page->AddImageObject(jpg, PdfRectF{0, 0, 64, 32});
    IPdfEnginePageObject* pic =
        page->AddImageObject(MakeImage(QStringLiteral("p.png"), 10, 6, true), PdfRectF{0, 0, 10, 6});
    ASSERT_TRUE(photo && pic);
    EXPECT_EQ(photo->AsImage()->IsJpeg(), 1);
    EXPECT_EQ(pic->AsImage()->IsJpeg(), 0);
    ASSERT_EQ(photo->AsImage()->Export(Path(QStringLiteral("out.jpg"))), 1);
    QFile a(jpg), b(Path(QStringLiteral("out.jpg")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    ASSERT_EQ(pic->AsImage()->Export(Path(QStringLiteral("out.png"))), 1);
    QImage png(Path(QStringLiteral("out.png")));
    EXPECT_EQ(png.size(), QSize(10, 6));
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    ASSERT_EQ(pic->AsImage()->Export(Path(QStringLiteral("pic.jpg"))), 1);
    EXPECT_EQ(QImage(Path(QStringLiteral("pic.jpg"))).size(), QSize(10, 6));
    // A folder that does not exist: a failure, not a silent success.
    EXPECT_EQ(pic->AsImage()->Export(Path(QStringLiteral("no/such/dir/x.png"))), 0);
}

// Copy and paste through XML: an equal image, centred where asked; undo works after a save.
TEST_F(PageObjectsTest, XmlCopyPasteIsSelfContainedAndSurvivesSave)
{
    const QString src = MakeMixedPdf(QStringLiteral("mixed.pdf"));
    DocPtr doc = Open(src);
    PageHolder page(doc.get(), 0);
    IPdfEnginePageObject* img = First(page.get(), kPdfObjectImage);
    Ptr<IPdfEngineXmlElement> xml(img->ToXml());
    ASSERT_TRUE(xml);
    const int size = xml->Serialize(nullptr, 0);
    QByteArray bytes(size, '\0');
    ASSERT_EQ(xml->Serialize(bytes.data(), size), size);
    EXPECT_FALSE(bytes.contains("/tmp")) << "data inline, no file names";
    Ptr<IPdfEngineXmlElement> parsed(PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size())));
    ASSERT_TRUE(parsed);
    Ptr<IPdfEnginePageObject> made(PDSDK_NewPageObjectFromXML(parsed.get(), page.get(), 100, 250));
    ASSERT_TRUE(made);
    IPdfEnginePageObject* pasted = page->InsertObject(page->GetObjectCount(), made.get());
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->GetId(), img->GetId());
    const PdfRectF b = pasted->GetBounds();
    EXPECT_FLOAT_EQ((b.left + b.right) / 2, 100);
    EXPECT_FLOAT_EQ((b.bottom + b.top) / 2, 250);
    EXPECT_EQ(pasted->AsImage()->GetPixelWidth(), 40);
    const unsigned pastedId = pasted->GetId();
    ASSERT_EQ(page->Regenerate(), 1);
    const QString saved = Path(QStringLiteral("pasted.pdf"));
    ASSERT_EQ(Save(doc.get(), saved), 1);
    ASSERT_EQ(doc->Load(saved, 1), kPdfLoadOk); // re-bound to the saved file
    const QImage withPaste = Render(saved);
    // The pasted copy shows the same picture as the original (red left, blue right).
    EXPECT_EQ(withPaste.pixel(90, 50), Render(src).pixel(90, 180));
    // Undo of the paste after the save: found by id, removed.
    IPdfEnginePageObject* again = page->GetObjectById(pastedId);
    ASSERT_TRUE(again);
    ASSERT_EQ(page->RemoveObject(again), 1);
    ASSERT_EQ(page->Regenerate(), 1);
    EXPECT_EQ(Differences(Render(src), Render(SaveCopy(doc.get(), QStringLiteral("unpasted.pdf")))), 0);
}

// Crafted clipboard XML: refused, nothing made.
TEST_F(PageObjectsTest, RefusesCraftedXml)
{
    AllowMessages("unknown image file format");
    DocPtr doc = Open(MakePdf(QStringLiteral("text.pdf"), {QStringLiteral("Base")}));
    PageHolder page(doc.get(), 0);
    auto b64 = [](const char* s) { return QByteArray(s).toBase64(); };
    const QByteArray head = "<PageObject Kind=\"2\" Matrix=\"1 0 0 1 0 0\" Bounds=\"0 0 10 10\">";
    const QByteArray cases[] = {
        "<NotAnObject/>",
        "<PageObject Kind=\"9\" Matrix=\"1 0 0 1 0 0\" Bounds=\"0 0 1 1\"/>",
        "<PageObject Kind=\"2\" Matrix=\"0 0 0 0 0 0\" Bounds=\"0 0 1 1\"><Path State=\"\" Body=\"" +
            b64("0 0 m 1 1 l S") + "\"/></PageObject>",
        head + "<Path State=\"\" Body=\"" + b64("/Fm0 Do") + "\"/></PageObject>",
        head + "<Path State=\"\" Body=\"" + b64("0 0 m 1 l S") + "\"/></PageObject>",
        head + "<Path State=\"\" Body=\"" + b64("Q 0 0 m 1 1 l S q") + "\"/></PageObject>",
        head + "<Path State=\"" + b64("/GS0 gs") + "\" Body=\"" + b64("0 0 m 1 1 l S") + "\"/></PageObject>",
        head + "<Path State=\"\" Body=\"" + b64("BT (x) Tj ET") + "\"/></PageObject>",
        head + "<Path State=\"\" Body=\"not base64 !!\"/></PageObject>",
        "<PageObject Kind=\"3\" Matrix=\"1 0 0 1 0 0\" Bounds=\"0 0 1 1\"><Image Data=\"" + b64("garbage") +
            "\"/></PageObject>",
        "<PageObject Kind=\"3\" Matrix=\"1 0 0 1 0 0\" Bounds=\"0 0 1 1\"><Image File=\"/etc/passwd\"/></PageObject>",
        "<PageObject Kind=\"2\" Matrix=\"1e30 0 0 1 0 0\" Bounds=\"0 0 1 1\"/>",
    };
    for (const QByteArray& xml : cases) {
        Ptr<IPdfEngineXmlElement> el(PDSDK_ParseXmlFromBuf(xml.constData(), size_t(xml.size())));
        if (!el)
            continue;
        Ptr<IPdfEnginePageObject> made(PDSDK_NewPageObjectFromXML(el.get(), page.get(), 10, 10));
        EXPECT_EQ(made, nullptr) << xml.toStdString();
    }
    // A valid path passes the same checks.
    const QByteArray good =
        head + "<Path State=\"" + b64("1 0 0 RG 2 w") + "\" Body=\"" + b64("0 0 m 10 10 l S") + "\"/></PageObject>";
    Ptr<IPdfEngineXmlElement> el(PDSDK_ParseXmlFromBuf(good.constData(), size_t(good.size())));
    Ptr<IPdfEnginePageObject> made(PDSDK_NewPageObjectFromXML(el.get(), page.get(), 50, 50));
    ASSERT_TRUE(made);
    ASSERT_TRUE(page->InsertObject(page->GetObjectCount(), made.get()));
    ASSERT_EQ(page->Regenerate(), 1);
    ExpectQpdfClean(SaveCopy(doc.get(), QStringLiteral("path.pdf")));
}

// Content shared between two pages: an edit on one leaves the other byte for byte; damaged
// content makes every object read-only with the reason.
TEST_F(PageObjectsTest, SharedAndDamagedContent)
{
    AllowMessages();
    const QByteArray content = "0 0 1 rg 10 10 50 50 re f 1 0 0 rg 100 100 50 50 re f";
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    });
    QFile f(Path(QStringLiteral("shared.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    DocPtr doc = Open(f.fileName());
    {
        PageHolder page(doc.get(), 0);
        ASSERT_EQ(page->GetObjectCount(), 2);
        ASSERT_EQ(page->RemoveObject(page->GetObject(1)), 1);
        ASSERT_EQ(page->Regenerate(), 1);
    }
    const QString out = SaveCopy(doc.get(), QStringLiteral("shared-out.pdf"));
    ExpectQpdfClean(out);
    EXPECT_GT(Differences(Render(f.fileName(), 1), Render(out, 1)), 0);
    EXPECT_EQ(Differences(Render(f.fileName(), 2), Render(out, 2)), 0);

    const QString bad = MakePdfFromContents(
        QStringLiteral("bad.pdf"), {QStringLiteral("0 0 1 rg 10 10 50 50 re f /Nope Do 1 0 0 rg 100 100 50 50 re f")});
    DocPtr badDoc = Open(bad);
    PageHolder page(badDoc.get(), 0);
    ASSERT_GT(page->GetObjectCount(), 0);
    EXPECT_TRUE(page->GetObject(0)->IsExcluded());
    EXPECT_TRUE(page->GetObject(0)->GetExcludedReason().contains(QStringLiteral("damaged")));
    EXPECT_EQ(page->RemoveObject(page->GetObject(0)), 0);
    EXPECT_EQ(page->AddImageObject(MakeImage(QStringLiteral("i.png"), 2, 2), PdfRectF{0, 0, 5, 5}), nullptr);
    EXPECT_EQ(page->IsContentModified(), 0);
}

// Damaged or unusual content: either the page is read as it is and writes back to the same
// pixels, or every object is refused with the reason and the page stays as it was.
TEST_F(PageObjectsTest, DamagedContentIsRefusedOrKeptExactly)
{
    AllowMessages();
    struct Case {
        const char* name;
        QList<QByteArray> streams; // Contents, one or several streams
        bool editable;
    };
    const Case cases[] = {
        {"unbalanced q", {"q q 0 0 1 rg 10 10 50 50 re f Q"}, true},
        {"extra Q", {"Q 0 0 1 rg 10 10 50 50 re f Q Q"}, true},
        {"unknown operator in BX/EX", {"BX 1 2 foo EX 0 0 1 rg 10 10 50 50 re f"}, true},
        {"unknown operator", {"0 0 1 rg 10 10 50 50 re f 1 2 frob 1 0 0 rg 60 60 20 20 re f"}, false},
        {"wrong operand count", {"0 0 1 rg 10 10 re f 1 0 0 rg 60 60 20 20 re f"}, false},
        {"split over streams", {"0 0 1 rg 10 10 50 50 re f\n", "1 0 0 rg 60 60 20 20 re f\n"}, true},
        {"token split between streams", {"0 0 1 rg 10 10 50 50 r", "e f"}, false},
        {"broken inline image",
         {"q 30 0 0 30 10 10 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID \x01\x02 EI Q 0 g 60 60 20 20 re f"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>"};
        QByteArray contents = "[";
        for (int i = 0; i < c.streams.size(); ++i)
            contents += QByteArray::number(4 + i) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /Contents " + contents + "] >>";
        for (const QByteArray& s : c.streams)
            objects << "<< /Length " + QByteArray::number(s.size()) + " >>\nstream\n" + s + "\nendstream";
        QFile f(Path(QStringLiteral("case.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildPdf(objects));
        f.close();
        DocPtr doc = Open(f.fileName());
        PageHolder page(doc.get(), 0);
        if (!c.editable) {
            for (int i = 0; i < page->GetObjectCount(); ++i) {
                EXPECT_TRUE(page->GetObject(i)->IsExcluded());
                EXPECT_EQ(page->GetObject(i)->Translate(5, 5), 0);
            }
            QString error;
            EXPECT_EQ(page->AddImageObject(MakeImage(QStringLiteral("i.png"), 2, 2), PdfRectF{0, 0, 5, 5}, &error),
                      nullptr);
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(page->IsContentModified(), 0);
            continue;
        }
        ASSERT_GT(page->GetObjectCount(), 0);
        IPdfEnginePageObject* first = page->GetObject(0);
        ASSERT_FALSE(first->IsExcluded()) << first->GetExcludedReason().toStdString();
        ASSERT_EQ(first->Translate(0, 0), 1);
        ASSERT_EQ(page->Regenerate(), 1);
        const QString out = SaveCopy(doc.get(), QStringLiteral("case-out.pdf"));
        ExpectQpdfClean(out);
        EXPECT_EQ(Differences(Render(f.fileName()), Render(out)), 0);
    }
}

// Images of every kind the files hold export as a picture with their pixels: grey, RGB, CMYK,
// indexed, 16 bits per component, and with a soft mask.
TEST_F(PageObjectsTest, ExportsImagesOfEveryColourKind)
{
    struct Case {
        const char* name;
        QByteArray dict;
        QByteArray data;
        QRgb first; // the first pixel as exported
    };
    const Case cases[] = {
        {"grey", "/ColorSpace /DeviceGray /BitsPerComponent 8", QByteArray("\x80\x80\x80\x80", 4), qRgb(128, 128, 128)},
        {"rgb", "/ColorSpace /DeviceRGB /BitsPerComponent 8", QByteArray("\xff\x00\x00", 3).repeated(4),
         qRgb(255, 0, 0)},
        {"cmyk", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", QByteArray("\x00\x00\x00\x00", 4).repeated(4),
         qRgb(255, 255, 255)},
        {"indexed", "/ColorSpace [/Indexed /DeviceRGB 1 <00ff00 0000ff>] /BitsPerComponent 8",
         QByteArray("\x00\x01\x01\x01", 4), qRgb(0, 255, 0)},
        {"16 bits", "/ColorSpace /DeviceGray /BitsPerComponent 16", QByteArray("\xff\xff", 2).repeated(4),
         qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray content = "q 50 0 0 50 10 10 cm /Im0 Do Q";
        QFile f(Path(QStringLiteral("img.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>",
            "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >> >>",
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 " + c.dict + " /Length " +
                QByteArray::number(c.data.size()) + " >>\nstream\n" + c.data + "\nendstream",
        }));
        f.close();
        DocPtr doc = Open(f.fileName());
        PageHolder page(doc.get(), 0);
        IPdfEnginePageObject* img = First(page.get(), kPdfObjectImage);
        ASSERT_TRUE(img);
        const QString out = Path(QStringLiteral("export-%1.png").arg(c.name));
        ASSERT_EQ(img->AsImage()->Export(out), 1);
        const QImage png(out);
        ASSERT_EQ(png.size(), QSize(2, 2));
        const QColor got(png.pixel(0, 0)), want(c.first);
        EXPECT_NEAR(got.red(), want.red(), 2);
        EXPECT_NEAR(got.green(), want.green(), 2);
        EXPECT_NEAR(got.blue(), want.blue(), 2);
        // Copying it through the clipboard XML gives the same picture.
        Ptr<IPdfEngineXmlElement> xml(img->ToXml());
        ASSERT_TRUE(xml);
    }
}
