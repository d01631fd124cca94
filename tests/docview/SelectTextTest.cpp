// Text selection with the select-text tool and through the hand tool: drags over several pages,
// words, select all, the selection bar, the context menu's clearing rule and the copy permission.
#include "InputTestSupport.h"

#include "docview/HandTool.h"
#include "docview/PageRefresh.h"
#include "docview/selecttext/SelTextPane.h"
#include "docview/selecttext/SelectTextTool.h"
#include "engine/PdfDocument.h"
#include "engine/PdfParagraph.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/WorkerHoldingDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>

#include <future>
#include <thread>

using namespace inputtest;

namespace {

class SelectText : public InputFixture {
protected:
    CSelectTextTool* Tool() { return static_cast<CSelectTextTool*>(app.FindToolByName("SelectText")); }
    std::pair<int, int> Range(int page)
    {
        int s = -1, e = -1;
        view->GetPage(page)->GetTextSelection(&s, &e);
        return {s, e};
    }
    int CharCount(int page) { return view->GetPage(page)->GetTextPage()->GetCharCount(); }
    // The commands on a page's text selection, and the selected text asked for.
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Command> SelectionCommands(CBrxEdtPage* page)
    {
        return {
            {"copy", [=, this] { Tool()->Copy(page); }},
            {"clear", [=, this] { Tool()->OnSelectionCommand(page, ID_EDIT_CLEAR_ALL); }},
            {"translate", [=, this] { Tool()->OnSelectionCommand(page, ID_SELECTION_TRANSLATE); }},
            {"bookmark", [=, this] { Tool()->OnSelectionCommand(page, ID_SELECTION_BOOKMARK); }},
            {"highlight", [=, this] { Tool()->OnSelectionCommand(page, ID_SELECTION_HIGHLIGHT); }},
            {"selected text",
             [=] {
                 QString text;
                 page->GetSelectedText(&text);
                 EXPECT_TRUE(text.isEmpty());
             }},
        };
    }
};

const QList<QStringList> kThreePages{
    {QStringLiteral("Alpha first page")}, {QStringLiteral("Bravo middle page")}, {QStringLiteral("Charlie last page")}};

TEST_F(SelectText, ADragOverThreePagesSelectsTheMiddleWhollyAndCopiesAllOfIt)
{
    Open(kThreePages);
    view->SetZoomMode(1, 0.35f);
    Settle();
    ASSERT_NE(view->PageAtPoint(CharPoint(2, 0).x(), CharPoint(2, 0).y()), nullptr) << "all pages on screen";
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    ASSERT_STREQ(CurrentToolName(), "SelectText");

    const int from = IndexOf(0, QStringLiteral("first"));
    const int to = IndexOf(2, QStringLiteral("last"));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, CharPoint(0, from));
    const int lastOnFirst = CharCount(0) - 1;
    for (QPoint p : {CharPoint(0, lastOnFirst, 1.0f), CharPoint(1, 3), CharPoint(2, to, 1.0f)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, CharPoint(2, to, 1.0f));

    EXPECT_EQ(Range(0), std::make_pair(from, lastOnFirst));
    EXPECT_EQ(Range(1), std::make_pair(0, CharCount(1) - 1));
    EXPECT_EQ(Range(2), std::make_pair(0, to));
    // The tool chosen by the user shows no selection bar.
    EXPECT_EQ(Tool()->GetSelectionBar(), nullptr);

    view->SetCurrentPageIndex(2);
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first page\r\nBravo middle page\r\nCharlie l"));

    // A new press clears every page's selection; leaving the tool clears them too.
    Drag(CharPoint(1, 0), CharPoint(1, 4, 3.0f));
    EXPECT_EQ(Range(0), std::make_pair(-1, -1));
    EXPECT_EQ(Range(2), std::make_pair(-1, -1));
    EXPECT_EQ(Range(1), std::make_pair(0, 4));
    SendCommand(host.get(), ID_HAND_TOOL);
    EXPECT_EQ(Range(1), std::make_pair(-1, -1));
}

// A hover never reads a page's text itself (a heavy page's takes hundreds of milliseconds): while
// another thread holds the document the hand tool's hover finds no text, at once; the text is read
// aside once the document is free, and a later hover finds the word under the pointer.
TEST_F(SelectText, AHoverLeavesThePagesTextToAWorkerAndFindsItLater)
{
    Open({{QStringLiteral("Words to hover over")}});
    CBrxEdtPage* page = view->GetPage(0);
    const QPoint over = CharPoint(0, IndexOf(0, QStringLiteral("hover")) + 1);
    const CPoint at(over.x(), over.y());
    page->ReloadTextPage(); // read again when next asked for
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    std::promise<void> held, release;
    std::thread holder([&] {
        const DocumentHeldIfFree hold(engine);
        EXPECT_TRUE(hold);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_EQ(page->GetTextPageIfReady(), nullptr);
    EXPECT_FALSE(CHandTool::IsOverText(page, at));
    release.set_value();
    holder.join();
    // The document is free now, and still the hover does not read the text itself: the read aside
    // hands it over through the event loop.
    EXPECT_EQ(page->GetTextPageIfReady(), nullptr);
    EXPECT_TRUE(vtest::WaitUntil([&] { return CHandTool::IsOverText(page, at); }));
    ASSERT_NE(page->GetTextPageIfReady(), nullptr);
    EXPECT_EQ(page->GetTextPageIfReady(), page->GetTextPage()); // read once
}

// A press of the select-text tool never reads a page's text itself either: on a page whose text is
// not read yet, the press, the drag and the release (or a double click) wait for the text read
// aside, and are taken up in order once it is there, so the user's gesture selects what it went
// over. Asked while a worker holds the document: were the press to read the text, it would wait
// for that worker until its time-out and find the text read after.
TEST_F(SelectText, AGestureBeforeThePagesTextIsReadDoesNotWaitForItAndSelectsOnceItIsRead)
{
    // One page for each gesture, all in view.
    const QStringList words{QStringLiteral("Words to select here")};
    Open({words, words, words});
    view->SetZoomMode(1, 0.35f);
    Settle();
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    enum class Gesture { DragAndRelease, DragThenReleaseAfterTheRead, DoubleClick };
    for (Gesture gesture : {Gesture::DragAndRelease, Gesture::DragThenReleaseAfterTheRead, Gesture::DoubleClick}) {
        const int index = int(gesture);
        SCOPED_TRACE(index);
        const int from = IndexOf(index, QStringLiteral("to")), to = IndexOf(index, QStringLiteral("select")) + 5;
        const QPoint start = CharPoint(index, from), end = CharPoint(index, to);
        const QPoint inWord = CharPoint(index, IndexOf(index, QStringLiteral("select")) + 2);
        const QPoint below = end + QPoint(0, 12);
        ASSERT_EQ(view->PageAtPoint(end.x(), end.y()), view->GetPage(index));
        auto* page = view->GetPage(index);
        page->ReloadTextPage(); // read again when next asked for

        vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
        if (gesture == Gesture::DoubleClick) {
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start);
            QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, inWord);
        } else {
            // Over the words, then below them, off the text: the selection keeps what the drag
            // reached on its way.
            for (QPoint p : {end, below}) {
                QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view, &move);
            }
            if (gesture == Gesture::DragAndRelease)
                QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, below);
        }
        EXPECT_FALSE(page->IsTextPageRead());
        EXPECT_EQ(Range(index), std::make_pair(-1, -1));
        worker.LetGo();
        EXPECT_FALSE(worker.TimedOut());

        // The word under the double click, or what the drag went over; a release after the read
        // ends the drag where it is.
        const auto want = gesture == Gesture::DoubleClick ? std::make_pair(IndexOf(index, QStringLiteral("select")), to)
                                                          : std::make_pair(from, to);
        EXPECT_TRUE(vtest::WaitUntil([&] { return Range(index) == want; }));
        if (gesture == Gesture::DragThenReleaseAfterTheRead) {
            EXPECT_TRUE(Tool()->IsCapturing());
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, below);
            EXPECT_EQ(Range(index), want);
        }
        EXPECT_FALSE(Tool()->IsCapturing());
        view->SetCurrentPageIndex(index);
        SendCommand(view, ID_EDIT_COPY);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  gesture == Gesture::DoubleClick ? QStringLiteral("select") : QStringLiteral("to select"));
    }

    // Select All on a page whose text is not read waits for it the same way.
    auto* page = view->GetPage(0);
    const int count = CharCount(0);
    view->SetCurrentPageIndex(0);
    page->ReloadTextPage();
    vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
    SendCommand(view, ID_EDIT_SELECT_ALL);
    EXPECT_FALSE(page->IsTextPageRead());
    worker.LetGo();
    EXPECT_FALSE(worker.TimedOut());
    EXPECT_TRUE(vtest::WaitUntil([&] { return Range(0) == std::make_pair(0, count - 1); }));
}

// Select All with the hand tool current selects the page's text through the select-text tool and
// waits for a text not read yet the same way; another tool chosen meanwhile drops it, so nothing
// is selected under that tool once the text arrives.
TEST_F(SelectText, LeavingTheHandToolDropsItsSelectAllStillWaitingForTheText)
{
    Open({{QStringLiteral("Words to select here")}});
    ASSERT_STREQ(CurrentToolName(), "Hand");
    doctest::NamedTool third("Third");
    auto* page = view->GetPage(0);
    view->SetCurrentPageIndex(0);
    page->ReloadTextPage();
    {
        vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
        SendCommand(view, ID_EDIT_SELECT_ALL);
        EXPECT_FALSE(page->IsTextPageRead());
        app.SetCurrentToolObject(&third, 1);
        worker.LetGo();
        EXPECT_FALSE(worker.TimedOut());
    }
    // The text is still read (for what comes next), and selects nothing.
    EXPECT_TRUE(vtest::WaitUntil([&] { return page->IsTextPageRead(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Range(0), std::make_pair(-1, -1));
    EXPECT_FALSE(Tool()->IsCapturing());
}

// A command on a text selection with nothing selected has nothing to read: the page's text, not
// read yet, stays unread (reading it would hold the window for a heavy page), and a selection made
// after is still copied whole.
TEST_F(SelectText, SelectionCommandsWithNothingSelectedReadNoText)
{
    Open({{QStringLiteral("Words to select here")}});
    auto* page = view->GetPage(0);
    for (const Command& c : SelectionCommands(page)) {
        SCOPED_TRACE(c.name);
        page->ReloadTextPage();
        c.run();
        EXPECT_FALSE(page->IsTextPageRead());
    }
    const int from = IndexOf(0, QStringLiteral("to")), to = IndexOf(0, QStringLiteral("select")) + 5;
    page->SetTextSelection(from, to);
    EXPECT_EQ(Tool()->Copy(page), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("to select"));
}

// A change to a page's text lets that text go, and the selection with it: the selection counted
// the old text's characters, which an edit before it moves. Kept, it would show over other words
// and a copy would read the new text on the window thread and copy those. Dropped, nothing shows
// selected, the selection bar closes, and each command on the selection has nothing to act on and
// reads nothing, at once while a worker holds the document; the new text selects and copies anew.
TEST_F(SelectText, AChangeToThePagesTextDropsItsSelection)
{
    Open({{QStringLiteral("Words to select here")}});
    auto* page = view->GetPage(0);
    const int from = IndexOf(0, QStringLiteral("to")), to = IndexOf(0, QStringLiteral("select")) + 5;
    Drag(CharPoint(0, from), CharPoint(0, to, 3.0f));
    ASSERT_EQ(Range(0), std::make_pair(from, to));
    ASSERT_NE(Tool()->GetSelectionBar(), nullptr);

    // An edit before the selection, written as the touch-up tool and the search form write one.
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        EngineRef<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_TRUE(analyser && analyser->Analyse(page->GetEnginePage()));
        IPdfEngineParagraph* para = analyser->GetParagraphCount() > 0 ? analyser->GetParagraph(0) : nullptr;
        ASSERT_NE(para, nullptr);
        ASSERT_GT(para->ReplaceText(0, 5, U"Many more words", nullptr), 0);
        ASSERT_TRUE(para->Commit());
    }
    RefreshChangedPage(page);
    EXPECT_EQ(Range(0), std::make_pair(-1, -1));
    QCoreApplication::processEvents(); // the view's paint
    EXPECT_FALSE(Tool()->GetSelectionBar() && Tool()->GetSelectionBar()->isVisible());

    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    {
        vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
        for (const Command& c : SelectionCommands(page)) {
            SCOPED_TRACE(c.name);
            c.run();
            EXPECT_FALSE(page->IsTextPageRead());
        }
        worker.LetGo();
        EXPECT_FALSE(worker.TimedOut());
    }
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    const int now = IndexOf(0, QStringLiteral("to"));
    ASSERT_EQ(now, from + 10);
    Drag(CharPoint(0, now), CharPoint(0, now + 8, 3.0f));
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("to select"));
}

TEST_F(SelectText, WithTheHandToolADragOverTextShowsTheBarWhoseCopyWorks)
{
    Open({{QStringLiteral("Words to select here")}});
    const int from = IndexOf(0, QStringLiteral("to")), to = IndexOf(0, QStringLiteral("select")) + 5;
    Drag(CharPoint(0, from), CharPoint(0, to, 3.0f));
    CSelTextPane* bar = Tool()->GetSelectionBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Over the selection, inside the view.
    EXPECT_GE(bar->x(), 0);
    EXPECT_LE(bar->geometry().right(), view->width());
    // Copy, and Add Bookmark through the navigation panel, work without other modules; markups,
    // notes, links and translation wait for theirs.
    EXPECT_TRUE(bar->GetDlgItem(IDC_SELECT_TEXT_COPY)->IsWindowEnabled());
    EXPECT_TRUE(bar->GetDlgItem(IDC_SELECT_TEXT_BOOKMARK)->IsWindowEnabled());
    for (int id :
         {IDC_SELECT_TEXT_BAR_HIGHLIGHT_BUTTON, IDC_SELECT_TEXT_BAR_UNDERLINE_BUTTON,
          IDC_SELECT_TEXT_BAR_STRIKEOUT_BUTTON, IDC_SELECT_TEXT_BAR_SQUIGGLY_BUTTON, IDC_SELECT_TEXT_BAR_NOTE_BUTTON,
          IDC_SELECT_TEXT_BAR_LINK_BUTTON, IDC_SELECT_TEXT_BAR_TRANSLATE_BUTTON})
        EXPECT_FALSE(bar->GetDlgItem(id)->IsWindowEnabled()) << id;
    QGuiApplication::clipboard()->clear();
    bar->GetDlgItemAs<CButton>(IDC_SELECT_TEXT_COPY)->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("to select"));
    EXPECT_EQ(Tool()->GetSelectionBar(), nullptr); // a command closes the bar

    // A single character shows no bar.
    Drag(CharPoint(0, from), CharPoint(0, from, 2.0f));
    EXPECT_EQ(Tool()->GetSelectionBar(), nullptr);
}

TEST_F(SelectText, AReleaseAwayFromTheLastMoveEndsTheSelectionWhereTheButtonWasLetGo)
{
    // Real input comes through the window: a release at a new place arrives after a move there,
    // so the selection reaches the release point even when the last move before it fell short.
    Open({{QStringLiteral("Drag to the very end")}});
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    QWindow* window = view->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto inWindow = [&](QPoint p) { return view->mapTo(view->window(), p); };
    const int last = IndexOf(0, QStringLiteral("end")) + 2;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(CharPoint(0, 0)));
    QTest::mouseMove(window, inWindow(CharPoint(0, IndexOf(0, QStringLiteral("to")))));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(CharPoint(0, last)));
    EXPECT_EQ(Range(0), std::make_pair(0, last));
}

TEST_F(SelectText, DoubleClickSelectsAWordAndSelectAllThePage)
{
    Open({{QStringLiteral("one twothree four")}});
    const int word = IndexOf(0, QStringLiteral("twothree"));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, CharPoint(0, word + 2));
    EXPECT_EQ(Range(0), std::make_pair(word, word + 7));
    SendCommand(host.get(), ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Range(0), std::make_pair(0, CharCount(0) - 1));
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one twothree four"));
}

TEST_F(SelectText, ARightClickOutsideTheSelectionClearsItWithoutAMenu)
{
    Open({{QStringLiteral("Right click text"), QStringLiteral("another line below")}});
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    Drag(CharPoint(0, 0), CharPoint(0, 4, 3.0f));
    ASSERT_EQ(Range(0), std::make_pair(0, 4));
    const QPoint outside = CharPoint(0, IndexOf(0, QStringLiteral("below")));
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, outside);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, outside);
    EXPECT_EQ(Range(0), std::make_pair(-1, -1));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(SelectText, ADragInARotatedViewSelectsTheSameCharacters)
{
    Open({{QStringLiteral("Turned text line")}});
    for (int rotation : {1, 2, 3}) {
        view->SetViewRotation(rotation);
        Settle();
        const int last = IndexOf(0, QStringLiteral("line")) + 3;
        Drag(CharPoint(0, 0), CharPoint(0, last));
        EXPECT_EQ(Range(0), std::make_pair(0, last)) << rotation;
        SendCommand(view, ID_EDIT_COPY);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Turned text line")) << rotation;
    }
}

TEST_F(SelectText, TheContextMenuInsideTheSelectionCopiesAndSelectsAll)
{
    Open({{QStringLiteral("Menu over this text"), QStringLiteral("and one more line")}});
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    // Selected backwards: Copy must still be offered.
    const int to = IndexOf(0, QStringLiteral("this")) + 3;
    Drag(CharPoint(0, to, 1.0f), CharPoint(0, 0));
    ASSERT_EQ(Range(0), std::make_pair(to, 0));
    std::map<UINT, bool> states;
    QGuiApplication::clipboard()->clear();
    ChooseFromNextMenu(ID_EDIT_COPY, &states);
    const QPoint inside = CharPoint(0, 2);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, inside);
    QCoreApplication::processEvents();
    EXPECT_TRUE(states[ID_EDIT_COPY]);
    EXPECT_TRUE(states[ID_EDIT_SELECT_ALL]);
    EXPECT_TRUE(states[ID_EDIT_CLEAR_ALL]);
    for (UINT markup : {32917u, 32918u, 32919u})
        EXPECT_FALSE(states[markup]) << markup; // no annotation module in this test program
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Menu over this"));

    ChooseFromNextMenu(ID_EDIT_SELECT_ALL, &states);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, inside);
    EXPECT_EQ(Range(0), std::make_pair(0, CharCount(0) - 1));
}

TEST_F(SelectText, OnAPageWithoutTextTheHandToolPans)
{
    Open({{}, {}, {}});
    CBrxEdtPage* page = view->GetPage(0);
    CRect rc;
    page->GetDeviceRect(&rc);
    const QPoint p(rc.CenterPoint().x, std::min(rc.CenterPoint().y, 300));
    auto* hand = static_cast<CHandTool*>(app.FindToolByName("Hand"));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_TRUE(hand->IsPanning());
    EXPECT_EQ(hand->GetDelegate(), nullptr);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_FALSE(hand->IsPanning());
}

TEST_F(SelectText, CopyWithoutTheCopyPermissionShowsTheMessageAndKeepsTheClipboard)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool(QStringLiteral("qpdf")) || !vtest::HaveTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "qpdf and mutool are needed";
    const QString plain = dir.filePath(QStringLiteral("p.pdf")), locked = dir.filePath(QStringLiteral("l.pdf"));
    ASSERT_TRUE(MakeTextPdf(plain, {{QStringLiteral("Secret words")}}));
    ASSERT_TRUE(
        doctest::EncryptPdf(plain, locked, QString(), QStringLiteral("owner"), 256, {QStringLiteral("--extract=n")}));
    QStringList shown;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        shown << text;
        return IDOK;
    });
    OpenFile(locked);
    QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
    Drag(CharPoint(0, 0), CharPoint(0, 5, 3.0f)); // through the hand tool, which asks its delegate
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(record->permAsked, 1);
    SetMessageBoxResponder({});
}

} // namespace
