// The bookmarks pane over a real document: menu commands, in-place rename, drops, and a look at it.
#include "navpanes/bookmarks/NavCatalogView.h"

#include "app/UndoManager.h"
#include "docview/VorelPDFDoc.h"
#include "engine/PdfEngine.h"
#include "engine/PdfOutline.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/navpanes/NavTestSupport.h"

#include <QStandardItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace navtest;

class BookmarksPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        MakeLabelledPdf(dir.filePath("two.pdf"), 2);
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc->OnOpenDocument(dir.filePath("two.pdf")));
        pane = std::make_unique<CBrxEdt_NavCatalogView>(nullptr, doc.get(), nullptr);
        pane->resize(260, 300);
        pane->show();
    }
    int Id(const QString& text)
    {
        QStandardItem* item = pane->FindItem(text);
        return item ? item->data(Qt::UserRole + 1).toInt() : 0;
    }
    // The rows as shown: titles depth first, children in brackets.
    QString Rows(const QModelIndex& parent = {})
    {
        QStringList parts;
        auto* model = pane->Tree()->model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            const QString kids = Rows(i);
            parts << i.data().toString() + (kids.isEmpty() ? QString() : "(" + kids + ")");
        }
        return parts.join(' ');
    }

    TestApp app;
    QTemporaryDir dir;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CBrxEdt_NavCatalogView> pane;
};

TEST_F(BookmarksPaneTest, CommandsRenameAndDropsShowInTheTree)
{
    EXPECT_EQ(Rows(), "");
    pane->RunCommand(ID_CATALOG_ADD, 0);
    EXPECT_EQ(Rows(), "Untitled");
    EXPECT_EQ(pane->Tree()->currentIndex().data().toString(), "Untitled"); // its rename starts at once
    // The editor's text lands in the outline; an empty one changes nothing.
    pane->FindItem("Untitled")->setText("Intro");
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), "Intro");
    pane->FindItem("Intro")->setText("");
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), "Intro");
    EXPECT_EQ(pane->Editor().Outline()->GetFirstChild(nullptr)->GetTitle(), "Intro");

    pane->RunCommand(ID_CATALOG_ADD_CHILD, Id("Intro"));
    pane->FindItem("Untitled")->setText("Part");
    QCoreApplication::processEvents();
    pane->RunCommand(ID_CATALOG_ADD, Id("Intro"));
    pane->FindItem("Untitled")->setText("End");
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), "Intro(Part) End");
    EXPECT_TRUE(doc->IsModified());

    EXPECT_FALSE(pane->DropOnto(Id("Intro"), Id("Part"))); // into its own subtree
    EXPECT_EQ(Rows(), "Intro(Part) End");
    EXPECT_TRUE(pane->DropOnto(Id("Part"), Id("End")));
    EXPECT_EQ(Rows(), "Intro End Part");

    pane->RunCommand(ID_CATALOG_DELETE, Id("Intro"));
    EXPECT_EQ(Rows(), "End Part");
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Rows(), "Intro End Part");

    pane->grab().save(vtest::ShotPath("bookmarks-pane.png"));
}

} // namespace
