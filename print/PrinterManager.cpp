/*
 * Joins the backend's printers and the "PDF file" entry in one list and directs settings,
 * measurements and sinks to the right side by the printer's name. Refresh builds the list, and the
 * lookups see only what the last Refresh found, so it has to run first. The backend may be null;
 * then only the PDF file can be offered.
 */
#include "print/PrinterManager.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "docview/ViewHost.h"
#include "print/PdfFileSheetSink.h"
#include "resources/ResourceIds.h"

// In the interface language: the name is what the printer list shows.
QString CPrinterManager::PdfFilePrinterName() { return LoadLangString(IDS_PRINTER_PDF_FILE); }

CPrinterManager::CPrinterManager(PrinterBackend* backend, std::function<QString()> choosePdfPath)
    : m_backend(backend), m_choosePdfPath(std::move(choosePdfPath))
{
}

bool CPrinterManager::HasPrinters() { return Refresh() > 0; }

int CPrinterManager::Refresh()
{
    // Replaces the whole list, which invalidates every pointer FindPrinter gave out before.
    m_printers = m_backend ? m_backend->Printers() : std::vector<PrinterInfo>{};
    if (m_offerPdfFile) {
        PrinterInfo pdf;
        pdf.name = PdfFilePrinterName();
        for (const PrintPaper& p : StandardPapers())
            pdf.pageSizes.push_back(PageSizeForPaperCode(p.code));
        pdf.resolutions = {PdfFileSheetSink::kDpi};
        pdf.color = true;
        pdf.defaults.name = pdf.name;
        // The PDF file comes last, after the backend's printers.
        m_printers.push_back(pdf);
    }
    return int(m_printers.size());
}

void CPrinterManager::GetPrinterNames(QStringList* names) const
{
    // Appends to the caller's list without emptying it first.
    for (const PrinterInfo& p : m_printers)
        names->append(p.name);
}

QString CPrinterManager::FindPrinterName(const QString& name) const
{
    for (const PrinterInfo& p : m_printers)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.name;
    return name;
}

const PrinterInfo* CPrinterManager::FindPrinter(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // The pointer leads into m_printers and holds until the next Refresh. Case counts here, so a
    // name from elsewhere should pass through FindPrinterName first.
    for (const PrinterInfo& p : m_printers)
        if (p.name == name)
            return &p;
    return nullptr;
}

QString CPrinterManager::GetDefaultPrinterName()
{
    QString name = m_backend ? m_backend->DefaultPrinterName() : QString();
    // Without a system printer the PDF file is where a print goes.
    if (name.isEmpty() && m_offerPdfFile)
        name = PdfFilePrinterName();
    // Gives the listed spelling, so that the exact match in FindPrinter succeeds.
    return FindPrinterName(name);
}

QString CPrinterManager::GetCurrentPrinterName()
{
    // The corrected spelling is stored as well: "office" becomes "Office" if the list has it so.
    m_current = FindPrinterName(m_current);
    return m_current;
}

PrinterSettings CPrinterManager::SettingsFor(const QString& name) const
{
    // The settings the application kept from the last print on the view's printer come first.
    if (m_host) {
        QString hostPrinter;
        m_host->GetPrinterName(&hostPrinter);
        const CVorelPDFApp* app = GetVorelApp();
        const PrinterSettings* kept = app ? app->GetSelectedPrinter() : nullptr;
        // The kept settings count only if the view's printer, the kept record and the requested
        // name all agree; otherwise the printer's defaults are used.
        if (kept && hostPrinter == name && kept->name == name)
            return *kept;
    }
    const PrinterInfo* info = FindPrinter(name);
    PrinterSettings settings = info ? info->defaults : PrinterSettings{};
    // Set in either case: an unlisted printer starts from blank settings and would otherwise have
    // no name.
    settings.name = name;
    return settings;
}

DeviceMetrics CPrinterManager::Metrics(const PrinterSettings& settings)
{
    // Without a backend, any printer name is measured as a PDF sheet.
    if (settings.name == PdfFilePrinterName() || !m_backend)
        return PdfFileSheetSink::SheetMetrics(settings.pageSize, settings.orientation);
    return m_backend->Metrics(settings);
}

std::unique_ptr<SheetSink> CPrinterManager::CreateSink(const PrinterSettings& settings, IPdfEngineDocument* source)
{
    if (settings.name == PdfFilePrinterName()) {
        // Asked here, on the window's thread: the run itself goes on a worker, where no file
        // dialog may open.
        const QString path = m_choosePdfPath ? m_choosePdfPath() : QString();
        // The sink takes a function, so the answer is wrapped in one. It holds its own copy of the
        // path, because the local is gone when the run calls it. Without m_choosePdfPath the path
        // is empty.
        return std::make_unique<PdfFileSheetSink>([path] { return path; }, source);
    }
    // Null when there is no backend; the caller has to check.
    return m_backend ? m_backend->CreateSink(settings) : nullptr;
}
