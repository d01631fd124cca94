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
        LongTreeDamage damage;
    } cases[] = {
        {"sound", LongTreeDamage::None},
        {"parent", LongTreeDamage::ParentNamesAnotherObject},
        {"node of one page", LongTreeDamage::NodeOfOnePage},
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
            const bool mended = c.damage == LongTreeDamage::ParentNamesAnotherObject;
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
