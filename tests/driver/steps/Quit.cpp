// quit: ends the program as closing its main window does, once a save (or other run under a
// progress window) that is under way has ended, as a quit the user asks for meanwhile waits for
// it; the steps after it run once the program has shut down (settings it wrote at exit, its exit
// code).
// expect-exit <code>: the program's exit code (waits a while for a close under way).
#include "app/VorelPDFApp.h"
#include "platform/Wnd.h"
#include "tests/driver/DriverStep.h"
#include "ui/ProgressWnd.h"

VOREL_DRIVER_STEP("quit", "quit", [](drive::Context& ctx, const QStringList&) {
    if (CBrxEdtProgressWnd::RunUnderway(ctx.app->m_pMainWnd))
        return ctx.Hung() ? drive::Result::Fail("a run under a progress window did not end") : drive::Result::Again();
    ctx.running = false;
    if (CWnd* main = ctx.app->m_pMainWnd)
        main->PostMessage(WM_CLOSE);
    ctx.app->Quit(0);
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP(
    "expect-exit", "expect-exit <code>",
    [](drive::Context& ctx, const QStringList& args) {
        bool ok = false;
        const int code = args.value(0).toInt(&ok);
        if (!ok)
            return drive::Result::Fail("expected an exit code");
        // A close the program started itself (a key, a command) finishes on later turns.
        if (ctx.running && !ctx.Hung())
            return drive::Result::Again();
        if (ctx.running)
            return drive::Result::Fail("the program is still running");
        return ctx.exitCode == code ? drive::Result::Ok()
                                    : drive::Result::Fail(QStringLiteral("exit code %1").arg(ctx.exitCode));
    },
    false);
