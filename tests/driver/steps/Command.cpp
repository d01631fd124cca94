// command <id>: posts WM_COMMAND <id> to the main window, as a menu or button does. Posting (not
// sending) lets a command that opens a modal dialog return to the script, which goes on inside
// the dialog's loop.
#include "app/VorelPDFApp.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"

VOREL_DRIVER_STEP("command", "command <id>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id) || id > 0xFFFF)
        return drive::Result::Fail("expected one command id");
    CWnd* main = ctx.app->m_pMainWnd;
    if (!main)
        return drive::Result::Fail("no main window");
    main->PostMessage(WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
    return drive::Result::Ok();
});
