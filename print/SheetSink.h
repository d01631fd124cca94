#pragma once
// Where a print run puts its sheets: a printer, a PDF file or a recording. The run asks for each
// sheet, draws the pages and marks of the layout core on it and ends the job, or aborts it so that
// nothing reaches the queue or the file.

#include "app/PrinterSettings.h"
#include "platform/WinTypes.h"
#include "print/DeviceMetrics.h"
#include "print/PaperSizes.h"
#include "print/PrintMarks.h"

#include <atomic>
#include <functional>
#include <vector>

class IPdfEnginePage;

// One page drawn on a sheet.
struct SheetPage {
    IPdfEnginePage* page = nullptr;
    int pageIndex = 0;
    CRect rect;        // where the page lands, device pixels from the printable corner
    CRect clip;        // what of it may show; empty: the whole rectangle
    int rotation = 0;  // quarter turns added to the page's own
    int printWhat = 1; // 0 document, 1 and markups, 2 and stamps, 3 form fields only
    bool grayscale = false;
    bool asImage = false;
    // Pictures of the page at most this fine (dots per inch, set together with asImage); 0: as fine
    // as the device prints.
    int maxImageDpi = 0;
    // Called on the rendering thread while a page is drawn in bands, at most once a time slice:
    // bands done of all bands of the page.
    std::function<void(int done, int bands)> onBands;
};

// A job as the queue sees it; the run ends when it becomes terminal.
enum class PrintJobState { Active, Completed, Cancelled, Aborted, Failed };

inline bool IsTerminalWhilePrinting(PrintJobState s)
{
    return s == PrintJobState::Cancelled || s == PrintJobState::Aborted || s == PrintJobState::Failed;
}

class SheetSink {
public:
    virtual ~SheetSink() = default;
    // True when the device makes the copies itself (then one sequence is sent with the count).
    virtual bool HandlesCopies() const = 0;
    // The papers the device offers, for choosing paper by page size.
    virtual std::vector<PrintPaper> Papers() const = 0;
    virtual bool Begin(const QString& documentName, const PrinterSettings& settings) = 0;
    // Starts a sheet on `paper` turned `orientation` (1 portrait, 2 landscape); the sheet's
    // measurements come back in `metrics`.
    virtual bool BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics) = 0;
    // Draws a page; `cancel` is polled inside long renders.
    virtual bool DrawPage(const SheetPage& page, const std::atomic<int>& cancel) = 0;
    virtual bool DrawCommands(const PrintDrawList& commands) = 0;
    virtual bool EndSheet() = 0;
    // Completes the job: the output exists only after this succeeded.
    virtual bool Finish() = 0;
    // Drops the job: nothing of it is printed or kept.
    virtual void Abort() = 0;
    virtual PrintJobState State() = 0;
    // What went wrong last, in words for the user.
    virtual QString ErrorText() const = 0;
    // After a completed job: what it printed short of the pages, in words for the user; empty
    // for a clean print.
    virtual QString WarningText() const { return {}; }
};

// Reports of a run; called on the run's thread.
class IPrintProgressSink {
public:
    virtual ~IPrintProgressSink() = default;
    virtual void OnProgress(int sheet, int count) {}
    // Inside sheet `sheet` (0-based) of `count`: `permille` of it drawn so far.
    virtual void OnSheetProgress(int sheet, int count, int permille) {}
    virtual void OnDone() {}
};
