// expect-tab-title <title>: the main window's active document tab shows that title, as the user
// reads it (the name without ".pdf", "[Encrypted]" for a protected file, "*" once changed).
#include "app/VorelPDFApp.h"
#include "frame/DocTabBar.h"
#include "frame/MainFrame.h"
#include "tests/driver/DriverStep.h"

VOREL_DRIVER_STEP("expect-tab-title", "expect-tab-title <title>", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected the title");
    auto* frame = ctx.app ? dynamic_cast<CMainFrame*>(ctx.app->m_pMainWnd) : nullptr;
    CDocTabItem* tab = frame && frame->GetTabBar() ? frame->GetTabBar()->GetActiveTab() : nullptr;
    if (!tab)
        return drive::Result::Fail("no document tab is active");
    if (tab->GetTitle() != args[0])
        return drive::Result::Fail(QStringLiteral("the active tab reads \"%1\"").arg(tab->GetTitle()));
    return drive::Result::Ok(tab->GetTitle());
});
