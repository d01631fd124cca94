// watch-turns <seconds>: turns the event loop for that long and reports the longest time between
// two of its turns (the longest the window left input waiting) and how many turns it saw.
// turns-begin / turns-end [label]: the same over the steps between them (a road: a command and the
// waits for its work), reported at turns-end. They measure, they never fail: the benches read the
// figure, no test asserts it.
#include "tests/driver/DriverStep.h"

namespace {

VOREL_DRIVER_STEP("watch-turns", "watch-turns <seconds>", [](drive::Context& ctx, const QStringList& args) {
    unsigned seconds = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &seconds) || seconds == 0 ||
        qint64(seconds) * 1000 >= drive::kStepLimitMs)
        return drive::Result::Fail("watch-turns takes a number of seconds below the step limit");
    if (ctx.turn == 0)
        ctx.WatchTurns();
    if (ctx.Waited() < qint64(seconds) * 1000)
        return drive::Result::Again();
    const QString report = ctx.TurnReport();
    ctx.turnClock.invalidate();
    return drive::Result::Ok(report);
});

VOREL_DRIVER_STEP("turns-begin", "turns-begin", [](drive::Context& ctx, const QStringList& args) {
    if (!args.isEmpty())
        return drive::Result::Fail("turns-begin takes nothing");
    ctx.WatchTurns();
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP("turns-end", "turns-end [label]", [](drive::Context& ctx, const QStringList& args) {
    if (!ctx.turnClock.isValid())
        return drive::Result::Fail("turns-end without turns-begin");
    ctx.NoteTurn();
    const QString report = ctx.TurnReport();
    ctx.turnClock.invalidate();
    return drive::Result::Ok(args.isEmpty() ? report : args.join(' ') + ": " + report);
});

} // namespace
