// expect-opened <target|none>: what the program asked the desktop to open since the last
// expect-opened (web addresses fully encoded, folders and files shown in them as absolute paths, files
// launched with their type's program as launch:<path>, or launch:<name> for a file of that name in a
// private folder of the program). A target must have
// been asked for exactly once and nothing else; none means nothing was asked. Scripted runs never reach the real
// desktop: every request is recorded here instead.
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
        const QString prefix = kind == ExternalOpenKind::Folder         ? QStringLiteral("folder:")
                               : kind == ExternalOpenKind::FileInFolder ? QStringLiteral("file:")
                               : kind == ExternalOpenKind::File         ? QStringLiteral("launch:")
                                                                        : QString();
        Requests().append(prefix + target);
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
        QString expected = args[0];
        for (const QLatin1String prefix : {QLatin1String("folder:"), QLatin1String("file:")})
            if (args[0].startsWith(prefix))
                expected = prefix + ctx.Resolve(args[0].mid(prefix.size()));
        // A bare name after launch: is a file the program wrote into a folder of its own.
        const QLatin1String launch("launch:");
        if (args[0].startsWith(launch) && !args[0].mid(launch.size()).contains('/'))
            return asked.size() == 1 && asked[0].startsWith(launch) &&
                           asked[0].endsWith('/' + args[0].mid(launch.size()))
                       ? drive::Result::Ok(asked[0])
                       : drive::Result::Fail("asked to open " + seen);
        if (asked != QStringList{expected})
            return drive::Result::Fail("asked to open " + seen);
        return drive::Result::Ok(expected);
    },
    false);
