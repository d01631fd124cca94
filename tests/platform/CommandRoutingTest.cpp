/*
 * Checks how commands and their UI updates travel along a chain of targets, and the edge and
 * colour arithmetic of the Windows-style types. A target tries its own handlers first and passes
 * the id on only when they decline. The update tests drive that same chain through DoUpdate, then
 * read the resulting state from the CCmdUI.
 */
#include "platform/CmdTarget.h"
#include "platform/WinTypes.h"

#include <gtest/gtest.h>

namespace {

class Target : public CCmdTarget {
public:
    Target(CCmdTarget* next = nullptr) : m_next(next) {}
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnCommandRange;
    using CCmdTarget::OnUpdateCommandUI;
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override
    {
        if (DispatchOwn(id, ui))
            return TRUE;
        return m_next ? m_next->OnCmdMsg(id, ui) : FALSE;
    }

private:
    // Not owned, and null ends the route. The tests declare app before view, so it outlives this
    // pointer.
    CCmdTarget* m_next;
};

TEST(CommandRouting, FirstTargetOnTheRouteWins)
{
    Target app;
    Target view(&app);
    std::vector<std::string> calls;
    app.OnCommand(100, [&] { calls.push_back("app100"); });
    app.OnCommand(200, [&] { calls.push_back("app200"); });
    view.OnCommand(100, [&] { calls.push_back("view100"); });

    EXPECT_TRUE(view.OnCmdMsg(100, nullptr));
    EXPECT_TRUE(view.OnCmdMsg(200, nullptr));
    EXPECT_FALSE(view.OnCmdMsg(300, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"view100", "app200"}));
}

TEST(CommandRouting, RangesPassTheCommandId)
{
    Target t;
    UINT got = 0;
    t.OnCommandRange(57616, 57631, [&](UINT id) { got = id; });
    EXPECT_TRUE(t.OnCmdMsg(57620, nullptr));
    EXPECT_EQ(got, 57620u);
    // The range includes its last id, 57631, so 57632 is the first one outside.
    EXPECT_FALSE(t.OnCmdMsg(57632, nullptr));
}

TEST(CommandUpdate, HandlerMeansEnabledAndNoHandlerMeansDisabled)
{
    Target t;
    t.OnCommand(1, [] {});
    t.OnCommand(2, [] {});
    t.OnUpdateCommandUI(2, [](CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetCheck(1);
    });

    CCmdUI withHandler(1);
    withHandler.DoUpdate(&t, TRUE);
    EXPECT_TRUE(withHandler.IsEnabled());

    CCmdUI updated(2); // the update handler decides even though it was registered later
    updated.DoUpdate(&t, TRUE);
    EXPECT_FALSE(updated.IsEnabled());
    EXPECT_EQ(updated.GetCheck(), 1);

    // With no handler found, the second argument decides: TRUE disables the item, FALSE leaves it
    // enabled.
    CCmdUI none(3);
    none.DoUpdate(&t, TRUE);
    EXPECT_FALSE(none.IsEnabled());
    CCmdUI noneKept(3);
    noneKept.DoUpdate(&t, FALSE);
    EXPECT_TRUE(noneKept.IsEnabled());
}

TEST(CommandUpdate, ContinueRoutingAsksTheNextTarget)
{
    Target app;
    Target view(&app);
    // This handler runs but declines, so the route goes on to app, which sets the check to 2.
    view.OnUpdateCommandUI(5, [](CCmdUI* ui) { ui->ContinueRouting(); });
    app.OnUpdateCommandUI(5, [](CCmdUI* ui) { ui->SetCheck(2); });
    CCmdUI ui(5);
    ui.DoUpdate(&view, TRUE);
    EXPECT_EQ(ui.GetCheck(), 2);
}

TEST(Rect, ExclusiveEdgesAndIntersection)
{
    const CRect r(10, 10, 20, 20);
    EXPECT_TRUE(r.PtInRect({10, 10}));
    EXPECT_FALSE(r.PtInRect({20, 15}));
    CRect i;
    // The two share only the corner 20,20, which r excludes, so the result is empty and reset to
    // null.
    EXPECT_FALSE(i.IntersectRect(r, CRect(20, 20, 30, 30)));
    EXPECT_TRUE(i.IsRectNull());
    EXPECT_TRUE(i.IntersectRect(r, CRect(15, 0, 30, 12)));
    // Larger left and top, smaller right and bottom: max(10,15), max(10,0), min(20,30),
    // min(20,12).
    EXPECT_EQ(i, CRect(15, 10, 20, 12));
    EXPECT_EQ(CRect(r.ToQt()), r);
    // Red sits in the lowest byte: 1 + (2 << 8) + (3 << 16).
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

} // namespace
