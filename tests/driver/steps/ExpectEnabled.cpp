// expect-enabled <id> <0|1>: while a dialog is in front, whether its shown control with that id is
// enabled; otherwise asks the main window's update-UI route whether the command is enabled.
#include "app/VorelPDFApp.h"
#include "platform/CmdTarget.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ControlSupport.h"

VOREL_DRIVER_STEP("expect-enabled", "expect-enabled <id> <0|1>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0, want = 0;
    if (args.size() != 2 || !drive::ParseUInt(args[0], &id) || !drive::ParseUInt(args[1], &want))
        return drive::Result::Fail("expected a command id and 0 or 1");
    CWnd* main = ctx.app->m_pMainWnd;
    if (!main)
        return drive::Result::Fail("no main window");
    unsigned got = 0;
    CWnd* control = ctx.TopWindow() != main ? drive::ShownControl(ctx, id) : nullptr;
    if (control) {
        got = control->isEnabled() ? 1 : 0;
    } else {
        CCmdUI ui(id);
        ui.DoUpdate(main, TRUE);
        got = ui.IsEnabled() ? 1 : 0;
    }
    return got == want ? drive::Result::Ok() : drive::Result::Fail(QStringLiteral("enabled is %1").arg(got));
});
