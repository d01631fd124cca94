#pragma once
// The printers a print command offers: those of the backend and, always, "PDF file"; the printer
// chosen for the next run; names matched as the backend spells them.

#include "print/PrinterBackend.h"

class IPdfEngineDocument;
class IViewHost;

class CPrinterManager {
public:
    static QString PdfFilePrinterName();

    // `backend` outlives the manager. `choosePdfPath` asks where a "PDF file" job goes.
    CPrinterManager(PrinterBackend* backend, std::function<QString()> choosePdfPath);

    // False: the "PDF file" printer is not offered (then only the backend's printers count).
    void SetOfferPdfFile(bool offer) { m_offerPdfFile = offer; }
    bool HasPrinters();
    // Lists the printers again; 0 when there are none.
    int Refresh();
    const std::vector<PrinterInfo>& Printers() const { return m_printers; }
    void GetPrinterNames(QStringList* names) const;
    // The listed spelling of `name` matched without regard to case; `name` itself when none matches.
    QString FindPrinterName(const QString& name) const;
    // Exact match; null for an empty or unknown name.
    const PrinterInfo* FindPrinter(const QString& name) const;
    QString GetDefaultPrinterName();
    QString GetCurrentPrinterName();
    void SetCurrentPrinterName(const QString& name) { m_current = name; }
    void SetHost(IViewHost* host) { m_host = host; }
    void ClearHost() { m_host = nullptr; }

    // The printer's defaults for a run (its own settings when it is listed).
    PrinterSettings SettingsFor(const QString& name) const;
    DeviceMetrics Metrics(const PrinterSettings& settings);
    // For "PDF file" the target's path is asked now (call it on the window's thread); the file
    // keeps the protection of `source`, the document printed.
    std::unique_ptr<SheetSink> CreateSink(const PrinterSettings& settings, IPdfEngineDocument* source);

private:
    PrinterBackend* m_backend;
    std::function<QString()> m_choosePdfPath;
    std::vector<PrinterInfo> m_printers;
    QString m_current;
    IViewHost* m_host = nullptr;
    bool m_offerPdfFile = true;
};
