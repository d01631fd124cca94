// The rectangle and ellipse tools and handlers used with the mouse in a real page view: drawing,
// selecting the topmost annotation, Ctrl toggling, resizing by a handle and undoing it.

#include "AnnotTestSupport.h"
#include "tests/common/MenuTestSupport.h"
#include "tests/common/PdfWords.h"
#include "tests/common/WorkerHoldingDocument.h"

#include "annot/AnnotModule.h"
#include "annot/AnnotSettings.h"
#include "annot/NotePopupWnd.h"
#include "app/AppFactories.h"
#include "docview/InputFactories.h"
#include "docview/selecttext/SelectTextTool.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>

using namespace annottest;

namespace {

class AnnotTools : public ToolsDocFixture {
protected:
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        QCoreApplication::sendEvent(view, &e);
    }
    void DragPixels(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
    }
    void Drag(float x1, float y1, float x2, float y2, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        DragPixels(At(x1, y1), At(x2, y2), mods);
    }
    void Click(float x, float y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, At(x, y), Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, At(x, y), Qt::NoButton, mods);
    }
    // Waits until page 1's text was read aside, as it is once a pointer rested on the page: a
    // markup drag before waits for it, and its markup comes later.
    void WaitForPageText()
    {
        ASSERT_TRUE(vtest::WaitUntil([&] { return Page(0)->GetTextPageIfReady() != nullptr; }));
    }
    // The shapes of the page (pop-ups left out).
    std::vector<IPdfEngineAnnot*> Shapes()
    {
        // Read as a user's action reads, not as a paint: the page's recordings wait for it.
        const RecordingsCalledOff off(doc->GetEngineDocument());
        std::vector<IPdfEngineAnnot*> out;
        for (int i = 0; i < List(0)->GetCount(); ++i)
            if (List(0)->GetAt(i)->GetType() != kPdfAnnotPopup)
                out.push_back(List(0)->GetAt(i));
        return out;
    }
    PdfRectF RectOf(IPdfEngineAnnot* a)
    {
        return Read([&] {
            PdfRectF r;
            a->GetRect(&r);
            return r;
        });
    }
    std::vector<PdfPointF> VerticesOf(IPdfEngineAnnot* a)
    {
        return Read([&] {
            std::vector<PdfPointF> v(size_t(std::max(a->GetVertexCount(), 0)));
            v.resize(size_t(std::max(a->GetVertices(v.data(), int(v.size())), 0)));
            return v;
        });
    }
    int StrokesOf(IPdfEngineAnnot* a)
    {
        return Read([&] { return a->GetStrokeCounts(nullptr, 0); });
    }
    QString SelectedName()
    {
        QString name;
        if (doc->GetSelectionCount() == 1)
            doc->GetSelectionItem(0)->GetName(name);
        return name;
    }
};

TEST_F(AnnotTools, ARectangleDragMakesOneSelectedSquareWhereTheDragWentAlsoOnRotatedPages)
{
    for (int rotate : {0, 90}) {
        SCOPED_TRACE(rotate);
        Start({kLetter}, rotate);
        ASSERT_EQ(app.SetCurrentTool("Rectangle", 1), 1);
        Drag(100, 700, 200, 640);
        const auto shapes = Shapes();
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0]->GetType(), kPdfAnnotSquare);
        const PdfRectF r = RectOf(shapes[0]);
        EXPECT_NEAR(r.left, 100, 0.5);
        EXPECT_NEAR(r.bottom, 640, 0.5);
        EXPECT_NEAR(r.right, 200, 0.5);
        EXPECT_NEAR(r.top, 700, 0.5);
        EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Rect"));
        EXPECT_EQ(doc->IsModified(), 1);
        EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Rectangle"); // kept: chosen from the tool pane
        ASSERT_NE(Read([&] { return shapes[0]->GetPopup(); }), nullptr);
        // One undo step takes it away with its pop-up.
        doc->GetUndoManager()->Undo();
        EXPECT_EQ(Read([&] { return List(0)->GetCount(); }), 0);
        TearDown();
    }
}

// A worker holding the document (recording a heavy page): the view paints without the annotations
// and a hover finds none, neither waiting for it; once the document is free the annotations are
// painted again and the hover finds the rectangle. Were the window to wait, it would
// wait for the worker's time-out and fail on it.
TEST_F(AnnotTools, PaintAndHoverWaitForNoWorkerAndCatchUpOnceItLetsGo)
{
    Start();
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    app.SetCurrentTool("Hand", 1);
    Click(400, 300); // nothing selected: the rectangle alone is drawn
    const PdfRectF area{90, 590, 210, 710};
    const auto inked = [this, area] { return CountPixels(Grab(area), [](QRgb c) { return qGray(c) < 200; }); };
    // The page is recorded again after the change: the annotations come once it is free.
    ASSERT_TRUE(vtest::WaitUntil([&] { return inked() > 50; }));
    IViewEventSink* sink = app.GetCurrentToolEventSink();
    ASSERT_NE(sink, nullptr);
    const CPoint onEdge(At(100, 650).x(), At(100, 650).y());
    // A hover finds it once no recording holds the document (the page's after the change, the
    // thumbnails' may still run).
    const auto hoverFinds = [&] {
        return vtest::WaitUntil([&] { return sink->HitTest(Page(0), onEdge, nullptr) != nullptr; });
    };
    ASSERT_TRUE(hoverFinds());

    vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
    view->Invalidate();
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(sink->HitTest(Page(0), onEdge, nullptr), nullptr);
    Mouse(QEvent::MouseMove, At(100, 650), Qt::NoButton, Qt::NoModifier);
    worker.LetGo();
    EXPECT_FALSE(worker.TimedOut()) << "the window waited for the worker";
    EXPECT_TRUE(vtest::WaitUntil([&] { return inked() > 50; }));
    EXPECT_TRUE(hoverFinds());
}

TEST_F(AnnotTools, ShiftMakesASquareAndAThreePixelDragMakesNothing)
{
    Start({kLetter});
    app.SetCurrentTool("Ellipse", 0);
    Drag(100, 700, 260, 600, Qt::ShiftModifier);
    auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    const PdfRectF r = RectOf(shapes[0]);
    EXPECT_NEAR(r.right - r.left, r.top - r.bottom, 1.0);
    EXPECT_NEAR(r.left, 100, 1.0);
    EXPECT_NEAR(r.top, 700, 1.0);
    EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Hand"); // keep flag 0

    app.SetCurrentTool("Rectangle", 1);
    const QPoint from = At(300, 300);
    DragPixels(from, from + QPoint(3, 3));
    EXPECT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), 1);
}

TEST_F(AnnotTools, ClicksPickTheTopmostAnnotationAndCtrlToggles)
{
    Start({kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    app.SetCurrentTool("Ellipse", 1);
    Drag(150, 650, 250, 550);
    app.SetCurrentTool("Hand", 1);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);

    Click(175, 625); // inside both: the ellipse is drawn on top
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Ellipse"));
    Click(110, 690, Qt::ControlModifier);
    EXPECT_EQ(doc->GetSelectionCount(), 2);
    Click(110, 690, Qt::ControlModifier);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Ellipse"));
    Click(400, 400); // empty page area clears it
    EXPECT_EQ(doc->GetSelectionCount(), 0);
}

TEST_F(AnnotTools, AHandleResizesOnlyThePressedAnnotationAndOneUndoRestoresIt)
{
    Start({kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    Drag(300, 700, 400, 600);
    app.SetCurrentTool("Hand", 1);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    Click(150, 650);
    Click(350, 650, Qt::ControlModifier);
    ASSERT_EQ(doc->GetSelectionCount(), 2);
    const PdfRectF before0 = RectOf(shapes[0]), before1 = RectOf(shapes[1]);
    const int undoCount = doc->GetUndoManager()->GetCount();

    Drag(400, 600, 450, 560); // handle 6 (right, bottom) of the second
    const PdfRectF after1 = RectOf(shapes[1]);
    EXPECT_NEAR(after1.right, 450, 1.0);
    EXPECT_NEAR(after1.bottom, 560, 1.0);
    EXPECT_NEAR(after1.left, before1.left, 0.01);
    EXPECT_NEAR(RectOf(shapes[0]).right, before0.right, 0.01); // the other stays as it was
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), undoCount + 1);

    doc->GetUndoManager()->Undo();
    const PdfRectF restored = RectOf(shapes[1]);
    EXPECT_FLOAT_EQ(restored.left, before1.left);
    EXPECT_FLOAT_EQ(restored.bottom, before1.bottom);
    EXPECT_FLOAT_EQ(restored.right, before1.right);
    EXPECT_FLOAT_EQ(restored.top, before1.top);

    // A body drag moves every selected annotation; a click without movement records nothing.
    Click(500, 300);
    Click(150, 650);
    Click(350, 650, Qt::ControlModifier);
    ASSERT_EQ(doc->GetSelectionCount(), 2);
    const int position = doc->GetUndoManager()->GetPosition();
    Click(150, 650);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position);
    Drag(150, 650, 170, 640);
    EXPECT_NEAR(RectOf(shapes[0]).left, before0.left + 20, 1.0);
    EXPECT_NEAR(RectOf(shapes[1]).left, before1.left + 20, 1.0);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 2);
}

// A letter page with two lines of Helvetica 12 text at y 700 and 680.
QString MakeTwoLinePdf(const QString& folder)
{
    const QString content = QDir(folder).filePath("two-lines.txt");
    const QString pdf = QDir(folder).filePath("two-lines.pdf");
    QFile f(content);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\n"
            "BT /F1 12 Tf 72 700 Td (Alpha beta gamma delta) Tj ET\n"
            "BT /F1 12 Tf 72 680 Td (Second line of words) Tj ET\n");
    f.close();
    return vtest::RunTool("mutool", {"create", "-o", pdf, content}).exitCode == 0 ? pdf : QString();
}

TEST_F(AnnotTools, AHighlightDraggedOverTwoLinesHasOneQuadPerLineOverTheDraggedWords)
{
    const QString pdf = MakeTwoLinePdf(dir.path());
    ASSERT_FALSE(pdf.isEmpty());
    if (!vtest::HaveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is needed";
    const auto words = vtest::PdfWords(pdf, {1, 1});
    ASSERT_EQ(words.size(), 8u);
    Start({kLetter}, 0, pdf);
    ASSERT_EQ(app.SetCurrentTool("Highlight", 1), 1);
    WaitForPageText();
    // From just before "Alpha" down into "line" of the second line.
    Drag(72.5f, 704, (words[5].xMin + words[5].xMax) / 2, 684);
    const auto marks = Shapes();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->GetType(), kPdfAnnotHighlight);
    ASSERT_EQ(Read([&] { return marks[0]->GetVertexCount(); }), 8); // 16 numbers
    PdfPointF q[8];
    ASSERT_EQ(Read([&] { return marks[0]->GetVertices(q, 8); }), 8);
    // Per line: upper left, upper right, lower left, lower right; the first line first.
    const float height = 792;
    const struct {
        int quad, firstWord, lastWord;
    } lines[] = {{0, 0, 3}, {1, 4, 5}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.quad);
        const PdfPointF* p = q + 4 * l.quad;
        EXPECT_FLOAT_EQ(p[0].y, p[1].y);
        EXPECT_FLOAT_EQ(p[2].y, p[3].y);
        EXPECT_FLOAT_EQ(p[0].x, p[2].x);
        EXPECT_FLOAT_EQ(p[1].x, p[3].x);
        EXPECT_GT(p[0].y, p[2].y);
        EXPECT_NEAR(p[0].x, words[l.firstWord].xMin, 1.5);
        if (l.quad == 0) {
            EXPECT_NEAR(p[1].x, words[l.lastWord].xMax, 1.5);
        } else { // characters are marked up to the release point, inside "line"
            EXPECT_GT(p[1].x, words[l.lastWord].xMin + 1);
            EXPECT_LT(p[1].x, words[l.lastWord].xMax - 1);
        }
        // The quad covers the words' boxes vertically.
        EXPECT_LE(p[2].y, height - words[l.firstWord].yMax + 1.5);
        EXPECT_GE(p[0].y, height - words[l.firstWord].yMin - 1.5);
    }
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Comment"));
    EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Highlight");
    EXPECT_EQ(doc->IsModified(), 1);
    int s = 0, e = 0;
    Page(0)->GetTextSelection(&s, &e);
    EXPECT_EQ(s, -1); // the text selection gave way to the markup

    // A click marks nothing; one undo takes the highlight away.
    Click(100, 702);
    EXPECT_EQ(Shapes().size(), 1u);
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Shapes().size(), 0u);

    // Each markup tool makes its own type over the same text.
    const struct {
        const char* tool;
        int type;
    } tools[] = {{"Underline", kPdfAnnotUnderline},
                 {"StrikeOut", kPdfAnnotStrikeOut},
                 {"Squiggly", kPdfAnnotSquiggly},
                 {"Caret", kPdfAnnotCaret}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        ASSERT_EQ(app.SetCurrentTool(t.tool, 1), 1);
        Drag(72.5f, 704, 200, 704);
        const auto made = Shapes();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back()->GetType(), t.type);
        const PdfRectF r = RectOf(made.back());
        EXPECT_GT(r.top, 700);
        EXPECT_LT(r.bottom, 712);
        doc->GetUndoManager()->Undo(); // a press on a markup would select it instead
    }
    // Saved, the file is sound and holds the markup with its quads.
    app.SetCurrentTool("Underline", 1);
    Drag(72.5f, 684, 150, 684);
    const QString saved = SaveAs("marked.pdf");
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", saved}).exitCode, 0);
    const QString objects = vtest::RunTool("mutool", {"show", saved, "grep"}).out;
    EXPECT_TRUE(objects.contains(QRegularExpression("/Subtype/Underline.*/QuadPoints\\[")) ||
                objects.contains(QRegularExpression("/QuadPoints\\[.*/Subtype/Underline")))
        << objects.toStdString();
}

// A drag of the highlight tool over a page whose text is not read yet does not read it on the
// window thread: the drag waits for the text read aside (handed over through the event loop, so
// not before the drag's events return), and the highlight is made once it is.
TEST_F(AnnotTools, AHighlightDraggedBeforeThePagesTextIsReadIsMadeOnceItIs)
{
    const QString pdf = MakeTwoLinePdf(dir.path());
    ASSERT_FALSE(pdf.isEmpty());
    const auto words = vtest::PdfWords(pdf, {1, 1});
    ASSERT_EQ(words.size(), 8u);
    Start({kLetter}, 0, pdf);
    ASSERT_EQ(app.SetCurrentTool("Highlight", 1), 1);
    Page(0)->ReloadTextPage(); // read again when next asked for
    // Over "Alpha beta gamma" of the first line.
    Drag(72.5f, 704, (words[2].xMin + words[2].xMax) / 2, 704);
    EXPECT_EQ(Page(0)->GetTextPageIfReady(), nullptr);
    EXPECT_TRUE(Shapes().empty());
    ASSERT_TRUE(vtest::WaitUntil([&] { return Shapes().size() == 1; }));
    const auto marks = Shapes();
    EXPECT_EQ(marks[0]->GetType(), kPdfAnnotHighlight);
    ASSERT_EQ(Read([&] { return marks[0]->GetVertexCount(); }), 4); // one line
    PdfPointF q[4];
    ASSERT_EQ(Read([&] { return marks[0]->GetVertices(q, 4); }), 4);
    EXPECT_NEAR(q[0].x, words[0].xMin, 1.5);
    EXPECT_GT(q[1].x, words[2].xMin + 1);
    EXPECT_LT(q[1].x, words[2].xMax - 1);
}

// The same drag, with another tool chosen before the text arrives: the gesture was the highlight
// tool's, so nothing is marked and nothing stays selected, whichever tool comes next.
TEST_F(AnnotTools, AHighlightDragStillWaitingForTheTextIsDroppedWhenTheToolIsLeft)
{
    const QString pdf = MakeTwoLinePdf(dir.path());
    ASSERT_FALSE(pdf.isEmpty());
    Start({kLetter}, 0, pdf);
    for (const char* next : {"Rectangle", "SelectText", "Underline"}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(app.SetCurrentTool("Highlight", 1), 1);
        Page(0)->ReloadTextPage();
        // The text read aside is handed over through the event loop: not before the tool is left.
        Drag(72.5f, 704, 200, 704);
        EXPECT_EQ(Page(0)->GetTextPageIfReady(), nullptr);
        ASSERT_EQ(app.SetCurrentTool(next, 1), 1);
        ASSERT_TRUE(vtest::WaitUntil([&] { return Page(0)->GetTextPageIfReady() != nullptr; }));
        vtest::ProcessEvents();
        EXPECT_TRUE(Shapes().empty());
        int first = 0, last = 0;
        Page(0)->GetTextSelection(&first, &last);
        EXPECT_EQ(first, -1);
        EXPECT_EQ(doc->GetUndoManager()->GetCount(), 0);
    }
}

TEST_F(AnnotTools, ClickingAHighlightSelectsItWithoutMovingIt)
{
    const QString pdf = MakeTwoLinePdf(dir.path());
    ASSERT_FALSE(pdf.isEmpty());
    Start({kLetter}, 0, pdf);
    app.SetCurrentTool("Highlight", 1);
    WaitForPageText();
    Drag(72.5f, 704, 160, 704);
    ASSERT_EQ(Shapes().size(), 1u);
    const PdfRectF before = RectOf(Shapes()[0]);
    app.SetCurrentTool("Hand", 1);
    EXPECT_EQ(doc->GetSelectionCount(), 0);
    const int position = doc->GetUndoManager()->GetPosition();
    Drag(80, 704, 150, 600);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Comment"));
    const PdfRectF after = RectOf(Shapes()[0]);
    EXPECT_FLOAT_EQ(after.left, before.left);
    EXPECT_FLOAT_EQ(after.top, before.top);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position);

    // The selection bar's markup buttons enable once the tools exist and mark the selected text.
    EXPECT_TRUE(IsSelectionCommandAvailable(ID_SELECTION_UNDERLINE, &app));
    EXPECT_TRUE(IsSelectionCommandAvailable(ID_SELECTION_LINK, &app)); // the link tool makes links over text
    IPDFTool* select = app.FindToolByName("SelectText");
    ASSERT_NE(select, nullptr);
    Page(0)->SetTextSelection(0, 10);
    EXPECT_EQ(select->OnSelectionCommand(Page(0), ID_SELECTION_UNDERLINE), 1);
    const auto marks = Shapes();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.back()->GetType(), kPdfAnnotUnderline);
    EXPECT_EQ(Read([&] { return marks.back()->GetVertexCount(); }), 4);
    int s = 0, e = 0;
    Page(0)->GetTextSelection(&s, &e);
    EXPECT_EQ(s, -1);

    // The note button: a highlight whose pop-up window opens for its comment.
    EXPECT_TRUE(IsSelectionCommandAvailable(ID_SELECTION_NOTE, &app));
    Page(0)->SetTextSelection(0, 10);
    EXPECT_EQ(select->OnSelectionCommand(Page(0), ID_SELECTION_NOTE), 1);
    ASSERT_EQ(Shapes().size(), 3u);
    IPdfEngineAnnot* noted = Shapes().back();
    EXPECT_EQ(noted->GetType(), kPdfAnnotHighlight);
    CNotePopupWnd* popup = popups->Find(noted);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(AnnotTools, APencilStrokeIsOneInkAndAnEraserStrokeAcrossItIsOneUndoStep)
{
    Start({kLetter});
    ASSERT_EQ(app.SetCurrentTool("Ink", 1), 1);
    // A click makes nothing, and its point does not start the next stroke.
    const QPoint click = At(400, 300);
    DragPixels(click, click + QPoint(2, 3));
    EXPECT_TRUE(Shapes().empty());
    EXPECT_EQ(doc->IsModified(), 0);
    Drag(100, 500, 300, 500);
    auto inks = Shapes();
    ASSERT_EQ(inks.size(), 1u);
    IPdfEngineAnnot* ink = inks[0];
    EXPECT_EQ(ink->GetType(), kPdfAnnotInk);
    EXPECT_EQ(StrokesOf(ink), 1);
    const auto drawn = VerticesOf(ink);
    ASSERT_GE(drawn.size(), 2u);
    for (const PdfPointF& p : drawn)
        EXPECT_NEAR(p.y, 500, 1.0);
    EXPECT_NEAR(drawn.front().x, 100, 1.0);
    EXPECT_NEAR(drawn.back().x, 300, 1.0);
    EXPECT_EQ(doc->GetSelectionCount(), 0); // drawing goes on: the new ink is not selected
    EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Ink");
    EXPECT_EQ(doc->IsModified(), 1);

    doc->SetModified(FALSE);
    ASSERT_EQ(app.SetCurrentTool("Eraser", 1), 1);
    const int position = doc->GetUndoManager()->GetPosition();
    Drag(200, 560, 200, 440);
    EXPECT_EQ(StrokesOf(ink), 2);
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(StrokesOf(ink), 1);
    EXPECT_EQ(VerticesOf(ink).size(), drawn.size());

    // Moving with the button up erases nothing; erasing over a rectangle changes nothing.
    Mouse(QEvent::MouseMove, At(200, 500), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(StrokesOf(ink), 1);

    // An ink erased away entirely leaves the page, and one undo brings it back whole.
    app.SetCurrentTool("Ink", 1);
    Drag(100, 200, 106, 200);
    ASSERT_EQ(Shapes().size(), 2u);
    app.SetCurrentTool("Eraser", 1);
    Drag(103, 202, 103, 198);
    EXPECT_EQ(Shapes().size(), 1u);
    doc->GetUndoManager()->Undo();
    ASSERT_EQ(Shapes().size(), 2u);
    EXPECT_EQ(StrokesOf(Shapes()[1]), 1);
}

TEST_F(AnnotTools, AnInkScalesIntoItsDraggedRectangleWithoutMirroringAndUndoesExactly)
{
    Start({kLetter});
    app.SetCurrentTool("Ink", 1);
    Drag(100, 400, 300, 600);
    ASSERT_EQ(Shapes().size(), 1u);
    IPdfEngineAnnot* ink = Shapes()[0];
    const auto before = VerticesOf(ink);
    app.SetCurrentTool("Hand", 1);
    Click(200, 500);
    ASSERT_EQ(SelectedName(), QStringLiteral("Annot_Ink"));
    const PdfRectF r = RectOf(ink);
    const int position = doc->GetUndoManager()->GetPosition();

    // The right-bottom handle dragged past the left edge: the strokes fit the box, not a mirror.
    Drag(r.right, r.bottom, r.left - 50, r.bottom - 100);
    const auto scaled = VerticesOf(ink);
    ASSERT_EQ(scaled.size(), before.size());
    EXPECT_LT(scaled.front().x, scaled.back().x);
    EXPECT_LT(scaled.front().y, scaled.back().y);
    EXPECT_NE(scaled.front().x, before.front().x);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);
    EXPECT_EQ(doc->IsModified(), 1);
    doc->GetUndoManager()->Undo();
    const auto restored = VerticesOf(ink);
    ASSERT_EQ(restored.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(restored[i].x, before[i].x) << i;
        EXPECT_FLOAT_EQ(restored[i].y, before[i].y) << i;
    }
}

TEST_F(AnnotTools, ALineKeepsItsPressPointFirstSnapsWithShiftAndAnEndDragIsOneUndoStep)
{
    Start({kLetter});
    ASSERT_EQ(app.SetCurrentTool("Line", 1), 1);
    Drag(300, 500, 100, 520); // right to left
    auto lines = Shapes();
    ASSERT_EQ(lines.size(), 1u);
    IPdfEngineAnnot* line = lines[0];
    EXPECT_EQ(line->GetType(), kPdfAnnotLine);
    ASSERT_EQ(VerticesOf(line).size(), 2u);
    EXPECT_NEAR(VerticesOf(line)[0].x, 300, 1.0);
    EXPECT_NEAR(VerticesOf(line)[1].x, 100, 1.0);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Line"));

    // Shift: 100 right and 30 up snaps flat; 100 right and 100 up to 45 degrees.
    const struct {
        float dx, dy;
        bool flat;
    } snaps[] = {{100, 30, true}, {100, 100, false}};
    for (const auto& c : snaps) {
        Drag(100, 300, 100 + c.dx, 300 + c.dy, Qt::ShiftModifier);
        const auto v = VerticesOf(Shapes().back());
        ASSERT_EQ(v.size(), 2u);
        if (c.flat) {
            EXPECT_NEAR(v[1].y, 300, 1.0);
            EXPECT_NEAR(v[1].x - v[0].x, std::hypot(c.dx, c.dy), 1.5);
        } else {
            EXPECT_NEAR(v[1].x - v[0].x, v[1].y - v[0].y, 1.0);
        }
    }
    ASSERT_EQ(Shapes().size(), 3u);

    // A tool switch in the middle of a drag leaves nothing behind.
    Mouse(QEvent::MouseButtonPress, At(400, 400), Qt::LeftButton, Qt::NoModifier);
    Mouse(QEvent::MouseMove, At(450, 450), Qt::LeftButton, Qt::NoModifier);
    app.SetCurrentTool("Hand", 1);
    Mouse(QEvent::MouseButtonRelease, At(450, 450), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(Shapes().size(), 3u);

    // The first end of the selected line dragged: only that end moves, one undo puts it back.
    Click(200, 510);
    ASSERT_EQ(SelectedName(), QStringLiteral("Annot_Line"));
    const auto before = VerticesOf(line);
    const int position = doc->GetUndoManager()->GetPosition();
    Drag(before[0].x, before[0].y, 320, 600);
    auto after = VerticesOf(line);
    EXPECT_NEAR(after[0].x, 320, 1.0);
    EXPECT_NEAR(after[0].y, 600, 1.0);
    EXPECT_FLOAT_EQ(after[1].x, before[1].x);
    EXPECT_FLOAT_EQ(after[1].y, before[1].y);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);
    doc->GetUndoManager()->Undo();
    after = VerticesOf(line);
    EXPECT_FLOAT_EQ(after[0].x, before[0].x);
    EXPECT_FLOAT_EQ(after[0].y, before[0].y);

    // The body dragged moves both ends; a press without movement records nothing.
    Click(200, 510);
    Drag(200, 510, 200, 510);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position);
    Drag(200, 510, 230, 490);
    after = VerticesOf(line);
    EXPECT_NEAR(after[0].x, before[0].x + 30, 1.0);
    EXPECT_NEAR(after[1].y, before[1].y - 20, 1.0);
}

class AnnotPolyTools : public AnnotTools {
protected:
    // A click as a person makes it while drawing a figure: the pointer moves there first.
    void ClickAt(float x, float y)
    {
        Mouse(QEvent::MouseMove, At(x, y), Qt::NoButton, Qt::NoModifier);
        Click(x, y);
    }
    void DoubleClickAt(float x, float y)
    {
        ClickAt(x, y);
        Mouse(QEvent::MouseButtonDblClick, At(x, y), Qt::LeftButton, Qt::NoModifier);
        Mouse(QEvent::MouseButtonRelease, At(x, y), Qt::NoButton, Qt::NoModifier);
    }
    void PressKey(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
};

TEST_F(AnnotPolyTools, ClicksAndADoubleClickMakeAPolygonWhoseVerticesAreWrittenInOrder)
{
    Start({kLetter});
    ASSERT_EQ(app.SetCurrentTool("Polygon", 1), 1);
    const int undoBefore = doc->GetUndoManager()->GetPosition();
    ClickAt(100, 500);
    ClickAt(200, 500);
    ClickAt(200, 600);
    Mouse(QEvent::MouseMove, At(150, 650), Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(Shapes().size(), 1u); // the figure is on the page while it is drawn
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), undoBefore);
    DoubleClickAt(100, 620);

    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetType(), kPdfAnnotPolygon);
    const auto v = VerticesOf(shapes[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[3].x, 100, 1.0);
    EXPECT_NEAR(v[3].y, 620, 1.0);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Polygon"));
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), undoBefore + 1);
    EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Polygon");

    const QString saved = SaveAs("polygon.pdf");
    EXPECT_TRUE(QpdfCheckOk(saved));
    const QpdfView file(saved);
    const QStringList refs = file.AnnotRefs(0);
    QJsonArray vertices;
    for (const QString& ref : refs)
        if (file.Object(ref).value("/Subtype").toString() == "/Polygon")
            vertices = file.Object(ref).value("/Vertices").toArray();
    ASSERT_EQ(vertices.size(), 8);
    const double expected[8] = {100, 500, 200, 500, 200, 600, 100, 620};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(vertices[i].toDouble(), expected[i], 1.0) << i;

    doc->GetUndoManager()->Undo();
    EXPECT_TRUE(Shapes().empty());
}

TEST_F(AnnotPolyTools, AFigureEndsWithEnterOrAToolSwitchOnlyWhenItHasEnoughVertices)
{
    const struct {
        const char* tool;
        int clicks;
        bool enter; // Enter ends it, else a switch to "Hand"
        size_t made;
    } cases[] = {
        {"Polygon", 1, false, 0}, {"Polygon", 2, true, 0},  {"Polygon", 3, false, 3},
        {"Polyline", 1, true, 0}, {"Polyline", 2, true, 2}, {"Polyline", 2, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.tool).arg(c.clicks).arg(c.enter).toStdString());
        Start({kLetter});
        ASSERT_EQ(app.SetCurrentTool(c.tool, 1), 1);
        for (int i = 0; i < c.clicks; ++i)
            ClickAt(100 + 50 * i, 400 + 30 * (i % 2));
        Mouse(QEvent::MouseMove, At(400, 300), Qt::NoButton, Qt::NoModifier);
        if (c.enter)
            PressKey(Qt::Key_Return);
        else
            app.SetCurrentTool("Hand", 1);
        const auto shapes = Shapes();
        ASSERT_EQ(shapes.size(), c.made ? 1u : 0u);
        if (c.made) {
            EXPECT_EQ(VerticesOf(shapes[0]).size(), c.made);
            EXPECT_EQ(doc->GetUndoManager()->GetPosition(), 1);
        }
        EXPECT_EQ(app.GetCurrentTool()->IsCapturing(), 0);
        // Nothing of the old figure is reused by the next one.
        app.SetCurrentTool(c.tool, 1);
        ClickAt(300, 300);
        ClickAt(350, 300);
        ClickAt(350, 350);
        PressKey(Qt::Key_Return);
        ASSERT_EQ(Shapes().size(), c.made ? 2u : 1u);
        EXPECT_EQ(VerticesOf(Shapes().back()).size(), 3u);
        TearDown();
    }
}

TEST_F(AnnotPolyTools, AVertexDragMovesOneVertexAndABodyDragMovesTheFigureEachOneUndoStep)
{
    Start({kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(400, 700, 500, 600);
    app.SetCurrentTool("Polyline", 1);
    ClickAt(100, 400);
    ClickAt(200, 450);
    ClickAt(300, 400);
    DoubleClickAt(300, 300);
    app.SetCurrentTool("Hand", 1);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    IPdfEngineAnnot* figure = shapes[1];
    ASSERT_EQ(figure->GetType(), kPdfAnnotPolyline);

    // Ctrl plays no part: a Ctrl-press on the figure leaves it the only selected annotation.
    Click(450, 650);
    ASSERT_EQ(SelectedName(), QStringLiteral("Annot_Rect"));
    Click(200, 450, Qt::ControlModifier);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Polyline"));

    const auto before = VerticesOf(figure);
    ASSERT_EQ(before.size(), 4u);
    const int position = doc->GetUndoManager()->GetPosition();
    Drag(300, 400, 340, 380); // the third vertex
    auto after = VerticesOf(figure);
    EXPECT_NEAR(after[2].x, 340, 1.0);
    EXPECT_NEAR(after[2].y, 380, 1.0);
    for (int i : {0, 1, 3}) {
        EXPECT_FLOAT_EQ(after[i].x, before[i].x);
        EXPECT_FLOAT_EQ(after[i].y, before[i].y);
    }
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);

    // A press and release on a vertex without movement records nothing.
    Drag(200, 450, 200, 450);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);

    // The body, on the line between two vertices, moves left and down in one step.
    Drag(150, 425, 120, 405);
    after = VerticesOf(figure);
    EXPECT_NEAR(after[0].x, before[0].x - 30, 1.0);
    EXPECT_NEAR(after[0].y, before[0].y - 20, 1.0);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 2);

    doc->GetUndoManager()->Undo();
    doc->GetUndoManager()->Undo();
    after = VerticesOf(figure);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(after[i].x, before[i].x);
        EXPECT_FLOAT_EQ(after[i].y, before[i].y);
    }
}

TEST_F(AnnotTools, ADragReleasedBeyondThePageEdgeOrOverAnotherPageStillApplies)
{
    Start({kLetter, kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    app.SetCurrentTool("Hand", 1);
    IPdfEngineAnnot* box = Shapes().at(0);
    Click(150, 650);
    ASSERT_EQ(SelectedName(), QStringLiteral("Annot_Rect"));
    CRect pageRect;
    Page(0)->GetDeviceRect(&pageRect);
    // The handle in the middle of the left edge let go left of the page, where no page is under the pointer.
    const QPoint handle = At(100, 650);
    const QPoint beyond(pageRect.left - 20, handle.y());
    ASSERT_EQ(view->PageAtPoint(beyond.x(), beyond.y(), 0), nullptr);
    const int position = doc->GetUndoManager()->GetPosition();
    DragPixels(handle, beyond);
    EXPECT_LT(RectOf(box).left, 1.0f);
    EXPECT_NEAR(RectOf(box).right, 200, 0.5);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);
}

TEST_F(AnnotTools, ANoteIsSelectedAndDraggedAsOneUndoableMoveButALockedOneStays)
{
    Start({kLetter});
    app.SetCurrentTool("Hand", 1);
    IPdfEngineAnnot* note = Read([&] { return List(0)->Create(kPdfAnnotNote); });
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(Read([&] { return note->SetRect(PdfRectF{200, 500, 220, 520}); }));
    Read([&] { note->UpdateAppearance(); });
    doc->SetModified(FALSE);
    const PdfRectF before = RectOf(note); // the engine fits the rectangle to its icon

    Click(210, 510);
    ASSERT_EQ(SelectedName(), QStringLiteral("Annot_StickNote"));
    const int position = doc->GetUndoManager()->GetPosition();
    Drag(210, 510, 260, 480);
    PdfRectF r = RectOf(note);
    EXPECT_NEAR(r.left, before.left + 50, 1.5);
    EXPECT_NEAR(r.bottom, before.bottom - 30, 1.5);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);
    EXPECT_EQ(doc->IsModified(), 1);
    doc->GetUndoManager()->Undo();
    r = RectOf(note);
    EXPECT_FLOAT_EQ(r.left, before.left);
    EXPECT_FLOAT_EQ(r.bottom, before.bottom);

    Read([&] { note->SetFlags(note->GetFlags() | kPdfAnnotFlagLocked); });
    Click(100, 100);
    Click(210, 510);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_StickNote"));
    Drag(210, 510, 260, 480);
    r = RectOf(note);
    EXPECT_FLOAT_EQ(r.left, before.left);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position);
}

TEST_F(AnnotTools, TheAnnotationMenuSelectsWhatWasRightClickedAndActsOnIt)
{
    Start({kLetter});
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    Drag(300, 700, 400, 600);
    app.SetCurrentTool("Hand", 1);
    ASSERT_EQ(Shapes().size(), 2u);
    const auto rightClick = [&](float x, float y, UINT choose, std::map<UINT, bool>* states) {
        ChooseFromNextMenu(choose, states);
        const QPoint p = At(x, y);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &e);
        }
    };
    Click(150, 650);
    ASSERT_EQ(SelectedName(), QStringLiteral("Annot_Rect"));

    // Copy from the menu of the second: it alone is selected and goes to the clipboard.
    std::map<UINT, bool> states;
    rightClick(350, 650, ID_ANNOT_COPY, &states);
    ASSERT_EQ(doc->GetSelectionCount(), 1);
    EXPECT_EQ(doc->GetSelectionItem(0)->GetObject(), Shapes()[1]);
    EXPECT_TRUE(states[ID_ANNOT_COPY]);
    EXPECT_TRUE(states[ID_ANNOT_DELETE]);
    EXPECT_TRUE(states[ID_ANNOT_OPEN_POPUP]); // drawn shapes have a pop-up annotation
    EXPECT_TRUE(states[ID_ANNOT_PROPERTIES]); // a rectangle has its shape pane
    rightClick(350, 650, ID_ANNOT_PASTE, &states);
    EXPECT_TRUE(states[ID_ANNOT_PASTE]);
    ASSERT_EQ(Shapes().size(), 3u);

    // Delete from the menu: one undo group that brings it back.
    rightClick(150, 650, ID_ANNOT_DELETE, &states);
    ASSERT_EQ(Shapes().size(), 2u);
    CUndoManager* undo = doc->GetUndoManager();
    EXPECT_EQ(undo->GetItem(undo->GetPosition() - 1)->GetName(), QStringLiteral("Delete Annots"));
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(Shapes().size(), 3u);

    // A locked annotation offers no Cut or Delete.
    for (IPdfEngineAnnot* a : Shapes()) {
        const PdfRectF r = RectOf(a);
        if (r.left < 150 && r.right > 150)
            Read([&] { a->SetFlags(a->GetFlags() | kPdfAnnotFlagLocked); });
    }
    rightClick(150, 650, 0, &states);

    EXPECT_FALSE(states[ID_ANNOT_DELETE]);
    EXPECT_FALSE(states[ID_ANNOT_CUT]);
    EXPECT_TRUE(states[ID_ANNOT_COPY]);
    EXPECT_EQ(Shapes().size(), 3u);

    // "Open Pop-up Note" opens the annotation's pop-up window.
    rightClick(150, 650, ID_ANNOT_OPEN_POPUP, &states);
    CNotePopupWnd* popup = popups->Find(AnnotOfEntry(doc->GetSelectionItem(0)));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(AnnotTools, ThePointerShowsWhatAToolOrAPressOnAnAnnotationWouldDo)
{
    Start({kLetter});
    const struct {
        const char* tool;
        Qt::CursorShape shape;
        QPoint hotSpot; // for the program's own pictures
    } tools[] = {{"Rectangle", Qt::CrossCursor, {}},    {"Polygon", Qt::CrossCursor, {}},
                 {"Line", Qt::CrossCursor, {}},         {"Ink", Qt::BitmapCursor, {0, 19}},
                 {"Eraser", Qt::BitmapCursor, {7, 17}}, {"Highlight", Qt::BitmapCursor, {4, 9}}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        ASSERT_EQ(app.SetCurrentTool(t.tool, 1), 1);
        view->setCursor(Qt::ForbiddenCursor);
        Mouse(QEvent::MouseMove, At(300, 300), Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(view->cursor().shape(), t.shape);
        if (t.shape == Qt::BitmapCursor) {
            EXPECT_EQ(view->cursor().hotSpot(), t.hotSpot);
            EXPECT_FALSE(view->cursor().pixmap().isNull());
        }
    }
    app.SetCurrentTool("Rectangle", 1);
    Drag(100, 700, 200, 600);
    app.SetCurrentTool("Hand", 1);
    // The pointer rests there, moving as a hand does: while a worker records the page the cursor
    // stays as it was and the next move asks again. The shape it comes to, or the last one shown.
    const auto over = [&](float x, float y, Qt::CursorShape expected) {
        vtest::WaitUntil([&] {
            Mouse(QEvent::MouseMove, At(x, y), Qt::NoButton, Qt::NoModifier);
            return view->cursor().shape() == expected;
        });
        return view->cursor().shape();
    };
    Click(150, 650);
    EXPECT_EQ(over(200, 650, Qt::SizeHorCursor), Qt::SizeHorCursor); // the right edge's middle handle
    EXPECT_EQ(over(150, 600, Qt::SizeVerCursor), Qt::SizeVerCursor);
    EXPECT_EQ(over(200, 700, Qt::SizeBDiagCursor), Qt::SizeBDiagCursor);
    EXPECT_EQ(over(150, 650, Qt::SizeAllCursor), Qt::SizeAllCursor);
    Click(400, 300); // nothing selected: an arrow over the annotation
    EXPECT_EQ(over(150, 650, Qt::ArrowCursor), Qt::ArrowCursor);
}

TEST_F(AnnotPolyTools, AToolChosenForOneFigureLeavesItSelectedUnderHand)
{
    const struct {
        const char* tool;
        const char* selName;
        bool clicks; // a figure of clicks, else a drag
    } cases[] = {{"Rectangle", "Annot_Rect", false},
                 {"Line", "Annot_Line", false},
                 {"Polygon", "Annot_Polygon", true},
                 {"Polyline", "Annot_Polyline", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        Start({kLetter});
        ASSERT_EQ(app.SetCurrentTool(c.tool, 0), 1);
        if (c.clicks) {
            ClickAt(100, 500);
            ClickAt(200, 500);
            DoubleClickAt(200, 600);
        } else {
            Drag(100, 500, 200, 600);
        }
        EXPECT_STREQ(app.GetCurrentTool()->GetName(), "Hand");
        EXPECT_EQ(SelectedName(), QString::fromLatin1(c.selName));
        EXPECT_EQ(Shapes().size(), 1u);
        TearDown();
    }
}

// A line let go over the next page is finished on the page it was started on, ending where the
// pointer was let go: one undo step, the document modified, nothing on the other page and the
// tool ready for the next line.
TEST_F(AnnotTools, ALineReleasedOverAnotherPageIsFinishedOnThePageItStarted)
{
    Start({kLetter, kLetter});
    ASSERT_EQ(app.SetCurrentTool("Line", 1), 1);
    view->SetZoomMode(1, 0.25f); // both pages in the view
    QCoreApplication::processEvents();
    const CPoint next = Page(1)->PageToDevice(PdfPointF{300, 600});
    ASSERT_GT(next.y, At(300, 100).y());
    DragPixels(At(300, 100), QPoint(next.x, next.y));
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(Read([&] { return List(1)->GetCount(); }), 0);
    const auto v = VerticesOf(Shapes()[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].y, 100, 4.0);
    EXPECT_LT(v[1].y, 0); // below page 1's bottom edge, in its own space
    EXPECT_EQ(doc->GetUndoManager()->GetCount(), 1);
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(SelectedName(), QStringLiteral("Annot_Line"));
    EXPECT_FALSE(app.GetCurrentTool()->IsCapturing());

    // The next drag on the first page makes a second line.
    Drag(100, 300, 200, 300);
    EXPECT_EQ(Shapes().size(), 2u);
    doc->GetUndoManager()->Undo();
    doc->GetUndoManager()->Undo();
    EXPECT_TRUE(Shapes().empty());
}

TEST_F(AnnotTools, LineEndingsAreWrittenDrawnUndoneAndGivenToTheNextLine)
{
    Start({kLetter});
    app.SetCurrentTool("Line", 1);
    Drag(100, 500, 300, 500);
    const QString plain = SaveAs("plain.pdf");
    IPdfEngineAnnot* line = Shapes().at(0); // a save binds the document to the written file
    CAnnotHandler* handler = app.FindAnnotHandler(QStringLiteral("Annot"), line);
    ASSERT_NE(handler, nullptr);
    const int position = doc->GetUndoManager()->GetPosition();

    handler->SetLineEndings(Page(0), line, kPdfLineEndNone, kPdfLineEndCount); // no such style
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position);
    handler->SetLineEndings(Page(0), line, kPdfLineEndCircle, kPdfLineEndClosedArrow);
    EXPECT_EQ(doc->GetUndoManager()->GetPosition(), position + 1);
    EXPECT_EQ(doc->IsModified(), 1);
    const QString arrow = SaveAs("arrow.pdf");
    EXPECT_TRUE(QpdfCheckOk(arrow));
    const QpdfView file(arrow);
    QJsonArray ends;
    for (const QString& ref : file.AnnotRefs(0))
        if (file.Object(ref).value("/Subtype").toString() == "/Line")
            ends = file.Object(ref).value("/LE").toArray();
    EXPECT_EQ(ends, QJsonArray({"/Circle", "/ClosedArrow"}));
    // The ends are drawn: the page differs from the plain line's where the ends are.
    const auto draw = [&](const QString& pdf) {
        const QString png = pdf + ".png";
        EXPECT_EQ(vtest::RunTool("mutool", {"draw", "-r", "72", "-o", png, pdf, "1"}).exitCode, 0);
        return QImage(png);
    };
    const QImage a = draw(plain), b = draw(arrow);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a.copy(90, 792 - 510, 20, 20), b.copy(90, 792 - 510, 20, 20));   // the circle
    EXPECT_NE(a.copy(290, 792 - 510, 20, 20), b.copy(290, 792 - 510, 20, 20)); // the arrow head

    // The next line takes the same ends; undo brings the plain ends back.
    line = Shapes().at(0);
    Drag(100, 400, 300, 400);
    ASSERT_EQ(Shapes().size(), 2u);
    int start = -1, end = -1;
    ASSERT_TRUE(Read([&] { return Shapes().back()->GetLineEndings(&start, &end); }));
    EXPECT_EQ(start, kPdfLineEndCircle);
    EXPECT_EQ(end, kPdfLineEndClosedArrow);
    doc->GetUndoManager()->Undo();
    doc->GetUndoManager()->Undo();
    ASSERT_EQ(Shapes().size(), 1u);
    ASSERT_TRUE(Read([&] { return line->GetLineEndings(&start, &end); }));
    EXPECT_EQ(start, kPdfLineEndNone);
    EXPECT_EQ(end, kPdfLineEndNone);
    AnnotSettingRecord* record = CAnnotSettings::Instance()->GetRecord(kPdfAnnotLine);
    record->lineStartStyle = record->lineEndStyle = kPdfLineEndNone; // the stored defaults again
    CAnnotSettings::Instance()->Save(kPdfAnnotLine);
}

} // namespace
