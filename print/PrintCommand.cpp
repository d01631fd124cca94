#include "print/PrintCommand.h"

#include "app/Language.h"
#include "docview/ViewHost.h"
#include "platform/MessageBox.h"
#include "print/PrintCommands.h"
#include "print/QtPrinterBackend.h"

#include <QFileDialog>

namespace {

constexpr UINT kProtectedMessage = 34135;

PrinterBackend* BackendOf(const PrintServices& services, std::unique_ptr<PrinterBackend>* own)
{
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
        [] { return QFileDialog::getSaveFileName(nullptr, QString(), QString(), QStringLiteral("PDF files (*.pdf)")); };
}

} // namespace

IPrintCommand* CreatePrintCommand(IViewHost* host, int quickPrint, const QString& path, const PrintServices& services)
{
    return new CPrintCommand(host, quickPrint, path, services);
}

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
    if (m_ignoreHost || m_options.m_bFromFile)
        m_host = nullptr;
    const int allowed = m_host ? m_host->CanPrint() : m_source.CanPrint();
    if (!allowed) {
        AfxMessageBox(LoadLangString(kProtectedMessage), MB_OK);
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
        return m_quickJob->Run();
    }
    return m_services.runDialog ? m_services.runDialog(*this) : RunPrintDialog(*this);
}

void CPrintCommand::Reset()
{
    m_source.Reset();
    m_printers.ClearHost();
    ResetOptionsFromSource();
}

QString CPrintCommand::GetPrinterName()
{
    QString name = m_printers.GetCurrentPrinterName();
    if (name.isEmpty() && m_host)
        m_host->GetPrinterName(&name);
    if (name.isEmpty())
        name = m_printers.GetDefaultPrinterName();
    return name;
}

void CPrintCommand::SetPrintRange(int range, int first, int last)
{
    if (range > 4)
        return;
    CPrintOptions& o = m_options;
    if (range == 0 || range == 4) {
        o.m_nRange = range;
        for (int i = 0; i < o.m_nPageCount; ++i) {
            o.AddPage(i);
            o.m_arrPages.back()->m_bInPreview = 1;
        }
    } else if (range == 3) {
        o.m_nRange = 3;
        for (long long n = first; n <= last && n - 1 < o.m_nPageCount; ++n)
            if (n >= 1)
                o.AddPage(int(n - 1));
    } else {
        if (!m_host)
            return;
        o.m_nRange = range;
        o.AddPage(m_host->GetCurrentPage());
        o.m_arrPages.back()->m_bInPreview = 1;
    }
    o.m_nPreviewSheet = 0;
    o.m_nPreviewFirst = 0;
}

void CPrintCommand::GetPrintRange(int* range, int* first, int* last)
{
    const CPrintOptions& o = m_options;
    *range = o.m_nRange;
    if (o.m_arrPages.empty()) {
        *first = *last = 0;
        return;
    }
    switch (o.m_nRange) {
    case 0:
    case 4:
        *first = o.m_arrPages.front()->m_nPage + 1;
        *last = o.m_arrPages.back()->m_nPage + 1;
        break;
    case 1:
    case 2:
        *first = o.m_arrPages.front()->m_nPage + 1;
        *last = *first + 1;
        break;
    case 3:
        *first = *last = 0;
        break;
    default:
        break;
    }
}

void CPrintCommand::SetOddEven(int oddEven)
{
    m_options.m_nOddEven = oddEven;
    m_options.m_nPreviewSheet = m_options.m_nPreviewFirst = 0;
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

void CPrintCommand::SetPagesPerSheet(int choice, int columns, int rows)
{
    m_options.m_nPerSheetChoice = choice;
    m_options.m_nColumns = columns;
    m_options.m_nRows = rows;
}

void CPrintCommand::GetGrid(int* columns, int* rows)
{
    *columns = m_options.m_nColumns;
    *rows = m_options.m_nRows;
}

void CPrintCommand::SetCopies(int copies)
{
    m_options.m_nCopies = copies;
    m_options.m_bCopiesGiven = 1;
}

void CPrintCommand::SetReverse(int reverse)
{
    m_options.m_bReverse = reverse;
    m_options.m_nPreviewSheet = m_options.m_nPreviewFirst = 0;
}

void CPrintCommand::SetCollate(int collate)
{
    m_options.m_bCollate = collate;
    m_options.m_bCollateGiven = 1;
}

void CPrintCommand::SetHost(IViewHost* host, int ignoreHost)
{
    m_host = host;
    m_ignoreHost = ignoreHost;
}

void CPrintCommand::SetPageList(const std::vector<std::uint16_t>& pages)
{
    m_options.m_nRange = 3;
    if (pages.empty())
        return;
    m_options.ClearPages();
    for (std::uint16_t n : pages) {
        m_options.AddPage(int(n) - 1);
        m_options.m_arrPages.back()->m_bInPreview = 1;
        m_options.m_arrPages.back()->m_bPrintable = 1;
    }
}

void CPrintCommand::GetPageList(std::vector<std::uint16_t>* pages)
{
    for (const auto& e : m_options.m_arrPages)
        if (e->m_bPrintable)
            pages->push_back(std::uint16_t(e->m_nPage + 1));
}

void CPrintCommand::GetPrinterNames(QStringList* names)
{
    m_printers.Refresh();
    QStringList all;
    m_printers.GetPrinterNames(&all);
    for (const QString& n : all)
        if (!n.isEmpty())
            names->append(n);
}

void CPrintCommand::Reopen(const QString& path, IPdfEngineDocument* document, int flag)
{
    if (document) {
        m_source.SetPath(path);
        m_source.Attach(document);
        ResetOptionsFromSource();
    } else if (flag == 0 && m_source.Open(path, QByteArray())) {
        ResetOptionsFromSource();
    }
}
