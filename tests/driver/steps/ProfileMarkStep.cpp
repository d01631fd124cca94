// profile-mark [label]: under callgrind, writes out the counts so far as a part of their own,
// labelled, and starts the next part from zero (the benchmarks read "start to this point" from
// the first part); elsewhere it does nothing but say so. The step costs nothing a profile would
// see beyond the request itself.
#include "tests/driver/DriverStep.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VOREL_DRIVE_HAS_CALLGRIND 1
#endif

VOREL_DRIVER_STEP("profile-mark", "profile-mark [label]", [](drive::Context&, const QStringList& args) {
    const QByteArray label = args.join(' ').toUtf8();
#ifdef VOREL_DRIVE_HAS_CALLGRIND
    if (RUNNING_ON_VALGRIND) {
        CALLGRIND_DUMP_STATS_AT(label.constData());
        return drive::Result::Ok(QStringLiteral("counts written out"));
    }
#endif
    return drive::Result::Ok(QStringLiteral("not under callgrind: nothing written"));
});
