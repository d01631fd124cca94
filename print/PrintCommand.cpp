/*
 * Prints a document for the rest of the program. The constructor binds the command to a host's
 * open document or opens a file by its path, then copies the page count into the options. Setters
 * store later choices in those options or in the printer manager. Execute tests printer, print
 * right and document in that order, renews the page cache, and hands over to the quick job or to a
 * dialog.
 */
#include "print/PrintCommand.h"

#include "app/Language.h"
#include "docview/ViewHost.h"
#include "platform/MessageBox.h"
#include "print/PrintCommands.h"
#include "print/PrintOutcome.h"
#include "print/QtPrinterBackend.h"
#include "resources/ResourceIds.h"

#include <QFileDialog>

namespace {

PrinterBackend* BackendOf(const PrintServices& services, std::unique_ptr<PrinterBackend>* own)
{
    // A backend from the services stays the caller's; otherwise the Qt one made here lives in
    // *own.
    if (services.backend)
        return services.backend;
    *own = std::make_unique<QtPrinterBackend>();
    return own->get();
}

std::function<QString()> PdfPathChooser(const PrintServices& services)
{
    if (services.choosePdfPath)
        return services.choosePdfPath;
    return
        [] { return QFileDialog::getSaveFileName(nullptr, QString(), QString(), LoadLangString(IDS_PDF_FILE_FILTER)); };
}

} // namespace

IPrintCommand* CreatePrintCommand(IViewHost* host, int quickPrint, const QString& path, const PrintServices& services)
{
    return new CPrintCommand(host, quickPrint, path, services);
}

// m_ownBackend must stay declared ahead of m_printers: BackendOf fills it while m_printers is
// being built, and initialising it later would drop the backend again. m_host is assigned last
// because ResetOptionsFromSource clears it.
CPrintCommand::CPrintCommand(IViewHost* host, int quickPrint, const QString& path, const PrintServices& services)
    : m_services(services), m_printers(BackendOf(services, &m_ownBackend), PdfPathChooser(services)),
      m_quick(quickPrint)
{
    if (path.isEmpty()) {
        if (host) {
            QString hostPath;
            host->GetPathName(&hostPath);
            m_source.SetPath(hostPath);
            m_source.Attach(host->GetEngineDocument());
        }
        m_options.m_bFromFile = 0;
    } else {
        m_source.SetPath(path);
        m_source.Open(path, QByteArray());
        m_options.m_bFromFile = 1;
    }
    m_printers.SetHost(host);
    m_printers.SetOfferPdfFile(services.offerPdfFile);
    ResetOptionsFromSource();
    m_host = host;
}

CPrintCommand::~CPrintCommand() = default;

void CPrintCommand::ResetOptionsFromSource()
{
    m_options.m_nPageCount = m_source.GetPageCount();
    m_options.m_nPreviewFirst = 0;
    m_host = nullptr;
}

int CPrintCommand::Execute()
{
    if (!m_printers.HasPrinters())
        return -1;
    // Without a host the print right is asked of the document source instead.
    if (m_ignoreHost || m_options.m_bFromFile)
        m_host = nullptr;
    const int allowed = m_host ? m_host->CanPrint() : m_source.CanPrint();
    if (!allowed) {
        AfxMessageBox(LoadLangString(IDS_PRINT_PROTECTED), MB_OK);
        return -1;
    }
    if (!m_source.GetDocument())
        return -1;
    m_source.ClearPageCache();
    m_source.RebuildPageCache();
    if (m_quick) {
        if (!m_quickJob)
            m_quickJob = std::make_unique<CQuickPrintJob>();
        m_quickJob->Init(&m_options, &m_source, m_host);
        m_quickJob->m_pPrinters = &m_printers;
        const int result = m_quickJob->Run();
        TellPagesDrawnInPart(result, m_quickJob->GetWarningText());
        return result;
    }
    return m_services.runDialog ? m_services.runDialog(*this) : RunPrintDialog(*this);
}

void CPrintCommand::Reset()
{
    // The host goes too, through ResetOptionsFromSource; SetHost can give the command one again.
    m_source.Reset();
    m_printers.ClearHost();
    ResetOptionsFromSource();
}

QString CPrintCommand::GetPrinterName()
{
    // The first name that is not empty wins: the chosen printer, the host's, the default.
    QString name = m_printers.GetCurrentPrinterName();
    if (name.isEmpty() && m_host)
        m_host->GetPrinterName(&name);
    if (name.isEmpty())
        name = m_printers.GetDefaultPrinterName();
    return name;
}

void CPrintCommand::SetLayout(int layout, float scale)
{
    m_options.SetLayout(layout);
    m_options.m_dScale = scale;
}

void CPrintCommand::GetLayout(int* mode, float* scale)
{
    *mode = m_options.m_nScaleMode;
    *scale = float(m_options.m_dScale);
}

void CPrintCommand::Rotate(int request)
{
    m_options.m_nRotateRequest = request;
    m_options.m_nExtraRotation = CPrintOptions::RotateQuarter(m_options.m_nExtraRotation, request);
}

void CPrintCommand::GetGrid(int* columns, int* rows)
{
    *columns = m_options.m_nColumns;
    *rows = m_options.m_nRows;
}

void CPrintCommand::SetCopies(int copies)
{
    m_options.m_nCopies = copies;
    // Keeps the dialog from replacing this number with the printer's own copies.
    m_options.m_bCopiesGiven = 1;
}

void CPrintCommand::SetHost(IViewHost* host, int ignoreHost)
{
    m_host = host;
    m_ignoreHost = ignoreHost;
}

void CPrintCommand::GetPrinterNames(QStringList* names)
{
    m_printers.Refresh();
    QStringList all;
    m_printers.GetPrinterNames(&all);
    // Names are appended; what the caller's list already holds stays.
    for (const QString& n : all)
        if (!n.isEmpty())
            names->append(n);
}
