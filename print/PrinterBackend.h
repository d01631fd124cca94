#pragma once
// The printers a print can go to and how a job reaches one: Qt over CUPS for real printers, a PDF
// file, or a recording for tests. A backend lists its printers with what they can do, measures a
// sheet for given settings, and makes one sheet sink per job.

#include "app/PrinterSettings.h"
#include "print/DeviceMetrics.h"
#include "print/SheetSink.h"

#include <memory>
#include <vector>

struct PrinterInfo {
    QString name;
    bool isDefault = false;
    std::vector<QPageSize> pageSizes; // what the printer takes
    std::vector<int> resolutions;     // dots per inch
    bool duplex = false;
    bool color = true;
    bool copies = false;  // makes copies itself
    bool collate = false; // and collates them
    PrinterSettings defaults;
};

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    virtual std::vector<PrinterInfo> Printers() = 0;
    // Empty when there is none.
    virtual QString DefaultPrinterName() = 0;
    // The sheet the printer gives for these settings (resolution, paper, printable rectangle).
    virtual DeviceMetrics Metrics(const PrinterSettings& settings) = 0;
    virtual std::unique_ptr<SheetSink> CreateSink(const PrinterSettings& settings) = 0;
};
