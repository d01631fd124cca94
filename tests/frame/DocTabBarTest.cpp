// The document tabs: widths, the add/activate/close protocol with the child frames, the close
// flag when a save prompt is cancelled, and the least width with many tabs.

#include "frame/ToolPane.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FakeDocuments.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using ftest::FakeView;
using ftest::Journal;

class TabBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftest::UseBuiltSkin());
        frame = new CMainFrame();
        app.m_pMainWnd = frame;
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1280, 800);
        frame->show();
        vtest::ProcessEvents();
        bar = frame->GetTabBar();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        delete frame;
    }
    FakeView* Open(const QString& title) { return ftest::OpenFake(frame, &journal, title); }
    std::vector<QString> Titles() const
    {
        std::vector<QString> out;
        for (int i = 0; i < bar->GetCount(); ++i)
            out.push_back(bar->GetAt(i)->GetTitle());
        return out;
    }
    QString ActiveTitle() const { return bar->GetActiveTab() ? bar->GetActiveTab()->GetTitle() : QString(); }
    // Presses and releases on the close icon of tab i, as the mouse does.
    void ClickClose(int i)
    {
        frame->grab(); // draws the tabs, which places their close icons
        const CRect rc = bar->GetAt(i)->GetCloseRect();
        ASSERT_FALSE(rc.IsRectEmpty());
        bar->OnClick(rc.CenterPoint(), FALSE);
        bar->OnClick(rc.CenterPoint(), TRUE);
        vtest::ProcessEvents();
    }

    ftest::TestApp app;
    CMainFrame* frame = nullptr;
    CDocTabBar* bar = nullptr;
    Journal journal;
};

TEST_F(TabBar, WidthFollowsTheCountWithinItsBounds)
{
    CDocTabBar free;
    free.SetTabSize(300, 36);
    free.SetRect(100, 6, 1000, 36);
    // No add button here: it takes 24 px.
    free.AddTab(nullptr);
    EXPECT_EQ(free.GetAt(0)->GetRect().Width(), 300);
    for (int i = 1; i < 10; ++i)
        free.AddTab(nullptr);
    EXPECT_EQ(free.GetAt(0)->GetRect().Width(), (1000 - 24 - 20 + 2) / 10);
    EXPECT_EQ(free.GetAt(1)->GetRect().left, free.GetAt(0)->GetRect().right + 2);
    // A narrow bar lays its tabs out within itself (keeping them where they were ran them over
    // the buttons beside the bar); the rest wait in the overflow.
    for (const int width : {399, 150, 40}) {
        free.SetRect(100, 6, width, 36);
        free.Layout();
        for (int i = 0; i < free.GetCount(); ++i)
            if (!free.GetAt(i)->GetRect().IsRectEmpty()) {
                EXPECT_LE(free.GetAt(i)->GetRect().right, 100 + width) << width;
            }
        EXPECT_LT(free.GetVisibleCount(), 10) << width;
        EXPECT_FALSE(free.GetMoreRect().IsRectEmpty()) << width;
    }
}

TEST_F(TabBar, ManyTabsNeverShrinkToNothing)
{
    CDocTabBar free;
    free.SetTabSize(300, 36);
    free.SetRect(100, 6, 800, 36);
    for (int i = 0; i < 60; ++i)
        free.AddTab(nullptr);
    int shown = 0;
    for (int i = 0; i < free.GetCount(); ++i) {
        const CRect rc = free.GetAt(i)->GetRect();
        if (rc.IsRectEmpty())
            continue;
        ++shown;
        EXPECT_GE(rc.Width(), CDocTabBar::kMinTabWidth);
        EXPECT_LE(rc.right, 100 + 800);
    }
    EXPECT_EQ(shown, free.GetVisibleCount());
    EXPECT_LT(shown, 60);
    EXPECT_FALSE(free.GetMoreRect().IsRectEmpty()) << "the others are offered by the overflow button";
    // The active (last added) tab is among those shown.
    EXPECT_FALSE(free.GetActiveTab()->GetRect().IsRectEmpty());
}

// At every width down to the window's minimum the tabs, their overflow and the add button stay
// left of the caption buttons, which stay inside the window; tabs that do not fit wait in the
// overflow.
TEST_F(TabBar, SmallWindowsKeepTheCaptionButtonsClear)
{
    for (int i = 0; i < 3; ++i)
        Open(QStringLiteral("Document %1").arg(i));
    for (const QSize size : {QSize(1280, 800), QSize(900, 600), QSize(700, 460), QSize(600, 400), QSize(480, 320)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        frame->resize(size);
        vtest::ProcessEvents();
        ASSERT_EQ(frame->width(), size.width());
        CDrawButton* minimise = frame->FindTitleButton(ID_CAPTION_MINIMIZE);
        CDrawButton* close = frame->FindTitleButton(ID_CAPTION_CLOSE);
        ASSERT_TRUE(minimise && close);
        EXPECT_LE(close->GetRect().right, frame->width());
        EXPECT_GE(close->GetRect().left, 0);
        const int limit = minimise->GetRect().left;
        int shown = 0;
        for (int i = 0; i < bar->GetCount(); ++i) {
            const CRect rc = bar->GetAt(i)->GetRect();
            if (rc.IsRectEmpty())
                continue;
            ++shown;
            EXPECT_LT(rc.right, limit);
        }
        if (shown < bar->GetCount()) {
            EXPECT_FALSE(bar->GetMoreRect().IsRectEmpty()) << "tabs that do not fit are offered by the overflow";
        }
        if (!bar->GetMoreRect().IsRectEmpty()) {
            EXPECT_LT(bar->GetMoreRect().right, limit);
        }
        if (bar->GetAddButton()) {
            EXPECT_LT(bar->GetAddButton()->GetRect().right, limit);
        }
        // The title bar's own hit test finds the close button at its centre.
        EXPECT_EQ(frame->HitTestTitleButtons(close->GetRect().CenterPoint(), nullptr), int(ID_CAPTION_CLOSE));
    }
}

TEST_F(TabBar, AddActivateAndTitles)
{
    Open("alpha.pdf");
    Open("report.v2.pdf");
    Open(".hidden");
    EXPECT_EQ(Titles(), (std::vector<QString>{"alpha", "report.v2", ".hidden"}));
    EXPECT_EQ(ActiveTitle(), ".hidden");
    EXPECT_FALSE(frame->IsHomePageShown());
    // Pressing another tab activates its document window and re-targets the tool pane.
    journal.events.clear();
    bar->OnClick(bar->GetAt(0)->GetRect().CenterPoint(), FALSE);
    EXPECT_EQ(ActiveTitle(), "alpha");
    auto* first = dynamic_cast<FakeView*>(frame->MDIGetActive()->GetDocView());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->doc.title, "alpha.pdf");
    EXPECT_EQ(frame->GetActiveDocView(), first);
    EXPECT_EQ(frame->GetToolPane()->GetNotifyWindow(), first);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"deactivated .hidden", "activated alpha.pdf"}));
    // The Home command deactivates every tab.
    frame->SendMessage(WM_COMMAND, ID_HOME, 0);
    EXPECT_EQ(bar->GetActiveTab(), nullptr);
    EXPECT_TRUE(frame->IsHomePageShown());
}

TEST_F(TabBar, ClosingActivatesTheNeighbourAndTheLastShowsHome)
{
    Open("a");
    Open("b");
    Open("c");
    bar->OnClick(bar->GetAt(0)->GetRect().CenterPoint(), FALSE);
    ClickClose(0); // the first of three: the new first (old second) becomes active
    EXPECT_EQ(Titles(), (std::vector<QString>{"b", "c"}));
    EXPECT_EQ(ActiveTitle(), "b");
    bar->OnClick(bar->GetAt(1)->GetRect().CenterPoint(), FALSE);
    ClickClose(1); // the last: its left neighbour
    EXPECT_EQ(Titles(), (std::vector<QString>{"b"}));
    EXPECT_EQ(ActiveTitle(), "b");
    EXPECT_EQ(frame->GetChildFrames().size(), 1u);
    ClickClose(0);
    EXPECT_EQ(bar->GetCount(), 0);
    EXPECT_TRUE(frame->IsHomePageShown());
    EXPECT_EQ(frame->GetActiveDocView(), nullptr);
    EXPECT_EQ(frame->GetToolPane()->GetNotifyWindow(), nullptr);
}

TEST_F(TabBar, CancelledOrFailedSaveKeepsTheTabAndPromptsAgain)
{
    FakeView* v = Open("draft");
    v->doc.modified = true;
    v->doc.promptAnswer = IDCANCEL;
    ClickClose(0);
    EXPECT_EQ(bar->GetCount(), 1);
    EXPECT_EQ(bar->GetAt(0)->GetCloseFlag(), 0) << "the flag is reset for the next close";
    v->doc.promptAnswer = IDOK;
    v->doc.saveSucceeds = false; // the file could not be written, or its dialog was cancelled
    ClickClose(0);
    EXPECT_EQ(bar->GetCount(), 1) << "a document that was not saved is not thrown away";
    EXPECT_TRUE(v->doc.modified);
    v->doc.saveSucceeds = true;
    ClickClose(0);
    EXPECT_EQ(bar->GetCount(), 0);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"activated draft", "prompt draft", "prompt draft", "save draft",
                                                        "prompt draft", "save draft"}));
}

TEST_F(TabBar, AWindowClosedElsewhereTakesItsTabAlong)
{
    Open("first");
    Open("second");
    frame->MDIGetActive()->SendMessage(WM_CLOSE, 0, 0); // e.g. the document closed itself
    vtest::ProcessEvents();
    EXPECT_EQ(Titles(), std::vector<QString>{"first"});
    EXPECT_EQ(ActiveTitle(), "first");
    ASSERT_NE(frame->MDIGetActive(), nullptr);
    frame->MDIGetActive()->SendMessage(WM_CLOSE, 0, 0);
    vtest::ProcessEvents();
    EXPECT_EQ(bar->GetCount(), 0);
    EXPECT_TRUE(frame->IsHomePageShown());
}

TEST_F(TabBar, TabMenuClosesTheRightClickedTabOnly)
{
    Open("one");
    Open("two");
    bar->OnRightClick(nullptr, CPoint(bar->GetAt(0)->GetRect().CenterPoint()));
    EXPECT_EQ(bar->GetTargetIndex(), 0);
    frame->SendMessage(WM_COMMAND, ID_CLOSE_THIS_TAB, 0);
    EXPECT_EQ(Titles(), (std::vector<QString>{"two"}));
    // Between or after the tabs nothing is chosen and "Close this tab" does nothing.
    bar->OnRightClick(nullptr, CPoint(bar->GetRect().right - 5, bar->GetAt(0)->GetRect().CenterPoint().y));
    EXPECT_EQ(bar->GetTargetIndex(), -1);
    frame->SendMessage(WM_COMMAND, ID_CLOSE_THIS_TAB, 0);
    EXPECT_EQ(bar->GetCount(), 1);
}

TEST_F(TabBar, HoverMakesATabHotAndLightsItsCloseIcon)
{
    Open("x");
    Open("y");
    frame->grab();
    const CRect first = bar->GetAt(0)->GetRect();
    bar->OnMouseMove(CPoint(first.left + 10, first.CenterPoint().y));
    EXPECT_EQ(bar->GetAt(0)->GetState(), CDocTabItem::kHot);
    EXPECT_EQ(bar->GetAt(0)->GetCloseHover(), 0);
    bar->OnMouseMove(bar->GetAt(0)->GetCloseRect().CenterPoint());
    EXPECT_EQ(bar->GetAt(0)->GetCloseHover(), 1);
    bar->ClearHover();
    EXPECT_EQ(bar->GetAt(0)->GetState(), CDocTabItem::kNormal);
    EXPECT_EQ(bar->GetAt(1)->GetState(), CDocTabItem::kActive);
    // Pressing on a close icon does nothing until the release.
    bar->OnClick(bar->GetAt(0)->GetCloseRect().CenterPoint(), FALSE);
    EXPECT_EQ(bar->GetCount(), 2);
    EXPECT_EQ(ActiveTitle(), "y");
}

} // namespace
