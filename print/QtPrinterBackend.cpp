/*
 * Turns the print module's queues into the program's printer records, and makes measurements and
 * sheet sinks for a chosen printer. Each method loads the module first and gives an empty result
 * without it. CreateSink still returns a sink then, and that sink's Begin fails with the reason.
 */
#include "print/QtPrinterBackend.h"

#include "print/PrintModule.h"
#include "print/QtSheetSink.h"

std::vector<PrinterInfo> QtPrinterBackend::Printers()
{
    std::vector<PrinterInfo> list;
    IPrintModule* module = LoadPrintModule();
    if (!module)
        return list;
    const QString defaultName = module->DefaultPrinterName();
    for (const PrintQueueInfo& queue : module->Printers()) {
        PrinterInfo info;
        info.name = queue.name;
        info.isDefault = info.name == defaultName;
        info.pageSizes = queue.pageSizes;
        info.resolutions = queue.resolutions;
        info.duplex = queue.duplex;
        info.color = queue.color;
        info.copies = queue.copies;
        // Collating is not asked for separately: it follows from the support for copies.
        info.collate = info.copies;
        info.defaults.name = info.name;
        info.defaults.pageSize = queue.defaultPageSize.isValid() ? queue.defaultPageSize : QPageSize(QPageSize::A4);
        info.defaults.color = queue.defaultColor;
        info.defaults.duplex = queue.defaultDuplex;
        list.push_back(info);
    }
    return list;
}

QString QtPrinterBackend::DefaultPrinterName()
{
    IPrintModule* module = LoadPrintModule();
    return module ? module->DefaultPrinterName() : QString();
}

DeviceMetrics QtPrinterBackend::Metrics(const PrinterSettings& settings)
{
    IPrintModule* module = LoadPrintModule();
    if (!module)
        return {};
    // A device made only for measuring: paper and orientation must be set before MetricsOf reads
    // its layout.
    const auto printer = module->NewDevice(settings.name);
    printer->SetPageSize(settings.pageSize);
    printer->SetOrientation(settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return QtSheetSink::MetricsOf(*printer);
}

std::unique_ptr<SheetSink> QtPrinterBackend::CreateSink(const PrinterSettings& settings)
{
    IPrintModule* module = LoadPrintModule();
    // Without a module the check stops before NewDevice and the answer is false.
    const bool deviceCopies = module && module->NewDevice(settings.name)->SupportsMultipleCopies();
    return std::make_unique<QtSheetSink>(settings.name, QString(), deviceCopies);
}
