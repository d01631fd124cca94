// Mouse, wheel, keys and commands of the page view and host view: the hand tool's text hand-over
// and panning, copy to the clipboard, page and zoom commands, tool switches and their states.
#include "InputTestSupport.h"

#include "docview/HandTool.h"
#include "docview/HostViewCommands.h"
#include "docview/PageBar.h"
#include "docview/selecttext/SelectTextTool.h"
#include "engine/PdfEngineViewer.h"
#include "frame/FrameMessages.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/DrawButton.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <vector>

using namespace inputtest;

namespace {

const QStringList kFirstPage{QStringLiteral("Hello brave world"), QStringLiteral("Second line here")};

class PageViewInput : public InputFixture {};

// A tool that claims only the key 'A' and records every key it is offered.
class KeyRecordingTool : public IPDFTool {
public:
    const char* GetName() const override { return "KeyRecorder"; }
    void SetHost(IAppServices*) override {}
    void Release() override {}
    int Activate(int) override { return 1; }
    void Deactivate(IPDFTool*) override {}
    IViewEventSink* GetEventSink() override { return nullptr; }
    int OnKeyDown(UINT key, UINT) override { return Record("down", key); }
    int OnKeyUp(UINT key, UINT) override { return Record("up", key); }
    int IsCapturing() override { return capturing; }

    std::vector<std::string> keys;
    int capturing = 0;

private:
    int Record(const char* how, UINT key)
    {
        keys.push_back(std::string(how) + " " + char(key));
        return key == 'A';
    }
};

// The tool outlives the window and the services that point at it.
class ToolKeys : public InputFixture {
protected:
    KeyRecordingTool tool;
};

QString PdftotextFirstLine(const QString& file)
{
    const auto r =
        vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("1"), file, QStringLiteral("-")});
    return r.out.split(QLatin1Char('\n')).value(0).trimmed();
}

TEST_F(PageViewInput, HandDragOverTheFirstLineThenCopyPutsExactlyThatLineOnTheClipboard)
{
    Open({kFirstPage, {QStringLiteral("Page two")}});
    ASSERT_STREQ(CurrentToolName(), "Hand");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QString line = kFirstPage[0];
    const int first = IndexOf(0, line);
    ASSERT_GE(first, 0);
    Drag(CharPoint(0, first), CharPoint(0, first + line.size() - 1, 4.0f));
    EXPECT_STREQ(CurrentToolName(), "Hand"); // the hand tool stays current while it delegates
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
    if (vtest::HaveTool(QStringLiteral("pdftotext"))) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), PdftotextFirstLine(path));
    }

    // A backward drag (end to start) copies the same text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Drag(CharPoint(0, first + line.size() - 1, 4.0f), CharPoint(0, first));
    SendCommand(view, ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
    auto* select = static_cast<CSelectTextTool*>(app.FindToolByName("SelectText"));
    EXPECT_TRUE(select->HasSelection());
}

TEST_F(PageViewInput, DragOnBlankPageAreaPansAndReleasesTheGesture)
{
    Open({kFirstPage, {}, {}});
    SendCommand(view, ID_ACTUAL_SIZE);
    for (int i = 0; i < 3; ++i)
        SendCommand(view, ID_ZOOM_IN);
    Settle();
    IPdfEngineViewer* viewer = view->GetViewer();
    viewer->SetScrollY(200);
    view->UpdateScrollBars();
    Settle();
    const int before = viewer->GetScrollY();
    // Well below the text of page 1: blank page area.
    CBrxEdtPage* page = view->GetPage(view->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    CRect rc;
    page->GetDeviceRect(&rc);
    const QPoint start(std::clamp(rc.left + 40, 10, 700), 400);
    ASSERT_NE(view->PageAtPoint(start.x(), start.y()), nullptr);
    ASSERT_FALSE(CHandTool::IsOverText(view->PageAtPoint(start.x(), start.y()), CPoint(start.x(), start.y())));
    Drag(start, start - QPoint(0, 120));
    EXPECT_EQ(viewer->GetScrollY() - before, 120);
    auto* hand = static_cast<CHandTool*>(app.FindToolByName("Hand"));
    EXPECT_FALSE(hand->IsPanning());
    EXPECT_EQ(hand->IsCapturing(), 0);
}

TEST_F(PageViewInput, GoToPageTakesOneBasedNumbersAndIgnoresOthers)
{
    Open({kFirstPage, {QStringLiteral("two")}, {QStringLiteral("three")}, {QStringLiteral("four")}});
    host->SendMessage(WM_GOTO_PAGE, 0, 3);
    EXPECT_EQ(view->GetCurrentPage(), 2);
    for (LPARAM bad : {LPARAM(0), LPARAM(5), LPARAM(-1)}) {
        host->SendMessage(WM_GOTO_PAGE, 0, bad);
        EXPECT_EQ(view->GetCurrentPage(), 2) << bad;
    }
    SendCommand(view, ID_LAST_PAGE);
    EXPECT_EQ(view->GetCurrentPage(), 3);
    EXPECT_FALSE(QueryCommand(view, ID_NEXT_PAGE).enabled);
    SendCommand(view, ID_FIRST_PAGE);
    EXPECT_EQ(view->GetCurrentPage(), 0);
    EXPECT_FALSE(QueryCommand(view, ID_PREV_PAGE).enabled);
    SendCommand(host.get(), ID_NEXT_PAGE);
    EXPECT_EQ(view->GetCurrentPage(), 1);
}

// A view narrower than the page bar: the bar leaves out its last groups whole (the pin, then the
// hand and text tools) and ends inside the view with the zoom and the page number in sight; they
// come back when the view is wide again.
TEST_F(PageViewInput, APageBarWiderThanTheViewLeavesOutItsLastGroupsAndEndsInside)
{
    Open({kFirstPage, {QStringLiteral("two")}, {QStringLiteral("three")}});
    CViewNavBar* bar = Input()->GetPageBar();
    ASSERT_NE(bar, nullptr);
    const auto fitsInside = [&] {
        const CRect client = view->ViewClientRect();
        const CRect& r = Input()->GetPageBarRect();
        return r.left >= client.left && r.right <= client.right && bar->width() == r.Width();
    };
    ASSERT_TRUE(bar->FindButton(ID_PIN_PAGE_BAR)->IsVisible());
    ASSERT_TRUE(fitsInside());
    const int full = Input()->GetPageBarRect().Width();
    const int frame = host->width() - view->ViewClientRect().Width();

    for (int shortBy : {10, 90}) {
        SCOPED_TRACE(shortBy);
        host->resize(full + frame - shortBy, 600);
        QCoreApplication::processEvents();
        EXPECT_TRUE(fitsInside());
        EXPECT_FALSE(bar->FindButton(ID_PIN_PAGE_BAR)->IsVisible());
        EXPECT_EQ(bar->FindButton(ID_HAND_TOOL)->IsVisible(), shortBy == 10);
        for (int id : {ID_ZOOM_TO, ID_ZOOM_IN, ID_NEXT_PAGE, ID_GO_TO_PAGE}) {
            CDrawButton* button = bar->FindButton(id);
            EXPECT_TRUE(button->IsVisible()) << id;
            EXPECT_LE(button->GetRect().right, bar->width()) << id;
        }
    }
    host->resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fitsInside());
    EXPECT_TRUE(bar->FindButton(ID_PIN_PAGE_BAR)->IsVisible());
    EXPECT_EQ(Input()->GetPageBarRect().Width(), full);
}

TEST_F(PageViewInput, ThePageBarComesBackOnAMoveOrANewPageOrZoomAndThenHides)
{
    Open({kFirstPage, {QStringLiteral("two")}, {QStringLiteral("three")}});
    CViewNavBar* bar = Input()->GetPageBar();
    ASSERT_NE(bar, nullptr);
    bar->SetHideDelayMs(30);
    const auto hidesByItself = [&] { return QTest::qWaitFor([&] { return !bar->isVisible(); }, 5000); };
    bar->Reveal();
    ASSERT_TRUE(hidesByItself());

    // What brings it back: a move anywhere over the view, another page, another zoom.
    QTest::mouseMove(view, QPoint(40, 40));
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(hidesByItself());
    SendCommand(view, ID_NEXT_PAGE);
    bar->OnIdleUpdateCmdUI(); // as the idle pass after the command
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(hidesByItself());
    SendCommand(host.get(), ID_ZOOM_IN);
    bar->OnIdleUpdateCmdUI();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(hidesByItself());
}

// The zoom box shows the zoom in whole percent, truncated: a factor a binary fraction holds a
// hair below its value is not shown a percent too low.
TEST_F(PageViewInput, TheZoomBoxShowsTheZoomInWholePercent)
{
    Open({kFirstPage});
    CViewNavBar* bar = Input()->GetPageBar();
    ASSERT_NE(bar, nullptr);
    const struct {
        float zoom;
        const char* shown;
    } cases[] = {{0.01f, "1%"}, {0.29f, "29%"}, {0.333f, "33%"}, {0.57f, "57%"}, {1.0f, "100%"}, {1.15f, "115%"}};
    for (const auto& c : cases) {
        view->SetZoomMode(kViewerZoomCustom, c.zoom);
        bar->OnIdleUpdateCmdUI();
        EXPECT_EQ(bar->FindButton(ID_ZOOM_TO)->GetText(), QString(c.shown)) << c.zoom;
    }
}

TEST_F(PageViewInput, ZoomInStopsAtTheLargestStepAndIsThenDisabled)
{
    Open({kFirstPage});
    for (int i = 0; i < 40; ++i)
        SendCommand(host.get(), ID_ZOOM_IN);
    EXPECT_NEAR(view->GetZoom(), 64.0, 1e-3);
    EXPECT_FALSE(QueryCommand(host.get(), ID_ZOOM_IN).enabled);
    EXPECT_TRUE(QueryCommand(host.get(), ID_ZOOM_OUT).enabled);
    for (int i = 0; i < 40; ++i)
        SendCommand(host.get(), ID_ZOOM_OUT);
    EXPECT_NEAR(view->GetZoom(), ZoomStepTable[0], 1e-3);
    EXPECT_FALSE(QueryCommand(host.get(), ID_ZOOM_OUT).enabled);
}

TEST_F(PageViewInput, CtrlWheelZoomsAroundThePointerAndPlainWheelScrolls)
{
    Open({kFirstPage, {}, {}});
    SendCommand(view, ID_ACTUAL_SIZE);
    Settle();
    CBrxEdtPage* page = view->GetPage(0);
    const QPoint pointer = CharPoint(0, IndexOf(0, QStringLiteral("brave")));
    const PdfPointF anchor = page->DeviceToPage(CPoint(pointer.x(), pointer.y()));
    const float zoom = view->GetZoom();
    QWheelEvent in(QPointF(pointer), view->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &in);
    EXPECT_GT(view->GetZoom(), zoom);
    // The pages are narrower than the view and stay centred; vertically the point keeps its place.
    const CPoint after = page->PageToDevice(anchor);
    EXPECT_NEAR(after.y, pointer.y(), 2);

    const int y = view->GetViewer()->GetScrollY();
    QWheelEvent down(QPointF(pointer), view->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &down);
    EXPECT_EQ(view->GetViewer()->GetScrollY() - y, 120);
}

TEST_F(PageViewInput, ToolButtonsToggleAndToolsNotBuiltShowDisabled)
{
    Open({kFirstPage});
    // Select text from the tool pane and from the page bar; the same command again returns to Hand.
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    EXPECT_STREQ(CurrentToolName(), "SelectText");
    EXPECT_EQ(QueryCommand(host.get(), ID_SELECT_TEXT_TOOL).check, 1);
    EXPECT_EQ(QueryCommand(host.get(), ID_HAND_TOOL).check, 0);
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    EXPECT_STREQ(CurrentToolName(), "Hand");
    SendCommand(host.get(), ID_SELECT_TEXT);
    EXPECT_STREQ(CurrentToolName(), "SelectText");
    SendCommand(host.get(), ID_HAND_TOOL);
    EXPECT_STREQ(CurrentToolName(), "Hand");

    // Annotation, editing and signing tools have no module in this test; the organiser and
    // printing neither. (Conversions and translation are added by the online library's extension,
    // so the page view alone does not handle them at all.)
    for (UINT id : {ID_EDIT_TEXT_IMAGES, ID_ANNOT_HIGHLIGHT, ID_ANNOT_LINE, ID_ANNOT_RECTANGLE, ID_PLACE_SIGNATURE,
                    ID_PAGES_INSERT_FROM_FILE, ID_FILE_PRINT}) {
        const CommandState s = QueryCommand(host.get(), id);
        EXPECT_TRUE(s.handled) << id;
        EXPECT_FALSE(s.enabled) << id;
    }
    for (UINT id : {ID_CONVERT_TO_WORD, ID_TRANSLATE_MODE})
        EXPECT_FALSE(QueryCommand(host.get(), id).handled) << id;
    SendCommand(host.get(), ID_ANNOT_RECTANGLE); // the Rectangle tool: nothing to switch to
    EXPECT_STREQ(CurrentToolName(), "Hand");
    EXPECT_TRUE(QueryCommand(host.get(), ID_EDIT_COPY).enabled);
    EXPECT_TRUE(QueryCommand(host.get(), ID_EDIT_FIND).enabled);

    // The page bar's buttons.
    CViewNavBar* bar = Input()->GetPageBar();
    ASSERT_NE(bar, nullptr);
    bar->OnIdleUpdateCmdUI();
    bar->ClickButton(ID_SELECT_TEXT_TOOL);
    EXPECT_STREQ(CurrentToolName(), "SelectText");
    bar->ClickButton(ID_HAND_TOOL);
    EXPECT_STREQ(CurrentToolName(), "Hand");
    const float zoom = view->GetZoom();
    bar->ClickButton(ID_ZOOM_IN);
    EXPECT_GT(view->GetZoom(), zoom);

    // 32981 is a zoom preset (2400 %) at the page bar and the Rectangle tool at the host view.
    SendCommand(bar, ID_ANNOT_RECTANGLE);
    EXPECT_NEAR(view->GetZoom(), 24.0, 1e-3);
    EXPECT_STREQ(CurrentToolName(), "Hand");
    SendCommand(host.get(), ID_ANNOT_RECTANGLE);
    EXPECT_NEAR(view->GetZoom(), 24.0, 1e-3);
}

TEST_F(ToolKeys, KeyDownAndUpReachTheCurrentToolAsSuchAndItsAnswerIsTheResult)
{
    Open({kFirstPage});
    app.RegisterTool(&tool);
    app.SetCurrentToolObject(&tool, 1);
    ASSERT_STREQ(CurrentToolName(), "KeyRecorder");
    EXPECT_TRUE(Input()->OnKeyDown('A', 1, 0));
    EXPECT_TRUE(Input()->OnKeyUp('A', 1, 0));
    EXPECT_FALSE(Input()->OnKeyDown('B', 1, 0));
    EXPECT_FALSE(Input()->OnKeyUp('B', 1, 0));
    tool.capturing = 1; // a capturing tool that claims the key is asked once
    EXPECT_TRUE(Input()->OnKeyUp('A', 1, 0));
    EXPECT_EQ(tool.keys, (std::vector<std::string>{"down A", "up A", "down B", "up B", "up A"}));
}

TEST_F(PageViewInput, ARightClickTheToolLeavesOpensTheViewMenuWhoseRotationGoesRound)
{
    Open({kFirstPage});
    const QPoint blank(view->width() / 2, view->height() - 40);
    ASSERT_NE(view->PageAtPoint(blank.x(), blank.y()), nullptr);
    std::map<UINT, bool> states;
    for (int turn = 1; turn <= 4; ++turn) {
        ChooseFromNextMenu(ID_CONTEXT_ROTATE, &states);
        QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, blank);
        QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, blank);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->GetViewRotation(), turn % 4);
        Settle();
    }
    EXPECT_TRUE(states[ID_CONTEXT_ZOOM_IN]);
    EXPECT_FALSE(states[ID_CONTEXT_PRINT]); // no print subsystem in this test program
}

// Every right a road asks, on owner-only files (no open password) that withhold some: a granted
// right asks nothing; a withheld one offers the permission-password prompt and, cancelled, shows
// the message; the owner password lifts every withheld right with that one prompt.
TEST(PermissionCheck, WithheldRightsAskThePermissionPasswordWhichLiftsThemAll)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool(QStringLiteral("qpdf")) || !vtest::HaveTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "qpdf and mutool are needed";
    doctest::TestApp app;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("p.pdf"));
    ASSERT_TRUE(MakeTextPdf(plain, {{QStringLiteral("text")}}));
    const struct {
        QStringList restrictions;
        std::vector<DocPermission> granted, withheld;
    } cases[] = {
        {{"--annotate=n", "--modify=none"},
         {DocPermission::Copy, DocPermission::Print},
         {DocPermission::Annotate, DocPermission::Modify, DocPermission::Assemble}},
        {{"--extract=n", "--print=none"}, {DocPermission::Modify}, {DocPermission::Copy, DocPermission::Print}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restrictions.join(' ').toStdString());
        const QString locked = dir.filePath(QStringLiteral("l.pdf"));
        QFile::remove(locked);
        ASSERT_TRUE(doctest::EncryptPdf(plain, locked, QString(), QStringLiteral("owner"), 256, c.restrictions));
        QStringList shown;
        SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
            shown << text;
            return IDOK;
        });
        auto record = std::make_shared<doctest::ScriptedPrompts::Record>();
        auto prompts = std::make_unique<doctest::ScriptedPrompts>(record);
        doctest::ScriptedPrompts* user = prompts.get();
        CVorelPDFDoc doc;
        doc.SetPrompts(std::move(prompts));
        ASSERT_TRUE(doc.OnOpenDocument(locked));
        for (DocPermission right : c.granted)
            EXPECT_EQ(CheckDocPermission(&doc, right, nullptr), 1);
        EXPECT_EQ(record->permAsked, 0);
        for (DocPermission right : c.withheld)
            EXPECT_EQ(CheckDocPermission(&doc, right, nullptr), 0);
        EXPECT_EQ(record->permAsked, int(c.withheld.size()));
        ASSERT_EQ(shown.size(), int(c.withheld.size()));
        EXPECT_TRUE(shown[0].contains(QStringLiteral("protected")));

        user->permPasswords.push_back(QStringLiteral("owner"));
        for (DocPermission right : c.withheld)
            EXPECT_EQ(CheckDocPermission(&doc, right, nullptr), 1);
        EXPECT_EQ(record->permAsked, int(c.withheld.size()) + 1);
        EXPECT_EQ(shown.size(), int(c.withheld.size()));
        SetMessageBoxResponder({});
    }
}

} // namespace
