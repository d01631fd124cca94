#pragma once
// A sheet sink that prints nothing and records everything: the job's settings, each sheet with its
// paper and the pages and marks drawn on it, how the job ended. It can fail on request (at the
// start, at a given sheet, at the end) and report a job state, so the run's handling of printers
// that misbehave can be tested.

#include "print/IncompletePages.h"
#include "print/SheetSink.h"

#include <functional>

class RecordingSheetSink : public SheetSink {
public:
    struct Sheet {
        QPageSize paper;
        int orientation = 1;
        std::vector<SheetPage> pages;
        PrintDrawList commands;
        bool ended = false;
    };

    // Device behaviour.
    bool handlesCopies = false;
    int dpi = 300;
    double marginInches = 0.25;
    std::vector<PrintPaper> papers = StandardPapers();
    // Failures: 1-based sheet numbers (counted over the whole job); 0 never.
    bool failBegin = false;
    int failAtSheet = 0;
    bool failFinish = false;
    // The queue ends the job (state Cancelled) once this many sheets were ended; 0 never.
    int removedAfterSheet = 0;
    // Called when a sheet has ended, with its 1-based number (tests cancel from here).
    std::function<void(int)> onSheetEnded;

    // What happened.
    QString documentName;
    PrinterSettings settings;
    std::vector<Sheet> sheets;
    bool began = false;
    bool finished = false;
    int aborts = 0;

    bool HandlesCopies() const override { return handlesCopies; }
    std::vector<PrintPaper> Papers() const override { return papers; }
    bool Begin(const QString& name, const PrinterSettings& jobSettings) override;
    bool BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics) override;
    bool DrawPage(const SheetPage& page, const std::atomic<int>& cancel) override;
    bool DrawCommands(const PrintDrawList& commands) override;
    bool EndSheet() override;
    bool Finish() override;
    void Abort() override;
    PrintJobState State() override { return m_state; }
    QString ErrorText() const override { return m_error; }
    // Names the pages the job could not give (recorded without a page), as a printer's sink does.
    QString WarningText() const override { return m_unreadable.WarningText(); }

    // The measurements this device reports for a sheet.
    DeviceMetrics MetricsFor(const QPageSize& paper, int orientation) const;
    // The document pages of every sheet in order, 1-based, 0 for none (for order checks).
    std::vector<std::vector<int>> PageNumbers() const;

private:
    PrintJobState m_state = PrintJobState::Active;
    QString m_error;
    IncompletePages m_unreadable;
};
