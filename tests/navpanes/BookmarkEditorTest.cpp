// Bookmark edits as the pane makes them: each one marks the document and is one undo step; the
// saved file is read back by mutool.
#include "navpanes/bookmarks/BookmarkEditor.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfEngine.h"
#include "engine/PdfOutline.h"
#include "tests/common/TestSupport.h"
#include "tests/navpanes/NavTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace navtest;

// The fixture runs the bookmark editor on a generated document without any pane. Edits name
// bookmarks by integer id and land on the document's undo manager. Tree turns the live outline
// into one line of text for comparing, and SavedOutline writes the document and returns the
// outline as mutool prints it.
class BookmarkEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        // Skipping here leaves SetUp before the document exists, and the test body is not run.
        if (!vtest::HaveTool("mutool"))
            GTEST_SKIP() << "mutool reads the results";
        path = dir.filePath("three.pdf");
        MakeLabelledPdf(path, 3);
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<SaveToPrompts>(QString());
        // The raw pointer is taken before the move, since p is empty afterwards.
        prompts = p.get();
        doc->SetPrompts(std::move(p));
        ASSERT_TRUE(doc->OnOpenDocument(path));
        editor = std::make_unique<CBookmarkEditor>(doc.get());
        editor->SetChangedCallback([this] { ++changes; });
    }
    QString Tree(IPdfEngineBookmark* parent = nullptr)
    {
        QStringList parts;
        IPdfEngineOutline* o = editor->Outline();
        // A null parent means the top level. Each title is followed by its children in brackets,
        // so A holding C2 and B gives "A(C2 B)", and an empty outline gives an empty string.
        for (auto* b = o->GetFirstChild(parent); b; b = o->GetNextSibling(b)) {
            const QString kids = Tree(b);
            parts << b->GetTitle() + (kids.isEmpty() ? QString() : "(" + kids + ")");
        }
        return parts.join(' ');
    }
    QString SavedOutline(const QString& name)
    {
        prompts->SetTarget(dir.filePath(name));
        EXPECT_TRUE(doc->SaveAs());
        editor->Reload(); // as the pane does when the document was reloaded
        return vtest::RunTool("mutool", {"show", dir.filePath(name), "outline"}).out.trimmed();
    }

    TestApp app;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CBookmarkEditor> editor;
    SaveToPrompts* prompts = nullptr;
    int changes = 0;
};

TEST_F(BookmarkEditorTest, EachEditIsOneUndoStepAndReachesTheFile)
{
    CUndoManager* undo = doc->GetUndoManager();
    // The first number is a page index counted from zero: 1 here appears as "#page=2" in mutool's
    // listing below.
    const PdfDestination p2{1, 1, 0, 700, 0, 0};
    // The two ids are the parent and the sibling to follow. A parent of 0 is the top level, and a
    // sibling of 0 puts the bookmark last among the parent's children.
    const int a = editor->Add("A", 0, 0, nullptr);
    const int b = editor->Add("B", 0, a, &p2);
    const int c = editor->Add("C", a, 0, nullptr); // child of A
    // A zero id would mean the top level in the calls that follow, so the test stops here if an
    // Add failed.
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Tree(), "A(C) B");
    EXPECT_TRUE(editor->Rename(c, "C2"));
    EXPECT_FALSE(editor->Rename(c, "")); // an empty title keeps the old one, no step
    EXPECT_TRUE(editor->Move(b, a, c));  // B after C under A
    EXPECT_FALSE(editor->Move(a, a, b)); // onto its own descendant: nothing changes
    EXPECT_EQ(Tree(), "A(C2 B)");
    EXPECT_TRUE(editor->SetDestination(c, {2, 1, 0, 500, 0, 0}));
    const int steps = undo->GetCount();
    // Three adds, one rename, one move and one destination make six; the two refused edits leave
    // no step.
    EXPECT_EQ(steps, 6);

    // Deleting A takes its subtree; one undo brings it back with the children's destinations.
    EXPECT_TRUE(editor->Delete(a));
    EXPECT_EQ(Tree(), "");
    EXPECT_EQ(undo->GetCount(), steps + 1);
    undo->Undo();
    EXPECT_EQ(Tree(), "A(C2 B)");
    const QString shown = SavedOutline("out.pdf");
    const QStringList lines = shown.split('\n');
    ASSERT_EQ(lines.size(), 3) << shown.toStdString();
    EXPECT_TRUE(lines[1].contains("\"C2\"") && lines[1].contains("#page=3&")) << shown.toStdString();
    EXPECT_TRUE(lines[2].contains("\"B\"") && lines[2].contains("#page=2&")) << shown.toStdString();

    // Undo back to the start, step by step, then redo everything.
    while (undo->CanUndo())
        undo->Undo();
    EXPECT_EQ(Tree(), "");
    while (undo->CanRedo())
        undo->Redo();
    // The last step redone is the deletion of A with its subtree, so the tree ends empty again.
    EXPECT_EQ(Tree(), "");
    EXPECT_GT(changes, 0);
}

TEST_F(BookmarkEditorTest, UndoOfEachKindRestoresTheTree)
{
    CUndoManager* undo = doc->GetUndoManager();
    const int a = editor->Add("A", 0, 0, nullptr);
    const int b = editor->Add("B", 0, 0, nullptr);
    const int c = editor->Add("C", 0, 0, nullptr);
    // Every case starts from "A B C" and is undone at the end, so the cases do not build on each
    // other. They share the ids taken above, which must stay valid through undo and redo.
    struct Case {
        const char* name;
        std::function<int()> edit;
        const char* after;
    } cases[] = {
        {"move first to the end", [&] { return editor->Move(a, 0, c); }, "B C A"},
        {"move into a sibling", [&] { return editor->Move(c, b, 0); }, "A B(C)"},
        {"delete the middle", [&] { return editor->Delete(b); }, "A C"},
        {"rename", [&] { return editor->Rename(a, "Z"); }, "Z B C"},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(k.edit()) << k.name;
        EXPECT_EQ(Tree(), k.after) << k.name;
        undo->Undo();
        EXPECT_EQ(Tree(), "A B C") << k.name;
        undo->Redo();
        EXPECT_EQ(Tree(), k.after) << k.name;
        // This second undo restores the starting tree for the next case.
        undo->Undo();
    }
}

} // namespace
