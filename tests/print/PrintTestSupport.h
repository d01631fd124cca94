#pragma once
// A print job over a small PDF made by the test, on a sheet of chosen measurements.

#include "docview/ViewHost.h"
#include "engine/PdfDocument.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "print/DeviceMetrics.h"
#include "print/PrintDocSource.h"
#include "print/PrintJob.h"
#include "print/PrintOptions.h"

#include <QList>
#include <QSize>
#include <QTemporaryDir>

#include <functional>
#include <vector>

class CPrintDlg;
class CPrinterPropertiesDlg;

namespace printtest {

// Presses the print dialog's Properties and lets `answer` work the printer's settings dialog inside
// its modal loop (it ends it with OK or Cancel); false when no dialog came up.
bool AnswerPrinterProperties(CPrintDlg& dlg, const std::function<void(CPrinterPropertiesDlg&)>& answer);
// In the printer's settings dialog: chooses the item with that text, or sets a check box, as a user does.
void ChooseProperty(CPrinterPropertiesDlg& properties, int id, const QString& text);
void CheckProperty(CPrinterPropertiesDlg& properties, int id, bool on);

// A4 at `dpi` with margins that differ on every side (as real printers report them).
DeviceMetrics A4WithUnevenMargins(int dpi);

struct JobFixture {
    // Pages of the given sizes in points, every page in the list in document order.
    explicit JobFixture(const QList<QSize>& pageSizes);
    // The list's page numbers (-1 for blanks).
    std::vector<int> Pages() const;
    void SetPages(const std::vector<int>& pages);

    QTemporaryDir dir;
    QString path;
    CPrintOptions options;
    CPrintDocSource source;
    CPrintJob job;
};

// Prints the fixture's list into the PDF file `out` with the settings, after the usual
// preparation (a booklet imposed); the file keeps the protection of `protectionOf`. The run's result.
int PrintToFile(JobFixture& f, const QString& out, PrinterSettings settings = {},
                IPdfEngineDocument* protectionOf = nullptr);

// Answers every message box with OK and keeps its text.
struct MessageLog {
    MessageLog()
    {
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            texts << text;
            return IDOK;
        });
    }
    ~MessageLog() { SetMessageBoxResponder({}); }
    QStringList texts;
};

// A page view's host over an open document: its current page and the application's printer.
class DocumentHost : public CBrxEdtNullViewHost {
public:
    explicit DocumentHost(IPdfEngineDocument* doc) : m_doc(doc) {}
    IPdfEngineDocument* GetEngineDocument() override { return m_doc; }
    void GetPrinterName(QString* name) override;
    int CanPrint() override { return 1; }
    PdfPrintRight GetPrintRight() override
    {
        return PdfComputePrintRight(m_doc->GetPermissions(), m_doc->IsOwnerAccess());
    }
    int GetCurrentPage() override { return currentPage; }
    int currentPage = 0;

private:
    IPdfEngineDocument* m_doc;
};

} // namespace printtest
