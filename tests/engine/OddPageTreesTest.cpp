// Damaged page trees other readers walk: a page written as a direct object in /Kids, a /Pages
// node with a misspelt /Type. The engine finds, draws and saves their pages as mutool draws them.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include "engine/PdfRender.h"
#include "engine/PdfTextPage.h"
#include <QFile>
#include <vector>

using namespace etest;

namespace {

class OddPageTrees : public EngineTest {
protected:
    enum class Damage { None, ParentNamesAnotherObject, NodeOfOnePage };

    // A flat tree of `count` pages saying "P1".."Pn" (size and font inherited from the root). The page
    // at index `at` names the catalog as its /Parent (damage its node's /Count does not show), or
    // hangs from a node of its own among the root's pages (sound, but the root's /Count equals its
    // number of kids as if all were pages).
    QString MakeLongTree(const QString& name, int count, int at, Damage damage)
    {
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
        QByteArray kids;
        for (int i = 0; i < count; ++i) {
            const QByteArray text = "BT /F1 24 Tf 20 150 Td (P" + QByteArray::number(i + 1) + ") Tj ET";
            objects.append("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
            const int content = int(objects.size());
            QByteArray parent = "2";
            if (i == at && damage == Damage::ParentNamesAnotherObject)
                parent = "1";
            if (i == at && damage == Damage::NodeOfOnePage)
                parent = QByteArray::number(content + 2);
            objects.append("<< /Type /Page /Parent " + parent + " 0 R /Contents " + QByteArray::number(content) +
                           " 0 R >>");
            const int page = int(objects.size());
            if (i == at && damage == Damage::NodeOfOnePage) {
                objects.append("<< /Type /Pages /Parent 2 0 R /Kids [" + QByteArray::number(page) +
                               " 0 R] /Count 1 >>");
                kids += QByteArray::number(page + 1) + " 0 R ";
            } else {
                kids += QByteArray::number(page) + " 0 R ";
            }
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) +
                     " /MediaBox [0 0 200 300] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                     "/BaseFont /Helvetica >> >> >> >>";
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildPdf(objects));
        return path;
    }

    static QString EngineText(IPdfEngineDocument* doc, int index)
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        Ptr<IPdfEngineTextPage> text(page ? page->GetTextPage() : nullptr);
        if (!text)
            return {};
        text->Prepare();
        return text->GetText(0, text->GetCharCount()).trimmed();
    }
};

TEST_F(OddPageTrees, PagesAreFoundDrawnAndSaved)
{
    AllowMessages(); // the library reports the damage it walks around
    QTemporaryDir shots;
    for (const char* name : {"docview/direct-kids.pdf", "docview/misspelt-pages.pdf"}) {
        SCOPED_TRACE(name);
        const QString source = vtest::Fixture(name);
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageCount(), 1);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        ASSERT_TRUE(page) << "the page cannot be found by the engine";
        Ptr<IPdfEngineTextPage> text(page->GetTextPage());
        ASSERT_TRUE(text);
        text->Prepare();
        EXPECT_EQ(text->GetText(0, text->GetCharCount()).trimmed(), "Odd tree page");

        // Drawn as mutool draws the damaged file, pixel for pixel.
        const QImage want = vtest::viewer::MutoolRender(shots, source, 0, 72);
        const QImage got = PdfRenderFilePage(source, 0, want.width(), want.height());
        ASSERT_FALSE(want.isNull());
        const auto diff = vtest::viewer::CompareImages(want, got, 2);
        EXPECT_EQ(diff.overTolerance, 0.0) << diff.maxDiff;

        // Saved whole: a sound tree with the page and its text.
        const QString out = Path(QFileInfo(source).fileName());
        ASSERT_EQ(Save(doc.get(), out), 1);
        const auto check = vtest::RunTool("qpdf", {"--check", out});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_EQ(PageTexts(out), QStringList{"Odd tree page"});
        EXPECT_EQ(vtest::viewer::CompareImages(want, vtest::viewer::MutoolRender(shots, out, 0, 72), 2).overTolerance,
                  0.0);
    }
}

TEST_F(OddPageTrees, ASoundTreeIsLeftUntouched)
{
    const QString path = MakePdf("sound.pdf", {"One", "Two", "Three"});
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->IsDirty(), 0);
    EXPECT_TRUE(Messages().empty());
}

// A long document's pages are checked against its tree only as their sizes are read, or before a
// write: a damage the inner nodes do not show is still mended, whichever comes first, the page is
// measured as mended, and a sound tree stays untouched.
TEST_F(OddPageTrees, ALongTreeIsCheckedPageByPageBeforeItIsWritten)
{
    AllowMessages();
    constexpr int kPages = 600, kAt = 450;
    QStringList expected;
    for (int i = 1; i <= kPages; ++i)
        expected << QString("P%1").arg(i);
    const struct {
        const char* name;
        Damage damage;
    } cases[] = {
        {"sound", Damage::None},
        {"parent", Damage::ParentNamesAnotherObject},
        {"node of one page", Damage::NodeOfOnePage},
    };
    enum class First { Sizes, PageRead, Save };
    for (const auto& c : cases) {
        for (const First first : {First::Sizes, First::PageRead, First::Save}) {
            const bool sizesFirst = first == First::Sizes;
            SCOPED_TRACE(std::string(c.name) + (sizesFirst                 ? ", sizes read first"
                                                : first == First::PageRead ? ", a page read first"
                                                                           : ", saved at once"));
            const QString source = MakeLongTree(QString("%1.pdf").arg(c.name), kPages, kAt, c.damage);
            DocPtr doc = Open(source);
            ASSERT_TRUE(doc);
            ASSERT_EQ(doc->GetPageCount(), kPages);
            if (sizesFirst) {
                std::vector<float> w(kPages), h(kPages);
                ASSERT_EQ(doc->GetPageSizeRange(0, kPages, w.data(), h.data()), kPages);
                EXPECT_EQ(w[kAt], 200);
                EXPECT_EQ(h[kAt], 300);
            }
            // A page handed out before its size was read (a jump to it, a stamp on every page) is
            // the page, not the node that was taken for it.
            if (first != First::Save) {
                EXPECT_EQ(EngineText(doc.get(), kAt), expected[kAt]);
            }
            const bool mended = c.damage == Damage::ParentNamesAnotherObject;
            EXPECT_EQ(doc->IsDirty() != 0, mended && first != First::Save);
            const QString out = Path(QString("%1-%2-out.pdf").arg(c.name).arg(int(first)));
            ASSERT_EQ(Save(doc.get(), out), 1);
            EXPECT_EQ(doc->IsDirty() != 0, mended);
            const auto check = vtest::RunTool("qpdf", {"--check", out});
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
            EXPECT_EQ(PageTexts(out), expected);
            EXPECT_EQ(EngineText(doc.get(), kAt), expected[kAt]);
        }
    }
}

} // namespace
