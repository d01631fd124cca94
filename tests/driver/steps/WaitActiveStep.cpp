// wait-active <file name>: waits until the active document is the file of that name (the last part
// of its path): a document the program opens by itself (a result opened from its dialog, after a
// password prompt) is checked, not the one that was in front before it.
#include "tests/driver/steps/DocDriverSupport.h"

#include <QFileInfo>

namespace {

VOREL_DRIVER_STEP("wait-active", "wait-active <file name>", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected a file name");
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    const QString active = doc ? QFileInfo(doc->GetPathName()).fileName() : QString();
    if (active != args[0])
        return drive::WaitFor(ctx, QStringLiteral("the active document is \"%1\"").arg(active));
    return drive::Result::Ok(doc->GetPathName());
});

} // namespace
