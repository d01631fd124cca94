// print-quick [printer] [file]: prints the active document at once with the printer's defaults
// (the quick print), into `file` when the printer is "PDF file". wait-print: waits for the last
// print to end and fails when it did not print, with the reason.
#include "tests/driver/steps/DocDriverSupport.h"

#include "docview/ViewHost.h"
#include "print/PrintCommand.h"

namespace {

struct LastPrint {
    bool ran = false;
    bool running = false;
    int result = 0;
    QString error;
};

LastPrint& Last()
{
    static LastPrint last;
    return last;
}

} // namespace

VOREL_DRIVER_STEP("print-quick", "print-quick [printer] [file]", [](drive::Context& ctx, const QStringList& args) {
    CBrxEdt_PDFView* view = drive::ActivePageView(ctx);
    if (!view)
        return drive::Result::Fail("no document is open");
    PrintServices services;
    const QString file = args.size() > 1 ? ctx.Resolve(args[1]) : QString();
    services.choosePdfPath = [file] { return file; };
    IPrintCommand* command = CreatePrintCommand(view->GetViewHost(), 1, QString(), services);
    if (!args.isEmpty())
        command->SetPrinterName(args[0]);
    LastPrint& last = Last();
    last = LastPrint{true, true, 0, {}};
    last.result = command->Execute();
    if (const CQuickPrintJob* job = static_cast<CPrintCommand*>(command)->QuickJob())
        last.error = job->GetErrorText();
    last.running = false;
    command->Release();
    return drive::Result::Ok(QStringLiteral("result %1").arg(last.result));
});

VOREL_DRIVER_STEP("wait-print", "wait-print", [](drive::Context& ctx, const QStringList&) {
    const LastPrint& last = Last();
    if (!last.ran)
        return drive::Result::Fail("nothing was printed");
    if (last.running)
        return ctx.turn < 6000 ? drive::Result::Again() : drive::Result::Fail("the print did not end");
    if (last.result != 1)
        return drive::Result::Fail(QStringLiteral("the print ended with %1: %2").arg(last.result).arg(last.error));
    return drive::Result::Ok();
});
