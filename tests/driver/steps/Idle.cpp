// idle [rounds]: lets posted messages, repaints and the update-UI pass run (default 5 turns of
// the event loop).
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"

#include <QCoreApplication>

VOREL_DRIVER_STEP("idle", "idle [rounds]", [](drive::Context& ctx, const QStringList& args) {
    unsigned rounds = 5;
    if (!args.isEmpty() && !drive::ParseUInt(args[0], &rounds))
        return drive::Result::Fail("rounds must be a number");
    QCoreApplication::sendPostedEvents();
    ctx.app->RunIdleUpdate();
    return ctx.turn + 1 < int(rounds) ? drive::Result::Again() : drive::Result::Ok();
});
