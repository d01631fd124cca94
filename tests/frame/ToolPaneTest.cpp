// The tool pane: where its clicks go before and after a document view is attached, the active
// category tab, and the boxes that host an edit (page range, page number, search text).

#include "frame/ToolPane.h"
#include "frame/FrameMessages.h"
#include "frame/ToolPaneTable.h"
#include "frame/ZoomButtons.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class Recorder : public CWnd {
public:
    Recorder()
    {
        CCmdTarget::OnCommandRange(1, 0xFFFF, [this](UINT id) { commands.push_back(int(id)); });
        OnMessage(WM_GOTO_PAGE, [this](WPARAM, LPARAM l) -> LRESULT {
            pages.push_back(int(l));
            return 0;
        });
        OnMessage(WM_RELAYOUT_TOOLBAR, [this](WPARAM, LPARAM l) -> LRESULT {
            relayouts.push_back(int(l));
            return 0;
        });
    }
    std::vector<int> commands, pages, relayouts;
};

class ToolPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftest::UseBuiltSkin());
        app.m_pMainWnd = &mainWnd;
        pane = new CBrxEdt_ToolPane();
        pane->resize(1280, 140);
        pane->show();
        vtest::ProcessEvents();
    }
    void TearDown() override
    {
        delete pane;
        app.m_pMainWnd = nullptr;
    }
    void Click(CDrawButton* b)
    {
        QTest::mouseClick(pane, Qt::LeftButton, {}, b->GetRect().CenterPoint().ToQt());
        vtest::ProcessEvents();
    }

    ftest::TestApp app;
    Recorder mainWnd;
    CBrxEdt_ToolPane* pane = nullptr;
};

TEST_F(ToolPane, ClicksGoToTheMainWindowUntilAViewIsAttached)
{
    CDrawButton* print = pane->FindButton(ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    Click(print);
    Click(pane->FindTab(IDS_CATEGORY_COMMENT));
    EXPECT_EQ(mainWnd.commands, (std::vector<int>{ID_FILE_PRINT, IDS_CATEGORY_COMMENT}));
    Recorder view;
    pane->SetNotifyWindow(&view);
    Click(print);
    Click(pane->FindPageButton(ID_ANNOT_HIGHLIGHT)); // Highlight, on the Comment page now shown
    EXPECT_EQ(view.commands, (std::vector<int>{ID_FILE_PRINT, ID_ANNOT_HIGHLIGHT}));
    pane->SetNotifyWindow(nullptr);
    Click(print);
    EXPECT_EQ(mainWnd.commands.back(), ID_FILE_PRINT);
}

// The Undo and Redo tooltips name the step they act on, and never show a raw placeholder.
TEST_F(ToolPane, UndoAndRedoTooltipsNameTheStepOrDropThePlaceholder)
{
    CDrawButton* undo = pane->FindButton(ID_EDIT_UNDO);
    CDrawButton* redo = pane->FindButton(ID_EDIT_REDO);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    ASSERT_TRUE(undo->GetTooltip().contains("%s")) << "the stored text keeps its placeholder";
    EXPECT_EQ(pane->TooltipOf(undo), QString("Undo"));
    EXPECT_EQ(pane->TooltipOf(redo), QString("Redo"));
    pane->SetTooltipArgument([](UINT id) { return id == ID_EDIT_UNDO ? QString("Rotate Page") : QString(); });
    EXPECT_EQ(pane->TooltipOf(undo), QString("Undo to Rotate Page"));
    EXPECT_EQ(pane->TooltipOf(redo), QString("Redo"));
    CDrawButton* print = pane->FindButton(ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(pane->TooltipOf(print), print->GetTooltip());
}

TEST_F(ToolPane, OneActiveTabAndClickingItSendsNothing)
{
    EXPECT_EQ(pane->GetActiveTab(), pane->FindTab(IDS_CATEGORY_EDIT));
    Click(pane->FindTab(IDS_CATEGORY_EDIT));
    EXPECT_TRUE(mainWnd.commands.empty());
    Click(pane->FindTab(IDS_CATEGORY_PROTECT));
    int checked = 0;
    for (const ToolPaneCategory& c : ToolPaneCategories()) {
        CDrawButton* tab = pane->FindTab(c.tabId);
        checked += tab->IsChecked();
        EXPECT_EQ(bool(tab->GetPage()->IsVisible()), c.tabId == IDS_CATEGORY_PROTECT) << c.tabId;
    }
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(pane->HitTest(pane->FindPageButton(ID_PROTECT_PASSWORD)->GetRect().CenterPoint()),
              pane->FindPageButton(ID_PROTECT_PASSWORD));
    EXPECT_EQ(pane->HitTest(CPoint(-5, -5)), nullptr);
}

// The drawn buttons take keyboard focus as a user expects: Tab walks every enabled button shown,
// in reading order, and then leaves the pane; Shift+Tab walks back; Space and Enter press the
// button with focus, which is drawn with a ring; a click leaves focus where it was.
TEST_F(ToolPane, TabReachesEveryShownButtonAndSpaceOrEnterPressesIt)
{
    // The pane between two edits of one window, as under the title bar.
    QWidget window;
    auto* before = new QLineEdit(&window);
    pane->setParent(&window);
    auto* after = new QLineEdit(&window);
    before->setGeometry(0, 0, 200, 24);
    pane->setGeometry(0, 30, 1280, 140);
    after->setGeometry(0, 180, 200, 24);
    struct GiveBack {
        CBrxEdt_ToolPane* pane;
        ~GiveBack() { pane->setParent(nullptr); }
    } giveBack{pane};
    window.resize(1280, 210);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    vtest::ProcessEvents();

    CDrawButton* disabled = pane->FindButton(ID_EDIT_UNDO); // Undo
    ASSERT_NE(disabled, nullptr);
    disabled->Enable(FALSE);
    const auto enabledShown = [&] {
        std::vector<CDrawButton*> usable;
        for (CDrawButton* b : pane->ShownButtons())
            if (b->IsEnabled())
                usable.push_back(b);
        return usable;
    };
    const std::vector<CDrawButton*> order = enabledShown();
    ASSERT_GT(order.size(), 10u);
    const QImage unfocused = pane->grab().toImage();

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(pane->hasFocus());
    std::vector<CDrawButton*> walked{pane->FocusedButton()};
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(pane, Qt::Key_Tab);
        walked.push_back(pane->FocusedButton());
    }
    EXPECT_EQ(walked, order);
    EXPECT_EQ(std::count(walked.begin(), walked.end(), disabled), 0);
    QTest::keyClick(pane, Qt::Key_Tab);
    EXPECT_FALSE(pane->hasFocus()) << "Tab after the last button leaves the pane";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_TRUE(pane->hasFocus());
    EXPECT_EQ(pane->FocusedButton(), order.back()) << "Shift+Tab comes back to the last button";
    QTest::keyClick(pane, Qt::Key_Backtab);
    EXPECT_EQ(pane->FocusedButton(), order[order.size() - 2]);

    // The ring: the focused button's pixels change, nothing outside it does.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    CDrawButton* first = pane->FocusedButton();
    ASSERT_EQ(first, order.front());
    const QImage focused = pane->grab().toImage();
    focused.save(vtest::ShotPath("tool-pane-focus.png"));
    ASSERT_EQ(focused.size(), unfocused.size());
    const QRect ring = first->GetRect().ToQt();
    int inside = 0, outside = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                ++(ring.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 2 * (ring.width() + ring.height())) << "a ring around the button";
    EXPECT_EQ(outside, 0);

    // Space presses a command button, Enter a category tab (whose page joins the walk).
    while (pane->FocusedButton() && pane->FocusedButton()->GetId() != ID_FILE_PRINT)
        QTest::keyClick(pane, Qt::Key_Tab);
    ASSERT_NE(pane->FocusedButton(), nullptr) << "Print is reached by Tab";
    QTest::keyClick(pane, Qt::Key_Space);
    vtest::ProcessEvents();
    EXPECT_EQ(mainWnd.commands, (std::vector<int>{ID_FILE_PRINT}));
    CDrawButton* comment = pane->FindTab(IDS_CATEGORY_COMMENT);
    while (pane->FocusedButton() && pane->FocusedButton() != comment)
        QTest::keyClick(pane, Qt::Key_Tab);
    ASSERT_EQ(pane->FocusedButton(), comment);
    QTest::keyClick(pane, Qt::Key_Return);
    vtest::ProcessEvents();
    EXPECT_EQ(pane->GetActiveTab(), comment);
    EXPECT_EQ(pane->FocusedButton(), comment) << "focus stays on the tab pressed";
    const std::vector<CDrawButton*> walkable = enabledShown();
    EXPECT_NE(std::find(walkable.begin(), walkable.end(), pane->FindPageButton(ID_ANNOT_HIGHLIGHT)), walkable.end())
        << "the Comment page's Highlight is now in the walk";

    // A click presses without taking focus from where the user was.
    after->setFocus();
    vtest::ProcessEvents();
    Click(pane->FindTab(IDS_CATEGORY_EDIT));
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(pane->GetActiveTab(), pane->FindTab(IDS_CATEGORY_EDIT));

    // Focus the pane did not ask for (a window activated, the focused page gone) goes on to what
    // follows it, so the keys of a reader (Delete, Page Down, Ctrl+A) reach the page, not the pane.
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        before->setFocus();
        vtest::ProcessEvents();
        pane->setFocus(reason);
        vtest::ProcessEvents();
        EXPECT_TRUE(after->hasFocus()) << "reason " << int(reason);
        EXPECT_FALSE(pane->hasFocus());
    }
}

// Categories that do not fit keep their names and wait behind an overflow button instead of
// losing their text (a category without an icon then vanishes).
TEST_F(ToolPane, CategoriesThatDoNotFitGoToTheOverflow)
{
    for (const int width : {1280, 900, 700, 480}) {
        SCOPED_TRACE(width);
        pane->resize(width, 140);
        vtest::ProcessEvents();
        const CRect more = pane->GetCategoryOverflowRect();
        int hidden = 0;
        for (const ToolPaneCategory& c : ToolPaneCategories()) {
            CDrawButton* tab = pane->FindTab(c.tabId);
            if (!tab->IsVisible()) {
                ++hidden;
                continue;
            }
            int textW = 0, textH = 0;
            tab->CalcTextSize(&textW, &textH);
            EXPECT_GE(tab->GetRect().Width(), textW) << c.tabId << " shows its name";
            EXPECT_LE(tab->GetRect().right, more.IsRectEmpty() ? width : more.left) << c.tabId;
        }
        if (width == 1280) {
            EXPECT_EQ(hidden, 0);
        }
        if (width <= 700) {
            EXPECT_GT(hidden, 0);
        }
        EXPECT_EQ(more.IsRectEmpty(), hidden == 0);
        if (!more.IsRectEmpty()) {
            EXPECT_LE(more.right, width);
            EXPECT_EQ(pane->HitTest(more.CenterPoint()), nullptr) << "the overflow is no tool button";
        }
    }
    // A category chosen from the overflow comes into sight in place of the last one shown.
    pane->resize(480, 140);
    vtest::ProcessEvents();
    CDrawButton* protect = pane->FindTab(IDS_CATEGORY_PROTECT);
    ASSERT_FALSE(protect->IsVisible());
    pane->SelectCategory(protect);
    pane->Relayout();
    EXPECT_TRUE(protect->IsVisible());
    EXPECT_GE(protect->GetRect().left, pane->GetLeftGroup()->GetRect().right);
    EXPECT_LE(protect->GetRect().right, pane->GetCategoryOverflowRect().left);
    EXPECT_LE(pane->GetCategoryOverflowRect().right, 480);
    for (const ToolPaneCategory& c : ToolPaneCategories())
        if (CDrawButton* tab = pane->FindTab(c.tabId); tab != protect && tab->IsVisible()) {
            EXPECT_LE(tab->GetRect().right, protect->GetRect().left) << c.tabId;
        }
    // Growing again brings every category back.
    pane->resize(1280, 140);
    vtest::ProcessEvents();
    EXPECT_TRUE(pane->GetCategoryOverflowRect().IsRectEmpty());
    for (const ToolPaneCategory& c : ToolPaneCategories())
        EXPECT_TRUE(pane->FindTab(c.tabId)->IsVisible()) << c.tabId;
}

TEST_F(ToolPane, CategoriesStayApartAndEveryPageKeepsItsLabelsAt1024)
{
    for (const int width : {1280, 1024}) {
        SCOPED_TRACE(width);
        pane->resize(width, 140);
        vtest::ProcessEvents();
        CDrawButton* before = nullptr;
        for (const ToolPaneCategory& c : ToolPaneCategories()) {
            CDrawButton* tab = pane->FindTab(c.tabId);
            if (!tab->IsVisible())
                continue;
            // The checked category's outline reaches about ten pixels past its text.
            if (before) {
                EXPECT_GE(tab->GetRect().left - before->GetRect().right, 20) << c.tabId;
            }
            before = tab;
        }
        for (const ToolPaneCategory& c : ToolPaneCategories()) {
            CDrawButtonGroup* page = pane->FindTab(c.tabId)->GetPage();
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(page->GetShowText()) << c.tabId << " keeps its labels";
            EXPECT_LE(page->GetRect().right, width) << c.tabId;
            for (int i = 0; i < page->GetCount(); ++i)
                if (!page->GetAt(i)->GetText().isEmpty()) {
                    EXPECT_FALSE(page->GetAt(i)->GetTooltip().isEmpty()) << c.tabId << " button " << i;
                }
        }
    }
}

TEST_F(ToolPane, PageRangeBoxTypingAndReading)
{
    struct Case {
        const char* current;
        QChar ch;
        bool taken;
    };
    const Case cases[] = {{"", '-', false},   {"1", '-', true},   {"1-", '-', false},
                          {"1-", ',', false}, {"1,", ',', false}, {"1", QChar(0xFF0C), true},
                          {"", '7', true},    {"1", 'a', true},   {"1", '.', true}};
    for (const Case& c : cases)
        EXPECT_EQ(CPageRangeBox::AcceptsChar(c.current, c.ch), c.taken) << c.current << " + " << int(c.ch.unicode());

    auto* box = dynamic_cast<CPageRangeBox*>(pane->FindPageButton(ID_PAGES_RANGE_BOX));
    ASSERT_NE(box, nullptr);
    QString range;
    pane->GetPageRangeText(&range);
    EXPECT_EQ(range, ",") << "nothing typed yet";
    // A range put in before the page was ever shown is there when it shows, in the box's place.
    pane->SetPageRangeText("4-6,");
    Click(pane->FindTab(IDS_CATEGORY_ORGANIZE));
    ASSERT_TRUE(box->GetEdit()->isVisible());
    EXPECT_EQ(box->GetEdit()->text(), "4-6");
    EXPECT_TRUE(box->GetRect().ToQt().contains(box->GetEdit()->geometry().center()));
    box->GetEdit()->clear();
    box->GetEdit()->setFocus();
    // Doubled dashes and commas are dropped; other characters stay, for the commands to refuse by
    // name (a dropped letter would leave the pages typed before it to act on).
    QTest::keyClicks(box->GetEdit(), "1--3,,5x");
    EXPECT_EQ(box->GetEdit()->text(), "1-3,5x");
    pane->GetPageRangeText(&range);
    EXPECT_EQ(range, "1-3,5x,");
    pane->SetPageRangeText("2-4,");
    EXPECT_EQ(box->GetEdit()->text(), "2-4");
    box->GetEdit()->setText("-2-");
    pane->GetPageRangeText(&range);
    EXPECT_EQ(range, "2,");
    // Another category hides the box's edit with its page.
    Click(pane->FindTab(IDS_CATEGORY_EDIT));
    EXPECT_FALSE(box->GetEdit()->isVisible());
}

TEST(PageNumberBox, TypedNumbersGoToClampedPagesAndAskForRoom)
{
    ftest::TestApp app;
    Recorder host, notify;
    host.resize(400, 60);
    host.show();
    CPageNumberBox box;
    box.SetFont(QFont());
    box.Create(nullptr, nullptr, CRect(), &host, &notify, QString(), int(WM_GOTO_PAGE));
    box.SetPage(1, 120);
    int w = 0, h = 0;
    box.CalcSize(&w, &h, TRUE);
    box.SetRect(CRect(0, 0, w, h));
    CBoxEdit* edit = box.GetEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(notify.pages.back(), 7);
    EXPECT_EQ(box.GetPageNumber(), 7);
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(edit->text(), "7") << "letters are dropped";
    // 75 -> 750: above the count, so it shows and goes to the last page; a third digit needs room.
    QTest::keyClicks(edit, "50");
    EXPECT_EQ(notify.pages.back(), 120);
    EXPECT_EQ(box.GetPageNumber(), 120);
    EXPECT_EQ(edit->text(), "120");
    EXPECT_FALSE(host.relayouts.empty());
    EXPECT_EQ(host.relayouts.back(), 120);
}

} // namespace

namespace {

// Chooses the item of that id in the next pop-up menu, with the keyboard (waiting for the menu
// to open when it is not up yet).
void ChooseNextMenuItem(UINT id, int tries = 200)
{
    QTimer::singleShot(0, [id, tries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* item = nullptr;
        if (menu)
            for (QAction* a : menu->actions())
                if (a->data().toUInt() == id)
                    item = a;
        if (!item) {
            if (tries > 0)
                ChooseNextMenuItem(id, tries - 1);
            return;
        }
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

TEST(ZoomButtons, ModeButtonRemembersAndPostsTheChoicePercentBoxSendsIt)
{
    ftest::TestApp app;
    Recorder host, notify;
    host.resize(300, 60);
    host.show();

    CZoomPercentBox percent;
    percent.SetFont(QFont());
    percent.Create(nullptr, nullptr, CRect(), &host, &notify, QString(), ID_ZOOM_IN);
    int w = 0, h = 0;
    percent.CalcSize(&w, &h, TRUE);
    EXPECT_EQ(w, QFontMetrics(QFont()).horizontalAdvance("6400%") + 8);
    percent.SetDropDownArrow(TRUE);
    int wa = 0;
    percent.CalcSize(&wa, &h, TRUE);
    EXPECT_EQ(wa, w + 16);
    percent.SetMenuId(IDR_CONVERT_TO_IMAGE);
    percent.SetRect(CRect(0, 0, w, h));
    ChooseNextMenuItem(ID_EXPORT_TO_BITMAP);
    percent.OnLButtonDown(CPoint(5, 5));
    percent.OnLButtonUp(CPoint(5, 5));
    EXPECT_EQ(host.commands, std::vector<int>{ID_EXPORT_TO_BITMAP}) << "sent to the host at once";
    EXPECT_EQ(percent.GetCurrentId(), 0) << "its owner sets the current choice";

    CZoomModeButton mode;
    mode.SetMenuId(IDR_CONVERT_TO_IMAGE);
    mode.Create(nullptr, nullptr, CRect(0, 0, 30, 30), &host, &notify, QString(), ID_ZOOM_OUT);
    ChooseNextMenuItem(ID_EXPORT_TO_PNG);
    mode.OnLButtonDown(CPoint(5, 5));
    EXPECT_TRUE(notify.commands.empty()) << "the press only presses";
    mode.OnLButtonUp(CPoint(5, 5));
    vtest::ProcessEvents();
    EXPECT_EQ(mode.GetCurrentMode(), ID_EXPORT_TO_PNG);
    EXPECT_EQ(notify.commands, std::vector<int>{ID_EXPORT_TO_PNG});
}

} // namespace
