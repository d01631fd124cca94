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
    virtual void SetQuickPrint(int) {}
    virtual void SetPrintRange(int, int, int) {}
    virtual void GetPrintRange(int*, int*, int*) {}
    virtual void SetOddEven(int) {}
    virtual int GetOddEven() { return 0; }
    virtual void SetLayout(int, float) {}
    virtual void GetLayout(int*, float*) {}
    virtual void SetMultiple(int) {}
    virtual int GetMultiple() { return 0; }
    virtual void Rotate(int) {}
    virtual int GetRotateRequest() { return 0; }
    virtual void SetPrintWhat(int) {}
    virtual void SetPageOrder(int) {}
    virtual void SetPagesPerSheet(int, int, int) {}
    virtual void GetGrid(int*, int*) {}
    virtual void SetCopies(int) {}
    virtual int GetCopies() { return 0; }
    virtual void SetCellGap(float) {}
    virtual void SetReverse(int) {}
    virtual int GetReverse() { return 0; }
    virtual void SetCollate(int) {}
    virtual int GetCollate() { return 0; }
    virtual void SetGrayscale(int) {}
    virtual int GetGrayscale() { return 0; }
    virtual void SetAutoRotate(int) {}
    virtual int GetAutoRotate() { return 0; }
    virtual void SetAutoCenter(int) {}
    virtual int GetAutoCenter() { return 0; }
    virtual void SetPrintBorder(int) {}
    virtual int GetPrintBorder() { return 0; }
    virtual void SetOfferPrintWhat(int) {}
    virtual void SetHost(IViewHost*, int) {}
    virtual void SetRange(int) {}
    virtual int GetRange() { return 0; }
    virtual void SetPageList(const std::vector<std::uint16_t>&) {}
    virtual void GetPageList(std::vector<std::uint16_t>*) {}
    virtual void SetChoosePaperBySize(int) {}
    virtual void SetPrintAsImage(int) {}
    virtual void GetPrinterNames(QStringList*) {}
    virtual void SetPrintAtOnce(int) {}
    virtual void Reopen(const QString&, IPdfEngineDocument*, int) {}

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
    void SetQuickPrint(int quick) override { m_quick = quick; }
    void SetPrintRange(int range, int first, int last) override;
    void GetPrintRange(int* range, int* first, int* last) override;
    void SetOddEven(int oddEven) override;
    int GetOddEven() override { return m_options.m_nOddEven; }
    void SetLayout(int layout, float scale) override;
    void GetLayout(int* mode, float* scale) override;
    void SetMultiple(int multiple) override { m_options.m_bMultiple = multiple; }
    int GetMultiple() override { return m_options.m_bMultiple; }
    void Rotate(int request) override;
    int GetRotateRequest() override { return m_options.m_nRotateRequest; }
    void SetPrintWhat(int what) override { m_options.m_nPrintWhat = what; }
    void SetPageOrder(int order) override { m_options.m_nPageOrder = order; }
    void SetPagesPerSheet(int choice, int columns, int rows) override;
    void GetGrid(int* columns, int* rows) override;
    void SetCopies(int copies) override;
    int GetCopies() override { return m_options.m_nCopies; }
    void SetCellGap(float gap) override { m_options.m_fCellGap = gap; }
    void SetReverse(int reverse) override;
    int GetReverse() override { return m_options.m_bReverse; }
    void SetCollate(int collate) override;
    int GetCollate() override { return m_options.m_bCollate; }
    void SetGrayscale(int gray) override { m_options.m_bGrayscale = gray; }
    int GetGrayscale() override { return m_options.m_bGrayscale; }
    void SetAutoRotate(int on) override { m_options.m_bAutoRotate = on; }
    int GetAutoRotate() override { return m_options.m_bAutoRotate; }
    void SetAutoCenter(int on) override { m_options.m_bAutoCenter = on; }
    int GetAutoCenter() override { return m_options.m_bAutoCenter; }
    void SetPrintBorder(int on) override { m_options.m_bPrintBorder = on; }
    int GetPrintBorder() override { return m_options.m_bPrintBorder; }
    void SetOfferPrintWhat(int offer) override { m_options.m_bOfferPrintWhat = offer; }
    void SetHost(IViewHost* host, int ignoreHost) override;
    void SetRange(int range) override { m_options.m_nRange = range; }
    int GetRange() override { return m_options.m_nRange; }
    void SetPageList(const std::vector<std::uint16_t>& pages) override;
    void GetPageList(std::vector<std::uint16_t>* pages) override;
    void SetChoosePaperBySize(int on) override { m_options.m_bChoosePaperBySize = on; }
    void SetPrintAsImage(int on) override { m_options.m_bPrintAsImage = on; }
    void GetPrinterNames(QStringList* names) override;
    void SetPrintAtOnce(int atOnce) override { m_printAtOnce = atOnce; }
    void Reopen(const QString& path, IPdfEngineDocument* document, int flag) override;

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
