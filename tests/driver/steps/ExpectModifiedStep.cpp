// expect-modified <0|1>: whether the active document has changes not yet saved (what its tab's "*"
// shows). A save started by a key, or a long stamping run, goes on while the window keeps pumping,
// so the step waits for the state, as a person waits for the "*".
#include "tests/driver/steps/DocDriverSupport.h"

VOREL_DRIVER_STEP("expect-modified", "expect-modified <0|1>", [](drive::Context& ctx, const QStringList& args) {
    bool ok = false;
    const int want = args.value(0).toInt(&ok);
    if (args.size() != 1 || !ok || (want != 0 && want != 1))
        return drive::Result::Fail("expected 0 or 1");
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    if (!doc)
        return drive::Result::Fail("no active document");
    const int got = doc->IsModified() ? 1 : 0;
    if (got == want)
        return drive::Result::Ok();
    return drive::WaitFor(ctx, QStringLiteral("modified is %1").arg(got));
});
