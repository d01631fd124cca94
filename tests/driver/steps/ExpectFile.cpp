// expect-file <path> [text]: the file exists (and holds the text). Runs at any time.
#include "tests/driver/DriverStep.h"

#include <QFile>

// Opening the file for reading doubles as the existence test, so a file that cannot be read is
// reported as missing too. Without a text argument an empty file passes, with "0 bytes".
VOREL_DRIVER_STEP(
    "expect-file", "expect-file <path> [text]",
    [](drive::Context& ctx, const QStringList& args) {
        if (args.isEmpty() || args.size() > 2)
            return drive::Result::Fail("expected a path and optionally a text");
        QFile f(ctx.Resolve(args[0]));
        if (!f.open(QIODevice::ReadOnly))
            return drive::Result::Fail("missing: " + f.fileName());
        // The text must occur, case included, somewhere in the whole file decoded as UTF-8.
        if (args.size() == 2 && !QString::fromUtf8(f.readAll()).contains(args[1]))
            return drive::Result::Fail("does not contain \"" + args[1] + "\"");
        return drive::Result::Ok(QStringLiteral("%1 bytes").arg(f.size()));
    },
    false);
