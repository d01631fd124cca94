#pragma once
// Prints through Qt's printer (CUPS on Linux): pages rendered at the printer's resolution (or coarser
// where the page asks for it: a document that may print at low resolution only) in bands of at most
// 1024 rows onto white, marks drawn with the painter. A printer's job is kept in a private
// file and handed to the queue (lp) only when the run is complete, so a cancelled or failed run
// leaves nothing in the queue (an lp that shows no sign of life for a minute is stopped); where lp is
// missing Qt submits the job itself. With an output file
// Qt writes a PDF file in place of a printer (headless runs and tests). Both temporary files are
// recorded (platform/WriteRecords.h): the next start removes what a killed run left. Qt's printer comes from the
// printer module (print/PrintModule.h); without it the job fails at Begin and says why.

#include "print/IncompletePages.h"
#include "print/RenderPause.h"
#include "print/SheetSink.h"

class IPrinterDevice;
#include "platform/WriteRecords.h"

#include <QPainter>

#include <memory>

class QtSheetSink : public SheetSink {
public:
    // `printerName` empty: Qt's PDF output into `outputFile`. `resolution` 0 keeps the printer's.
    QtSheetSink(const QString& printerName, const QString& outputFile, bool deviceCopies, int resolution = 0);
    ~QtSheetSink() override;

    bool HandlesCopies() const override { return m_deviceCopies; }
    std::vector<PrintPaper> Papers() const override;
    bool Begin(const QString& documentName, const PrinterSettings& settings) override;
    bool BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics) override;
    bool DrawPage(const SheetPage& page, const std::atomic<int>& cancel) override;
    bool DrawCommands(const PrintDrawList& commands) override;
    bool EndSheet() override;
    bool Finish() override;
    void Abort() override;
    PrintJobState State() override;
    QString ErrorText() const override { return m_error; }
    QString WarningText() const override { return m_incomplete.WarningText(); }

    static constexpr int kBandRows = 1024;
    // The clock of the time slices after which a page in bands reports its progress.
    void SetPauseClockForTesting(CRenderPause::Clock clock) { m_pauseClock = std::move(clock); }
    // How long the queue's submit program may show no sign of life before it counts as hung.
    static constexpr int kQueueStallMs = 60000;
    void SetQueueStallForTesting(int ms) { m_queueStallMs = ms; }
    // The measurements of a printer's sheet as it is set up now.
    static DeviceMetrics MetricsOf(IPrinterDevice& printer);

private:
    bool Fail(const QString& text);
    // Hands the finished file to the queue with the job's settings.
    bool SubmitToQueue();

    std::unique_ptr<IPrinterDevice> m_printer; // null: the printer module is not available
    QPainter m_painter;
    QString m_error;
    IncompletePages m_incomplete;
    QString m_target; // PDF output: the file asked for, and the one written until the job completes
    QString m_temp;
    // Recorded, so that the next start removes what a killed run left.
    std::unique_ptr<RecordedTempFile> m_output; // PDF output: beside the target until the job completes
    RecordedTempFolder m_spool;                 // a printer's job file until the run is complete
    QString m_lp;                               // the queue's submit program; empty: Qt submits itself
    QString m_queue;
    PrinterSettings m_settings;
    bool m_deviceCopies;
    bool m_started = false;
    bool m_aborted = false;
    CRenderPause::Clock m_pauseClock; // empty: the system's
    int m_queueStallMs = kQueueStallMs;
};
