#include "print/QtPrinterBackend.h"

#include "print/QtSheetSink.h"

#include <QPrinter>
#include <QPrinterInfo>

std::vector<PrinterInfo> QtPrinterBackend::Printers()
{
    std::vector<PrinterInfo> list;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& qt : QPrinterInfo::availablePrinters()) {
        PrinterInfo info;
        info.name = qt.printerName();
        info.isDefault = info.name == defaultName;
        for (const QPageSize& size : qt.supportedPageSizes())
            info.pageSizes.push_back(size);
        for (int dpi : qt.supportedResolutions())
            info.resolutions.push_back(dpi);
        info.duplex = qt.supportedDuplexModes().size() > 1;
        info.color = qt.supportedColorModes().contains(QPrinter::Color);
        QPrinter probe(qt, QPrinter::HighResolution);
        info.copies = probe.supportsMultipleCopies();
        info.collate = info.copies;
        info.defaults.name = info.name;
        info.defaults.pageSize = qt.defaultPageSize().isValid() ? qt.defaultPageSize() : QPageSize(QPageSize::A4);
        info.defaults.color = qt.defaultColorMode() == QPrinter::Color;
        switch (qt.defaultDuplexMode()) {
        case QPrinter::DuplexLongSide:
            info.defaults.duplex = PrintDuplex::LongEdge;
            break;
        case QPrinter::DuplexShortSide:
            info.defaults.duplex = PrintDuplex::ShortEdge;
            break;
        default:
            info.defaults.duplex = PrintDuplex::Simplex;
            break;
        }
        list.push_back(info);
    }
    return list;
}

QString QtPrinterBackend::DefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

DeviceMetrics QtPrinterBackend::Metrics(const PrinterSettings& settings)
{
    QPrinter printer(QPrinterInfo::printerInfo(settings.name), QPrinter::HighResolution);
    printer.setPageSize(settings.pageSize);
    printer.setPageOrientation(settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return QtSheetSink::MetricsOf(printer);
}

std::unique_ptr<SheetSink> QtPrinterBackend::CreateSink(const PrinterSettings& settings)
{
    const QPrinter probe(QPrinterInfo::printerInfo(settings.name), QPrinter::HighResolution);
    return std::make_unique<QtSheetSink>(settings.name, QString(), probe.supportsMultipleCopies());
}
