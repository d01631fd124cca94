// The content selection of the touch-up tool: paragraphs, images and paths gathered by a rubber
// band or Ctrl+click and moved or deleted together as one undo step. Positions are read from the
// saved file with pdftotext and mutool's trace of the drawing.

#include "EditTestSupport.h"
#include "tests/common/PdfWords.h"

#include "app/Language.h"
#include "edit/ContentSelection.h"
#include "edit/PageObjSelItem.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "platform/ScrollBarCodes.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolTip>
#include <functional>

using namespace edittest;

namespace {

double WordTop(const QString& file, const QString& word)
{
    const auto w = vtest::FindPdfWord(vtest::PdfWords(file), word);
    return w ? w->yMin : -1;
}

// The image's drawn box in the trace (72 dpi, y downwards): left, top, width and height.
QRectF ImageBox(const QString& file)
{
    const QString trace = vtest::RunTool("mutool", {"draw", "-F", "trace", "-o", "-", file, "1"}).out;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<fill_image[^>]*transform=\"([-\\d.]+) [-\\d.]+ [-\\d.]+ ([-\\d.]+) "
                                          "([-\\d.]+) ([-\\d.]+)\""))
            .match(trace);
    return m.hasMatch() ? QRectF(m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(1).toDouble(),
                                 m.captured(2).toDouble())
                        : QRectF();
}

class ContentSelection : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        StartMixed();
    }
    void Band(float x0, float y0, float x1, float y1) { Drag(At(x0, y0), At(x1, y1)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view, key, mods);
        QCoreApplication::processEvents();
    }
};

TEST_F(ContentSelection, BandAroundTwoParagraphsAndAnImageMovesThemTogetherInOneStep)
{
    const QString before = SaveAs("before.pdf");
    const double upper = WordTop(before, "Upper"), lower = WordTop(before, "Lower");
    const QPointF image = ImageOrigin(before);
    ASSERT_GT(upper, 0);
    ASSERT_EQ(image, QPointF(150, 260));

    Band(5, 395, 295, 60);
    EXPECT_EQ(tool->GetContentSelection()->Count(), 3);
    const int steps = UndoCount();
    Key(Qt::Key_Up);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "MoveMulti");
    const QString moved = SaveAs("moved.pdf");
    EXPECT_NEAR(WordTop(moved, "Upper"), upper - 1, 0.05);
    EXPECT_NEAR(WordTop(moved, "Lower"), lower - 1, 0.05);
    EXPECT_EQ(ImageOrigin(moved), QPointF(150, 259));
    EXPECT_TRUE(doctest::QpdfCheckOk(moved));

    doc->GetUndoManager()->Undo();
    QCoreApplication::processEvents();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_NEAR(WordTop(undone, "Upper"), upper, 0.05);
    EXPECT_NEAR(WordTop(undone, "Lower"), lower, 0.05);
    EXPECT_EQ(ImageOrigin(undone), QPointF(150, 260));
}

TEST_F(ContentSelection, OnlyWhatABandCoversWhollyJoins)
{
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        int expected;
    };
    const Case cases[] = {
        {"both paragraphs", 5, 320, 120, 190, 2},
        {"half of the upper paragraph", 5, 320, 40, 290, 0},
        {"the image only", 140, 150, 240, 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool->GetContentSelection()->Clear();
        Band(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(tool->GetContentSelection()->Count(), c.expected);
    }
}

TEST_F(ContentSelection, ABandTooSmallSelectsNothingAndIsDropped)
{
    // Eight pixels wide: nothing, and no band is left behind to hold on to the wheel.
    const QPoint from = At(5, 395);
    Drag(from, from + QPoint(8, 300));
    EXPECT_TRUE(tool->GetContentSelection()->IsEmpty());
    EXPECT_EQ(tool->IsCapturing(), 0);
    EXPECT_EQ(tool->OnMouseWheel(view->GetPage(0), 0, 120, from), 0);
}

// The frames and corner handles are filled spans (thousands of entries are drawn at every paint);
// they must cover the pixels a one-pixel pen outline and a white-filled handle would, at an offset
// (a drag) and under a clip that cuts through the frames.
// What `paint` draws over grey through a painter clipped to `clip` (none when empty), into a
// picture in memory or, as some paint devices are, through a pixmap.
QImage OnGrey(QSize size, const QRegion& clip, const std::function<void(QPainter&)>& paint, bool pixmap = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPixmap through = pixmap ? QPixmap::fromImage(image) : QPixmap();
    {
        QPainter p;
        if (pixmap)
            p.begin(&through);
        else
            p.begin(&image);
        if (!clip.isEmpty())
            p.setClipRegion(clip);
        paint(p);
    }
    return pixmap ? through.toImage().convertToFormat(QImage::Format_RGB32) : image;
}

// The selection's frames as Draw paints them, and as they should be: an outline and four handles
// round each entry's rectangle as the page is now.
QImage DrawnFrames(const CContentSelection& selection, CBrxEdtPage* page, QSize size, CPoint offset,
                   const QRegion& clip, bool pixmap = false)
{
    return OnGrey(
        size, clip, [&](QPainter& p) { selection.Draw(page, &p, offset); }, pixmap);
}

QImage ExpectedFrames(const CContentSelection& selection, CBrxEdtPage* page, QSize size, CPoint offset,
                      const QRegion& clip)
{
    // Where the entries are, read apart from what the paint kept, as a user's click reads the page
    // (pages may be recording meanwhile): with the recordings called off.
    const RecordingsCalledOff off(page->GetEnginePage()->GetDocument());
    return OnGrey(size, clip, [&](QPainter& p) {
        p.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 1));
        for (const CContentSelection::Entry& e : selection.Entries()) {
            CRect r = selection.EntryRect(page, e);
            if (r.IsRectEmpty())
                continue;
            r.OffsetRect(offset.x, offset.y);
            const QRect f = QRect(r.left, r.top, r.Width(), r.Height()).adjusted(-2, -2, 2, 2);
            p.setBrush(Qt::NoBrush);
            p.drawRect(f);
            p.setBrush(Qt::white);
            for (const QPoint corner : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()})
                p.drawRect(QRect(corner.x() - 3, corner.y() - 3, 6, 6));
        }
    });
}

TEST_F(ContentSelection, FramesDrawThePixelsOfAnOutlineWithHandles)
{
    Band(5, 395, 295, 60);
    const std::shared_ptr<CContentSelection> selection = tool->GetContentSelection();
    ASSERT_EQ(selection->Count(), 3);
    CBrxEdtPage* page = view->GetPage(0);
    {
        const RecordingsCalledOff off(page->GetEnginePage()->GetDocument());
        for (const CContentSelection::Entry& e : selection->Entries())
            ASSERT_FALSE(selection->EntryRect(page, e).IsRectEmpty());
    }
    struct Case {
        const char* name;
        CPoint offset;
        QRegion clip; // empty: none
        bool pixmap = false;
    };
    const int y = At(0, 200).y();
    const Case cases[] = {
        {"whole", CPoint(0, 0), QRegion()},
        {"dragged", CPoint(7, -3), QRegion()},
        {"clipped through the frames", CPoint(0, 0), QRegion(0, 0, view->width(), y)},
        {"clipped to two bands", CPoint(0, 0),
         QRegion(0, 0, view->width(), y) + QRegion(0, y + 25, view->width(), view->height())},
        {"through a pixmap", CPoint(0, 0), QRegion(0, 0, view->width(), y), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = ExpectedFrames(*selection, page, view->size(), c.offset, c.clip);
        EXPECT_NE(expected, OnGrey(view->size(), QRegion(), [](QPainter&) {})) << "nothing drawn";
        EXPECT_EQ(DrawnFrames(*selection, page, view->size(), c.offset, c.clip, c.pixmap), expected);
    }
}

// The frames are worked out once and kept for later paints: every change made around the
// selection (an undo, the zoom, the scroll) still moves them to where the entries are.
TEST_F(ContentSelection, FramesFollowEveryChangeAroundTheSelection)
{
    Band(5, 395, 295, 60);
    const std::shared_ptr<CContentSelection> selection = tool->GetContentSelection();
    ASSERT_EQ(selection->Count(), 3);
    CBrxEdtPage* page = view->GetPage(0);
    QImage last = DrawnFrames(*selection, page, view->size(), CPoint(), QRegion());
    ASSERT_EQ(last, ExpectedFrames(*selection, page, view->size(), CPoint(), QRegion()));
    // The undo is drawn at once, while the page's paragraphs are still to be read again.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nudged", [&] { Key(Qt::Key_Right, Qt::ShiftModifier); }},
        {"the nudge undone", [&] { doc->GetUndoManager()->Undo(); }},
        {"zoomed", [&] { view->SetZoomMode(1, 1.5f); }},
        {"scrolled", [&] { view->OnVScroll(SB_LINEDOWN, 0); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        QCoreApplication::processEvents();
        change();
        ASSERT_EQ(selection->Count(), 3) << "the selection stays";
        const QImage drawn = DrawnFrames(*selection, page, view->size(), CPoint(), QRegion());
        EXPECT_NE(drawn, last) << "the frames did not move";
        EXPECT_EQ(drawn, ExpectedFrames(*selection, page, view->size(), CPoint(), QRegion()));
        last = drawn;
    }
}

// A click on text that an image or path shares picks the smaller of the two: a path or image drawn
// after the paragraph, or a path lying inside its box, is picked where it covers the text when it
// is smaller than the paragraph; a background drawn before it, and a frame around it (a plot's
// frame around its labels), leave the click to the text.
class PickingAboveText : public EditFixture {
protected:
    // A three-line paragraph over a grey background, then `above` drawn after it.
    void StartWith(const QByteArray& above)
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool"))
            GTEST_SKIP() << "mutool is needed";
        const QString file = dir.filePath("layers.pdf");
        ASSERT_TRUE(MakePdfFromPage(file, "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                                          "0.9 g 10 150 280 140 re f\n"
                                          "0 g BT /F1 12 Tf 14 TL 20 250 Td (First line of the text) Tj T* "
                                          "(Second line of the text) Tj T* (Third line of it) Tj ET\n" +
                                              above));
        StartFile(file);
    }
    // The kind of the one selected page object, or 0 with none.
    int SelectedObjectKind()
    {
        if (doc->GetSelectionCount() != 1 || !CPageObjSelItem::IsPageObjEntry(doc->GetSelectionItem(0)))
            return 0;
        return static_cast<IPdfEnginePageObject*>(doc->GetSelectionItem(0)->GetObject())->GetType();
    }
};

// The paragraph's box: about x 20-150, y 220-259 (baselines 250, 236, 222).
TEST_F(PickingAboveText, AFrameDrawnAfterTheTextIsPickedWhereItCoversIt)
{
    StartWith("0 G 1 w 40 232 50 20 re S\n");
    if (IsSkipped() || HasFatalFailure())
        return;
    Click(At(60, 239));
    EXPECT_EQ(SelectedObjectKind(), kPdfObjectPath);
    EXPECT_FALSE(Session()->IsEntered());
    // Beside the frame the text takes the click.
    Click(At(25, 225));
    EXPECT_EQ(SelectedObjectKind(), 0);
    EXPECT_TRUE(Session()->IsEntered());
}

TEST_F(PickingAboveText, TheBackgroundBelowTheTextLeavesTheClickToTheText)
{
    StartWith("");
    if (IsSkipped() || HasFatalFailure())
        return;
    Click(At(60, 239));
    EXPECT_EQ(SelectedObjectKind(), 0);
    EXPECT_TRUE(Session()->IsEntered());
    // Off the text the background is picked.
    Click(At(200, 170));
    EXPECT_EQ(SelectedObjectKind(), kPdfObjectPath);
}

TEST_F(PickingAboveText, AFrameAroundTheTextLeavesTheClickToTheText)
{
    // A plot's frame around the whole figure and a box just around the paragraph, both drawn after
    // the text: each is larger than the paragraph, so the text is entered.
    StartWith("0 G 1 w 12 152 276 136 re S\n0 G 0.5 w 19 218 133 43 re S\n");
    if (IsSkipped() || HasFatalFailure())
        return;
    Click(At(60, 239));
    EXPECT_EQ(SelectedObjectKind(), 0);
    EXPECT_TRUE(Session()->IsEntered());
    // Away from the text the frame is picked.
    Click(At(200, 155));
    EXPECT_EQ(SelectedObjectKind(), kPdfObjectPath);
    EXPECT_FALSE(Session()->IsEntered());
}

TEST_F(PickingAboveText, APathUnderTheTextInsideItsBoxIsPicked)
{
    // A yellow mark under the first line, drawn before the text: inside the paragraph's box and
    // smaller than it.
    PDF_LoadSDK();
    if (!vtest::HaveTool("mutool"))
        GTEST_SKIP() << "mutool is needed";
    const QString file = dir.filePath("marked.pdf");
    ASSERT_TRUE(MakePdfFromPage(file, "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                                      "1 1 0 rg 40 247 40 10 re f\n"
                                      "0 g BT /F1 12 Tf 14 TL 20 250 Td (First line of the text) Tj T* "
                                      "(Second line of the text) Tj T* (Third line of it) Tj ET\n"));
    StartFile(file);
    Click(At(60, 252));
    EXPECT_EQ(SelectedObjectKind(), kPdfObjectPath);
    EXPECT_FALSE(Session()->IsEntered());
    // Beside the mark the text takes the click.
    Click(At(120, 239));
    EXPECT_EQ(SelectedObjectKind(), 0);
    EXPECT_TRUE(Session()->IsEntered());
}

TEST_F(ContentSelection, CtrlClickGathersAndDeleteRemovesTogether)
{
    Click(At(30, 304), Qt::ControlModifier);
    Click(At(190, 120), Qt::ControlModifier);
    EXPECT_EQ(tool->GetContentSelection()->Count(), 2);
    // A second Ctrl+click takes an entry out again.
    Click(At(190, 120), Qt::ControlModifier);
    EXPECT_EQ(tool->GetContentSelection()->Count(), 1);
    Click(At(190, 120), Qt::ControlModifier);
    const int steps = UndoCount();
    Key(Qt::Key_Delete);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Delete Selected Content");
    const QString deleted = SaveAs("deleted.pdf");
    EXPECT_EQ(vtest::RunTool("pdftotext", {deleted, "-"}).out.simplified(), "Lower text");
    EXPECT_EQ(ImageOrigin(deleted), QPointF(-1, -1));
    doc->GetUndoManager()->Undo();
    QCoreApplication::processEvents();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_EQ(vtest::RunTool("pdftotext", {undone, "-"}).out.simplified(), "Upper text Lower text");
    EXPECT_EQ(ImageOrigin(undone), QPointF(150, 260));
}

TEST_F(ContentSelection, DraggingTheSelectionByItsFrameMovesEveryEntry)
{
    Band(5, 320, 120, 190);
    ASSERT_EQ(tool->GetContentSelection()->Count(), 2);
    const QString before = SaveAs("before.pdf");
    // Press on the frame band just left of "Lower text", drag 20 points right and 10 down.
    Drag(At(17, 204), At(37, 194));
    EXPECT_EQ(LastUndoName(), "MoveMulti");
    const QString moved = SaveAs("moved.pdf");
    EXPECT_NEAR(WordTop(moved, "Upper"), WordTop(before, "Upper") + 10, 0.6);
    EXPECT_NEAR(WordTop(moved, "Lower"), WordTop(before, "Lower") + 10, 0.6);
}

// Keys while a picture or shape is selected either act on it or say why they do not: typing tells
// that it goes only into text, beside the object, and changes nothing; the arrows still move it.
TEST_F(ContentSelection, TypingOnASelectedObjectSaysWhyItChangesNothing)
{
    Click(At(190, 120)); // selects the image
    ASSERT_EQ(tool->SelectedObjects(view->GetPage(0)).size(), 1u);
    const int steps = UndoCount();
    const auto hideTip = [] {
        QToolTip::hideText();
        ASSERT_TRUE(vtest::WaitUntil([] { return !QToolTip::isVisible(); }));
    };
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Return, Qt::Key_Backspace}) {
        hideTip();
        Key(key);
        EXPECT_TRUE(QToolTip::isVisible()) << key;
        EXPECT_EQ(QToolTip::text(), LoadLangString("VorelPDF", IDS_OBJECT_TYPING_HINT)) << key;
        EXPECT_EQ(UndoCount(), steps) << key;
    }
    EXPECT_EQ(tool->SelectedObjects(view->GetPage(0)).size(), 1u);
    Key(Qt::Key_Right);
    EXPECT_EQ(UndoCount(), steps + 1);
    // With nothing selected a letter says nothing.
    Key(Qt::Key_Escape);
    hideTip();
    Key(Qt::Key_A);
    EXPECT_FALSE(QToolTip::isVisible());
}

// A selected image has handles on its sides too: a side's handle moves that side alone. Shift with
// an arrow nudges one point, as the arrow alone does.
TEST_F(ContentSelection, SideHandlesMoveOneSideAndShiftNudgesOnePoint)
{
    Click(At(190, 120)); // selects the image (150, 100) 80 x 40
    const int steps = UndoCount();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(UndoCount(), steps + 2);
    Drag(At(231, 121), At(251, 121)); // the right side's handle, 20 points right
    EXPECT_EQ(UndoCount(), steps + 3);
    const QRectF wider = ImageBox(SaveAs("wider.pdf"));
    EXPECT_NEAR(wider.x(), 151, 0.6);
    EXPECT_NEAR(wider.y(), 259, 0.6);
    EXPECT_NEAR(wider.width(), 100, 0.6);
    EXPECT_NEAR(wider.height(), 40, 0.6);
    Click(At(190, 120));
    Drag(At(201, 141), At(201, 151)); // the top side's handle, 10 points up
    EXPECT_EQ(UndoCount(), steps + 4);
    const QRectF taller = ImageBox(SaveAs("taller.pdf"));
    EXPECT_NEAR(taller.width(), 100, 0.6);
    EXPECT_NEAR(taller.height(), 50, 0.6);
    EXPECT_NEAR(taller.y() + taller.height(), 299, 0.6) << "the bottom side stays";
}

// A selected image moves one point a key, each key one undo step: the arrows each way, Page Up
// and Page Down both down (trace space: y grows downwards, so down is +1).
TEST_F(ContentSelection, NudgeKeysMoveASelectedImageByTheirTable)
{
    const struct {
        Qt::Key key;
        QPointF move;
    } nudges[] = {{Qt::Key_Left, {-1, 0}}, {Qt::Key_Right, {1, 0}},  {Qt::Key_Up, {0, -1}},
                  {Qt::Key_Down, {0, 1}},  {Qt::Key_PageUp, {0, 1}}, {Qt::Key_PageDown, {0, 1}}};
    QPointF at = ImageOrigin(SaveAs("start.pdf"));
    ASSERT_EQ(at, QPointF(150, 260));
    for (const auto& n : nudges) {
        Click(At(190, 120)); // selects the image (150, 100) 80 x 40 again after the save
        const int steps = UndoCount();
        Key(n.key);
        EXPECT_EQ(UndoCount(), steps + 1) << n.key;
        const QPointF moved = ImageOrigin(SaveAs("nudged.pdf"));
        EXPECT_EQ(moved - at, n.move) << n.key;
        at = moved;
    }
}

// With the touch-up tool current every key stops at the tool, used or not (none scrolls the view
// under an edit), except a key that types (its text reaches the tool), a Ctrl combination (the
// program's commands) and Esc with nothing to drop (the view's way out of full screen).
class TouchUpKeys : public EditFixture {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view, key, mods);
        QCoreApplication::processEvents();
    }
    QScrollBar* VerticalBar() const
    {
        for (QScrollBar* bar : view->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Vertical)
                return bar;
        return nullptr;
    }
};

TEST_F(TouchUpKeys, EveryKeyStopsAtTheToolButTypingCommandsAndEsc)
{
    Start({{"First page"}, {"Second page"}, {"Third page"}});
    const struct {
        UINT key, flags;
        int taken;
    } keys[] = {
        {VK_NEXT, 0, 1},   {VK_PRIOR, 0, 1},     {VK_HOME, 0, 1},      {VK_END, 0, 1},       {VK_DOWN, 0, 1},
        {VK_SPACE, 0, 1},  {VK_TAB, 0, 1},       {VK_F11, 0, 1},       {'A', 0, 0},          {'5', MK_SHIFT, 0},
        {VK_ESCAPE, 0, 0}, {'P', MK_CONTROL, 0}, {'S', MK_CONTROL, 0}, {'Z', MK_CONTROL, 0},
    };
    for (const auto& k : keys)
        EXPECT_EQ(tool->OnKeyDown(k.key, k.flags), k.taken) << k.key << " " << k.flags;

    QScrollBar* bar = VerticalBar();
    ASSERT_TRUE(bar && bar->maximum() > 0);
    const int top = bar->value();
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End, Qt::Key_Space}) {
        Key(key);
        EXPECT_EQ(bar->value(), top) << key;
    }
    // The same key under the hand tool does scroll.
    ASSERT_EQ(app.SetCurrentTool("Hand", 1), 1);
    Key(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), top);
}

TEST_F(TouchUpKeys, HomeAndEndMoveACaretAndLeaveARangeAlone)
{
    const QString line = QStringLiteral("Alpha beta gamma");
    Start({{line}});
    SelectText("beta");
    const int caret = Session()->Caret(), anchor = Session()->SelectionStart();
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End}) {
        Key(key);
        EXPECT_EQ(std::make_pair(Session()->Caret(), Session()->SelectionStart()), std::make_pair(caret, anchor))
            << key;
    }
    // Shift with them still stretches the range.
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Session()->SelectionStart(), anchor);
    EXPECT_EQ(Session()->Caret(), int(line.size()));
    // With a caret they go to the line's ends, and typing still reaches the text.
    Key(Qt::Key_Left);
    ASSERT_FALSE(Session()->HasRange());
    Key(Qt::Key_Home);
    EXPECT_EQ(Session()->Caret(), 0);
    Type("X");
    EXPECT_EQ(Session()->Caret(), 1);
    Key(Qt::Key_End);
    EXPECT_EQ(Session()->Caret(), int(line.size()) + 1);
    EXPECT_FALSE(Session()->HasRange());
}

} // namespace

namespace {

// Text that leans on state set before it: a red 14-point title whose colour and font the next text
// object inherits (its word gap set by position, as TeX does), a caption drawn white inside a dark
// box, and a paragraph an opaque yellow box covers.
bool MakeInheritingPdf(const QString& path)
{
    return MakePdfFromPage(path, "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                                 "BT 1 0 0 rg /F1 14 Tf 20 350 Td (Red title) Tj ET\n"
                                 "BT 20 320 Td [(Inherits)-900(red)] TJ ET\n"
                                 "0 0 0.4 rg 10 240 200 40 re f\n"
                                 "BT 1 g 20 255 Td (White caption) Tj ET\n"
                                 "0 g BT /F1 12 Tf 20 150 Td (Under the box) Tj ET\n"
                                 "1 1 0 rg 10 140 150 30 re f\n");
}

QImage Drawn(const QString& pdf, const QString& png) { return MutoolDrawn(pdf, png); }

// Pixels of `moved` unlike `original` one pixel higher.
int DiffOnePixelUp(const QImage& original, const QImage& moved)
{
    if (original.size() != moved.size())
        return -1;
    int n = 0;
    for (int y = 1; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            n += original.pixel(x, y) != moved.pixel(x, y - 1);
    return n;
}

class ContentStateSelection : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "mutool and pdftotext are needed";
        ASSERT_TRUE(MakeInheritingPdf(dir.filePath("inherit.pdf")));
        StartFile(dir.filePath("inherit.pdf"));
    }
    void Key(Qt::Key key)
    {
        QTest::keyClick(view, key);
        QCoreApplication::processEvents();
    }
    void Undo()
    {
        doc->GetUndoManager()->Undo();
        QCoreApplication::processEvents();
    }
};

} // namespace

// Select All, Up: every piece of text keeps its colour, font and place on its line (the page is the
// same one point higher); Undo gives back the page pixel for pixel, as one step.
TEST_F(ContentStateSelection, SelectAllUpUndoKeepsEveryPixel)
{
    const QImage original = Drawn(SaveAs("before.pdf"), dir.filePath("before.png"));
    ASSERT_EQ(tool->SelectAll(view->GetPage(0)), 1);
    EXPECT_EQ(tool->GetContentSelection()->Count(), 6); // four paragraphs, two boxes
    const int steps = UndoCount();
    Key(Qt::Key_Up);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(DiffOnePixelUp(original, Drawn(SaveAs("up.pdf"), dir.filePath("up.png"))), 0);
    Key(Qt::Key_Up); // the selection still holds every entry after the move
    EXPECT_EQ(UndoCount(), steps + 2);
    Undo();
    Undo();
    EXPECT_EQ(Drawn(SaveAs("undone.pdf"), dir.filePath("undone.png")), original);
    EXPECT_TRUE(doctest::QpdfCheckOk(dir.filePath("undone.pdf")));
}

// Deleting the covered paragraph and undoing it puts the text back under the box, and deleting the
// title leaves the text after it red and in its font.
TEST_F(ContentStateSelection, DeleteAndUndoKeepDrawingOrderAndInheritedState)
{
    const QImage original = Drawn(SaveAs("before.pdf"), dir.filePath("before.png"));
    for (const auto& [x, y] : {std::pair{30.0f, 354.0f}, std::pair{30.0f, 153.0f}}) {
        Click(At(x, y), Qt::ControlModifier);
        ASSERT_EQ(tool->GetContentSelection()->Count(), 1);
        Key(Qt::Key_Delete);
        const QString deleted = SaveAs("deleted.pdf");
        const QString text = vtest::RunTool("pdftotext", {deleted, "-"}).out;
        EXPECT_TRUE(text.contains("Inherits red") && text.contains("White caption"));
        const QImage after = Drawn(deleted, dir.filePath("deleted.png"));
        // What was not deleted draws as before: the inheriting line keeps its red and its size.
        const QRect kept(20, 400 - 335, 120, 20);
        for (int yy = kept.top(); yy <= kept.bottom(); ++yy)
            for (int xx = kept.left(); xx <= kept.right(); ++xx)
                ASSERT_EQ(after.pixel(xx, yy), original.pixel(xx, yy)) << xx << "," << yy;
        Undo();
        EXPECT_EQ(Drawn(SaveAs("undone.pdf"), dir.filePath("undone.png")), original);
    }
}
