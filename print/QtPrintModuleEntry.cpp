// The entry of the printer module (built apart from the print library, see print/PrintModule.h):
// Qt's printer and the system's printer list.
#include "platform/ProgramModule.h"
#include "print/PrintModule.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Wraps one QPrinter and owns it until the device is destroyed. PaintDevice only lends the raw
// pointer, so a painter begun on it has to end before this object goes.
class CQtPrinterDevice final : public IPrinterDevice {
public:
    explicit CQtPrinterDevice(const QString& printerName)
        : m_printer(printerName.isEmpty()
                        ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                        : std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution))
    {
        // A QPrinter made without a named printer can pick up the system's default one, so the
        // empty name is tied to PDF output here.
        if (printerName.isEmpty())
            m_printer->setOutputFormat(QPrinter::PdfFormat);
    }

    QPaintDevice* PaintDevice() override { return m_printer.get(); }
    void SetPdfOutput(const QString& file) override
    {
        // Changing the output format swaps the print engine beneath the QPrinter, and the new one
        // may start at its own resolution. Reading the value first and putting it back keeps a 600
        // dpi printer's file at 600 dpi, so measurements taken before and after the switch agree.
        const int dpi = m_printer->resolution();
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(dpi);
        m_printer->setOutputFileName(file);
    }
    int Resolution() override { return m_printer->resolution(); }
    void SetResolution(int dpi) override { m_printer->setResolution(dpi); }
    void SetDocName(const QString& name) override { m_printer->setDocName(name); }
    QString DocName() override { return m_printer->docName(); }
    void SetPageSize(const QPageSize& size) override { m_printer->setPageSize(size); }
    void SetOrientation(QPageLayout::Orientation orientation) override { m_printer->setPageOrientation(orientation); }
    void SetJob(const PrinterSettings& settings) override
    {
        // A copy count of 0 or below is sent as 1.
        m_printer->setCopyCount(std::max(1, settings.copies));
        m_printer->setCollateCopies(settings.collate);
        m_printer->setColorMode(settings.color ? QPrinter::Color : QPrinter::GrayScale);
        m_printer->setDuplex(settings.duplex == PrintDuplex::LongEdge    ? QPrinter::DuplexLongSide
                             : settings.duplex == PrintDuplex::ShortEdge ? QPrinter::DuplexShortSide
                                                                         : QPrinter::DuplexNone);
    }
    bool IsValid() override { return m_printer->isValid(); }
    QPageLayout PageLayout() override { return m_printer->pageLayout(); }
    bool NewPage() override { return m_printer->newPage(); }
    void Abort() override { m_printer->abort(); }
    State PrinterState() override
    {
        // Only an active, aborted or failed job is told apart. Anything else counts as idle, which
        // QtSheetSink::State reports as an active job.
        switch (m_printer->printerState()) {
        case QPrinter::Active:
            return State::Active;
        case QPrinter::Aborted:
            return State::Aborted;
        case QPrinter::Error:
            return State::Error;
        default:
            return State::Idle;
        }
    }
    bool SupportsMultipleCopies() override { return m_printer->supportsMultipleCopies(); }
    bool PrinterPapers(std::vector<QPageSize>* sizes) override
    {
        const QPrinterInfo info(*m_printer);
        // No system printer matches: the caller's list stays untouched, and false makes
        // QtSheetSink::Papers fall back to the standard papers.
        if (info.isNull())
            return false;
        const QList<QPageSize> list = info.supportedPageSizes();
        sizes->assign(list.begin(), list.end());
        return true;
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

class CQtPrintModule final : public IPrintModule {
public:
    std::vector<PrintQueueInfo> Printers() override
    {
        std::vector<PrintQueueInfo> list;
        for (const QPrinterInfo& qt : QPrinterInfo::availablePrinters()) {
            PrintQueueInfo info;
            info.name = qt.printerName();
            for (const QPageSize& size : qt.supportedPageSizes())
                info.pageSizes.push_back(size);
            for (int dpi : qt.supportedResolutions())
                info.resolutions.push_back(dpi);
            // One-sided printing is listed as a mode too, so a single entry offers no choice: none
            // alone gives false, none and long side give true.
            info.duplex = qt.supportedDuplexModes().size() > 1;
            info.color = qt.supportedColorModes().contains(QPrinter::Color);
            // QPrinterInfo does not tell this, so a QPrinter is built for each queue just to ask,
            // which adds to the cost of every listing.
            info.copies = QPrinter(qt, QPrinter::HighResolution).supportsMultipleCopies();
            info.defaultPageSize = qt.defaultPageSize();
            info.defaultColor = qt.defaultColorMode() == QPrinter::Color;
            // Automatic duplex has no case of its own and becomes one-sided, the same as none.
            switch (qt.defaultDuplexMode()) {
            case QPrinter::DuplexLongSide:
                info.defaultDuplex = PrintDuplex::LongEdge;
                break;
            case QPrinter::DuplexShortSide:
                info.defaultDuplex = PrintDuplex::ShortEdge;
                break;
            default:
                info.defaultDuplex = PrintDuplex::Simplex;
                break;
            }
            list.push_back(info);
        }
        return list;
    }
    QString DefaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }
    std::unique_ptr<IPrinterDevice> NewDevice(const QString& printerName) override
    {
        return std::make_unique<CQtPrinterDevice>(printerName);
    }
};

} // namespace

// The module's classes sit in an unnamed namespace, so this function is the way to reach them from
// outside.
VOREL_MODULE_ENTRY IPrintModule* VorelPrintModule(int version)
{
    return ModuleInterfaceFor<IPrintModule, CQtPrintModule>(version);
}
