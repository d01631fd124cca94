// idle [rounds]: lets posted messages, repaints and the update-UI pass run (default 5 turns of
// the event loop; each turn delivers what was posted before it).
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"

VOREL_DRIVER_STEP("idle", "idle [rounds]", [](drive::Context& ctx, const QStringList& args) {
    unsigned rounds = 5;
    if (!args.isEmpty() && !drive::ParseUInt(args[0], &rounds))
        return drive::Result::Fail("rounds must be a number");
    ctx.app->RunIdleUpdate();
    return ctx.turn + 1 < int(rounds) ? drive::Result::Again() : drive::Result::Ok();
});
