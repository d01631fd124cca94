// expect-enabled <id> <0|1>: asks the main window's update-UI route whether a command is enabled.
#include "app/VorelPDFApp.h"
#include "platform/CmdTarget.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"

VOREL_DRIVER_STEP("expect-enabled", "expect-enabled <id> <0|1>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0, want = 0;
    if (args.size() != 2 || !drive::ParseUInt(args[0], &id) || !drive::ParseUInt(args[1], &want))
        return drive::Result::Fail("expected a command id and 0 or 1");
    CWnd* main = ctx.app->m_pMainWnd;
    if (!main)
        return drive::Result::Fail("no main window");
    CCmdUI ui(id);
    ui.DoUpdate(main, TRUE);
    const unsigned got = ui.IsEnabled() ? 1 : 0;
    return got == want ? drive::Result::Ok() : drive::Result::Fail(QStringLiteral("enabled is %1").arg(got));
});
