// The bookmarks pane over a real document: menu commands, in-place rename, drops, and a look at it.
#include "navpanes/bookmarks/NavCatalogView.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfEngine.h"
#include "engine/PdfOutline.h"
#include "resources/ResourceIds.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/navpanes/NavTestSupport.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace navtest;

// The fixture shows the real pane over a generated document and works it through menu commands,
// item texts and drops. Rows reads the tree as displayed, while WrittenOutline reads a saved file,
// so a test can tell a wrong display from a wrong file. Id links the two worlds: it turns a row's
// title into the bookmark id that the commands take.
class BookmarksPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        MakeLabelledPdf(dir.filePath("two.pdf"), 2);
        doc = std::make_unique<CVorelPDFDoc>();
        auto saving = std::make_unique<SaveToPrompts>(QString());
        prompts = saving.get();
        doc->SetPrompts(std::move(saving));
        ASSERT_TRUE(doc->OnOpenDocument(dir.filePath("two.pdf")));
        pane = std::make_unique<CBrxEdt_NavCatalogView>(nullptr, doc.get(), nullptr);
        pane->resize(260, 300);
        pane->show();
    }
    int Id(const QString& text)
    {
        QStandardItem* item = pane->FindItem(text);
        // The bookmark's id is stored in the item under UserRole + 1. An unknown title gives 0,
        // which the add command takes as the top level.
        return item ? item->data(Qt::UserRole + 1).toInt() : 0;
    }
    // The rows as shown: titles depth first, children in brackets.
    QString Rows(const QModelIndex& parent = {})
    {
        QStringList parts;
        auto* model = pane->Tree()->model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            // The call recurses into the row's children, so Part under Intro, followed by End,
            // reads "Intro(Part) End".
            const QString kids = Rows(i);
            parts << i.data().toString() + (kids.isEmpty() ? QString() : "(" + kids + ")");
        }
        return parts.join(' ');
    }

    // Saves under a new name and re-reads the pane, as the document window does after a save.
    bool SaveAs(const QString& name)
    {
        // The prompts supply the file name, so the target is set before the save.
        prompts->SetTarget(dir.filePath(name));
        const bool saved = doc->SaveAs();
        pane->Reload();
        return saved;
    }
    // The outline's titles in a written file, as mutool shows them.
    QString WrittenOutline(const QString& name)
    {
        return vtest::RunTool("mutool", {"show", dir.filePath(name), "outline"}).out;
    }

    TestApp app;
    QTemporaryDir dir;
    SaveToPrompts* prompts = nullptr;
    std::unique_ptr<CVorelPDFDoc> doc;
    // Declared after doc so that it is destroyed first, as it holds a pointer to the document.
    std::unique_ptr<CBrxEdt_NavCatalogView> pane;
};

TEST_F(BookmarksPaneTest, CommandsRenameAndDropsShowInTheTree)
{
    EXPECT_EQ(Rows(), "");
    pane->RunCommand(ID_CATALOG_ADD, 0);
    EXPECT_EQ(Rows(), "Untitled");
    // The new row must be the current one.
    EXPECT_EQ(pane->Tree()->currentIndex().data().toString(), "Untitled"); // its rename starts at once
    // The editor's text lands in the outline; an empty one changes nothing.
    pane->FindItem("Untitled")->setText("Intro");
    // Lets work queued by the text change finish before the rows are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), "Intro");
    pane->FindItem("Intro")->setText("");
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), "Intro");
    // The row and the outline each hold the title, so both are checked: the row must go back to
    // "Intro" and the outline must never have lost it.
    EXPECT_EQ(pane->Editor().Outline()->GetFirstChild(nullptr)->GetTitle(), "Intro");

    pane->RunCommand(ID_CATALOG_ADD_CHILD, Id("Intro"));
    // Each new bookmark is renamed before the next is added, so "Untitled" matches a single row.
    pane->FindItem("Untitled")->setText("Part");
    QCoreApplication::processEvents();
    // Add with an id puts the new bookmark after that one on the same level, while the child
    // command above puts it underneath.
    pane->RunCommand(ID_CATALOG_ADD, Id("Intro"));
    pane->FindItem("Untitled")->setText("End");
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), "Intro(Part) End");
    EXPECT_TRUE(doc->IsModified());

    EXPECT_FALSE(pane->DropOnto(Id("Intro"), Id("Part"))); // into its own subtree
    EXPECT_EQ(Rows(), "Intro(Part) End");
    // A dropped bookmark becomes the next sibling of its target, not its child: Part leaves Intro
    // and lands after End.
    EXPECT_TRUE(pane->DropOnto(Id("Part"), Id("End")));
    EXPECT_EQ(Rows(), "Intro End Part");

    pane->RunCommand(ID_CATALOG_DELETE, Id("Intro"));
    EXPECT_EQ(Rows(), "End Part");
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Rows(), "Intro End Part");

    // The picture is kept for a person to look at; nothing here compares it.
    pane->grab().save(vtest::ShotPath("bookmarks-pane.png"));
}

TEST_F(BookmarksPaneTest, ADeletionSavedAndThenUndoneComesBackWithItsChildren)
{
    if (!vtest::HaveTool("mutool"))
        GTEST_SKIP() << "mutool reads the outline back";
    pane->RunCommand(ID_CATALOG_ADD, 0);
    pane->FindItem("Untitled")->setText("Intro");
    QCoreApplication::processEvents();
    pane->RunCommand(ID_CATALOG_ADD_CHILD, Id("Intro"));
    pane->FindItem("Untitled")->setText("Part");
    QCoreApplication::processEvents();
    pane->RunCommand(ID_CATALOG_ADD, Id("Intro"));
    pane->FindItem("Untitled")->setText("End");
    QCoreApplication::processEvents();
    ASSERT_EQ(Rows(), "Intro(Part) End");
    // Intro takes its child Part with it, so End alone is left.
    pane->RunCommand(ID_CATALOG_DELETE, Id("Intro"));
    ASSERT_TRUE(SaveAs("deleted.pdf"));
    EXPECT_EQ(Rows(), "End");
    EXPECT_FALSE(WrittenOutline("deleted.pdf").contains("Intro"));

    // The deleted dictionaries are gone from the file; undo makes them again where they were.
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Rows(), "Intro(Part) End");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(SaveAs("undone.pdf"));
    const QString written = WrittenOutline("undone.pdf");
    // mutool prints a parent before its children, so the three positions give the order Intro,
    // Part, End.
    EXPECT_LT(written.indexOf("Intro"), written.indexOf("Part")) << written.toStdString();
    EXPECT_LT(written.indexOf("Part"), written.indexOf("End")) << written.toStdString();
    EXPECT_TRUE(vtest::RunTool("qpdf", {"--check", dir.filePath("undone.pdf")}).exitCode == 0);
    // Redo deletes it again.
    doc->GetUndoManager()->Redo();
    // The redo has to find the bookmarks that the undo made anew, after one more save and reload.
    EXPECT_EQ(Rows(), "End");
}

TEST_F(BookmarksPaneTest, TheRowUnderThePointerAndThePressedRowAreVeiled)
{
    pane->RunCommand(ID_CATALOG_ADD, 0);
    pane->FindItem("Untitled")->setText("Intro");
    pane->RunCommand(ID_CATALOG_ADD_CHILD, Id("Intro"));
    pane->FindItem("Untitled")->setText("Part");
    pane->RunCommand(ID_CATALOG_ADD, Id("Intro"));
    pane->FindItem("Untitled")->setText("End");
    QCoreApplication::processEvents();
    QTreeView* tree = pane->Tree();
    QWidget* viewport = tree->viewport();
    // The rectangle is in viewport coordinates, the same ones the grabbed picture uses. It needs
    // the pane to be shown, which SetUp does.
    const QRect end = tree->visualRect(pane->FindItem("End")->index());
    ASSERT_FALSE(end.isEmpty());
    // A point of the row right of its text: the pane's background until the pointer is on the row.
    const QPoint probe(viewport->width() - 4, end.center().y());
    // Each call paints the viewport afresh, so the same point can be compared before, during and
    // after the hover.
    const auto shade = [&] { return viewport->grab().toImage().pixelColor(probe); };
    EXPECT_EQ(shade(), QColor(245, 247, 250));
    // The event is made by hand at the middle of End's row, so the test does not depend on the
    // real pointer. The probe shares that height but lies near the right edge, so a veil over the
    // text alone would fail.
    QMouseEvent move(QEvent::MouseMove, QPointF(end.center()), QPointF(viewport->mapToGlobal(end.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    const QColor hot = shade();
    // The plain background has a red value of 245, so a value under 230 needs a clearly visible
    // change.
    EXPECT_LT(hot.red(), 230) << "no veil over the row under the pointer";
    EXPECT_LE(std::abs(hot.red() - hot.green()), 2); // grey
    // Leaving the viewport must take the veil away and bring back the exact background colour.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(shade(), QColor(245, 247, 250));
    pane->grab().save(vtest::ShotPath("bookmarks-look.png"));
}

// The titles and target pages of a file's outline as mutool shows them, one entry per bookmark.
QStringList OutlineEntries(const QString& path)
{
    QStringList entries;
    // The title group is greedy, so quotes inside a title stay part of it. A line with "Intro" and
    // #page=3 becomes the entry Intro@3.
    const QRegularExpression line(QStringLiteral("\"(.*)\"\\s+#page=(\\d+)"));
    for (const QString& l : vtest::RunTool("mutool", {"show", path, "outline"}).out.split('\n')) {
        const auto m = line.match(l);
        // Lines without a quoted title and a page number give no entry.
        if (m.hasMatch())
            entries << m.captured(1) + "@" + m.captured(2);
    }
    return entries;
}

// There is no fixture, because each file of the corpus gets its own folder, document and pane, all
// destroyed before the next file is opened.
TEST(BookmarksRealFiles, ADeletedBookmarkSavedAndUndoneComesBackInFilesOthersMade)
{
    if (!vtest::HaveTool("mutool") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "mutool and qpdf read the results";
    PDF_LoadSDK();
    TestApp app;
    const QList<vtest::RealFile> files = vtest::RealCorpusWith("outlines");
    // An empty corpus would let the loop pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const vtest::RealFile& file : files) {
        // Adds the file's name to any failure reported inside this round.
        SCOPED_TRACE(file.name.toStdString());
        QTemporaryDir dir;
        const QStringList original = OutlineEntries(file.path);
        ASSERT_GE(original.size(), 1);
        auto doc = std::make_unique<CVorelPDFDoc>();
        auto saving = std::make_unique<SaveToPrompts>(QString());
        SaveToPrompts* prompts = saving.get();
        doc->SetPrompts(std::move(saving));
        ASSERT_TRUE(doc->OnOpenDocument(file.path));
        CBrxEdt_NavCatalogView pane(nullptr, doc.get(), nullptr);
        const QModelIndex first = pane.Tree()->model()->index(0, 0);
        // The id is read from the first top-level row, in the same role that the pane's other
        // tests use.
        ASSERT_TRUE(pane.Editor().Delete(first.data(Qt::UserRole + 1).toInt()));
        prompts->SetTarget(dir.filePath("deleted.pdf"));
        ASSERT_TRUE(doc->SaveAs());
        pane.Reload();
        // Just the first entry may be missing. This fits files whose first bookmark has no
        // children among the entries, since a deletion takes the whole subtree; keep that in mind
        // when adding files to the corpus.
        EXPECT_EQ(OutlineEntries(dir.filePath("deleted.pdf")), original.mid(1));
        doc->GetUndoManager()->Undo();
        prompts->SetTarget(dir.filePath("undone.pdf"));
        ASSERT_TRUE(doc->SaveAs());
        // Titles, target pages and order must all match the source file, not just the number of
        // bookmarks.
        EXPECT_EQ(OutlineEntries(dir.filePath("undone.pdf")), original);
        // Sound wherever the original is.
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", dir.filePath("undone.pdf")}).exitCode,
                  vtest::RunTool("qpdf", {"--check", file.path}).exitCode);
    }
}

} // namespace
