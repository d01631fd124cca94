// The main window's behaviour: title-bar geometry, closing with unsaved documents, command
// routing and update-UI with and without a document, the restart after a language change,
// the search box keys, tab titles and the query used by scripts.

#include "app/RegProfile.h"
#include "frame/FrameCommandIds.h"
#include "frame/FrameMessages.h"
#include "frame/ToolPane.h"
#include "frame/ToolPaneTable.h"
#include "platform/Dialog.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FakeDocuments.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

using ftest::FakeView;
using ftest::Journal;

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftest::UseBuiltSkin());
        frame = new CMainFrame();
        app.m_pMainWnd = frame;
    }
    // The links go in before LoadFrame, so services that are consulted while the window loads,
    // such as the update check, are already the test's own. Events are processed at the end so
    // that the geometry read afterwards is that of a window already laid out.
    void Build(const CMainFrameLinks& links = {})
    {
        frame->SetLinks(links);
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1280, 800);
        frame->show();
        vtest::ProcessEvents();
    }
    void TearDown() override
    {
        // The application's pointer is cleared before the window goes, so it never refers to a
        // deleted window. The QPointer gives null if the window has already deleted itself, and
        // deleting null does nothing.
        app.m_pMainWnd = nullptr;
        delete frame.data();
    }
    // Enabled state and check of a command as the idle pass sees it.
    std::pair<bool, int> State(UINT id)
    {
        CCmdUI ui(id);
        // TRUE asks for a command without any handler to be disabled, as in MFC; the result is
        // therefore false both for a handler that refuses and for a command nobody handles.
        ui.DoUpdate(frame, TRUE);
        return {ui.IsEnabled(), ui.GetCheck()};
    }
    FakeView* Open(const QString& title) { return ftest::OpenFake(frame, &journal, title); }

    ftest::TestApp app;
    QPointer<CMainFrame> frame;
    Journal journal;
};

TEST_F(MainFrame, TitleBarGeometryAt1280)
{
    Build();
    frame->resize(1280, 800);
    vtest::ProcessEvents();
    const CRect close = frame->FindTitleButton(139)->GetRect();
    const CRect min = frame->FindTitleButton(137)->GetRect();
    const CRect settings = frame->FindTitleButton(ID_MORE_SETTINGS)->GetRect();
    const CRect account = frame->FindTitleButton(ID_ACCOUNT)->GetRect();
    const CRect home = frame->FindTitleButton(ID_HOME)->GetRect();
    // At a width of 1280 the close button's right edge must be at 1260. The tab bar fills what is
    // left between Home and the account button, from one pixel past Home to 40 pixels before the
    // account button.
    EXPECT_EQ(1280 - close.right, 20);
    EXPECT_EQ(min.left - settings.right, 24);
    EXPECT_EQ(frame->GetTabBar()->GetRect().left, home.right + 1);
    EXPECT_EQ(frame->GetTabBar()->GetRect().right, account.left - 40);
    EXPECT_EQ(home.top, 8);
    EXPECT_EQ(home.bottom, 42) << "the Home button reaches the bottom of the title bar";
    // The document area starts under the title bar, one border inside the edges.
    CRect pane;
    frame->GetToolPane()->GetWindowRect(&pane);
    // The pane's rectangle arrives in screen coordinates; caption height and border width are
    // measured inside the frame, so it is converted before the comparison.
    frame->ScreenToClient(&pane);
    EXPECT_GE(pane.top, frame->GetCaptionHeight());
    EXPECT_EQ(pane.left, frame->GetBorderWidth());
}

TEST_F(MainFrame, CloseAsksFromTheLastTabAndStopsOnCancelOrFailedSave)
{
    Build();
    FakeView* a = Open("a");
    FakeView* b = Open("b");
    // Both documents are modified, so each has to be asked about. The answers differ to show the
    // order: b, opened last, is asked first and saved, then a cancels and ends the whole close.
    a->doc.modified = b->doc.modified = true;
    a->doc.promptAnswer = IDCANCEL;
    b->doc.promptAnswer = IDOK;
    journal.events.clear();
    frame->SendMessage(WM_CLOSE, 0, 0);
    // A window that closed in spite of the cancel might have deleted itself, and the next line
    // would then go through a null pointer.
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->IsClosed());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"prompt b", "save b", "prompt a"}));
    EXPECT_EQ(frame->GetTabBar()->GetCount(), 2) << "both stay open, the saved one included";

    journal.events.clear();
    a->doc.promptAnswer = IDOK;
    // The user agrees to save this time, but the save itself fails. That has to count as a refusal
    // to close, or the changes in a would be lost.
    a->doc.saveSucceeds = false;
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(frame->IsClosed()) << "a save that failed keeps the window";

    a->doc.saveSucceeds = true;
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(frame->IsClosed());
}

TEST_F(MainFrame, RestartOnlyAfterTheWindowClosed)
{
    Build();
    QStringList started;
    CMainFrameLinks links = frame->GetLinks();
    // The other links are kept, as this starts from a copy of the current ones. The program start
    // is only recorded, so no second process runs during the test.
    links.startDetached = [&](const QString& program, const QStringList& args) {
        started << program + " " + args.join(' ');
        return true;
    };
    frame->SetLinks(links);
    FakeView* a = Open("keep");
    a->doc.modified = true;
    a->doc.promptAnswer = IDCANCEL;
    // The message answers 1 even though the cancel keeps the window open, so the return value does
    // not tell whether a restart happened.
    EXPECT_EQ(frame->SendMessage(WM_RESTART_APP, 1, 0), 1);
    // The close was refused: no second copy may start next to this one.
    EXPECT_FALSE(frame->IsClosed());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(started.isEmpty());

    a->doc.promptAnswer = IDNO; // closes without saving
    frame->SendMessage(WM_RESTART_APP, 1, 0);
    EXPECT_TRUE(frame->IsClosed());
    // Exactly one start is recorded over both requests, and its arguments end in /restart.
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].endsWith(" /restart")) << started[0].toStdString();
}

TEST_F(MainFrame, CommandsWithoutADocumentAreDisabledNotInert)
{
    Build();
    EXPECT_FALSE(State(ID_EDIT_TEXT_IMAGES).first) << "Edit All needs a document";
    EXPECT_FALSE(State(ID_FILE_SAVE).first) << "Save";
    EXPECT_FALSE(State(ID_SAVE_TO_CLOUD).first);
    EXPECT_FALSE(State(ID_RECENT_FILE_FIRST).first) << "no recent files";
    EXPECT_FALSE(State(ID_LANGUAGE_FRENCH).first) << "no language service";
    // The category ids are walked as a number range, which has one gap. Categories stay enabled
    // without a document, unlike the commands on their pages.
    for (UINT tab = IDS_CATEGORY_EDIT; tab <= IDS_CATEGORY_TOOL; ++tab) {
        if (tab == 33043)
            continue; // no category has this id
        EXPECT_TRUE(State(UINT(tab)).first) << tab;
    }
    EXPECT_TRUE(State(ID_HOME).first);
    EXPECT_TRUE(State(ID_ABOUT).first);
    // The tool pane's buttons follow, hidden pages included.
    frame->GetToolPane()->OnIdleUpdateCmdUI();
    // The Convert page is not the one shown at start, so this button proves that the idle pass
    // updates hidden pages too.
    EXPECT_FALSE(frame->GetToolPane()->FindPageButton(ID_CONVERT_TO_WORD)->IsEnabled());
    EXPECT_TRUE(frame->GetToolPane()->FindTab(IDS_CATEGORY_CONVERT)->IsEnabled());
    EXPECT_TRUE(frame->GetToolPane()->FindButton(int(ID_FILE_MENU))->IsEnabled()) << "its menu has Open";
}

// Title-bar controls whose services are missing look disabled: Sign in without the account
// service, the "+" beside the tabs while none of its new-document commands can run.
TEST_F(MainFrame, SignInAndNewTabButtonLookDisabledWithoutTheirServices)
{
    Build();
    Open("a");
    // The idle pass is called directly, so the states are current without waiting for the
    // application to fall idle.
    frame->OnIdleUpdateCmdUI();
    EXPECT_FALSE(frame->FindTitleButton(int(ID_ACCOUNT))->IsEnabled());
    ASSERT_NE(frame->GetTabBar()->GetAddButton(), nullptr);
    EXPECT_FALSE(frame->GetTabBar()->GetAddButton()->IsEnabled());

    CMainFrameLinks links = frame->GetLinks();
    links.createBlankDocument = [](CWnd*) {};
    links.showAccountPopup = [](CWnd*, const CRect&) {};
    frame->SetLinks(links);
    // Setting links is followed by another idle pass, since it is this pass that brings the
    // buttons' enabled state up to date.
    frame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(frame->FindTitleButton(int(ID_ACCOUNT))->IsEnabled());
    EXPECT_TRUE(frame->GetTabBar()->GetAddButton()->IsEnabled());
}

TEST_F(MainFrame, CommandsReachTheActiveViewFirst)
{
    Build();
    FakeView* a = Open("a");
    FakeView* b = Open("b");
    EXPECT_EQ(State(ID_EDIT_TEXT_IMAGES), std::make_pair(true, 1)) << "the view's update handler answers";
    // A tool-pane click reaches the active view.
    frame->GetToolPane()->OnIdleUpdateCmdUI();
    CDrawButton* editAll = frame->GetToolPane()->FindPageButton(ID_EDIT_TEXT_IMAGES);
    ASSERT_NE(editAll, nullptr);
    EXPECT_TRUE(editAll->IsChecked());
    // A click is a press and a release at the same point, sent straight to the button. The first
    // one reaches b, the view opened last; after a's frame is activated, the same button reaches
    // a.
    editAll->OnLButtonDown(editAll->GetRect().CenterPoint());
    editAll->OnLButtonUp(editAll->GetRect().CenterPoint());
    frame->MDIActivate(frame->GetChildFrames()[0]);
    editAll->OnLButtonDown(editAll->GetRect().CenterPoint());
    editAll->OnLButtonUp(editAll->GetRect().CenterPoint());
    // The last entry must come from a, while b's entry may stand anywhere before it.
    EXPECT_EQ(journal.events.back(), "view 12782 a");
    EXPECT_NE(std::find(journal.events.begin(), journal.events.end(), "view 12782 b"), journal.events.end());
    (void)a;
    (void)b;
}

TEST_F(MainFrame, ExportOfANeverSavedDocumentSavesItFirst)
{
    Build();
    FakeView* v = Open("new");
    // An empty path marks a document that was never saved. The export command then ends with the
    // save; the conversion runs on the second command, after the test has given the document a
    // path.
    v->doc.path.clear();
    frame->SendMessage(WM_COMMAND, ID_EXPORT_WORD, 0);
    EXPECT_EQ(journal.events.back(), "save new") << "saved, not converted";
    v->doc.path = "/tmp/new.pdf";
    frame->SendMessage(WM_COMMAND, ID_EXPORT_WORD, 0);
    EXPECT_EQ(journal.events.back(), "convert new");
}

TEST_F(MainFrame, LanguageItemsCheckTheSavedLanguageAndOfferARestart)
{
    int saved = 15;
    CMainFrameLinks links;
    // Both lambdas share one variable, so a choice made in the menu is what the next check-mark
    // query reads. It starts at 15, which checks German, and choosing French turns it into 13.
    links.savedLanguageId = [&] { return saved; };
    links.setLanguageId = [&](int id) { saved = id; };
    Build(links);
    EXPECT_EQ(State(ID_LANGUAGE_GERMAN), std::make_pair(true, 1)) << "German";
    EXPECT_EQ(State(ID_LANGUAGE_ENGLISH), std::make_pair(true, 0));
    // Choosing French stores it at once; "Restart Later" keeps the window.
    QTimer::singleShot(0, [] {
        // This runs inside the dialog's own event loop. It has to be queued before the command is
        // sent, because SendMessage does not return until the restart question is answered.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CDialog*>(w); dlg && dlg->isVisible())
                dlg->EndDialog(IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_LANGUAGE_FRENCH, 0);
    EXPECT_EQ(saved, 13);
    EXPECT_FALSE(frame->IsClosed());
}

TEST_F(MainFrame, TabTitleMarksModifiedAndEncrypted)
{
    Build();
    Open("Annual.Report.PDF");
    frame->UpdateActiveTabTitle("ignored", TRUE, TRUE);
    // Only the last extension is dropped, whatever its case: "Annual.Report.PDF" becomes
    // "Annual.Report". The encrypted mark comes before the star, and the text passed in is not
    // used for the title.
    EXPECT_EQ(frame->GetTabBar()->GetActiveTab()->GetTitle(), "Annual.Report[Encrypted]*");
    frame->UpdateActiveTabTitle("ignored", FALSE, FALSE);
    EXPECT_EQ(frame->GetTabBar()->GetActiveTab()->GetTitle(), "Annual.Report");
}

TEST_F(MainFrame, WindowTitleNamesTheDocumentInView)
{
    // The window system's title is what a task switcher and a screen reader announce.
    Build();
    // The plain title is read before a document is opened and serves as the suffix of the later
    // ones. Unlike a tab, the window title keeps the file's extension.
    const QString appTitle = frame->windowTitle();
    ASSERT_FALSE(appTitle.isEmpty());
    Open("Annual.Report.PDF");
    frame->ShowHomePage(FALSE);
    EXPECT_EQ(frame->windowTitle(), "Annual.Report.PDF - " + appTitle);
    Open("Second.pdf");
    EXPECT_EQ(frame->windowTitle(), "Second.pdf - " + appTitle);
    frame->ShowHomePage(TRUE);
    // Both documents are still open here, but with the home page in view the title names neither.
    EXPECT_EQ(frame->windowTitle(), appTitle);
}

TEST_F(MainFrame, HomeButtonActsOnThePressAndIsNotHoveredWhileChecked)
{
    Build();
    Open("doc");
    EXPECT_FALSE(frame->IsHomePageShown());
    const CRect home = frame->FindTitleButton(ID_HOME)->GetRect();
    // Press and release are sent separately, so the state can be read between them.
    QTest::mousePress(frame, Qt::LeftButton, {}, home.CenterPoint().ToQt());
    EXPECT_TRUE(frame->IsHomePageShown()) << "before the release";
    QTest::mouseRelease(frame, Qt::LeftButton, {}, home.CenterPoint().ToQt());
    QTest::mouseMove(frame, home.CenterPoint().ToQt());
    // The pointer rests on the button, yet it does not count as hovered, because Home is checked
    // while its page is shown.
    EXPECT_FALSE(frame->FindTitleButton(ID_HOME)->IsHovered());
}

TEST_F(MainFrame, FindDrawButtonReportsWhereButtonsAreShown)
{
    Build();
    CWnd* host = nullptr;
    CRect rc;
    ASSERT_TRUE(frame->FindDrawButton(139, &host, &rc));
    EXPECT_EQ(host, frame.data());
    ASSERT_TRUE(frame->FindDrawButton(ID_EDIT_TEXT_IMAGES, &host, &rc)) << "Edit page is shown at start";
    EXPECT_EQ(host, frame->GetToolPane());
    // The lookup fails for a button that exists on a hidden page just as it does for an unknown
    // id, so success means the button can be seen and its rectangle used.
    EXPECT_FALSE(frame->FindDrawButton(ID_CONVERT_TO_WORD, &host, &rc)) << "Convert page is hidden";
    EXPECT_FALSE(frame->FindDrawButton(99999, &host, &rc));
}

TEST_F(MainFrame, NarrowWindowsKeepEveryGroupInside)
{
    Build();
    for (int w : {1600, 1000, 700, 480}) {
        frame->resize(w, 600);
        vtest::ProcessEvents();
        CBrxEdt_ToolPane* pane = frame->GetToolPane();
        const CRect tabs = pane->GetTabsGroup()->GetRect();
        // The category tabs must begin at or after the right edge of the left group; otherwise the
        // two groups would overlap.
        EXPECT_GE(tabs.left, pane->GetLeftGroup()->GetRect().right) << w;
        const CDrawButton* active = pane->GetActiveTab();
        ASSERT_NE(active, nullptr);
        if (w <= 700) {
            // Narrow: the tabs keep their names; those that do not fit wait in the overflow.
            EXPECT_TRUE(pane->GetTabsGroup()->GetShowText()) << w;
            EXPECT_FALSE(pane->GetCategoryOverflowRect().IsRectEmpty()) << w;
            EXPECT_LE(pane->GetCategoryOverflowRect().right, pane->width()) << w;
        }
        // The close button stands at the right end of the title bar, so a positive left edge shows
        // it has not been pushed out of the window.
        EXPECT_GT(frame->FindTitleButton(139)->GetRect().left, 0) << w;
    }
}

TEST_F(MainFrame, FullScreenHidesTheBarsAndComesBack)
{
    Build();
    frame->EnterFullScreen();
    EXPECT_FALSE(frame->IsFullScreen()) << "nothing to show full screen without a document";
    Open("doc");
    frame->EnterFullScreen();
    vtest::ProcessEvents();
    EXPECT_TRUE(frame->IsFullScreen());
    // isVisibleTo asks whether the pane would show if the frame did, so the answer depends on the
    // pane's own hiding and not on the frame's state.
    EXPECT_FALSE(frame->GetToolPane()->isVisibleTo(frame));
    // The button still has its rectangle in full screen; hit testing has to answer -1 there, or a
    // click at that spot would close a window whose title bar is hidden.
    EXPECT_EQ(frame->HitTestTitleButtons(frame->FindTitleButton(139)->GetRect().CenterPoint(), nullptr), -1);
    frame->ExitFullScreen();
    vtest::ProcessEvents();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(frame->GetToolPane()->isVisibleTo(frame));
}

TEST_F(MainFrame, DroppedPicturesGoIntoTheActiveDocumentOnly)
{
    Build();
    // Names only: nothing is read or written, the stand-in view records what it is handed.
    QTemporaryDir dir;
    auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    auto drop = [&](const QStringList& paths) { frame->OnDroppedFiles(paths); };
    EXPECT_FALSE(frame->AcceptsDrop({at("a.png")})) << "no document: a picture drop is refused";
    drop({at("a.png")});
    EXPECT_TRUE(journal.events.empty()) << "no document: nothing is inserted";
    EXPECT_TRUE(frame->AcceptsDrop({at("a.pdf")}));
    Open("doc");
    journal.events.clear();
    EXPECT_TRUE(frame->AcceptsDrop({at("a.png")}));
    // Four names, two insertions: the extension is matched in any case, the PDF is not inserted as
    // a picture, and ".png" is refused because it has no name before the dot. The order of the
    // drop is kept.
    drop({at("x.pdf"), at("b.PNG"), at("c.tiff"), at(".png")});
    EXPECT_EQ(journal.events, (std::vector<std::string>{"insert " + at("b.PNG").toStdString(),
                                                        "insert " + at("c.tiff").toStdString()}));
}

TEST(UpdateSchedule, DueAfterSevenWholeDays)
{
    const QDate today(2026, 5, 20);
    struct Case {
        const char* stored;
        bool due;
    };
    // Counted from 20 May, the 14th is six days back and not due, the 13th is seven and due. An
    // empty entry is due, as no check was ever dated; a future date or text that is no valid date
    // is not. Months and days may lack their leading zero.
    const Case cases[] = {
        {"", true},           {"2026-5-14", false}, {"2026-5-13", true},  {"2026-05-13", true},
        {"2026-5-21", false}, {"2026-13-1", false}, {"2026/5/1", false},  {"-2026-5-1", false},
        {"2026--1", false},   {"2026-5-", false},   {"abc-de-fg", false}, {"2025-12-31", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUpdateCheckDue(c.stored, today), c.due) << c.stored;
}

TEST_F(MainFrame, TheWeeklyCheckIsDatedWhenPlannedSoAFailedOneWaitsAWeek)
{
    // The settings store, in the test's private settings home.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName("VorelPDFTest");
    const auto stored = [] { return CRegProfile().GetString("Updater\\Date", "last_updater", "<none>").toStdString(); };
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    // No answer at all (no network, a refused connection), the current version, a newer one.
    const UpdateAnswer answers[] = {UpdateAnswer::None, UpdateAnswer::Current, UpdateAnswer::Newer};
    int prompts = 0;
    for (const UpdateAnswer answer : answers) {
        // Each round starts without a stored date, which makes the check due again; the date left
        // by the round before would prevent it.
        CRegProfile().DeleteValue("Updater\\Date", "last_updater");
        // The fetch runs on the worker thread while the test reads the count, hence the atomic.
        std::atomic<int> fetched{0};
        CMainFrameLinks links;
        links.fetchUpdateInfo = [&](UpdateInfoRecord*, const std::atomic<bool>&) {
            ++fetched;
            return answer;
        };
        links.showUpdatePrompt = [&](CWnd*, const UpdateInfoRecord&) { ++prompts; };
        // The count of prompts runs on over the three rounds, and only the Newer round may raise
        // it: 0, 0, then 1.
        const int promptsAfter = prompts + (answer == UpdateAnswer::Newer ? 1 : 0);
        // The old window is deleted before the new one is made, so two never exist together. This
        // also replaces the unloaded window that SetUp created.
        const auto startProgram = [&] {
            delete frame.data();
            frame = new CMainFrame();
            app.m_pMainWnd = frame;
            Build(links);
        };
        startProgram();
        // On a loaded machine the second the check waits may pass while the window is built.
        EXPECT_TRUE(frame->IsUpdateCheckPlanned() || frame->IsUpdateCheckRunning() || fetched > 0) << int(answer);
        EXPECT_EQ(stored(), today) << "the date is written as the check is planned";
        ASSERT_TRUE(vtest::WaitUntil([&] { return fetched == 1 && !frame->IsUpdateCheckRunning(); }));
        vtest::ProcessEvents(); // the prompt comes with the message the worker posted
        EXPECT_EQ(prompts, promptsAfter) << int(answer);
        EXPECT_EQ(stored(), today) << int(answer);

        // The next start, the same day: whatever the first check learnt, none is planned.
        startProgram();
        EXPECT_FALSE(frame->IsUpdateCheckPlanned()) << int(answer);
        EXPECT_FALSE(frame->IsUpdateCheckRunning()) << int(answer);
        // The count is still the one from the first start, so the second start on the same day
        // fetched nothing, even after a check that got no answer.
        EXPECT_EQ(fetched, 1) << int(answer);
    }
    EXPECT_EQ(prompts, 1);
}

TEST(UpdateSchedule, WorkerIsCancelledAndJoinedWithItsOwner)
{
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> started{false};
    {
        CWnd target;
        // The check is declared after its target and so is destroyed first; the window it posts to
        // outlives the worker.
        CUpdateCheck check(
            [&](UpdateInfoRecord*, const std::atomic<bool>& cancel) {
                started = true;
                // The worker can end only through the cancel flag. An owner that did not set it
                // would wait here for ever, and one that set it without waiting could reach the
                // final check before sawCancel is set.
                while (!cancel)
                    std::this_thread::yield();
                sawCancel = true;
                return UpdateAnswer::Newer;
            },
            &target, WM_UPDATE_FOUND);
        check.Start();
        // Leaving the block before the worker runs would test a check that never got going, so the
        // test waits until it is inside the fetch.
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(sawCancel) << "the owner waited for the worker";
}

} // namespace
