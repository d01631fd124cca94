// The paragraph frames of the touch-up tool: drawn around every paragraph of the shown pages, blue
// with handles around the entered one; the band around that box moves the paragraph and a handle
// resizes it with the text flowing in the new width. Judged on the painted view and, after a save,
// with pdftotext's word boxes.

#include "EditTestSupport.h"
#include "tests/common/PdfWords.h"

#include "edit/ContentSelection.h"
#include "edit/ParagraphFrames.h"
#include "engine/PdfDocument.h"
#include "engine/PdfParagraph.h"

#include <QPaintEvent>
#include <QRegularExpression>

#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>

using namespace edittest;

namespace {

constexpr const char* kLongLine = "alpha beta gamma delta epsilon zeta";
const QStringList kLongWords = QString(kLongLine).split(' ');

// One long line at y 300 and "Lower text" at y 150 on a 300 x 400 page; a second page with one line.
bool MakeParagraphsPdf(const QString& path, const QString& dir)
{
    const QString first = dir + "/p1.txt", second = dir + "/p2.txt";
    QFile a(first), b(second);
    if (!a.open(QIODevice::WriteOnly) || !b.open(QIODevice::WriteOnly))
        return false;
    a.write(QStringLiteral("%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                           "BT /F1 12 Tf 20 300 Td (%1) Tj ET\n"
                           "BT /F1 12 Tf 20 150 Td (Lower text) Tj ET\n")
                .arg(kLongLine)
                .toLatin1());
    b.write("%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\nBT /F1 12 Tf 20 300 Td (Second page) Tj ET\n");
    a.close();
    b.close();
    return vtest::RunTool("mutool", {"create", "-o", path, first, second}).exitCode == 0;
}

struct WordBox {
    double xMin = -1, yMin = -1;
};

// Word boxes of the first page (points, y downwards from the page top).
std::map<QString, WordBox> Words(const QString& file)
{
    std::map<QString, WordBox> out;
    for (const vtest::PdfWord& w : vtest::PdfWords(file, {1, 1}))
        out[w.text] = WordBox{w.xMin, w.yMin};
    return out;
}

int LineCount(const std::map<QString, WordBox>& words, const QStringList& of)
{
    std::set<long> tops;
    for (const QString& w : of)
        if (auto it = words.find(w); it != words.end())
            tops.insert(std::lround(it->second.yMin));
    return int(tops.size());
}

class ParagraphFrames : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "mutool and pdftotext are needed";
        ASSERT_TRUE(MakeParagraphsPdf(dir.filePath("paras.pdf"), dir.path()));
        StartFile(dir.filePath("paras.pdf"));
        if (HasFatalFailure())
            return;
        host->resize(800, 1200); // the whole first page in view
        Settle();
    }
    // The frame of the paragraph holding `text`, in view pixels.
    CRect Frame(const QString& text, int pageIndex = 0)
    {
        CBrxEdtPage* page = view->GetPage(pageIndex);
        IPdfEngineStructAnalyser* analyser = tool->GetPageParagraphs()->For(page);
        if (!analyser) { // asked for now: read on a worker
            SettleTool();
            analyser = tool->GetPageParagraphs()->For(page);
        }
        for (int i = 0; analyser && i < analyser->GetParagraphCount(); ++i)
            if (analyser->GetParagraph(i)->GetText().contains(text))
                return paraframe::FrameRect(page, analyser->GetParagraph(i));
        ADD_FAILURE() << "no paragraph with " << text.toStdString();
        return CRect();
    }
    QColor PixelAt(int x, int y)
    {
        QCoreApplication::processEvents();
        return view->grab().toImage().pixelColor(x, y);
    }
    void Hover(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QCoreApplication::processEvents();
    }
    void Undo()
    {
        doc->GetUndoManager()->Undo();
        QCoreApplication::processEvents();
    }
    // Enters the long paragraph with a click in "gamma".
    void EnterLongParagraph()
    {
        const CRect f = Frame("alpha");
        Click(QPoint(f.left + f.Width() / 2, f.top + f.Height() / 2));
        ASSERT_TRUE(Session()->IsEntered());
    }
};

const QColor kGrey(125, 125, 125), kBlue(0, 0, 255);

TEST_F(ParagraphFrames, EveryShownParagraphIsFramedAndTheEnteredOneHasHandles)
{
    const CRect lower = Frame("Lower"), upper = Frame("alpha"), second = Frame("Second", 1);
    ASSERT_FALSE(lower.IsRectEmpty());
    ASSERT_FALSE(second.IsRectEmpty());
    // A point on each frame's upper edge, away from the handles.
    auto onEdge = [](const CRect& f) { return QPoint(f.left + f.Width() / 4, f.top); };
    EXPECT_EQ(PixelAt(onEdge(upper).x(), onEdge(upper).y()), kGrey);
    EXPECT_EQ(PixelAt(onEdge(lower).x(), onEdge(lower).y()), kGrey);
    CRect shown;
    view->GetPage(1)->GetDeviceRect(&shown);
    if (shown.bottom > 0 && second.top < view->height()) { // the second page is shown below the first
        EXPECT_EQ(PixelAt(onEdge(second).x(), onEdge(second).y()), kGrey);
    }

    // Under the pointer a frame turns blue, without handles.
    Hover(QPoint(lower.left + 3, lower.top + lower.Height() / 2));
    EXPECT_EQ(PixelAt(onEdge(lower).x(), onEdge(lower).y()), kBlue);
    EXPECT_NE(PixelAt(lower.right + 2, lower.bottom + 2), kBlue);

    EnterLongParagraph();
    Hover(At(150, 50)); // away from the text
    EXPECT_EQ(PixelAt(onEdge(upper).x(), onEdge(upper).y()), kBlue);
    // Handles: the lower right corner and the middle of the right edge are filled.
    EXPECT_EQ(PixelAt(upper.right + 2, upper.bottom + 2), kBlue);
    EXPECT_EQ(PixelAt(upper.right + 2, upper.top + upper.Height() / 2), kBlue);
    EXPECT_EQ(PixelAt(onEdge(lower).x(), onEdge(lower).y()), kGrey);

    // Another tool: no frames.
    ASSERT_EQ(app.SetCurrentTool("Hand", 1), 1);
    EXPECT_NE(PixelAt(onEdge(lower).x(), onEdge(lower).y()), kGrey);
    EXPECT_NE(PixelAt(upper.right + 2, upper.bottom + 2), kBlue);
}

// Choosing the tool reads no page on the window thread: each shown page's frames come once a
// worker has read it. A press before its page is read waits for it without the window waiting, and
// the keys typed meanwhile are applied after it in order: the caret lands where the press was, then
// types, moves and types again as the keys say; the saved file holds the text so typed.
TEST_F(ParagraphFrames, APressAndKeysBeforeThePageIsReadAreAppliedInOrderOnceItArrives)
{
    ASSERT_EQ(app.SetCurrentTool("Hand", 1), 1);
    tool->GetPageParagraphs()->Forget(doc.get()); // as a document just opened: nothing read
    ASSERT_EQ(app.SetCurrentTool("EditPara", 1), 1);
    // The workers' answers come through the event loop, which has not run since.
    EXPECT_TRUE(tool->GetPageParagraphs()->IsReading());
    EXPECT_FALSE(tool->GetPageParagraphs()->IsRead(view->GetPage(0)));

    // Between "al" and "pha" (12-point Helvetica: a 0.556 em, l 0.222 em).
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(20 + 0.778f * 12, 303));
    QTest::keyClicks(view, "Z");
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClicks(view, "Q");
    EXPECT_TRUE(tool->IsWaitingForPage());
    EXPECT_FALSE(Session()->IsEntered());

    SettleTool();
    ASSERT_TRUE(Session()->IsEntered());
    EXPECT_EQ(Session()->EnteredParagraph()->GetText(0, 12), "alZpQha beta");
    EXPECT_EQ(Session()->Caret(), 5);
    EXPECT_FALSE(Frame("Lower").IsRectEmpty());
    QTest::keyClick(view, Qt::Key_Escape);
    const QString saved = SaveAs("typed.pdf");
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", saved}).exitCode, 0);
    EXPECT_TRUE(vtest::RunTool("pdftotext", {saved, "-"})
                    .out.simplified()
                    .startsWith("alZpQha beta gamma delta epsilon zeta Lower text"));
}

TEST_F(ParagraphFrames, ACaretMoveRepaintsOnlyTheParagraph)
{
    EnterLongParagraph();
    Settle();
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    view->installEventFilter(&spy);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    view->removeEventFilter(&spy);
    CRect area = paraframe::PaintedArea(Frame("alpha"));
    ASSERT_FALSE(spy.painted.isEmpty());
    EXPECT_TRUE(QRegion(area.ToQt()).contains(spy.painted.boundingRect()))
        << "painted " << spy.painted.boundingRect().width() << "x" << spy.painted.boundingRect().height();
}

TEST_F(ParagraphFrames, DraggingTheBandMovesTheEnteredParagraphInOneStep)
{
    const auto before = Words(SaveAs("before.pdf"));
    EnterLongParagraph();
    const CRect f = Frame("alpha");
    const QPoint band(f.left + f.Width() / 4, f.top - 6); // above the text, away from the handles

    // A click on the band without a drag only places the caret.
    const int steps = UndoCount();
    Click(band);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_TRUE(Session()->IsEntered());
    const PdfPointF above = view->GetPage(0)->DeviceToPage(CPoint(band.x(), f.top + f.Height() / 2));
    EXPECT_EQ(Session()->Caret(), Session()->EnteredParagraph()->GetCharIndexAt(above.x, above.y));

    const QPoint to = band + QPoint(40, 30);
    Drag(band, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Move Text");
    EXPECT_TRUE(Session()->IsEntered());
    const PdfPointF a = view->GetPage(0)->DeviceToPage(CPoint(band.x(), band.y()));
    const PdfPointF b = view->GetPage(0)->DeviceToPage(CPoint(to.x(), to.y()));
    const auto moved = Words(SaveAs("moved.pdf"));
    for (const QString& w : kLongWords) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_NEAR(moved.at(w).xMin, before.at(w).xMin + (b.x - a.x), 0.05);
        EXPECT_NEAR(moved.at(w).yMin, before.at(w).yMin - (b.y - a.y), 0.05);
    }
    EXPECT_NEAR(moved.at("Lower").yMin, before.at("Lower").yMin, 0.01);

    Undo();
    const auto undone = Words(SaveAs("undone.pdf"));
    EXPECT_NEAR(undone.at("alpha").xMin, before.at("alpha").xMin, 0.05);
    EXPECT_NEAR(undone.at("alpha").yMin, before.at("alpha").yMin, 0.05);
}

TEST_F(ParagraphFrames, AHandleResizesTheBoxAndTheTextFlowsInIt)
{
    const QString beforeFile = SaveAs("before.pdf");
    const auto before = Words(beforeFile);
    ASSERT_EQ(LineCount(before, kLongWords), 1);
    struct Case {
        const char* name;
        int handle;
        double dxOfWidth; // the drag as a part of the box's width
        bool leftMoves;   // the box's left edge follows the drag
        int minLines;
    };
    const Case cases[] = {
        {"right edge to the middle", 3, -0.5, false, 2},
        {"left edge a third in", 7, 1.0 / 3, true, 2},
        // Narrower than "gamma": the word is wrapped inside and still reads as one.
        {"lower right corner to a fifth", 2, -0.8, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterLongParagraph();
        const CRect f = Frame("alpha");
        CRect handles[paraframe::kHandleCount];
        paraframe::HandleRects(f, handles);
        const QPoint from(handles[c.handle].CenterPoint().x, handles[c.handle].CenterPoint().y);
        const QPoint to = from + QPoint(int(f.Width() * c.dxOfWidth), 0);
        const int steps = UndoCount();
        Drag(from, to);
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(LastUndoName(), "Resize Text");
        ASSERT_NE(Session()->EnteredParagraph(), nullptr);
        EXPECT_EQ(Session()->EnteredParagraph()->GetText(), QString(kLongLine));
        const QString file = SaveAs(QStringLiteral("resized%1.pdf").arg(c.handle));
        const auto after = Words(file);
        EXPECT_GE(LineCount(after, kLongWords), c.minLines);
        // Every character is still there, in its order, and the paragraph reads as it did (a word
        // wrapped inside is one word).
        QString read = vtest::RunTool("pdftotext", {"-f", "1", "-l", "1", file, "-"}).out;
        EXPECT_EQ(read.remove(QRegularExpression("\\s")), QString(kLongLine).remove(' ') + "Lowertext");

        const PdfPointF a = view->GetPage(0)->DeviceToPage(CPoint(from.x(), from.y()));
        const PdfPointF b = view->GetPage(0)->DeviceToPage(CPoint(to.x(), to.y()));
        const double shift = c.leftMoves ? b.x - a.x : 0.0;
        EXPECT_NEAR(after.at("alpha").xMin, before.at("alpha").xMin + shift, 0.6);
        EXPECT_NEAR(after.at("alpha").yMin, before.at("alpha").yMin, 0.6);
        EXPECT_TRUE(doctest::QpdfCheckOk(file));

        Undo();
        const auto undone = Words(SaveAs("undone.pdf"));
        EXPECT_EQ(LineCount(undone, kLongWords), 1);
        EXPECT_NEAR(undone.at("alpha").xMin, before.at("alpha").xMin, 0.05);
    }
}

TEST_F(ParagraphFrames, AResizeNeverTurnsTheBoxInsideOut)
{
    EnterLongParagraph();
    const CRect f = Frame("alpha");
    CRect handles[paraframe::kHandleCount];
    paraframe::HandleRects(f, handles);
    PdfPointF before[4];
    Session()->EnteredParagraph()->GetBounds(before);
    // The right edge dragged far past the left one: the box keeps its left edge and some width.
    const QPoint from(handles[3].CenterPoint().x, handles[3].CenterPoint().y);
    Drag(from, from - QPoint(f.Width() * 2, 0));
    QCoreApplication::processEvents();
    IPdfEngineParagraph* para = Session()->EnteredParagraph();
    ASSERT_NE(para, nullptr);
    PdfPointF after[4];
    para->GetBounds(after);
    EXPECT_NEAR(after[0].x, before[0].x, 0.01);
    EXPECT_GT(after[1].x, after[0].x);
    EXPECT_LT(after[1].x - after[0].x, 10);
    EXPECT_EQ(para->GetText(), QString(kLongLine));
    Undo();
    Session()->EnteredParagraph()->GetBounds(after);
    EXPECT_NEAR(after[1].x, before[1].x, 0.01);
}

TEST_F(ParagraphFrames, EscDuringABoxDragLeavesTheParagraphAsItWas)
{
    EnterLongParagraph();
    const CRect f = Frame("alpha");
    CRect handles[paraframe::kHandleCount];
    paraframe::HandleRects(f, handles);
    const QPoint from(handles[3].CenterPoint().x, handles[3].CenterPoint().y);
    const QPoint to = from - QPoint(f.Width() / 2, 0);
    const int steps = UndoCount();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::keyClick(view, Qt::Key_X); // typed during the drag: not taken
    QTest::keyClick(view, Qt::Key_Escape);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoCount(), steps);
    ASSERT_TRUE(Session()->IsEntered());
    EXPECT_EQ(Session()->EnteredParagraph()->GetText(), QString(kLongLine));
    EXPECT_EQ(Frame("alpha"), f);
}

TEST_F(ParagraphFrames, ThePointerShowsWhatAPressThereDoes)
{
    EnterLongParagraph();
    const CRect f = Frame("alpha");
    CRect handles[paraframe::kHandleCount];
    paraframe::HandleRects(f, handles);
    auto centre = [&](int h) { return QPoint(handles[h].CenterPoint().x, handles[h].CenterPoint().y); };
    const struct {
        const char* name;
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {"inside the text", QPoint(f.left + f.Width() / 3, f.top + f.Height() / 2), Qt::IBeamCursor},
        {"on the band above", QPoint(f.left + f.Width() / 3, f.top - 8), Qt::SizeAllCursor},
        {"lower left handle", centre(0), Qt::SizeBDiagCursor},
        {"lower edge handle", centre(1), Qt::SizeVerCursor},
        {"right edge handle", centre(3), Qt::SizeHorCursor},
        {"upper left handle", centre(6), Qt::SizeFDiagCursor},
        {"far from the box", At(150, 60), Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(c.at);
        EXPECT_EQ(view->cursor().shape(), c.shape);
    }
}

// A move of the pointer never waits for the document: while another thread holds it (a page being
// recorded), the cursor stays as it was; once the document is free it shows what a press there does,
// without another move.
TEST_F(ParagraphFrames, APointerMovedWhileTheDocumentIsHeldKeepsItsCursorUntilItIsFree)
{
    const CRect f = Frame("alpha");
    Hover(At(150, 60));
    ASSERT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    std::promise<bool> held;
    std::promise<void> release;
    std::thread holder([&] {
        const DocumentHeldIfFree hold(engine);
        held.set_value(bool(hold));
        // Let go at the latest at the hang limit: a move that waited then fails below, not hangs.
        release.get_future().wait_for(std::chrono::milliseconds(vtest::kHangLimitMs));
    });
    ASSERT_TRUE(held.get_future().get());
    Hover(QPoint(f.left + f.Width() / 3, f.top + f.Height() / 2));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "the move waited for the document";
    release.set_value();
    holder.join();
    EXPECT_TRUE(vtest::WaitUntil([&] { return view->cursor().shape() == Qt::IBeamCursor; }));
}

// A press on the first letter, right inside the box's left edge, goes to the text: a drag from
// there selects the first word and never resizes the box. Handles lie outside the text.
TEST_F(ParagraphFrames, APressOnTheFirstLetterSelectsTextNotTheBox)
{
    EnterLongParagraph();
    const CRect f = Frame("alpha");
    CRect handles[paraframe::kHandleCount];
    paraframe::HandleRects(f, handles);
    for (const CRect& h : handles) {
        CRect overlap;
        EXPECT_FALSE(overlap.IntersectRect(h, f));
    }
    const int steps = UndoCount();
    Drag(QPoint(f.left + 1, f.top + f.Height() / 2), CharPoint(0, 5, 0.0f));
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(Frame("alpha"), f);
    ASSERT_TRUE(Session()->IsEntered());
    EXPECT_EQ(std::min(Session()->Caret(), Session()->SelectionStart()), 0);
    EXPECT_EQ(std::max(Session()->Caret(), Session()->SelectionStart()), 5);
    // The handle itself still resizes.
    const QPoint grip(handles[7].CenterPoint().x, handles[7].CenterPoint().y);
    Drag(grip, grip + QPoint(f.Width() / 3, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Resize Text");
}

TEST_F(ParagraphFrames, FramesFollowChangesOfThePage)
{
    const CRect was = Frame("Lower");
    auto greyOnTop = [&](const CRect& f) { return PixelAt(f.left + f.Width() / 4, f.top) == kGrey; };
    ASSERT_TRUE(greyOnTop(was));
    // The lower paragraph moved a point down as a content selection.
    Click(At(30, 154), Qt::ControlModifier);
    ASSERT_EQ(tool->GetContentSelection()->Count(), 1);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    tool->GetContentSelection()->Clear();
    // The editing goes to the other page, so the first is framed from its own reading.
    ASSERT_NE(Session()->AnalyserOn(view->GetPage(1)), nullptr);
    Settle();
    const CRect moved = Frame("Lower");
    EXPECT_GT(moved.top, was.top);
    EXPECT_TRUE(greyOnTop(moved));
    EXPECT_FALSE(greyOnTop(was));
    // Undone without the editing on the page: the frame goes back with the text.
    Undo();
    Settle();
    EXPECT_EQ(Frame("Lower"), was);
    EXPECT_TRUE(greyOnTop(was));
    EXPECT_FALSE(greyOnTop(moved));
}

// A page with a line of text and, right of it, a filled square (a path the tool can move).
class TouchUpHover : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool"))
            GTEST_SKIP() << "mutool is needed";
        const QString content = dir.filePath("page.txt"), pdf = dir.filePath("square.pdf");
        QFile f(content);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                "BT /F1 12 Tf 20 300 Td (Some words) Tj ET\n"
                "0 0 0 rg 200 40 60 40 re f\n");
        f.close();
        ASSERT_EQ(vtest::RunTool("mutool", {"create", "-o", pdf, content}).exitCode, 0);
        StartFile(pdf);
        if (HasFatalFailure())
            return;
        host->resize(800, 1200);
        Settle();
    }
    void MoveTo(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
};

// The first look at a page's objects parses the whole page: seconds on a heavy one. The pointer
// resting over a picture or path of a page whose paragraphs are not read yet shows only what is
// read (the arrow), asks for the page, and shows the move cursor once the page arrives, without
// another move.
TEST_F(TouchUpHover, APointerOverAnObjectOfAPageNotReadYetWaitsForItsReading)
{
    const QPoint square = At(230, 60);
    MoveTo(square);
    ASSERT_EQ(view->cursor().shape(), Qt::SizeAllCursor) << "the square of the page read can be moved";
    MoveTo(At(150, 200));
    ASSERT_EQ(view->cursor().shape(), Qt::ArrowCursor);

    // As after a change: the page is read again when next asked for, and nothing reads it now.
    tool->GetPageParagraphs()->Changed(doc.get(), {0});
    ASSERT_FALSE(tool->GetPageParagraphs()->IsRead(view->GetPage(0)));
    ASSERT_FALSE(tool->GetPageParagraphs()->IsReading());
    MoveTo(square);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "the page's objects were looked at before they were read";
    EXPECT_TRUE(tool->GetPageParagraphs()->IsReading());
    EXPECT_TRUE(vtest::WaitUntil([&] {
        QCoreApplication::processEvents();
        return view->cursor().shape() == Qt::SizeAllCursor;
    }));
}

} // namespace
