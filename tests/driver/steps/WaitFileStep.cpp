// wait-file <path>: waits until the file exists (relative paths: below the output
// folder): the end of work that runs under a progress window and shows nothing when done.
#include "tests/driver/DriverStep.h"

#include <QFileInfo>

VOREL_DRIVER_STEP("wait-file", "wait-file <path>", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected a path");
    const QString path = ctx.Resolve(args[0]);
    if (QFileInfo::exists(path))
        return drive::Result::Ok(path);
    return drive::WaitFor(ctx, "missing: " + path);
});
