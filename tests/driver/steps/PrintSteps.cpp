// print-quick [printer] [file]: prints the active document at once with the printer's defaults
// (the quick print), into `file` when the printer is "PDF file". wait-print: waits for the last
// print (quick, or from the print dialog) to end and fails when it did not print, with the reason.
// wait-preview: waits until the shown print dialog's preview has drawn every page of its sheet, and
// names the pages drawn in part; fails naming a page the preview could not draw at all.
#include "tests/driver/steps/DocDriverSupport.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "app/VorelPDFApp.h"
#include "docview/ViewHost.h"
#include "platform/Controls.h"
#include "print/PrintCommand.h"
#include "print/PrintDlg.h"
#include "print/PrintPreviewCtrl.h"
#include "print/PrintProgressDlg.h"
#include "resources/ResourceIds.h"

namespace {

// A print dialog or its progress window still up: the dialog's print has not ended.
bool PrintDialogShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<CPrintDlg*>(w) || qobject_cast<CPrintProgressDlg*>(w)))
            return true;
    return false;
}

// What the shown progress window of a print says of its run (the count and the bar), empty when
// none is shown.
QString PrintProgressShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CPrintProgressDlg*>(w); progress && progress->isVisible()) {
            const auto* bar = progress->GetDlgItemAs<CProgressCtrl>(IDC_PRINT_PROGRESS_BAR);
            return progress->GetDlgItemText(IDC_PRINT_PROGRESS_TEXT) + QLatin1Char('/') +
                   QString::number(bar ? bar->GetPos() : -1);
        }
    return {};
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
    // Run from the event loop, as a menu command runs: the message a print may end with is then
    // answered by the steps that follow, and wait-print sees this print's outcome.
    if (CVorelPDFApp* app = GetVorelApp())
        app->SetLastPrintOutcome(-1, {});
    QTimer::singleShot(0, qApp, [command] {
        const int result = command->Execute();
        QString error;
        if (const CQuickPrintJob* job = static_cast<CPrintCommand*>(command)->QuickJob())
            error = job->GetErrorText();
        command->Release();
        CVorelPDFApp* app = GetVorelApp();
        if (app && app->GetLastPrintResult() < 0)
            app->SetLastPrintOutcome(result, error);
    });
    return drive::Result::Ok(QStringLiteral("started"));
});

VOREL_DRIVER_STEP("wait-print", "wait-print", [](drive::Context& ctx, const QStringList&) {
    // The print has ended when its dialog and progress window are gone and it left its outcome;
    // between the file dialog and the progress window neither may show for a moment.
    // A run whose progress window moves on is not hung, however long its pages take to draw.
    ctx.NoteProgress(PrintProgressShown());
    const CVorelPDFApp* app = GetVorelApp();
    const bool pending = PrintDialogShown() || (app && app->GetLastPrintResult() < 0);
    if (pending && !ctx.Hung())
        return drive::Result::Again();
    if (PrintDialogShown())
        return drive::Result::Fail("the print did not end");
    if (!app || app->GetLastPrintResult() < 0)
        return drive::Result::Fail("nothing was printed");
    if (app->GetLastPrintResult() != 1)
        return drive::Result::Fail(
            QStringLiteral("the print ended with %1: %2").arg(app->GetLastPrintResult()).arg(app->GetLastPrintError()));
    return drive::Result::Ok();
});

VOREL_DRIVER_STEP("wait-preview", "wait-preview", [](drive::Context& ctx, const QStringList&) {
    // Pages render on workers and arrive one by one; a blank cell of the sheet has no rectangle.
    QWidget* top = ctx.TopWindow();
    const CPrintPreviewCtrl* preview = top ? top->findChild<CPrintPreviewCtrl*>() : nullptr;
    const auto& rects = preview ? preview->PageRects() : std::vector<QRect>();
    const int placed = int(std::count_if(rects.begin(), rects.end(), [](const QRect& r) { return !r.isEmpty(); }));
    const int drawn = preview ? preview->RenderedCount() : 0;
    // A page that met a fault is named: one not drawn at all never arrives, so the wait ends with
    // it; one drawn in part arrives and is named beside the count.
    const auto numbers = [](const std::vector<int>& pages) {
        QStringList list;
        for (int page : pages)
            list << QString::number(page + 1);
        return list.join(QStringLiteral(", "));
    };
    const std::vector<int> notDrawn = preview ? preview->PagesNotDrawn() : std::vector<int>();
    if (preview && !notDrawn.empty() && drawn + int(notDrawn.size()) >= placed)
        return drive::Result::Fail(QStringLiteral("the preview could not draw page %1").arg(numbers(notDrawn)));
    if (preview && drawn >= placed) {
        const std::vector<int> inPart = preview->PagesDrawnInPart();
        return drive::Result::Ok(
            inPart.empty() ? QStringLiteral("%1 pages drawn").arg(drawn)
                           : QStringLiteral("%1 pages drawn; page %2 drawn in part").arg(drawn).arg(numbers(inPart)));
    }
    return drive::WaitFor(ctx, preview ? QStringLiteral("the preview drew %1 of %2 pages").arg(drawn).arg(placed)
                                       : QStringLiteral("no print dialog is shown"));
});
