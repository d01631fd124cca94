// A touch-up keystroke whose paragraph cannot be read again alone (its text object also draws
// another paragraph) leaves the page to a read on a worker instead of reading it whole on the
// window thread. The keys typed before that read arrives are kept and applied in order once it is
// there, each on the paragraphs as the one before left them: the text is what typing them with the
// page read after each key gives, the caret where that read puts it.

#include "EditTestSupport.h"

#include "edit/ParaEditSession.h"
#include "engine/PdfDocument.h"
#include "engine/PdfParagraph.h"

using namespace edittest;

namespace {

class KeyReadAside : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "mutool, pdftotext and qpdf are needed";
        // "Target one" and "Target two" drawn by one text object, "Target three" by its own.
        ASSERT_TRUE(MakePdfFromPage(dir.filePath("shared.pdf"),
                                    "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                                    "BT /F1 12 Tf 40 300 Td (Target one) Tj 0 -60 Td (Target two) Tj ET\n"
                                    "BT /F1 12 Tf 40 150 Td (Target three) Tj ET\n"));
        StartFile(dir.filePath("shared.pdf"));
    }
    QString Entered() const
    {
        IPdfEngineParagraph* para = Session()->EnteredParagraph();
        return para ? para->GetText() : QStringLiteral("(none)");
    }
};

} // namespace

TEST_F(KeyReadAside, KeysTypedBeforeThePageIsReadAsideLandInOrder)
{
    Click(At(40.5f, 304));
    ASSERT_EQ(Entered(), QStringLiteral("Target one"));
    ASSERT_EQ(Session()->Caret(), 0);

    // Faster than any read: no event runs between the keys. The first is written and the page left
    // to a worker; the others wait for it, then for the read each of them leaves.
    QTest::keyClicks(view, QStringLiteral("Za"));
    EXPECT_TRUE(Session()->ReadingAfterWrite()) << "the key read the page on the window thread";
    EXPECT_TRUE(tool->IsWaitingForPage()) << "the next key was not kept";
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("b"));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClicks(view, QStringLiteral("c"));
    QTest::keyClick(view, Qt::Key_Backspace);
    // Painted meanwhile from the paragraphs as they stand.
    view->repaint();
    EXPECT_TRUE(tool->IsWaitingForPage());
    SettleTool();
    ASSERT_FALSE(Session()->IsReadingAgain());
    EXPECT_EQ(Entered(), QStringLiteral("Za\nbTarget one"));
    EXPECT_EQ(Session()->Caret(), 3) << "the caret after the last key, as the read placed it";
    Type(QStringLiteral("!"));
    EXPECT_EQ(Entered(), QStringLiteral("Za\n!bTarget one"));

    // Written as shown; every undo step back gives the page as it was, pixel for pixel.
    const QString typed = SaveAs("typed.pdf");
    EXPECT_NE(Run("qpdf", {"--check", typed}).indexOf("No syntax or stream encoding errors"), -1);
    EXPECT_EQ(Run("pdftotext", {typed, "-"}).simplified(), QStringLiteral("Za !bTarget one Target two Target three"));
    CUndoManager* undo = doc->GetUndoManager();
    while (undo->GetPosition() > 0)
        undo->Undo();
    SettleTool();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_EQ(MutoolDrawn(undone, dir.filePath("undone.png")),
              MutoolDrawn(dir.filePath("shared.pdf"), dir.filePath("shared.png")));
}

// Saved (from the menu, which no tool keeps) before the read arrives: the keys typed before the
// save are applied first and are in the file.
TEST_F(KeyReadAside, ASaveBeforeThePageIsReadAsideHoldsTheKeysTypedBeforeIt)
{
    Click(At(40.5f, 304));
    ASSERT_EQ(Entered(), QStringLiteral("Target one"));
    QTest::keyClicks(view, QStringLiteral("Zab"));
    QTest::keyClick(view, Qt::Key_Backspace);
    ASSERT_TRUE(tool->IsWaitingForPage());
    const QString saved = SaveAs("saved.pdf");
    EXPECT_FALSE(tool->IsWaitingForPage());
    EXPECT_EQ(Run("pdftotext", {saved, "-"}).simplified(), QStringLiteral("ZaTarget one Target two Target three"));
    SettleTool();
    EXPECT_EQ(Run("pdftotext", {SaveAs("again.pdf"), "-"}).simplified(),
              QStringLiteral("ZaTarget one Target two Target three"))
        << "a key kept was applied again after the save";
}
