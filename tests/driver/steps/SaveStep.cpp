// save / save-as <file>: writes the active document as the Save and Save As commands do.
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

// An empty target selects Save and any other selects SaveAs, so both steps share one path.
drive::Result SaveWith(drive::Context& ctx, const QString& target)
{
    CVorelPDFDoc* doc = drive::ActiveDocument(ctx);
    if (!doc)
        return drive::Result::Fail("no document is open");
    auto prompts = std::make_unique<drive::ScriptedDocPrompts>();
    // Taken before the move below leaves prompts null; the failure text is read through it
    // afterwards.
    auto log = prompts->log;
    prompts->saveTarget = target;
    doc->SetPrompts(std::move(prompts));
    const int saved = target.isEmpty() ? doc->Save() : doc->SaveAs();
    // Put back before the result is checked, so a failed save does not leave the scripted prompts
    // on the document either.
    doc->SetPrompts(CreateDialogPrompts());
    if (!saved)
        return drive::Result::Fail(QStringLiteral("not saved %1").arg(log->failure));
    return drive::Result::Ok(doc->GetPathName());
}

VOREL_DRIVER_STEP("save", "save", [](drive::Context& ctx, const QStringList&) { return SaveWith(ctx, QString()); });

VOREL_DRIVER_STEP("save-as", "save-as <file.pdf>", [](drive::Context& ctx, const QStringList& args) {
    if (args.isEmpty())
        return drive::Result::Fail("save-as needs a file");
    // Only the first argument is used.
    return SaveWith(ctx, ctx.Resolve(args[0]));
});

} // namespace
