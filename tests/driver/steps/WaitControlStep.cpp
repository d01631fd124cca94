// wait-control <id> [text]: waits until the window the user looks at shows the control
// with that id (holding the text, when given): the end of work a dialog does on a worker thread.
#include "app/VorelPDFApp.h"
#include "tests/driver/steps/ControlSupport.h"

VOREL_DRIVER_STEP("wait-control", "wait-control <id> [text]", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.isEmpty() || args.size() > 2 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a control id and optionally a text");
    ctx.app->RunIdleUpdate();
    if (CWnd* control = drive::ShownControl(ctx, id)) {
        const QString text = control->GetWindowText();
        if (args.size() == 1 || text.contains(args[1]))
            return drive::Result::Ok(text);
    }
    return drive::WaitFor(ctx, QStringLiteral("control %1 did not show").arg(id));
});
