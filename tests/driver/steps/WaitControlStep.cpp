// wait-control <id>: waits up to 10 s until the window the user looks at shows an enabled control
// with that id (a page or button that appears once a request has been answered).
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/ControlSupport.h"

#include <QElapsedTimer>

VOREL_DRIVER_STEP("wait-control", "wait-control <id>", [](drive::Context& ctx, const QStringList& args) {
    static QElapsedTimer clock;
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a control id");
    if (ctx.turn == 0)
        clock.start();
    CWnd* w = drive::ShownControl(ctx, id);
    if (w && w->isEnabled())
        return drive::Result::Ok();
    if (clock.elapsed() < 10000)
        return drive::Result::Again();
    return drive::Result::Fail(w ? QStringLiteral("control %1 stays disabled").arg(id)
                                 : QStringLiteral("no control %1 was shown").arg(id));
});
