// watch-turns <seconds>: turns the event loop for that long and reports the longest time between
// two of its turns (the longest the window left input waiting) and how many turns it saw. It
// measures, it never fails: the benches read the figure, no test asserts it.
#include "tests/driver/DriverStep.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

VOREL_DRIVER_STEP("watch-turns", "watch-turns <seconds>", [](drive::Context& ctx, const QStringList& args) {
    static QElapsedTimer sinceLast;
    static qint64 longestNs = 0;
    unsigned seconds = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &seconds) || seconds == 0 ||
        qint64(seconds) * 1000 >= drive::kStepLimitMs)
        return drive::Result::Fail("watch-turns takes a number of seconds below the step limit");
    if (ctx.turn == 0)
        longestNs = 0;
    else
        longestNs = std::max(longestNs, sinceLast.nsecsElapsed());
    sinceLast.start();
    if (ctx.Waited() < qint64(seconds) * 1000)
        return drive::Result::Again();
    return drive::Result::Ok(
        QStringLiteral("longest turn %1 ms of %2 turns").arg(double(longestNs) / 1e6, 0, 'f', 1).arg(ctx.turn + 1));
});

} // namespace
