#pragma once
// The print command: what the rest of the program prints a document with. It owns the options,
// the document source and the printer manager of one print; Execute checks for a printer, the
// print right and a document, then prints at once (quick print) or through the print dialog.

#include "print/PrintDocSource.h"
#include "print/PrintOptions.h"
#include "print/PrinterManager.h"
#include "print/QuickPrintJob.h"

#include <cstdint>
#include <memory>

class IViewHost;
class CPrintCommand;

class IPrintCommand {
public:
    virtual void Release() = 0;
    // -1: no printer, no print right (after a message) or no document; else the dialog's result or
    // the quick print's (1 printed, 0 failed).
    virtual int Execute() = 0;
    virtual void Reset() {}
    virtual void SetPrinterName(const QString&) {}
    virtual QString GetPrinterName() { return {}; }
    virtual void SetLayout(int, float) {}
    virtual void GetLayout(int*, float*) {}
    virtual void Rotate(int) {}
    virtual void GetGrid(int*, int*) {}
    virtual void SetCopies(int) {}
    virtual void SetHost(IViewHost*, int) {}
    virtual void SetRange(int) {}
    virtual int GetRange() { return 0; }
    virtual void GetPrinterNames(QStringList*) {}

protected:
    virtual ~IPrintCommand() = default;
};

// What a command prints with. Empty members take the defaults: the system's printers through Qt,
// a save-file dialog for "PDF file", and the print dialog.
struct PrintServices {
    PrinterBackend* backend = nullptr; // not owned
    std::function<QString()> choosePdfPath;
    std::function<int(CPrintCommand& command)> runDialog;
    bool offerPdfFile = true; // list "PDF file" beside the backend's printers
};

// `path` empty: the document of the host's page view; else a PDF file the command opens itself.
IPrintCommand* CreatePrintCommand(IViewHost* host, int quickPrint, const QString& path,
                                  const PrintServices& services = {});

class CPrintCommand : public IPrintCommand {
public:
    CPrintCommand(IViewHost* host, int quickPrint, const QString& path, const PrintServices& services);
    ~CPrintCommand() override;

    void Release() override { delete this; }
    int Execute() override;
    void Reset() override;
    void SetPrinterName(const QString& name) override { m_printers.SetCurrentPrinterName(name); }
    QString GetPrinterName() override;
    void SetLayout(int layout, float scale) override;
    void GetLayout(int* mode, float* scale) override;
    void Rotate(int request) override;
    void GetGrid(int* columns, int* rows) override;
    void SetCopies(int copies) override;
    void SetHost(IViewHost* host, int ignoreHost) override;
    void SetRange(int range) override { m_options.m_nRange = range; }
    int GetRange() override { return m_options.m_nRange; }
    void GetPrinterNames(QStringList* names) override;

    // For the print dialog.
    CPrintOptions& Options() { return m_options; }
    CPrintDocSource& Source() { return m_source; }
    CPrinterManager& Printers() { return m_printers; }
    IViewHost* Host() const { return m_host; }
    int PrintAtOnce() const { return m_printAtOnce; }
    // The last quick print's job (its error text), null before one ran.
    const CQuickPrintJob* QuickJob() const { return m_quickJob.get(); }

private:
    void ResetOptionsFromSource();

    std::unique_ptr<PrinterBackend> m_ownBackend;
    PrintServices m_services;
    int m_printAtOnce = 0;
    int m_ignoreHost = 0;
    CPrinterManager m_printers;
    CPrintDocSource m_source;
    int m_quick = 0;
    std::unique_ptr<CQuickPrintJob> m_quickJob;
    CPrintOptions m_options;
    IViewHost* m_host = nullptr;
};
