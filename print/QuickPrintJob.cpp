/*
 * Prints a document with the options it was given, filling the gaps from the printer's own
 * settings. The order matters: the printer is settled first, then orientation and duplex, then the
 * sheet is measured, and only then are the pages laid out and sent to a sink. Failures on the way
 * return 0, with the reason in m_strError once the options, source and printers are present.
 */
#include "print/QuickPrintJob.h"

#include "app/Language.h"
#include "docview/ViewHost.h"
#include "engine/PdfDocument.h"
#include "print/PrintDocSource.h"
#include "print/PrinterManager.h"
#include "resources/ResourceIds.h"

#include <QGuiApplication>
#include <QScreen>

int CQuickPrintJob::Run()
{
    if (!m_pOptions || !m_pSource || !m_pPrinters)
        return 0;
    // The quick print reads every page on the window thread: the views' recordings give the
    // document back for it rather than keep the window waiting for the rest of their page.
    const RecordingsCalledOff calledOff(m_pSource->GetDocument());
    CPrintOptions& o = *m_pOptions;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        o.m_nScreenDpiY = int(screen->logicalDotsPerInchY());
        o.m_nScreenDpiX = int(screen->logicalDotsPerInchX());
    }
    m_pPrinters->Refresh();
    QString printer = m_pPrinters->GetCurrentPrinterName();
    if (printer.isEmpty() && m_pHost)
        m_pHost->GetPrinterName(&printer);
    // An empty or unknown name falls back to the default printer, which is itself looked up again
    // below.
    if (printer.isEmpty() || !m_pPrinters->FindPrinter(m_pPrinters->FindPrinterName(printer)))
        printer = m_pPrinters->GetDefaultPrinterName();
    printer = m_pPrinters->FindPrinterName(printer);
    if (!m_pPrinters->FindPrinter(printer)) {
        m_strError = LoadLangString(IDS_PRINT_NO_PRINTER);
        return 0;
    }
    PrinterSettings settings = m_pPrinters->SettingsFor(printer);
    settings.orientation = o.m_nOrientation;
    // A booklet overrides the caller's layout: one row of two pages on a landscape sheet. This
    // comes before Metrics, which measures the sheet as turned.
    if (o.m_nLayout == kLayoutBooklet) {
        settings.orientation = 2;
        settings.duplex = o.m_nBookletSubset == 0 ? PrintDuplex::ShortEdge : PrintDuplex::Simplex;
        o.m_nPageOrder = 0;
        o.m_bMultiple = 1;
        o.m_nRows = 1;
        o.m_nColumns = 2;
    }
    const DeviceMetrics metrics = m_pPrinters->Metrics(settings);
    if (!metrics.IsValid()) {
        m_strError = LoadLangString(IDS_PRINT_NO_SHEET).arg(printer);
        return 0;
    }
    SetDeviceMetrics(metrics);
    // A count the caller gave wins over the printer's. The result goes back into the settings so
    // both agree: with none given and 0 in the settings, both end up at 1.
    if (!o.m_bCopiesGiven)
        o.m_nCopies = std::max(1, settings.copies);
    if (!o.m_bCollateGiven)
        o.m_bCollate = settings.collate ? 1 : 0;
    settings.copies = o.m_nCopies;
    settings.collate = o.m_bCollate != 0;
    // Nothing chosen: the whole document.
    if (o.m_arrPages.empty() && o.m_nRange == kRangeAll)
        for (int i = 0; i < m_pSource->GetPageCount(); ++i)
            o.AddPage(i);
    // Needs the device metrics and the page list, both filled in above.
    LayOutSheets();
    m_bQuick = 1;
    std::unique_ptr<SheetSink> sink = m_pPrinters->CreateSink(settings, m_pSource->GetDocument());
    if (!sink) {
        m_strError = LoadLangString(IDS_PRINT_NO_JOB).arg(printer);
        return 0;
    }
    return Print(*sink, settings);
}
