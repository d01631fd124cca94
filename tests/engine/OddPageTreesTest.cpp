// Damaged page trees other readers walk: a page written as a direct object in /Kids, a /Pages
// node with a misspelt /Type. The engine finds, draws and saves their pages as mutool draws them.

#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include "engine/PdfRender.h"
#include "engine/PdfTextPage.h"

using namespace etest;

namespace {

class OddPageTrees : public EngineTest {};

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

} // namespace
