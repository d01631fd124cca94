// Page designs on pages whose content ends inside a token (a string, hex string, array or
// dictionary left open, an inline image without its end): the mark is drawn whole in poppler and
// in MuPDF, the page's own text still reads, and removing the mark gives the page back. A page
// whose tokens are only split between its streams (qpdf's split-tokens.pdf) keeps its content as
// it was.

#include "engine/PdfContentEnd.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageDesigner.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

using namespace etest;

namespace {

class BrokenContentDesign : public EngineTest {
protected:
    // Every page's text as MuPDF reads it.
    QStringList MupdfTexts(const QString& pdf, int pages)
    {
        QStringList out;
        for (int p = 1; p <= pages; ++p)
            out << vtest::RunTool("mutool", {"draw", "-q", "-F", "txt", "-o", "-", pdf, QString::number(p)}).out;
        return out;
    }
    // A 1-based page as mutool draws it, warnings or not (the pages are damaged on purpose).
    QImage Drawn(const QString& pdf, int page)
    {
        const QString png = Path(QStringLiteral("drawn-%1.png").arg(++m_drawn));
        vtest::RunTool("mutool", {"draw", "-q", "-r", "72", "-o", png, pdf, QString::number(page)});
        return QImage(png);
    }
    // Saved without the soundness check: the files keep their damage. qpdf must find the copy
    // sound, or as damaged as the source.
    QString SaveLike(IPdfEngineDocument* doc, const QString& name, const QString& source)
    {
        const QString out = Path(name);
        EXPECT_EQ(Save(doc, out), 1);
        const int copy = vtest::RunTool("qpdf", {"--check", out}).exitCode;
        EXPECT_TRUE(copy == 0 || copy == vtest::RunTool("qpdf", {"--check", source}).exitCode) << copy;
        return out;
    }
    int m_drawn = 0;
    static void Number(IPdfEnginePageDesigner* designer)
    {
        designer->SetBatesNumber(4, 1, QStringLiteral("BATES"), QString());
        designer->SetHeaderTexts(kDesignBates, QString(), QString(), QString());
        designer->SetFooterTexts(kDesignBates, QString(), QString(), QStringLiteral("<<Bates Number#4#1#BATES>>"));
        designer->SetFont(kDesignBates, "Helvetica", 10, 0, 0);
    }
};

TEST_F(BrokenContentDesign, AMarkAfterContentEndingInsideATokenIsDrawn)
{
    AllowMessages(); // the broken pages draw with the library's warnings
    const struct {
        const char* what;
        const char* content;
    } pages[] = {
        {"sound", "BT /F1 12 Tf 20 200 Td (Sound page) Tj ET"},
        {"open string", "BT /F1 12 Tf 20 200 Td (Opened page) Tj ET BT /F1 12 Tf 20 150 Td (never closed"},
        {"open string with escapes", "BT /F1 12 Tf 20 200 Td (Escaped page) Tj ET (a \\) b ( c"},
        {"open array", "BT /F1 12 Tf 20 200 Td (Array page) Tj ET BT [ (a) 120 (b"},
        {"open array of numbers", "BT /F1 12 Tf 20 200 Td (Numbers page) Tj ET [ 1 2 3"},
        {"open hex string", "BT /F1 12 Tf 20 200 Td (Hex page) Tj ET <41424"},
        {"open dictionary", "BT /F1 12 Tf 20 200 Td (Dictionary page) Tj ET /P << /MCID 0"},
        {"inline image without its end",
         "BT /F1 12 Tf 20 200 Td (Inline page) Tj ET q BI /W 2 /H 2 /BPC 8 /CS /G ID ab"},
    };
    QStringList contents;
    for (const auto& p : pages)
        contents << QString::fromLatin1(p.content);
    const QString source = MakePdfFromContents("broken.pdf", contents, 200, 300, "%%Font F1 Helvetica\n");
    const int count = int(std::size(pages));
    QString stamped, removed;
    {
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        Number(doc->GetPageDesigner());
        for (int i = 0; i < count; ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            ASSERT_EQ(doc->GetPageDesigner()->ApplyToPage(page.get(), i, kDesignBates), 1) << pages[i].what;
        }
        stamped = SaveLike(doc.get(), "stamped.pdf", source);
        for (int i = 0; i < count; ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            ASSERT_EQ(doc->GetPageDesigner()->RemoveFromPage(page.get(), kDesignBates), 1) << pages[i].what;
        }
        removed = SaveLike(doc.get(), "removed.pdf", source);
    }
    const QStringList poppler = PageTexts(stamped);
    const QStringList mupdf = MupdfTexts(stamped, count);
    ASSERT_EQ(poppler.size(), count);
    const QStringList before = PageTexts(source);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(pages[i].what);
        const QString number = QStringLiteral("BATES%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        EXPECT_TRUE(poppler[i].contains(number)) << poppler[i].toStdString();
        EXPECT_TRUE(mupdf[i].contains(number)) << mupdf[i].toStdString();
        const QString own = before[i].split(QLatin1Char('\n')).first();
        EXPECT_FALSE(own.isEmpty());
        EXPECT_TRUE(poppler[i].contains(own)) << "the page's own text still reads";
    }
    // Removed, every page draws as it did.
    for (int p = 1; p <= count; ++p)
        EXPECT_EQ(vtest::CompareImages(Drawn(removed, p), Drawn(source, p), 0).maxDiff, 0) << p;
}

// Tokens split between a page's streams are sound as readers join them: the content stays as it is.
TEST_F(BrokenContentDesign, TokensSplitBetweenStreamsAreLeftAsTheyAre)
{
    AllowMessages();
    const QString source = vtest::Fixture(QStringLiteral("real/qpdf/split-tokens.pdf"));
    QString stamped;
    int count = 0;
    {
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        count = doc->GetPageCount();
        Number(doc->GetPageDesigner());
        for (int i = 0; i < count; ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            ASSERT_EQ(doc->GetPageDesigner()->ApplyToPage(page.get(), i, kDesignBates), 1);
        }
        stamped = SaveLike(doc.get(), "stamped.pdf", source);
    }
    const QStringList before = PageTexts(source), after = PageTexts(stamped);
    ASSERT_EQ(after.size(), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(after[i].contains(QStringLiteral("BATES%1").arg(i + 1, 4, 10, QLatin1Char('0'))));
        EXPECT_TRUE(after[i].startsWith(before[i].left(20))) << after[i].toStdString();
    }
    const auto json = vtest::RunTool("qpdf", {"--json", "--json-key=qpdf", stamped}).out;
    EXPECT_FALSE(json.contains(QStringLiteral("VorelPageContent"))) << "no page was moved into a form";
}

} // namespace

namespace {

TEST(ContentEnd, TellsAnEndInsideATokenFromASoundEnd)
{
    const struct {
        const char* content;
        bool inside;
    } cases[] = {
        {"BT (a) Tj ET", false},
        {"BT (a) Tj ET (b", true},
        {"(a (nested) still", true},
        {"(a (nested)) Tj", false},
        {"(escaped \\) paren", true},
        {"(escaped \\\\) Tj", false},
        {"(100%) Tj", false},
        {"% (a comment\nBT ET", false},
        {"<414243> Tj", false},
        {"<4142", true},
        {"[ (a) 10 (b) ] TJ", false},
        {"[ (a) 10", true},
        {"/P << /MCID 0 >> BDC EMC", false},
        {"/P << /MCID 0", true},
        {"BI /W 1 /H 1 /BPC 8 /CS /G ID \xff EI Q", false},
        {"BI /W 1 /H 1 /BPC 8 /CS /G ID (( EI Q", false},
        {"BI /W 1 /H 1 /BPC 8 /CS /G ID \xff"
         "EIx",
         true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentEndsInsideToken(QByteArray(c.content)), c.inside) << c.content;
}

} // namespace
