// open <file> [password...]: opens a PDF as File > Open does; the passwords answer the password prompt in turn.
// open-fails <file> [password...]: the same, and the file must be refused.
// open-repaired <file> [password...]: opens it, and the user must have been told once that the
// file was damaged and repaired, or that pages could not be read (`open` requires neither; what it
// was told is in its report).
#include "tests/driver/steps/DocDriverSupport.h"

namespace {

struct OpenOutcome {
    CVorelPDFDoc* doc = nullptr;
    std::shared_ptr<drive::PromptLog> log = std::make_shared<drive::PromptLog>();
};

OpenOutcome OpenScripted(drive::Context& ctx, const QStringList& args)
{
    OpenOutcome out;
    CVorelPDFDocTemplate* t = drive::DocTemplate(ctx);
    if (!t)
        return out;
    const std::deque<QString> passwords(args.begin() + 1, args.end());
    auto log = out.log;
    t->SetPromptsFactory([log, passwords] {
        auto prompts = std::make_unique<drive::ScriptedDocPrompts>(log);
        prompts->passwords = passwords;
        return std::unique_ptr<IDocPrompts>(std::move(prompts));
    });
    out.doc = dynamic_cast<CVorelPDFDoc*>(t->OpenDocumentFile(drive::ResolveInput(ctx, args[0])));
    t->SetPromptsFactory(nullptr);
    if (out.doc)
        out.doc->SetPrompts(CreateDialogPrompts()); // from now on the user answers
    return out;
}

drive::Result OpenAndTell(drive::Context& ctx, const QStringList& args, bool repaired)
{
    if (args.isEmpty())
        return drive::Result::Fail("open needs a file");
    if (!drive::DocTemplate(ctx))
        return drive::Result::Fail("no document template");
    const OpenOutcome r = OpenScripted(ctx, args);
    const QString asked = QStringLiteral("%1 password prompt(s)").arg(r.log->passwordsAsked);
    if (!r.doc)
        return drive::Result::Fail(QStringLiteral("not opened (%1, %2 open error(s)) %3")
                                       .arg(asked)
                                       .arg(r.log->openErrors)
                                       .arg(r.log->failure));
    const QString told = QStringLiteral("told %1 time(s) that the file was damaged (%2 pages unreadable)")
                             .arg(r.log->repairsTold)
                             .arg(r.log->unreadablePagesTold);
    if (repaired && r.log->repairsTold != 1)
        return drive::Result::Fail(told);
    return drive::Result::Ok(QStringLiteral("%1 pages, %2, %3").arg(r.doc->GetPageCount()).arg(asked, told));
}

VOREL_DRIVER_STEP("open", "open <file.pdf> [password ...]",
                  [](drive::Context& ctx, const QStringList& args) { return OpenAndTell(ctx, args, false); });

VOREL_DRIVER_STEP("open-repaired", "open-repaired <file.pdf> [password ...]",
                  [](drive::Context& ctx, const QStringList& args) { return OpenAndTell(ctx, args, true); });

VOREL_DRIVER_STEP("open-fails", "open-fails <file.pdf> [password ...]",
                  [](drive::Context& ctx, const QStringList& args) {
                      if (args.isEmpty())
                          return drive::Result::Fail("open-fails needs a file");
                      if (!drive::DocTemplate(ctx))
                          return drive::Result::Fail("no document template");
                      const OpenOutcome r = OpenScripted(ctx, args);
                      if (r.doc)
                          return drive::Result::Fail("the file was opened");
                      return drive::Result::Ok(
                          QStringLiteral("refused after %1 password prompt(s), %2 open error(s), %3 wrong-password "
                                         "message(s)")
                              .arg(r.log->passwordsAsked)
                              .arg(r.log->openErrors)
                              .arg(r.log->wrongPasswords));
                  });

} // namespace
