// home <recent|starred|cloud|groups>: shows the start page (Home when a document is open) and
// clicks that list's navigation button; done once the list is the page's current one.
// expect-entries <n>: waits until the start page's current list, done fetching,
// holds n entries.
#include "app/VorelPDFApp.h"
#include "home/ClassicLists.h"
#include "home/CloudFileList.h"
#include "home/FileListWnd.h"
#include "home/HomePageWnd.h"
#include "home/StarFileList.h"
#include "resources/ResourceIds.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ClickSupport.h"

namespace {

// Null when there is no app, no main window or no such child. The search also finds a hidden page,
// so callers test visibility themselves.
CHomePageWnd* StartPage(const drive::Context& ctx)
{
    QWidget* main = ctx.app ? ctx.app->m_pMainWnd : nullptr;
    return main ? main->findChild<CHomePageWnd*>() : nullptr;
}

} // namespace

VOREL_DRIVER_STEP("home", "home <recent|starred|cloud|groups>", [](drive::Context& ctx, const QStringList& args) {
    static const QStringList pages{"recent", "starred", "cloud", "groups"};
    // An unknown word gives indexOf -1 and so page 0, the same as a wrong argument count; "recent"
    // gives 1 and "groups" 4, the numbering GetCurrentPage() is compared with.
    const int page = args.size() == 1 ? int(pages.indexOf(args[0])) + 1 : 0;
    if (page == 0)
        return drive::Result::Fail("expected recent, starred, cloud or groups");
    CHomePageWnd* home = StartPage(ctx);
    if (!home)
        return drive::Result::Fail("the program has no start page");
    // Static because the step is called afresh each turn; turn 0 clears it, or a click from an
    // earlier run would suppress this one's.
    static bool clicked = false;
    if (ctx.turn == 0) {
        clicked = false;
        if (!home->isVisible())
            SendCommand(ctx.app->m_pMainWnd, ID_HOME); // Home
        return drive::Result::Again();
    }
    if (!home->isVisible())
        return !ctx.Hung() ? drive::Result::Again() : drive::Result::Fail("the start page does not show");
    // Tested before clicking, so a list that is already current passes without a click.
    if (home->GetCurrentPage() == page)
        return drive::Result::Ok();
    if (!clicked) {
        clicked = true;
        // Pages count from 1, buttons from 0: "cloud" is page 3, button 2.
        CDrawButton* button = home->NavGroup()->GetAt(page - 1);
        drive::ClickLater(home, button->GetRect().CenterPoint().ToQt());
    }
    return !ctx.Hung() ? drive::Result::Again() : drive::Result::Fail("the list did not switch");
});

VOREL_DRIVER_STEP("expect-entries", "expect-entries <n>", [](drive::Context& ctx, const QStringList& args) {
    unsigned want = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &want))
        return drive::Result::Fail("expected a number of entries");
    CHomePageWnd* home = StartPage(ctx);
    // Unlike in home, a hidden page fails at once instead of being waited for.
    if (!home || !home->isVisible())
        return drive::Result::Fail("the start page does not show");
    auto* list = dynamic_cast<CFileListWnd*>(home->CurrentListWindow());
    if (!list)
        return drive::Result::Fail("the current page has no list");
    auto* cloud = dynamic_cast<CCloudFileList*>(list);
    const bool busy = (cloud && cloud->IsFetching()) || list->Transfer().Busy();
    const int got = list->GetEntryCount();
    // A matching count while still busy is not accepted, as the list may yet change.
    if (!busy && got == int(want))
        return drive::Result::Ok();
    if (!ctx.Hung())
        return drive::Result::Again();
    // Also reached when the count matches but the list stayed busy until Hung().
    return drive::Result::Fail(QStringLiteral("%1 entries").arg(got));
});
