// The print command's checks and the quick print, and the progress window running a job on its
// worker thread.
#include "PrintTestSupport.h"

#include "app/VorelPDFApp.h"
#include "docview/ViewHost.h"
#include "engine/PdfEngine.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "print/PrintCommand.h"
#include "print/PrintProgressDlg.h"
#include "print/RecordingPrinterBackend.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Releasing goes through the command's own Release() instead of delete, and CommandRef makes it
// happen even when a failed ASSERT leaves the test early.
struct CommandDeleter {
    void operator()(IPrintCommand* c) const { c->Release(); }
};
using CommandRef = std::unique_ptr<IPrintCommand, CommandDeleter>;

// The copies value becomes the printer's own default, which a quick print takes when SetCopies was
// not called: Printer("Office", 2) turns a three-page document into 6 sheets.
PrinterInfo Printer(const QString& name, int copies = 1)
{
    PrinterInfo p;
    p.name = name;
    p.defaults.name = name;
    p.defaults.copies = copies;
    return p;
}

TEST(PrintCommand, ExecuteChecksPrinterRightAndDocument)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    vtest::WritePagesPdf(plain, QList<QSize>(2, QSize(612, 792)));
    MessageLog messages;
    RecordingPrinterBackend backend;

    // The document itself can be printed, so this -1 comes from having nowhere to print. The PDF
    // file has to be switched off as well, since it otherwise counts as a printer.
    PrintServices noPrinters;
    noPrinters.backend = &backend;
    noPrinters.offerPdfFile = false;
    CommandRef none(CreatePrintCommand(nullptr, 1, plain, noPrinters));
    EXPECT_EQ(none->Execute(), -1);
    EXPECT_TRUE(messages.texts.isEmpty()); // nothing shown, before any other check
    EXPECT_TRUE(backend.jobs.empty());

    // From here on a printer is listed, so the refusals below come from the document and not from
    // the printer check.
    backend.printers = {Printer("Office")};
    PrintServices services;
    services.backend = &backend;
    if (vtest::HaveTool("qpdf")) {
        const QString noPrint = dir.filePath("noprint.pdf");
        // The empty user password lets the file open without asking, so the refusal concerns the
        // print right and not the opening.
        ASSERT_TRUE(vtest::EncryptPdf(plain, noPrint, "", "owner", 256, {"--print=none"}));
        CommandRef refused(CreatePrintCommand(nullptr, 1, noPrint, services));
        EXPECT_EQ(refused->Execute(), -1);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].contains("permission password"));
        EXPECT_TRUE(backend.jobs.empty());
    }
    CommandRef missing(CreatePrintCommand(nullptr, 1, dir.filePath("missing.pdf"), services));
    EXPECT_EQ(missing->Execute(), -1);

    // The dialog road hands the command to the dialog and answers its result.
    PrintServices withDialog = services;
    // The counter answers 7 for the first run and 0 for a later one, so a dialog run twice would
    // fail both checks. The second argument of CreatePrintCommand picks the road: 0 for the
    // dialog, 1 for the quick print.
    int dialogRuns = 0;
    withDialog.runDialog = [&](CPrintCommand&) { return ++dialogRuns == 1 ? 7 : 0; };
    CommandRef dialog(CreatePrintCommand(nullptr, 0, plain, withDialog));
    EXPECT_EQ(dialog->Execute(), 7);
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_TRUE(backend.jobs.empty());
}

TEST(PrintCommand, QuickPrintUsesThePrintersDefaults)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    vtest::WritePagesPdf(plain, QList<QSize>(3, QSize(612, 792)));
    RecordingPrinterBackend backend;
    backend.printers = {Printer("Office", 2), Printer("Lab")};
    // Lower case on purpose: the default has to be matched to the listed "Office" regardless of
    // case.
    backend.defaultPrinter = "office";
    PrintServices services;
    services.backend = &backend;

    CommandRef quick(CreatePrintCommand(nullptr, 1, plain, services));
    EXPECT_EQ(quick->Execute(), 1);
    ASSERT_EQ(backend.jobs.size(), 1u);
    EXPECT_EQ(backend.jobs[0]->settings.name, "Office"); // the default, in its listed spelling
    EXPECT_EQ(backend.jobs[0]->sheets.size(), 6u);       // the printer's two copies
    EXPECT_TRUE(backend.jobs[0]->finished);

    // Both setters act on a command that has already run. The copies are set explicitly, so 3
    // pages x 1 copy give 3 sheets.
    quick->SetPrinterName("lab");
    quick->SetCopies(1);
    EXPECT_EQ(quick->Execute(), 1); // a second run reuses the quick job
    ASSERT_EQ(backend.jobs.size(), 2u);
    EXPECT_EQ(backend.jobs[1]->settings.name, "Lab");
    EXPECT_EQ(backend.jobs[1]->sheets.size(), 3u);

    // Into a PDF file when that is the printer.
    if (vtest::HaveTool("qpdf")) {
        const QString out = dir.filePath("quick.pdf");
        // The path callback has to be in place before the command is created from these services.
        // It captures the path by value, so it does not depend on the local string.
        services.choosePdfPath = [out] { return out; };
        CommandRef file(CreatePrintCommand(nullptr, 1, plain, services));
        file->SetPrinterName("PDF file");
        EXPECT_EQ(file->Execute(), 1);
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed(), "3");
    }
}

TEST(PrintCommand, TheNextPrintStartsOnThePrinterTheApplicationKept)
{
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    vtest::WritePagesPdf(plain, QList<QSize>(2, QSize(612, 792)));
    // Declared before the host and the command so that it is destroyed after them; the host is
    // built on its raw pointer.
    EngineDocumentRef doc(PDSDK_NewDocument());
    ASSERT_EQ(doc->Load(plain, 0), kPdfLoadOk);
    // The command is never handed this object, yet prints with the settings kept in it, so the
    // application must be alive when Execute runs.
    CVorelPDFApp app{AppFactories{}};
    EXPECT_EQ(app.GetSelectedPrinter(), nullptr);
    PrinterSettings kept;
    kept.name = "Lab";
    kept.copies = 3;
    kept.pageSize = QPageSize(QPageSize::Letter);
    app.SelectPrinter(kept);
    EXPECT_EQ(app.GetPrinterDeviceName(), "Lab");

    RecordingPrinterBackend backend;
    backend.printers = {Printer("Office"), Printer("Lab")};
    // The default differs from the kept printer, so "Lab" in the job can only come from the
    // application. Its 3 copies also win over the listed printer's 1: 2 pages x 3 = 6 sheets.
    backend.defaultPrinter = "Office";
    PrintServices services;
    services.backend = &backend;
    DocumentHost host(doc.get());
    CommandRef quick(CreatePrintCommand(&host, 1, QString(), services));
    EXPECT_EQ(quick->Execute(), 1);
    ASSERT_EQ(backend.jobs.size(), 1u);
    EXPECT_EQ(backend.jobs[0]->settings.name, "Lab");
    EXPECT_EQ(backend.jobs[0]->sheets.size(), 6u); // its three copies
    EXPECT_EQ(backend.jobs[0]->sheets[0].paper.id(), QPageSize::Letter);
}

TEST(PrintProgress, RunsOnAWorkerReportsAndCancels)
{
    for (const bool cancel : {false, true}) {
        JobFixture f(QList<QSize>(3, QSize(612, 792)));
        RecordingSheetSink device;
        // The layout is finished here on the test's thread, in this order, before DoModal starts
        // the worker on the job.
        f.job.SetDeviceMetrics(device.MetricsFor(QPageSize(QPageSize::A4), 1));
        f.job.PreparePageList();
        f.job.SetPageSizes();
        f.job.ComputePrintScales();
        CPrintProgressDlg dlg(&f.job, &device, PrinterSettings{});
        if (cancel) {
            // The Cancel button pressed while sheet 1 prints; the worker goes on once the window's
            // thread has handled the click.
            device.onSheetEnded = [&dlg, &f](int n) {
                if (n != 1)
                    return;
                dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                // Without this wait the worker could print the remaining sheets before the click
                // is handled, and the check for fewer than 3 sheets would fail. The deadline turns
                // a lost click into a failed check instead of a hang.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(vtest::kHangLimitMs);
                while (!f.job.IsCancelled() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
        }
        // DoModal answers 2 in both passes, so only GetRunResult tells a cancelled run (0) from a
        // completed one (1).
        EXPECT_EQ(dlg.DoModal(), 2);
        EXPECT_EQ(dlg.GetRunResult(), cancel ? 0 : 1);
        if (cancel) {
            EXPECT_EQ(device.aborts, 1);
            EXPECT_LT(device.sheets.size(), 3u);
        } else {
            EXPECT_TRUE(device.finished);
            // Handles what is still queued for the window's thread, so that the text read next is
            // the last progress report.
            vtest::ProcessEvents();
            EXPECT_EQ(dlg.GetDlgItemText(IDC_PRINT_PROGRESS_TEXT), "Printing 3 of 3 : 100 %");
        }
    }
    // Numbers fill the %d places from left to right, and the text around them stays, including the
    // space at the end.
    EXPECT_EQ(FormatNumbers("Printing %d of %d : %d ", {1, 3, 33}), "Printing 1 of 3 : 33 ");
    EXPECT_EQ(FormatNumbers("%d of %d", {7}), "7 of %d"); // missing numbers leave the rest as it is
}

} // namespace
