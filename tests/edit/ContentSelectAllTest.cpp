// Select All and Delete of the touch-up tool on pages whose lines are thinner than a pixel at the
// zoom shown: every path is taken, framed and deleted whatever its size on the screen, as one
// undo step that gives back every pixel. The saved file is judged by mutool's trace and renders.

#include "EditTestSupport.h"

#include "edit/ContentSelection.h"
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
    // Images and paths the user may select on page 1.
    int SelectableObjects()
    {
        IPdfEnginePage* page = view->GetPage(0)->GetEnginePage();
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
        EXPECT_TRUE(selection->AddInside(page, band)); // a band round the page takes the same
        EXPECT_EQ(selection->Count(), paragraphs + objects);
        IPdfEnginePage* engine = page->GetEnginePage();
        for (int i = 0; i < engine->GetObjectCount(); ++i) {
            IPdfEnginePageObject* o = engine->GetObject(i);
            if (!o->IsExcluded() && o->AsPath()) {
                const CContentSelection::Entry entry{CContentSelection::kPath, 0, o};
                EXPECT_TRUE(selection->Contains(entry));
                EXPECT_FALSE(selection->EntryRect(page, entry).IsRectEmpty()) << "a selected path has no frame";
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
