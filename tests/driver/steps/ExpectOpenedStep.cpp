// expect-opened <target|none>: what the program asked the desktop to open since the last
// expect-opened (web addresses fully encoded, folders as absolute paths). A target must have been
// asked for exactly once and nothing else; none means nothing was asked. Scripted runs never
// reach the real desktop: every request is recorded here instead.
#include "platform/ExternalOpener.h"
#include "tests/driver/DriverStep.h"

namespace {

QStringList& Requests()
{
    static QStringList requests;
    return requests;
}

const bool kInstalled = [] {
    SetExternalOpenHook([](ExternalOpenKind kind, const QString& target) {
        Requests().append((kind == ExternalOpenKind::Folder ? QStringLiteral("folder:") : QString()) + target);
        return true;
    });
    return true;
}();

} // namespace

VOREL_DRIVER_STEP(
    "expect-opened", "expect-opened <target|none>",
    [](drive::Context& ctx, const QStringList& args) {
        if (args.size() != 1)
            return drive::Result::Fail("expected a target or none");
        const QStringList asked = Requests();
        Requests().clear();
        const QString seen = asked.isEmpty() ? QStringLiteral("nothing") : asked.join(QStringLiteral(", "));
        if (args[0] == QLatin1String("none"))
            return asked.isEmpty() ? drive::Result::Ok() : drive::Result::Fail("asked to open " + seen);
        const QString expected = args[0].startsWith(QLatin1String("folder:"))
                                     ? QStringLiteral("folder:") + ctx.Resolve(args[0].mid(7))
                                     : args[0];
        if (asked != QStringList{expected})
            return drive::Result::Fail("asked to open " + seen);
        return drive::Result::Ok(expected);
    },
    false);
