// Drawn buttons and groups: flow layout, hit testing, the mouse protocol (hover, press, click,
// menus), check and enable states, update-UI through the notify window, and what they draw.

#include "ui/DrawButton.h"
#include "engine/PdfEngine.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "tests/ui/IconFixtures.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/Menu.h"

#include <gtest/gtest.h>

namespace {

// A window that records the commands it receives and answers update-UI from a table.
class Host : public CWnd {
public:
    // The handler covers ids 1 to 0xFFFF, so any command id these tests send lands in commands, in
    // order of arrival. A test tells who received a command by looking at which Host recorded it.
    Host()
    {
        resize(400, 200);
        CCmdTarget::OnCommandRange(1, 0xFFFF, [this](UINT id) { commands.push_back(int(id)); });
        // Only ids 500 to 599 get an update-UI answer; a button with id 700 finds nobody to answer
        // it. The lambda reads enabled and checked when it is asked, so a test can change them
        // between two updates.
        OnUpdateCommandUIRange(500, 599, [this](CCmdUI* ui) {
            ui->Enable(enabled);
            ui->SetCheck(checked);
        });
    }
    std::vector<int> commands;
    BOOL enabled = TRUE;
    int checked = 0;
};

// A button of a given size (no icon, no text).
class SizedButton : public CDrawButton {
public:
    // The separator flag goes to the base class. The layout table passes separators as 0 by 0 and
    // still expects 4 by 24, so for them the group must not rely on what CalcSize returns.
    SizedButton(int w, int h, bool separator = false) : m_w(w), m_h(h) { SetSeparator(separator); }
    void CalcSize(int* w, int* h, BOOL) override
    {
        *w = m_w;
        *h = m_h;
    }

private:
    int m_w, m_h;
};

// Adds the buttons (the group owns them) with their command ids, laid out side by side without gaps.
void AddInRow(CDrawButtonGroup& g, std::initializer_list<std::pair<CDrawButton*, int>> buttons)
{
    // Create gets an empty rectangle and no windows: Layout places the buttons afterwards, and hit
    // testing, lookup and hover need no host.
    for (const auto& [button, id] : buttons) {
        g.Add(button);
        button->Create(nullptr, nullptr, CRect(), nullptr, nullptr, QString(), id);
    }
    // With no gaps, two buttons 10 wide cover x 0 to 10 and 10 to 20, which the hit tests count
    // on. The spacing has to be set before Layout uses it.
    g.SetSpacing(0);
    g.Layout();
}

// Copies the rectangles in group order, so that one vector comparison checks the number of items,
// their order and their places.
std::vector<CRect> LayoutOf(CDrawButtonGroup& g)
{
    std::vector<CRect> out;
    for (int i = 0; i < g.GetCount(); ++i)
        out.push_back(g.GetAt(i)->GetRect());
    return out;
}

TEST(DrawButtonGroup, FlowLayoutTable)
{
    struct Item {
        int w, h;
        bool sep;
    };
    struct Case {
        const char* name;
        bool vertical;
        int spacing;
        int wrapWidth; // 0: no wrap
        CSize fixed;   // {0, 0}: none
        std::vector<Item> items;
        std::vector<CRect> expected;
    };
    // Each layout starts at (5, 7). In "row" the first item ends at 15 and 16 of spacing puts the
    // next at 31. In "centred" the lower item moves down by (40 - 20) / 2 to y 17. In "fixed size"
    // 48 by 48 acts as a minimum: the 60 by 50 item keeps its own size. In "wrap" the second item
    // would span x 30 to 50, past 45, so it drops to y 7 + 10 + 5 = 22, and the third, ending at
    // 40, stays beside it.
    const Case cases[] = {
        {"row", false, 16, 0, {}, {{10, 20, false}, {30, 40, false}}, {{5, 7, 15, 27}, {31, 7, 61, 47}}},
        // a lower item is centred on the previous one's height
        {"centred", false, 4, 0, {}, {{10, 40, false}, {10, 20, false}}, {{5, 7, 15, 47}, {19, 17, 29, 37}}},
        // a separator is 24 high and centred on the previous item; first in the group it sits at y
        {"separator",
         false,
         4,
         0,
         {},
         {{0, 0, true}, {10, 40, false}, {0, 0, true}},
         {{5, 7, 9, 31}, {13, 7, 23, 47}, {27, 15, 31, 39}}},
        {"column", true, 2, 0, {}, {{10, 20, false}, {10, 20, false}}, {{5, 7, 15, 27}, {5, 29, 15, 49}}},
        {"fixed size", false, 0, 0, {48, 48}, {{10, 20, false}, {60, 50, false}}, {{5, 7, 53, 55}, {53, 7, 113, 57}}},
        // the first item to pass the wrap width starts a new row at the origin's x
        {"wrap",
         false,
         5,
         45,
         {},
         {{20, 10, false}, {20, 10, false}, {10, 10, false}},
         {{5, 7, 25, 17}, {5, 22, 25, 32}, {30, 22, 40, 32}}},
    };
    for (const Case& c : cases) {
        CDrawButtonGroup g(nullptr, c.vertical);
        g.SetSpacing(c.spacing);
        // Zero means the case does not use the option; the setter is then not called and the group
        // keeps its default.
        if (c.wrapWidth)
            g.SetWrapWidth(c.wrapWidth);
        if (c.fixed.cx)
            g.SetItemSize(c.fixed.cx, c.fixed.cy);
        // These buttons are never created: the layout gets by with CalcSize and the separator
        // flag. The group takes ownership of them.
        for (const Item& it : c.items)
            g.Add(new SizedButton(it.w, it.h, it.sep));
        // There is no separate Layout call here, so the rectangles must be in place once SetOrigin
        // returns.
        g.SetOrigin(CPoint(5, 7), TRUE);
        EXPECT_EQ(LayoutOf(g), c.expected) << c.name;
        // The union starts from an empty rectangle, which UnionRect ignores, so (0, 0) is not
        // drawn into the expected bounds.
        CRect all;
        for (const CRect& r : c.expected)
            all.UnionRect(all, r);
        EXPECT_EQ(g.GetRect(), all) << c.name;
    }
}

TEST(DrawButtonGroup, HitTestFindAndRecentre)
{
    CDrawButtonGroup g(nullptr, FALSE);
    auto* a = new SizedButton(10, 10);
    auto* b = new SizedButton(10, 30);
    // Both buttons get id 7 on purpose, so that FindById has two candidates and must return the
    // one added first.
    AddInRow(g, {{a, 7}, {b, 7}});
    // Hiding comes after the layout and no new layout follows, so b keeps its rectangle and can
    // still be hit.
    b->SetVisible(FALSE);
    EXPECT_EQ(g.HitTest(CPoint(0, 0)), a);
    EXPECT_EQ(g.HitTest(CPoint(15, 20)), b) << "hidden items are hit too";
    EXPECT_EQ(g.HitTest(CPoint(10, 0)), b) << "a right edge belongs to the next item";
    EXPECT_EQ(g.HitTest(CPoint(20, 0)), nullptr);
    EXPECT_EQ(g.FindById(7), a) << "first match";
    EXPECT_EQ(g.FindById(8), nullptr);
    EXPECT_EQ(g.GetAt(2), nullptr);
    EXPECT_EQ(g.GetAt(-1), nullptr);
    // Each button is centred on the middle of the new rectangle, y 120: the one 10 high spans 115
    // to 125 and the one 30 high spans 105 to 135. The x positions stay side by side from the left
    // edge.
    g.SetRect(CRect(0, 100, 20, 140), TRUE);
    EXPECT_EQ(a->GetRect(), CRect(0, 115, 10, 125));
    EXPECT_EQ(b->GetRect(), CRect(10, 105, 20, 135));
    // Remove gives the button back to the caller, which is why the test deletes a itself while b
    // is left to the group.
    g.Remove(a);
    EXPECT_EQ(g.GetCount(), 1);
    delete a;
}

TEST(DrawButtonTracker, HoverFollowsThePointerAndSaysWhenItMoved)
{
    CDrawButtonGroup g(nullptr, FALSE);
    auto* a = new SizedButton(10, 10);
    auto* b = new SizedButton(10, 10);
    AddInRow(g, {{a, 1}, {b, 2}});
    // The tracker knows no group, only a function from a point to a button or null, so anything
    // that can hit test can drive it.
    CDrawButtonTracker tracker([&g](CPoint pt) { return g.HitTest(pt); });
    // Each step starts from the hover the previous one left. Moving from (2, 2) to (5, 5) stays on
    // a and reports no move; going from b to empty space does report one, but going on from empty
    // space to empty space does not.
    const struct {
        CPoint at;
        bool moved;
        CDrawButton* hovered;
    } steps[] = {
        {{2, 2}, true, a}, {{5, 5}, false, a}, {{12, 2}, true, b}, {{40, 2}, true, nullptr}, {{50, 2}, false, nullptr}};
    for (const auto& s : steps) {
        EXPECT_EQ(tracker.OnMouseMove(s.at), s.moved) << s.at.x;
        EXPECT_EQ(tracker.Hovered(), s.hovered) << s.at.x;
        EXPECT_EQ(bool(a->IsHovered()), s.hovered == a) << s.at.x;
        EXPECT_EQ(bool(b->IsHovered()), s.hovered == b) << s.at.x;
    }
    // The table ends over empty space, so the pointer first returns to b; otherwise leaving would
    // have nothing to unhover.
    tracker.OnMouseMove(CPoint(12, 2));
    tracker.OnMouseLeave();
    EXPECT_EQ(tracker.Hovered(), nullptr);
    EXPECT_FALSE(b->IsHovered()) << "leaving the host unhovers the button";
}

class DrawButtonProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
        // Four pages, one for each state: red is normal, green hover, blue checked and yellow
        // disabled. The colour in a rendering therefore names the state that was drawn.
        icon =
            itest::MakeColourPdf(dir, "states.pdf", {itest::StateColours().begin(), itest::StateColours().begin() + 4});
        ASSERT_FALSE(icon.isEmpty());
        button.SetIconSize(16, 16);
        // The host and the notify window are two different objects, so a command sent to the wrong
        // one shows. Id 500 lies in the range for which Host answers update-UI.
        button.Create(QString(), QString("tip"), CRect(10, 10, 40, 40), &host, &notify, icon, 500);
    }
    QImage Render()
    {
        // A fresh white canvas for each call: a pixel that is still white was not painted by the
        // button. The image is read only after End has finished the drawing.
        CMemoryDC dc(60, 60);
        dc.GetImage().fill(Qt::white);
        button.Draw(&dc);
        dc.End();
        return dc.GetImage();
    }
    // The button spans 10 to 40 in both directions, so (25, 25) is its middle, where the icon is
    // drawn.
    QColor IconCentre() { return Render().pixelColor(25, 25); }

    QTemporaryDir dir;
    QString icon;
    Host host, notify;
    CDrawButton button;
};

TEST_F(DrawButtonProtocol, ClickSendsItsCommandToTheNotifyWindow)
{
    button.OnLButtonDown(CPoint(20, 20));
    EXPECT_TRUE(button.IsPressed());
    button.OnLButtonUp(CPoint(20, 20));
    EXPECT_EQ(notify.commands, std::vector<int>{500});
    EXPECT_TRUE(host.commands.empty());
    // A release without a press sends nothing.
    button.OnLButtonUp(CPoint(20, 20));
    EXPECT_EQ(notify.commands.size(), 1u);
}

TEST_F(DrawButtonProtocol, WithoutNotifyWindowTheMainWindowGetsIt)
{
    CWinApp app("VorelPDF");
    Host main;
    app.m_pMainWnd = &main;
    // The host is still set, yet the command has to go to the application's main window and not to
    // the host.
    button.SetNotifyWindow(nullptr);
    button.OnLButtonDown(CPoint(20, 20));
    button.OnLButtonUp(CPoint(20, 20));
    EXPECT_EQ(main.commands, std::vector<int>{500});
    // main was declared after app and is destroyed before it, so the pointer is cleared while both
    // still exist.
    app.m_pMainWnd = nullptr;
}

TEST_F(DrawButtonProtocol, DisabledAndHiddenButtonsIgnoreTheMouse)
{
    button.Enable(FALSE);
    button.OnMouseEnter();
    EXPECT_FALSE(button.IsHovered());
    button.OnLButtonDown(CPoint(20, 20));
    button.OnLButtonUp(CPoint(20, 20));
    EXPECT_TRUE(notify.commands.empty());
    EXPECT_TRUE(itest::Near(IconCentre(), itest::StateColours()[3])) << "draws its disabled picture";
    // Enabled again, so that from here on only being hidden can be what stops the click.
    button.Enable(TRUE);
    button.SetVisible(FALSE);
    button.OnLButtonDown(CPoint(20, 20));
    button.OnLButtonUp(CPoint(20, 20));
    EXPECT_TRUE(notify.commands.empty());
    EXPECT_EQ(Render().pixelColor(25, 25), QColor(Qt::white)) << "a hidden button draws nothing";
}

TEST_F(DrawButtonProtocol, StatePictures)
{
    EXPECT_TRUE(itest::Near(IconCentre(), itest::StateColours()[0]));
    button.OnMouseEnter();
    EXPECT_TRUE(itest::Near(IconCentre(), itest::StateColours()[1]));
    // The button is still hovered here, so blue instead of green shows which of the two states
    // takes precedence.
    button.SetCheck(TRUE);
    EXPECT_TRUE(itest::Near(IconCentre(), itest::StateColours()[2])) << "checked wins over hover";
    button.OnMouseLeave();
    EXPECT_FALSE(button.IsHovered());
    // The button is still checked from above, so an ignored SetCheck(FALSE) can be seen: the check
    // stays.
    button.SetNoCheck(TRUE);
    button.SetCheck(FALSE);
    EXPECT_TRUE(button.IsChecked()) << "the no-check flag ignores SetCheck";
    // A button whose file has only one page falls back to it in every state.
    CDrawButton one;
    const QString onePage = itest::MakeColourPdf(dir, "one.pdf", {QColor(10, 20, 30)});
    one.SetIconSize(16, 16);
    one.Create(QString(), QString(), CRect(10, 10, 40, 40), &host, &notify, onePage, 501);
    one.Enable(FALSE);
    CMemoryDC dc(60, 60);
    one.Draw(&dc);
    dc.End();
    EXPECT_TRUE(itest::Near(dc.GetImage().pixelColor(25, 25), QColor(10, 20, 30)));
}

TEST_F(DrawButtonProtocol, AnotherIconFileReplacesEveryStateItRendersLater)
{
    // Only the normal picture of the first file has been drawn; its other pages never were.
    EXPECT_TRUE(itest::Near(IconCentre(), itest::StateColours()[0]));
    // A file that does not load keeps the pictures as they were, drawn or not yet.
    button.LoadStateImages(dir.filePath("none.pdf"), 16, 16);
    // The hover picture is needed for the first time after the failed load, so it must still come
    // from page 1 of the first file.
    button.OnMouseEnter();
    EXPECT_TRUE(itest::Near(IconCentre(), itest::StateColours()[1]));
    button.OnMouseLeave();
    // A one-page file: every state falls back to its page, none to a page of the first file.
    const QString onePage = itest::MakeColourPdf(dir, "grey.pdf", {QColor(90, 90, 90)});
    button.LoadStateImages(onePage, 16, 16);
    struct State {
        const char* name;
        std::function<void()> set;
    };
    // The states build on each other: "checked" is set while the button is still hovered, and
    // "disabled" first takes back the check and the hover. After every step the picture must be
    // the grey page.
    const State states[] = {{"normal", [] {}},
                            {"hover", [this] { button.OnMouseEnter(); }},
                            {"checked", [this] { button.SetCheck(TRUE); }},
                            {"disabled", [this] {
                                 button.SetCheck(FALSE);
                                 button.OnMouseLeave();
                                 button.Enable(FALSE);
                             }}};
    for (const State& state : states) {
        state.set();
        EXPECT_TRUE(itest::Near(IconCentre(), QColor(90, 90, 90))) << state.name;
    }
    int w = 0, h = 0;
    button.GetIconSize(&w, &h);
    EXPECT_EQ(CSize(w, h), CSize(16, 16));
}

TEST_F(DrawButtonProtocol, TheLabelIsMeasuredAgainWhenItsTextFontOrLinesChange)
{
    CDrawButton label;
    QFont font;
    font.setPixelSize(14);
    label.SetFont(font);
    label.Create(QString("Page"), QString(), CRect(0, 0, 200, 40), &host, &notify, QString(), 9);
    // Asks the button afresh each time, so a stored size that outlived a change of text, font or
    // wrapping would show in the next comparison.
    const auto measure = [&label] {
        int w = 0, h = 0;
        label.CalcTextSize(&w, &h);
        return CSize(w, h);
    };
    const CSize first = measure();
    ASSERT_GT(first.cx, 0);
    EXPECT_EQ(measure(), first) << "asked again, the same";
    label.SetText("Page and more words");
    const CSize longer = measure();
    EXPECT_GT(longer.cx, first.cx) << "a longer text";
    font.setPixelSize(28);
    label.SetFont(font);
    const CSize bigger = measure();
    EXPECT_GT(bigger.cx, longer.cx) << "a larger font";
    EXPECT_GT(bigger.cy, longer.cy);
    // A width of 60 makes the words wrap, so the label gets narrower but taller; 0 turns the
    // wrapping off again.
    label.SetTextBelow(60);
    const CSize wrapped = measure();
    EXPECT_LT(wrapped.cx, bigger.cx) << "wrapped under the icon";
    EXPECT_GT(wrapped.cy, bigger.cy);
    label.SetTextBelow(0);
    EXPECT_EQ(measure(), bigger) << "back on one line";
    // Without a font of its own the button measures with its host's, whenever that changes.
    CDrawButton hosted;
    QFont small;
    small.setPixelSize(10);
    // Between the two measurements only the host's font changes and nothing is called on the
    // button, so it has to notice the new font by itself.
    host.setFont(small);
    hosted.Create(QString("Page"), QString(), CRect(0, 0, 200, 40), &host, &notify, QString(), 10);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    hosted.CalcTextSize(&w1, &h1);
    QFont large;
    large.setPixelSize(30);
    host.setFont(large);
    hosted.CalcTextSize(&w2, &h2);
    EXPECT_GT(w2, w1);
    EXPECT_GT(h2, h1);
}

TEST(DrawButtonRepaint, OnlyAChangedStateRepaintsItsHost)
{
    // Update-UI asks every button at every idle turn: an answer that changes nothing paints nothing.
    class Counting : public CWnd {
    public:
        int paints = 0;

    protected:
        void OnPaint() override { ++paints; }
    } host;
    host.resize(100, 60);
    host.show();
    CDrawButton button;
    // The button starts enabled and unchecked, which is why the first step, enabling it again,
    // must not paint.
    button.Create(QString(), QString(), CRect(10, 10, 40, 40), &host, &host, QString(), 500);
    // The paints caused by showing the host are delivered here, so that they are not counted in
    // the first step.
    vtest::ProcessEvents();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool repaints;
    } steps[] = {
        {"enabled again", [&] { button.Enable(TRUE); }, false},   {"disabled", [&] { button.Enable(FALSE); }, true},
        {"disabled again", [&] { button.Enable(FALSE); }, false}, {"checked", [&] { button.SetCheck(TRUE); }, true},
        {"checked again", [&] { button.SetCheck(TRUE); }, false}, {"enabled", [&] { button.Enable(TRUE); }, true},
    };
    for (const Step& step : steps) {
        // Only whether the counter grew is compared, not by how much, since one change may lead to
        // more than one paint. Events run before it is read because a repaint can be queued.
        const int before = host.paints;
        step.act();
        vtest::ProcessEvents();
        EXPECT_EQ(host.paints > before, step.repaints) << step.what;
    }
}

TEST_F(DrawButtonProtocol, UpdateUiEnablesAndChecksThroughTheNotifyWindow)
{
    // Only notify gets these answers; host would still say enabled and unchecked. The button can
    // end up disabled and checked only by asking the notify window.
    notify.enabled = FALSE;
    notify.checked = 1;
    button.UpdateCmdUI();
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_TRUE(button.IsChecked());
    notify.enabled = TRUE;
    notify.checked = 0;
    button.UpdateCmdUI();
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_FALSE(button.IsChecked());
    // A command nobody answers keeps the button as it is.
    CDrawButton other;
    // Id 700 is outside the 500 to 599 that Host answers.
    other.Create(QString(), QString(), CRect(), &host, &notify, QString(), 700);
    other.UpdateCmdUI();
    EXPECT_TRUE(other.IsEnabled());
}

TEST_F(DrawButtonProtocol, MissingIconGivesATextOnlyButton)
{
    CDrawButton text;
    text.SetFont(QFont());
    text.Create(QString("Hello"), QString(), CRect(0, 0, 200, 40), &host, &notify, dir.filePath("none.pdf"), 9);
    // Starting at -1 shows that the 0 below was written by the call and not just left there.
    int iw = -1, ih = -1;
    text.GetIconSize(&iw, &ih);
    EXPECT_EQ(iw, 0);
    int tw = 0, th = 0;
    text.CalcTextSize(&tw, &th);
    ASSERT_GT(tw, 0);
    int w = 0, h = 0;
    text.CalcSize(&w, &h, TRUE);
    // The width is a margin of 4 on each side plus the text; the drop-down arrow adds 12 more.
    EXPECT_EQ(w, 2 * 4 + tw) << "no gap without an icon";
    EXPECT_EQ(h, th + 2 * 4);
    text.SetDropDownArrow(TRUE);
    text.CalcSize(&w, &h, TRUE);
    EXPECT_EQ(w, 2 * 4 + tw + 12);
    // The text is centred (6 px left with the arrow).
    text.SetDropDownArrow(FALSE);
    CMemoryDC dc(200, 40);
    dc.GetImage().fill(Qt::white);
    text.Draw(&dc);
    dc.End();
    // The bounds start crossed over: if no dark pixel is found, left stays 200 and right -1, and
    // the assertion after the loop fails. Text from x 80 to 120 would give a middle of 100.
    int left = 200, right = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            if (dc.GetImage().pixelColor(x, y).lightness() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0, 100.0, 4.0);
    // A disabled command's label is greyed: no dark text pixels are left.
    text.Enable(FALSE);
    CMemoryDC grey(200, 40);
    grey.GetImage().fill(Qt::white);
    text.Draw(&grey);
    grey.End();
    int darkest = 255;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            darkest = std::min(darkest, grey.GetImage().pixelColor(x, y).lightness());
    EXPECT_GT(darkest, 128);
    EXPECT_LT(darkest, 255) << "the label is still drawn";
    // No host: no measuring.
    CDrawButton hostless;
    hostless.SetText("Hello");
    // tw still holds the positive width measured earlier, so the call itself must set it to 0.
    hostless.CalcTextSize(&tw, &th);
    EXPECT_EQ(tw, 0);
}

TEST_F(DrawButtonProtocol, MenuButtonShowsItsMenuAndSendsTheChosenItemOnly)
{
    CWinApp app("VorelPDF");
    app.m_pMainWnd = &host;
    host.show();
    CDrawButton menuButton;
    menuButton.SetMenuId(IDR_TAB_CONTEXT); // the tab menu: Close this tab, Print..., Print all, Properties...
    menuButton.HideMenuItem(ID_TAB_PRINT_ALL);
    menuButton.Create(QString("Menu"), QString(), CRect(0, 0, 50, 20), &host, &notify, QString(), 600);
    QStringList seen;
    // The menu runs its own event loop during the click, so the code that answers it is queued
    // beforehand. It notes the visible entries first and then picks "Print..." with the Return
    // key, which also closes the menu.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                seen << a->text();
        for (QAction* a : menu->actions())
            if (a->text() == "Print...")
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuButton.OnLButtonDown(CPoint(5, 5));
    menuButton.OnLButtonUp(CPoint(5, 5));
    // Lets a command that was queued when the menu closed arrive before the lists are checked.
    vtest::ProcessEvents();
    EXPECT_FALSE(seen.contains("Print all")) << "hidden items are removed";
    EXPECT_TRUE(seen.contains("Close this tab"));
    // The chosen item reaches the main window; the button's own id is never sent.
    EXPECT_EQ(host.commands, std::vector<int>{ID_TAB_PRINT});
    EXPECT_TRUE(notify.commands.empty());
    app.m_pMainWnd = nullptr;
}

TEST(DrawButtonRecent, OpenRecentListsAtMostTenWithTheirIds)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_FILE_MENU));
    // Both positions count from zero: the first top-level menu, then the popup at position 1 in
    // it.
    CMenu* recent = menu.GetSubMenu(0)->GetSubMenu(1);
    ASSERT_NE(recent, nullptr);
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << QString("/docs/file %1.pdf").arg(i);
    FillRecentFileMenu(recent, files);
    ASSERT_EQ(recent->GetMenuItemCount(), 10);
    // The ids come from two separate runs of five: entries 0 to 4 have 33010 to 33014 and entries
    // 5 to 9 have 34446 to 34450. Code that maps an id back to a file has to handle both.
    EXPECT_EQ(recent->GetMenuItemID(0), 33010u);
    EXPECT_EQ(recent->GetMenuItemID(4), 33014u);
    EXPECT_EQ(recent->GetMenuItemID(5), 34446u);
    EXPECT_EQ(recent->GetMenuItemID(9), 34450u);
    // Labels are numbered from one, so entry 1 begins with "2".
    EXPECT_EQ(recent->GetMenuString(1, MF_BYPOSITION), "2 /docs/file 1.pdf");
    // The same menu is filled again, so entries from the earlier call must be removed and not
    // added to.
    FillRecentFileMenu(recent, files.mid(0, 2));
    EXPECT_EQ(recent->GetMenuItemCount(), 2) << "surplus entries go";
    FillRecentFileMenu(recent, {});
    EXPECT_EQ(recent->GetMenuItemCount(), 0);
}

} // namespace
