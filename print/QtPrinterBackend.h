#pragma once
// The printers the system knows, through Qt (CUPS on Linux).

#include "print/PrinterBackend.h"

class QtPrinterBackend : public PrinterBackend {
public:
    std::vector<PrinterInfo> Printers() override;
    QString DefaultPrinterName() override;
    DeviceMetrics Metrics(const PrinterSettings& settings) override;
    std::unique_ptr<SheetSink> CreateSink(const PrinterSettings& settings) override;
};
