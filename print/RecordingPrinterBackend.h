#pragma once
// A backend of made-up printers whose jobs are recorded (RecordingSheetSink), for tests and the
// scripted driver.

#include "print/PrinterBackend.h"
#include "print/RecordingSheetSink.h"

class RecordingPrinterBackend : public PrinterBackend {
public:
    std::vector<PrinterInfo> printers;
    QString defaultPrinter;
    // Sets up each new job's device (failures, copies); may be empty.
    std::function<void(RecordingSheetSink&)> setUpJob;
    // Every job made, in order.
    std::vector<std::shared_ptr<RecordingSheetSink>> jobs;

    std::vector<PrinterInfo> Printers() override { return printers; }
    QString DefaultPrinterName() override { return defaultPrinter; }
    DeviceMetrics Metrics(const PrinterSettings& settings) override;
    std::unique_ptr<SheetSink> CreateSink(const PrinterSettings& settings) override;
};
