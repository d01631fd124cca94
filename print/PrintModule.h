#pragma once
// The system's printers: Qt's printer support (and CUPS behind it) sit behind this interface in a
// module loaded on the first print, rather than at every start. The backend and the sheet sink
// of real printers and Qt's PDF output go through it; the module's source implements it.

#include "app/PrinterSettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <vector>

class QPaintDevice;

// A printer as the system describes it.
struct PrintQueueInfo {
    QString name;
    std::vector<QPageSize> pageSizes;
    std::vector<int> resolutions;
    bool duplex = false;
    bool color = true;
    bool copies = false; // makes copies itself
    QPageSize defaultPageSize;
    bool defaultColor = true;
    PrintDuplex defaultDuplex = PrintDuplex::Simplex;
};

// One printer, or Qt's PDF output, set up for a job; a painter draws on PaintDevice().
class IPrinterDevice {
public:
    enum class State { Idle, Active, Aborted, Error };

    virtual ~IPrinterDevice() = default;
    virtual QPaintDevice* PaintDevice() = 0;
    // Writes a PDF file in place of printing; the resolution stays.
    virtual void SetPdfOutput(const QString& file) = 0;
    virtual int Resolution() = 0;
    virtual void SetResolution(int dpi) = 0;
    virtual void SetDocName(const QString& name) = 0;
    virtual QString DocName() = 0;
    virtual void SetPageSize(const QPageSize& size) = 0;
    virtual void SetOrientation(QPageLayout::Orientation orientation) = 0;
    // Copies, collation, colour and sides of the job.
    virtual void SetJob(const PrinterSettings& settings) = 0;
    virtual bool IsValid() = 0;
    virtual QPageLayout PageLayout() = 0;
    virtual bool NewPage() = 0;
    virtual void Abort() = 0;
    virtual State PrinterState() = 0;
    virtual bool SupportsMultipleCopies() = 0;
    // The papers of the printer; false for the PDF output, which is no printer.
    virtual bool PrinterPapers(std::vector<QPageSize>* sizes) = 0;
};

class IPrintModule {
public:
    // Raised whenever a member's meaning changes; a module of another version is not used.
    static constexpr int kVersion = 1;
    virtual std::vector<PrintQueueInfo> Printers() = 0;
    // Empty when there is none.
    virtual QString DefaultPrinterName() = 0;
    // printerName empty: Qt's PDF output (SetPdfOutput names the file). At the printer's high
    // resolution.
    virtual std::unique_ptr<IPrinterDevice> NewDevice(const QString& printerName) = 0;

protected:
    ~IPrintModule() = default;
};

// The module's file and its entry: IPrintModule* VorelPrintModule(int version), null for a version
// it does not speak.
inline constexpr const char* kPrintModuleFile = "vorel_print_qt.so";
inline constexpr const char* kPrintModuleEntry = "VorelPrintModule";

// The module, loaded on the first call; null (the reason in `error` and the log) when it is
// missing or of another version.
IPrintModule* LoadPrintModule(QString* error = nullptr);
// True when the module's file is there; loads nothing (update-UI). Says once in the log when not.
bool PrintModulePresent();
