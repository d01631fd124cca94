// The page designer: header and footer stamped, found, updated and removed, also in a later run,
// checked with qpdf, pdftotext and mutool; tokens; previews that leave the document alone.

#include "engine/PageDesignTokens.h"
#include "engine/PdfPageDesigner.h"
#include "engine/PdfPageOrganizer.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WorkerHoldingDocument.h"
#include "tests/engine/EngineTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <future>

using namespace etest;

namespace {

QByteArray Stream(const QByteArray& data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Pages that try the stamp's placement and its exact removal: a turned page, a crop box off the
// media box with resources inherited from the page tree, two pages sharing one resource object,
// unbalanced q and a foreign artifact.
// With ownAttributes every page carries its media box and resources itself.
QByteArray TrickyPdf(bool ownAttributes = false)
{
    const QByteArray own = ownAttributes ? "/MediaBox [0 0 400 600] " : "";
    const QByteArray ownRes = ownAttributes ? "/Resources << /Font << /F1 7 0 R >> >> " : "";
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 400 600] "
        "/Resources << /Font << /F1 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R " + own + "/Contents 8 0 R /Resources << /Font << /F1 7 0 R >> >> /Rotate 90 >>",
        "<< /Type /Page /Parent 2 0 R " + own + ownRes + "/Contents 9 0 R /CropBox [100 150 300 450] >>",
        "<< /Type /Page /Parent 2 0 R " + own + "/Contents [10 0 R 11 0 R] /Resources 12 0 R >>",
        "<< /Type /Page /Parent 2 0 R " + own + "/Contents 10 0 R /Resources 12 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        Stream("BT /F1 20 Tf 50 300 Td (Turned) Tj ET"),
        Stream("BT /F1 20 Tf 120 300 Td (Cropped) Tj ET"),
        Stream("/Artifact <</Type /Pagination /Subtype /Header>> BDC BT /F1 12 Tf 20 580 Td (Theirs) Tj ET EMC"),
        Stream("q 1 0 0 1 200 200 cm 0 0 1 rg BT /F1 20 Tf 0 0 Td (Unbalanced) Tj ET"),
        "<< /Font << /F1 7 0 R >> >>",
    });
}

// A page's dictionary with every reference resolved (streams as their dictionary plus decoded
// data), without /Parent: what "the same page" means after a save.
QJsonValue Resolve(const QJsonObject& objects, const QJsonValue& value, int depth = 0)
{
    static const QRegularExpression ref(QStringLiteral("^(\\d+) (\\d+) R$"));
    if (depth > 20)
        return value;
    if (value.isString()) {
        const auto m = ref.match(value.toString());
        if (!m.hasMatch())
            return value;
        const QJsonObject entry = objects.value("obj:" + value.toString()).toObject();
        if (entry.contains("stream")) {
            QJsonObject s = entry.value("stream").toObject();
            QJsonObject out;
            QJsonObject dict = s.value("dict").toObject();
            dict.remove("/Length");
            dict.remove("/Filter");
            dict.remove("/DecodeParms");
            out.insert("dict", Resolve(objects, dict, depth + 1));
            out.insert("data", s.value("data"));
            return out;
        }
        return Resolve(objects, entry.value("value"), depth + 1);
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(Resolve(objects, v, depth + 1));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != "/Parent")
                out.insert(it.key(), Resolve(objects, it.value(), depth + 1));
        return out;
    }
    return value;
}

class PageDesignerTest : public EngineTest {
protected:
    // The document's designer with a large red "MMMM" in the middle of the header: the preview's
    // mark, easy to count in its picture.
    static IPdfEnginePageDesigner* RedHeaderDesigner(IPdfEngineDocument* doc)
    {
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetColor(kDesignHeaderFooter, 0xFF0000);
        designer->SetFont(kDesignHeaderFooter, "Helvetica", 40, 0, 0);
        designer->SetHeaderTexts(kDesignHeaderFooter, "", "MMMM", "");
        return designer;
    }
    QString WriteFile(const QString& name, const QByteArray& data)
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return Path(name);
    }
    // Every page, resolved, with stream data decoded.
    QJsonArray Pages(const QString& path)
    {
        const auto r =
            vtest::RunTool("qpdf", {"--json=2", "--json-stream-data=inline", "--decode-level=generalized", path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject objects = root.value("qpdf").toArray().at(1).toObject();
        QJsonArray pages;
        for (const QJsonValue& page : root.value("pages").toArray())
            pages.append(Resolve(objects, page.toObject().value("object")));
        return pages;
    }
    void StampAll(IPdfEngineDocument* doc, int kind, bool removeFirst = false)
    {
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        for (int i = 0; i < doc->GetPageCount(); ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            if (removeFirst)
                designer->RemoveFromPage(page.get(), kind);
            ASSERT_EQ(designer->ApplyToPage(page.get(), i, kind), 1) << "page " << i;
            page->Regenerate();
        }
    }
    // Stamps a footer on every page of `source` inside one document change, then undoes and
    // redoes it; with `fontPrograms` set, the file holds that many embedded font programs and a
    // second undo after the redo is judged too.
    void ExpectStampUndoAndRedoExact(const QString& source, int fontPrograms = -1);
    using Word = vtest::PdfWord;
    // Word boxes of pdftotext -bbox on one page (1-based), in the visible page's space (y down).
    static std::vector<Word> Words(const QString& path, int page) { return vtest::PdfWords(path, {page, page, true}); }
};

TEST(PageDesignTokens, ExpandsKnownTokensAndKeepsTheRest)
{
    pagedesign::TokenContext cx;
    cx.pageIndex = 2;
    cx.pageCount = 10;
    cx.year = 2026;
    cx.month = 3;
    cx.day = 7;
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Page <<1 of n>> ", "Page 3 of 10 "},
        {"<<Page 1 of n>>", "Page 3 of 10"},
        {"<<1>>/<<n>>", "3/<<n>>"},
        {"<<1/n>> <<Page 1>>", "3/10 Page 3"},
        {"<<m/d/yy>> <<yyyy-mm-dd>> <<dd.mm.yyyy>> <<mm/yy>>", "3/7/26 2026-03-07 07.03.2026 03/26"},
        {"<<", "<<"},
        {"<<foo>>", "<<foo>>"},
        {"<<<1>>>", "<3>"},
        {"a >> b << c", "a >> b << c"},
        {"<<Bates Number#6#1>>", "<<Bates Number#6#1>>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagedesign::ExpandTokens(QString::fromUtf8(c.text), cx), QString::fromUtf8(c.expected)) << c.text;
    cx.startPage = 100;
    EXPECT_EQ(pagedesign::ExpandTokens("<<1>>", cx), "103");
    EXPECT_EQ(pagedesign::MakeToken(25, true), "<<yyyy-mm-dd>> ");
    EXPECT_EQ(pagedesign::MakeToken(-1, false), "<<1>> ");
    EXPECT_EQ(pagedesign::FormatDate("m/d/yy", 2009, 12, 31), "12/31/09");
}

// A footer from start to end: stamped, saved, read by an independent tool, found again by a new run
// with its token text, updated twice without stacking, and removed.
TEST_F(PageDesignerTest, FooterStampsFindsUpdatesAndRemoves)
{
    const QString source = MakePdf("three.pdf", {"One", "Two", "Three"}, 300, 400);
    const QJsonArray before = Pages(source);
    QString stamped;
    {
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        ASSERT_TRUE(designer);
        EXPECT_EQ(designer, doc->GetPageDesigner());
        EXPECT_EQ(designer->PageHasHeaderFooter(0, 1), 0);
        designer->SetFooterTexts(kDesignHeaderFooter, "", "Page <<1 of n>> ", "");
        StampAll(doc.get(), kDesignHeaderFooter);
        stamped = SaveChecked(doc.get(), "stamped.pdf");
    }
    const QStringList texts = PageTexts(stamped);
    ASSERT_EQ(texts.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(texts[i].contains(QString("Page %1 of 3").arg(i + 1))) << texts[i].toStdString();

    DocPtr doc = Open(stamped);
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    EXPECT_EQ(designer->PageHasHeaderFooter(1, 1), 1);
    EXPECT_EQ(designer->PageHasWatermark(1, 1), 0);
    EXPECT_EQ(designer->GetFooterCenter(kDesignHeaderFooter), "Page <<1 of n>> ");
    EXPECT_EQ(designer->GetHeaderLeft(kDesignHeaderFooter), "");

    designer->SetFooterTexts(kDesignHeaderFooter, "", "Sheet <<1/n>>", "");
    StampAll(doc.get(), kDesignHeaderFooter, true);
    StampAll(doc.get(), kDesignHeaderFooter, true);
    const QString updated = SaveChecked(doc.get(), "updated.pdf");
    const QStringList after = PageTexts(updated);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].count(QString("Sheet %1/3").arg(i + 1)), 1) << after[i].toStdString();
        EXPECT_FALSE(after[i].contains("Page")) << after[i].toStdString();
    }

    for (int i = 0; i < 3; ++i) {
        Ptr<IPdfEnginePage> page(doc->GetPage(i));
        EXPECT_EQ(designer->RemoveFromPage(page.get(), kDesignHeaderFooter), 1);
        EXPECT_EQ(designer->RemoveFromPage(page.get(), kDesignHeaderFooter), 0);
    }
    const QString removed = SaveChecked(doc.get(), "removed.pdf");
    EXPECT_EQ(Pages(removed), before);
}

// Placement on the visible page whatever its rotation, crop box or unbalanced content; exact
// removal with inherited and shared resources; a foreign artifact stays.
TEST_F(PageDesignerTest, PlacementAndExactRemovalOnTrickyPages)
{
    const QString source = WriteFile("tricky.pdf", TrickyPdf());
    const QJsonArray before = Pages(source);
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    designer->SetMargins(kDesignHeaderFooter, 36, 36, 36, 36);
    designer->SetHeaderTexts(kDesignHeaderFooter, "TopLeft", "", "");
    designer->SetFooterTexts(kDesignHeaderFooter, "", "", "Right<<1>>");
    StampAll(doc.get(), kDesignHeaderFooter);
    const QString stamped = SaveChecked(doc.get(), "stamped.pdf");

    const struct {
        int page;
        double width, height;
    } pages[] = {{1, 600, 400}, {2, 200, 300}, {3, 400, 600}, {4, 400, 600}};
    for (const auto& p : pages) {
        const auto words = Words(stamped, p.page);
        const Word* top = nullptr;
        const Word* right = nullptr;
        for (const Word& w : words) {
            if (w.text == "TopLeft")
                top = &w;
            if (w.text == QString("Right%1").arg(p.page))
                right = &w;
        }
        ASSERT_TRUE(top && right) << "page " << p.page;
        EXPECT_NEAR(top->xMin, 36, 2) << "page " << p.page;
        EXPECT_NEAR(top->yMin, 36, 6) << "page " << p.page;
        EXPECT_NEAR(right->xMax, p.width - 36, 2) << "page " << p.page;
        EXPECT_NEAR(right->yMax, p.height - 36, 6) << "page " << p.page;
        EXPECT_LT(top->xMax - top->xMin, 80) << "upright, not turned: page " << p.page;
    }
    EXPECT_TRUE(PageTexts(stamped)[2].contains("Theirs"));

    for (int i = 0; i < doc->GetPageCount(); ++i) {
        Ptr<IPdfEnginePage> page(doc->GetPage(i));
        EXPECT_EQ(designer->RemoveFromPage(page.get(), kDesignHeaderFooter), 1);
    }
    const QString removed = SaveChecked(doc.get(), "removed.pdf");
    EXPECT_EQ(Pages(removed), before);
    EXPECT_TRUE(PageTexts(removed)[2].contains("Theirs"));
}

// What one undo of a stamping does: the document's change, taken around the run, gives every
// page back as it was, with inherited attributes or its own.
TEST_F(PageDesignerTest, OneUndoGivesEveryStampedPageBackExactly)
{
    for (bool ownAttributes : {false, true}) {
        SCOPED_TRACE(ownAttributes ? "own attributes" : "inherited attributes");
        const QString source = WriteFile("tricky.pdf", TrickyPdf(ownAttributes));
        const QJsonArray before = Pages(source);
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        DocumentChangeRef change(PDSDK_BeginDocumentChange(doc.get()));
        ASSERT_TRUE(change);
        doc->GetPageDesigner()->SetFooterTexts(kDesignHeaderFooter, "<<1>>", "", "");
        StampAll(doc.get(), kDesignHeaderFooter);
        ASSERT_EQ(PDSDK_EndDocumentChange(change.get()), 1);
        ASSERT_EQ(PDSDK_ApplyDocumentChange(change.get(), 0), 1);
        for (int i = 0; i < doc->GetPageCount(); ++i)
            EXPECT_EQ(doc->GetPageDesigner()->PageHasHeaderFooter(i, 0), 0) << "page " << i;
        const QJsonArray after = Pages(SaveChecked(doc.get(), "undone.pdf"));
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << QJsonDocument(after[i].toObject()).toJson().toStdString() << "\n"
                                           << QJsonDocument(before[i].toObject()).toJson().toStdString();
    }
}

// An undo step of a stamping run as the command takes it: the document's change begun before the
// first stamp and ended after the run. On files whose pages share their fonts (one embedded face
// for every page, as mutool create and many report writers write it, and the real corpus) undo and
// redo (and undo again on the made file) draw every page as before and as stamped, and each state
// keeps as many embedded font programs as it had: restored pages take the document's own objects
// back instead of copies of them.
class StampUndoOnRealFiles : public PageDesignerTest, public ::testing::WithParamInterface<std::string> {};

void PageDesignerTest::ExpectStampUndoAndRedoExact(const QString& source, int fontPrograms)
{
    // The engine writes every dictionary as plain text (no object streams), so the font
    // descriptors' keys can be counted in the file itself.
    auto fontProgramsOf = [](const QString& pdf) {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("/FontFile")) : -1;
    };
    const QString stem = QFileInfo(source).completeBaseName();
    DocPtr doc = Open(source);
    if (!doc)
        GTEST_SKIP() << "does not open without a password"; // counted by MostRealFilesAreJudged
    const QString plain = Path(stem + "-plain.pdf");
    if (Save(doc.get(), plain) != 1)
        GTEST_SKIP() << "not saved even untouched"; // counted by MostRealFilesAreJudged
    IPdfEngineDocument* engine = doc.get();
    const int count = engine->GetPageCount();
    engine->GetPageDesigner()->SetFooterTexts(kDesignHeaderFooter, "", "Page <<1 of n>> ", "");
    DocumentChangeRef change(PDSDK_BeginDocumentChange(engine));
    ASSERT_TRUE(change);
    for (int i = 0; i < count; ++i) {
        Ptr<IPdfEnginePage> page(engine->GetPage(i));
        ASSERT_EQ(engine->GetPageDesigner()->ApplyToPage(page.get(), i, kDesignHeaderFooter), 1);
        page->Regenerate();
    }
    ASSERT_EQ(PDSDK_EndDocumentChange(change.get()), 1);
    const QString stamped = SaveChecked(engine, stem + "-stamped.pdf");
    enum { kUndo = 0, kRedo = 1 };
    auto restore = [&](int state, const QString& name) {
        EXPECT_EQ(PDSDK_ApplyDocumentChange(change.get(), state), 1);
        for (int i = 0; i < count; ++i)
            Ptr<IPdfEnginePage>(engine->GetPage(i))->Regenerate();
        return SaveChecked(engine, stem + name);
    };
    const QString undone = restore(kUndo, "-undone.pdf");
    const QString redone = restore(kRedo, "-redone.pdf");
    const QList<QByteArray> plainLook = MutoolDrawAll(plain), stampedLook = MutoolDrawAll(stamped);
    ASSERT_EQ(plainLook.size(), count);
    EXPECT_NE(stampedLook, plainLook);
    EXPECT_TRUE(MutoolDrawAll(undone) == plainLook) << "undo draws every page as before";
    EXPECT_TRUE(MutoolDrawAll(redone) == stampedLook) << "redo draws every page as stamped";
    const int fonts = fontProgramsOf(plain);
    EXPECT_EQ(fontProgramsOf(undone), fonts);
    EXPECT_EQ(fontProgramsOf(redone), fontProgramsOf(stamped));
    if (fontPrograms >= 0) { // and back once more, after the redo took the stamped pages' objects back
        EXPECT_EQ(fonts, fontPrograms);
        const QString undoneAgain = restore(kUndo, "-undone-again.pdf");
        EXPECT_TRUE(MutoolDrawAll(undoneAgain) == plainLook) << "a second undo draws every page as before";
        EXPECT_EQ(fontProgramsOf(undoneAgain), fonts);
    }
}

TEST_F(PageDesignerTest, StampUndoAndRedoOnSharedFontsAreExactAndCopyNoFont)
{
    const QString face = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    for (const char* tool : {"qpdf", "mutool"})
        if (!vtest::HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    if (!QFile::exists(face))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    QStringList pageScripts;
    for (int i = 1; i <= 6; ++i) {
        pageScripts << WriteFile(
            QString("shared-%1.txt").arg(i),
            QString("%%MediaBox 0 0 200 300\n%%Font F1 %1\nBT /F1 20 Tf 20 150 Td (Page %2) Tj ET\n")
                .arg(face)
                .arg(i)
                .toUtf8());
    }
    const QString source = Path("shared-font.pdf");
    ASSERT_EQ(vtest::RunTool("mutool", QStringList{"create", "-o", source} + pageScripts).exitCode, 0);
    ExpectStampUndoAndRedoExact(source, 1);
}

TEST_P(StampUndoOnRealFiles, AreExactAndCopyNoFont)
{
    for (const char* tool : {"qpdf", "mutool"})
        if (!vtest::HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    AllowMessages(); // real files make the library repair and warn
    const vtest::RealFile file = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(file.path.isEmpty());
    ExpectStampUndoAndRedoExact(file.path);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StampUndoOnRealFiles);
INSTANTIATE_TEST_SUITE_P(Real, StampUndoOnRealFiles, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

// Standard faces are not embedded; another face is embedded once for all pages; characters the
// face lacks still come out as text.
TEST_F(PageDesignerTest, FontsAreSharedAndEmbeddedOnce)
{
    const struct {
        const char* face;
        const char* text;
        int fontFiles;
    } cases[] = {
        {"Arial", "Plain <<1>>", 0},
        {"DejaVu Sans", "Zürich Ωμέγα <<1>>", 1},
    };
    for (const auto& c : cases) {
        DocPtr doc = Open(MakePdf("pages.pdf", {"A", "B", "C", "D"}));
        ASSERT_TRUE(doc);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetFont(kDesignHeaderFooter, c.face, 10, 0, 0);
        designer->SetHeaderTexts(kDesignHeaderFooter, QString::fromUtf8(c.text), "", "");
        StampAll(doc.get(), kDesignHeaderFooter);
        const QString out = SaveChecked(doc.get(), QString("fonts-%1.pdf").arg(c.fontFiles));
        const auto json = vtest::RunTool("qpdf", {"--json=2", out});
        EXPECT_EQ(
            int(json.out.count("\"/FontFile2\"") + json.out.count("\"/FontFile3\"") + json.out.count("\"/FontFile\"")),
            c.fontFiles)
            << c.face;
        const QStringList texts = PageTexts(out);
        ASSERT_EQ(texts.size(), 4);
        const QString expected = QString::fromUtf8(c.text).replace("<<1>>", "4");
        EXPECT_TRUE(texts[3].contains(expected)) << texts[3].toStdString();
    }
}

// The look for marks before a dialog opens: one pass over every page's resources finds the first
// marked page of the kind (also far into a flat page tree and in a later run) and loads its
// settings; other kinds and unmarked documents give -1.
TEST_F(PageDesignerTest, FindsTheFirstMarkedPageInOnePass)
{
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts << QString("P%1").arg(i + 1);
    const QString source = MakePdf("many.pdf", texts);
    QString stamped;
    {
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        EXPECT_EQ(designer->FindMarkedPage(kDesignHeaderFooter, 1), -1);
        designer->SetFooterTexts(kDesignHeaderFooter, "", "Page <<1 of n>> ", "");
        for (int i : {377, 390}) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            ASSERT_EQ(designer->ApplyToPage(page.get(), i, kDesignHeaderFooter), 1);
        }
        EXPECT_EQ(designer->FindMarkedPage(kDesignHeaderFooter, 0), 377);
        EXPECT_EQ(designer->FindMarkedPage(kDesignWatermark, 0), -1);
        stamped = SaveChecked(doc.get(), "marked.pdf");
    }
    DocPtr doc = Open(stamped);
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    EXPECT_EQ(designer->FindMarkedPage(kDesignBates, 1), -1);
    EXPECT_EQ(designer->FindMarkedPage(kDesignHeaderFooter, 1), 377);
    EXPECT_EQ(designer->GetFooterCenter(kDesignHeaderFooter), "Page <<1 of n>> ");
    EXPECT_EQ(designer->FindMarkedPage(-1, 1), -1);
    EXPECT_EQ(designer->FindMarkedPage(kDesignKindCount, 1), -1);
}

// Real files from several producers (one test per file): a footer, a watermark and Bates numbers
// on every page; the saved file passes qpdf's check and every page reads its footer and number;
// the marks removed in a later run, every page draws as the file saved without them.
class MarksOnRealFiles : public PageDesignerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MarksOnRealFiles, TakeMarksAndGiveThemBack)
{
    for (const char* tool : {"qpdf", "mutool", "pdftotext"})
        if (!vtest::HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    AllowMessages(); // real files make the library repair and warn
    const vtest::RealFile file = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(file.path.isEmpty());
    const int kinds[] = {kDesignHeaderFooter, kDesignWatermark, kDesignBates};
    const QString stem = QString(file.name).replace('/', '-').remove(".pdf");
    QString plain, stamped;
    int count = 0;
    {
        DocPtr doc = Open(file.path);
        if (!doc)
            GTEST_SKIP() << "does not open without a password"; // counted by MostRealFilesAreJudged
        count = doc->GetPageCount();
        // The file as the editor saves it without marks: what removal must give back. A file
        // the editor cannot save unchanged is the save's business, not the marks'.
        plain = Path(stem + "-plain.pdf");
        if (Save(doc.get(), plain) != 1)
            GTEST_SKIP() << "not saved even untouched"; // counted by MostRealFilesAreJudged
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        designer->SetFooterTexts(kDesignHeaderFooter, "", "Page <<1 of n>> ", "");
        designer->SetSource(kDesignWatermark, kDesignSourceText, "DRAFT", QString(), QByteArray(), 0);
        designer->SetAppearance(kDesignWatermark, 1, 45, 0.3f);
        designer->SetBatesNumber(6, 17, "INV-", "");
        designer->SetHeaderTexts(kDesignBates, "", "", "<<Bates Number#6#17#INV->>");
        for (int kind : kinds)
            StampAll(doc.get(), kind);
        stamped = SaveChecked(doc.get(), stem + "-stamped.pdf");
    }
    const QStringList texts = PageTexts(stamped);
    ASSERT_EQ(texts.size(), count);
    // Where the page's own footer stands where the stamped one goes (a manual page's date), the
    // layout reading interleaves the two lines' words; the content order still reads the stamp whole.
    const QStringList rawTexts = vtest::RunTool("pdftotext", {"-raw", stamped, "-"}).out.split(QChar('\f'));
    for (int i = 0; i < count; ++i) {
        // pdftotext reads a centred line into the columns of a dense card; the number says it all there.
        if (!file.Has("columns")) {
            const QString footer = QString("Page %1 of %2").arg(i + 1).arg(count);
            EXPECT_TRUE(texts[i].contains(footer) || (i < rawTexts.size() && rawTexts[i].contains(footer)))
                << "page " << i + 1;
        }
        EXPECT_TRUE(texts[i].contains(QString("INV-%1").arg(17 + i, 6, 10, QChar('0')))) << "page " << i + 1;
    }
    QString removed;
    {
        DocPtr doc = Open(stamped);
        ASSERT_TRUE(doc);
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        EXPECT_EQ(designer->FindMarkedPage(kDesignWatermark, 0), 0);
        for (int i = 0; i < doc->GetPageCount(); ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            for (int kind : kinds)
                EXPECT_EQ(designer->RemoveFromPage(page.get(), kind), 1) << "page " << i + 1;
        }
        removed = SaveChecked(doc.get(), stem + "-removed.pdf");
    }
    EXPECT_EQ(MutoolDrawAll(removed), MutoolDrawAll(plain));
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MarksOnRealFiles);
INSTANTIATE_TEST_SUITE_P(Real, MarksOnRealFiles, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

// The real files the two sweeps above judge: those that open and that the editor saves untouched.
// A file skipped there is one the page designer's tests no longer prove anything on; most of the
// corpus must stay judged.
TEST_F(PageDesignerTest, MostRealFilesAreJudged)
{
    const QList<vtest::RealFile> corpus = vtest::RealCorpus();
    ASSERT_FALSE(corpus.isEmpty());
    AllowMessages(); // real files make the library repair and warn
    QStringList skipped;
    for (const vtest::RealFile& file : corpus) {
        DocPtr doc = Open(file.path);
        if (!doc || Save(doc.get(), Path("untouched.pdf")) != 1)
            skipped << file.name;
    }
    EXPECT_LE(skipped.size() * 4, int(corpus.size())) << skipped.join(", ").toStdString();
}

// An update's preview shows the new mark in place of the old one, as Apply leaves the page; a
// preview over the old mark shows both.
TEST_F(PageDesignerTest, UpdatePreviewReplacesTheOldMark)
{
    DocPtr doc = Open(MakePdf("one.pdf", {"Body"}, 200, 400));
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    designer->SetColor(kDesignHeaderFooter, 0xFF0000);
    designer->SetFont(kDesignHeaderFooter, "Helvetica", 20, 0, 0);
    designer->SetMargins(kDesignHeaderFooter, 10, 10, 10, 10);
    designer->SetHeaderTexts(kDesignHeaderFooter, "MM", "", "");
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        ASSERT_EQ(designer->ApplyToPage(page.get(), 0, kDesignHeaderFooter), 1);
    }
    designer->SetHeaderTexts(kDesignHeaderFooter, "", "", "MM");
    // Red pixels in the left and right halves of the header band.
    auto redHalves = [](const QImage& image) {
        std::pair<int, int> red{0, 0};
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80)
                    ++(x < image.width() / 2 ? red.first : red.second);
            }
        return red;
    };
    const auto over = redHalves(designer->RenderPreview(0, kDesignHeaderFooter, 1, 300, 300));
    const auto replaced = redHalves(designer->RenderPreview(0, kDesignHeaderFooter, 2, 300, 300));
    EXPECT_GT(over.first, 20);
    EXPECT_GT(over.second, 20);
    EXPECT_EQ(replaced.first, 0);
    EXPECT_GT(replaced.second, 20);
    EXPECT_EQ(designer->PageHasHeaderFooter(0, 0), 1) << "the document keeps its mark";
}

// The preview stamps a scratch copy: the document stays clean, and the picture keeps the page's
// proportions and shows the mark.
TEST_F(PageDesignerTest, PreviewNeverTouchesTheDocument)
{
    const QString source = MakePdf("one.pdf", {"Body"}, 200, 400);
    const QJsonArray before = Pages(source);
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = RedHeaderDesigner(doc.get());
    const QImage plain = designer->RenderPreview(0, kDesignHeaderFooter, 0, 300, 300);
    const QImage marked = designer->RenderPreview(0, kDesignHeaderFooter, 1, 300, 300);
    ASSERT_FALSE(marked.isNull());
    EXPECT_EQ(marked.size(), QSize(150, 300));
    auto redPixels = [](const QImage& image) {
        int red = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 ? 1 : 0;
            }
        return red;
    };
    EXPECT_EQ(redPixels(plain), 0);
    EXPECT_GT(redPixels(marked), 50);
    EXPECT_EQ(designer->PageHasHeaderFooter(0, 0), 0);
    EXPECT_EQ(doc->IsDirty(), 0);
    EXPECT_EQ(Pages(SaveChecked(doc.get(), "after.pdf")), before);
}

// The copy is made under the document's lock and drawn without it: while another thread holds
// the document (a recording of a heavy page) the copy draws what the preview draws, stamp and
// all; a raised stop gives no picture, and the copy outlives a change to the document.
TEST_F(PageDesignerTest, APreviewCopyDrawsWithoutTheDocumentAndStopsWhenAsked)
{
    DocPtr doc = Open(MakePdf("copy.pdf", {"Body"}, 200, 400));
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = RedHeaderDesigner(doc.get());
    const QImage rendered = designer->RenderPreview(0, kDesignHeaderFooter, 1, 300, 300);
    ASSERT_FALSE(rendered.isNull());
    std::unique_ptr<IPdfPreviewCopy> copy = designer->CopyForPreview(0, kDesignHeaderFooter, 1);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(designer->CopyForPreview(1, kDesignHeaderFooter, 1)); // no such page
    QImage drawn;
    {
        vtest::WorkerHoldingDocument worker(doc.get());
        drawn = std::async(std::launch::async, [&] { return copy->Draw(300, 300, nullptr); }).get();
        EXPECT_FALSE(worker.TimedOut());
    }
    EXPECT_EQ(drawn, rendered);
    const std::atomic<int> stop{1};
    EXPECT_TRUE(copy->Draw(300, 300, &stop).isNull());
    {
        const RecordingsCalledOff off(doc.get());
        Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
        ASSERT_TRUE(organizer && organizer->SetRotation(0, 1));
    }
    EXPECT_EQ(copy->Draw(300, 300, nullptr), rendered);
    EXPECT_EQ(doc->IsDirty(), 1);
}

// Settings that cannot be used are brought into range; hostile texts stamp without harm.
TEST_F(PageDesignerTest, BadValuesAndHostileTexts)
{
    DocPtr doc = Open(MakePdf("bad.pdf", {"X"}));
    ASSERT_TRUE(doc);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    designer->SetMargins(kDesignHeaderFooter, std::numeric_limits<float>::quiet_NaN(), 1e30f, -5, 20);
    float l, r, t, b;
    designer->GetMargins(kDesignHeaderFooter, &l, &r, &t, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 14400);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(designer->ApplyToPage(nullptr, 0, kDesignHeaderFooter), 0);
    designer->SetMargins(kDesignHeaderFooter, 10, 10, 10, 10);
    designer->SetHeaderTexts(kDesignHeaderFooter, QString(10000, 'W'), QString::fromUtf8("שלום עולם"), "");
    designer->SetFooterTexts(kDesignHeaderFooter, "(unbalanced \\ parens", "", QString::fromUtf8("草稿 <<foo>> <<"));
    StampAll(doc.get(), kDesignHeaderFooter);
    const QString out = SaveChecked(doc.get(), "hostile.pdf");
    const QString text = PageTexts(out).join(' ');
    EXPECT_TRUE(text.contains("(unbalanced \\ parens")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("草稿 <<foo>> <<"))) << text.toStdString();
}

} // namespace
