// Select All and Delete of the touch-up tool on pages whose lines are thinner than a pixel at the
// zoom shown: every path is taken, framed and deleted whatever its size on the screen, as one
// undo step that gives back every pixel. The saved file is judged by mutool's trace and renders.

#include "EditTestSupport.h"

#include "edit/ContentSelection.h"
#include "edit/ParaEditSession.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageObject.h"
#include "tests/common/RealCorpus.h"

#include <QImage>
#include <QRegularExpression>

using namespace edittest;

namespace {

// Hairlines across and down the page, a dot, a box and a line of text.
bool MakeHairlinePdf(const QString& path)
{
    return MakePdfFromPage(path, "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                                 "0.2 w 20 380 m 280 380 l S\n"
                                 "0 w 150 20 m 150 200 l S\n"
                                 "0.3 w 30 30 m 30 30.01 l S\n"
                                 "0.5 g 200 200 0.2 0.2 re f\n"
                                 "0 0 1 rg 60 60 80 40 re f\n"
                                 "0 g BT /F1 12 Tf 20 300 Td (Hairlines and a box) Tj ET\n");
}

// How often each painting call appears in mutool's trace of page 1.
int TraceCount(const QString& pdf, const QString& call)
{
    const QString trace = vtest::RunTool("mutool", {"draw", "-F", "trace", "-o", "-", pdf, "1"}).out;
    return int(trace.count(QRegularExpression(QStringLiteral("<%1\\b").arg(call))));
}

class ContentSelectAll : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool"))
            GTEST_SKIP() << "mutool is needed";
    }
    // Images and paths the user may select on page 1, read as a user's command reads the page
    // (pages may be recording meanwhile): with the recordings called off.
    int SelectableObjects()
    {
        IPdfEnginePage* page = view->GetPage(0)->GetEnginePage();
        const RecordingsCalledOff off(page->GetDocument());
        int n = 0;
        for (int i = 0; i < page->GetObjectCount(); ++i) {
            IPdfEnginePageObject* o = page->GetObject(i);
            n += !o->IsExcluded() && (o->AsImage() || o->AsPath());
        }
        return n;
    }
    // Select All at the zoom shown, then Delete: every entry framed and then gone, one undo step.
    void SelectAllAndDelete(int paragraphs, int objects)
    {
        CBrxEdtPage* page = view->GetPage(0);
        ASSERT_EQ(SelectableObjects(), objects);
        ASSERT_EQ(tool->SelectAll(page), 1);
        const std::shared_ptr<CContentSelection> selection = tool->GetContentSelection();
        EXPECT_EQ(selection->Count(), paragraphs + objects);
        CRect band(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
        selection->Clear();
        {
            // As the release of a band reads the page: with its recordings called off.
            IPdfEnginePage* engine = page->GetEnginePage();
            const RecordingsCalledOff off(engine->GetDocument());
            EXPECT_TRUE(selection->AddInside(page, band)); // a band round the page takes the same
            EXPECT_EQ(selection->Count(), paragraphs + objects);
            for (int i = 0; i < engine->GetObjectCount(); ++i) {
                IPdfEnginePageObject* o = engine->GetObject(i);
                if (!o->IsExcluded() && o->AsPath()) {
                    const CContentSelection::Entry entry{CContentSelection::kPath, 0, o};
                    EXPECT_TRUE(selection->Contains(entry));
                    EXPECT_FALSE(selection->EntryRect(page, entry).IsRectEmpty()) << "a selected path has no frame";
                }
            }
        }
        const int steps = UndoCount();
        QTest::keyClick(view, Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(LastUndoName(), "Delete Selected Content");
        EXPECT_EQ(SelectableObjects(), 0);
    }
};

} // namespace

// At a quarter of the size, lines a fifth of a point wide are no pixel high: Select All and a band
// round the page still take them, frame them, and Delete leaves nothing drawn.
TEST_F(ContentSelectAll, HairlinesAtASmallZoomAreSelectedAndDeleted)
{
    const QString file = dir.filePath("hairlines.pdf");
    ASSERT_TRUE(MakeHairlinePdf(file));
    StartFile(file);
    view->SetZoomMode(1, 0.25f);
    QCoreApplication::processEvents();
    SelectAllAndDelete(1, 5);
    const QString deleted = SaveAs("deleted.pdf");
    for (const char* call : {"fill_path", "stroke_path", "fill_text"})
        EXPECT_EQ(TraceCount(deleted, call), 0) << call;
    doc->GetUndoManager()->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(MutoolDrawn(SaveAs("undone.pdf"), dir.filePath("undone.png")),
              MutoolDrawn(file, dir.filePath("original.png")));
}

// A pgf/TikZ page of thousands of paths shown whole: after Select All + Delete the saved page
// paints nothing but the shaded ball (a form, which cannot be selected); Undo gives back every
// pixel.
TEST_F(ContentSelectAll, TikzPageShownWholeIsDeletedWhole)
{
    const QString file = vtest::RealCorpusFile(QStringLiteral("own-sources/tikz-pdftex.pdf")).path;
    ASSERT_FALSE(file.isEmpty());
    StartFile(file);
    view->SetZoomMode(3, 0); // fit page
    QCoreApplication::processEvents();
    const int objects = SelectableObjects();
    ASSERT_GT(objects, 3000);
    IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(view->GetPage(0));
    ASSERT_TRUE(analyser);
    SelectAllAndDelete(analyser->GetParagraphCount(), objects);
    const QString deleted = SaveAs("deleted.pdf");
    for (const char* call : {"fill_path", "stroke_path", "fill_text"})
        EXPECT_EQ(TraceCount(deleted, call), 0) << call;
    EXPECT_EQ(TraceCount(deleted, "fill_shade"), 1);
    doc->GetUndoManager()->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(MutoolDrawn(SaveAs("undone.pdf"), dir.filePath("undone.png")),
              MutoolDrawn(file, dir.filePath("original.png")));
}

// After an undo the page's paragraphs are read again off the window thread, once the view has
// painted (unless the undo read again only the paragraph it put back, as an undo of typing does).
// What arrives before the reading is done sees the page as it now is: a click and typing into a
// paragraph the undo gave back, and a redo and another undo at once, each land as if the reading
// had finished.
TEST_F(ContentSelectAll, PressesWhileThePageIsReadAgainSeeTheRestoredPage)
{
    const QString file = vtest::RealCorpusFile(QStringLiteral("own-sources/tikz-pdftex.pdf")).path;
    ASSERT_FALSE(file.isEmpty());
    StartFile(file);
    view->SetZoomMode(3, 0);
    QCoreApplication::processEvents();
    CBrxEdtPage* page = view->GetPage(0);
    IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(page);
    ASSERT_TRUE(analyser);
    const int paragraphs = analyser->GetParagraphCount();
    const int objects = SelectableObjects();
    // An editable paragraph of the page and a point on its first line.
    IPdfEngineParagraph* target = nullptr;
    for (int i = 0; i < paragraphs && !target; ++i)
        if (IPdfEngineParagraph* p = analyser->GetParagraph(i); p->GetEditability() && p->GetCharCount() > 8)
            target = p;
    ASSERT_TRUE(target);
    const unsigned id = target->GetId();
    const QString text = target->GetText();
    PdfPointF top, bottom;
    ASSERT_TRUE(target->GetCaretLine(2, &top, &bottom));
    const QPoint inside = At((top.x + bottom.x) / 2, (top.y + bottom.y) / 2);
    SelectAllAndDelete(paragraphs, objects);
    CUndoManager* undo = doc->GetUndoManager();

    // Undo, then Redo and Undo again before any event: nothing is read twice or from the wrong page.
    undo->Undo();
    EXPECT_TRUE(Session()->IsReading(page));
    undo->Redo();
    EXPECT_EQ(SelectableObjects(), 0);
    EXPECT_EQ(Session()->AnalyserOn(page)->GetParagraphCount(), 0);
    undo->Undo();
    EXPECT_TRUE(Session()->IsReading(page));
    EXPECT_EQ(SelectableObjects(), objects);

    // A click and typing while the reading is pending go into the paragraph given back (the
    // click waits for the page, read on a worker).
    Click(inside);
    ASSERT_TRUE(Session()->IsEntered());
    EXPECT_FALSE(Session()->IsReading(page));
    EXPECT_EQ(Session()->ParagraphId(), id);
    const int caret = Session()->Caret();
    Type(QStringLiteral("Zq"));
    IPdfEngineParagraph* typed = Session()->EnteredParagraph();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetText(), text.left(caret) + "Zq" + text.mid(caret));
    // Undo of the typing and its redo: each reads again only the paragraph it puts back, so no
    // reading of the page follows them, and the redo types into the paragraph as read after the
    // undo. Then undo and a save at once.
    undo->Undo();
    EXPECT_FALSE(Session()->IsReading(page));
    EXPECT_EQ(Session()->AnalyserOn(page)->GetParagraphById(id)->GetText(), text);
    undo->Redo();
    ASSERT_TRUE(Session()->EnteredParagraph());
    EXPECT_EQ(Session()->EnteredParagraph()->GetText(), text.left(caret) + "Zq" + text.mid(caret));
    undo->Undo();
    EXPECT_FALSE(Session()->IsReading(page));
    // Left, and pressed again with the page as the session last read it: the press takes the
    // paragraphs as held, not read anew, and typing over a selection there is undone whole.
    IPdfEngineStructAnalyser* held = Session()->AnalyserFor(page->GetDocServices(), page->GetEnginePage()->GetHandle());
    ASSERT_TRUE(held);
    IPdfEngineParagraph* given = held->GetParagraphById(id);
    Session()->Leave();
    Click(inside);
    ASSERT_TRUE(Session()->IsEntered());
    EXPECT_EQ(Session()->AnalyserFor(page->GetDocServices(), page->GetEnginePage()->GetHandle()), held);
    EXPECT_EQ(Session()->EnteredParagraph(), given);
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    SettleTool();
    ASSERT_TRUE(Session()->HasRange());
    Type(QStringLiteral("Hi"));
    ASSERT_TRUE(Session()->EnteredParagraph());
    EXPECT_TRUE(Session()->EnteredParagraph()->GetText().startsWith(QStringLiteral("Hi")));
    EXPECT_NE(Session()->EnteredParagraph()->GetText(), text);
    undo->Undo();
    EXPECT_EQ(Session()->AnalyserOn(page)->GetParagraphById(id)->GetText(), text);
    const QString undone = SaveAs("undone.pdf");
    EXPECT_TRUE(doctest::QpdfCheckOk(undone));
    EXPECT_EQ(MutoolDrawn(undone, dir.filePath("undone.png")), MutoolDrawn(file, dir.filePath("original.png")));

    // Delete and undo again on the saved file's page: the reading finishes by itself.
    page = view->GetPage(0); // the save gave the view the pages of the file written
    ASSERT_TRUE(Session()->AnalyserOn(page));
    SelectAllAndDelete(paragraphs, objects);
    undo->Undo();
    EXPECT_TRUE(Session()->IsReading(page));
    EXPECT_TRUE(vtest::WaitUntil([&] { return !Session()->IsReading(page); })) << "the reading did not finish";
    EXPECT_EQ(Session()->AnalyserOn(page)->GetParagraphCount(), paragraphs);
}
