#pragma once
// The print job: turns the page list of a print options record into sheets. Sheet geometry, paper
// choice, page-list preparation (odd/even, reverse, booklet), scales, placement, poster tiles and
// their marks. Everything is computed from a DeviceMetrics value, so the preview, the print run and
// the quick print agree without a printer or a window.
//
// All geometry is in device pixels with the origin at the corner of the printable area.

#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"
#include "print/DeviceMetrics.h"
#include "print/PaperSizes.h"
#include "print/PrintMarks.h"
#include "print/PrintOptions.h"
#include "print/SheetSink.h"

#include <QDateTime>
#include <QRectF>

#include <atomic>

class CPrintDocSource;
class IViewHost;
class IPdfEngineDocument;
class IPdfEnginePage;

// Poster tiles of one page.
struct PosterTiles {
    int columns = 1;
    int rows = 1;
    bool turned = false; // the page's tiles need fewer sheets turned
    bool ok = true;      // false: overlap and bands leave no room on the sheet; one tile is used
};

class CPrintJob {
public:
    CPrintJob();
    virtual ~CPrintJob();

    void Init(CPrintOptions* options, CPrintDocSource* source, IViewHost* host);
    IPdfEngineDocument* Bind(CPrintOptions* options, CPrintDocSource* source, IViewHost* host);
    void Reset();

    // The printer's (or target's) measurements; also written into the options record.
    void SetDeviceMetrics(const DeviceMetrics& metrics);
    const DeviceMetrics& GetDeviceMetrics() const { return m_device; }
    // Entry `index` scaled again for the current measurements (actual size, fit and shrink).
    void RescaleEntry(int index);

    // Derived sizes in device pixels.
    int GetMarginXPixels() const;
    int GetMarginYPixels() const;
    int GetGapXPixels() const;
    int GetGapYPixels() const;
    CSize GetGapTotals() const;
    // Gaps and margins of the grid together.
    CSize GetFrameSize() const;
    int GetPageWidthPixels(const CPrintPageEntry& entry) const;
    int GetPageHeightPixels(const CPrintPageEntry& entry) const;
    int PagesPerSheet() const;

    // Sheet geometry.
    void SetPageSizes();
    void AutoRotate();
    CSize GetCellSize(int sheet) const;
    CSize GetContentSize(int sheet) const;
    CPoint GetCenterOffset(int sheet) const;
    // The visible part of the current page on the sheet (printer pixels) or on the screen.
    QRectF GetViewRectOnSheet() const;
    CRect GetViewClipRect() const;
    // The paper of `papers` for a page, stored in the document source; -1 when none suits.
    int ChoosePaperForPage(const std::vector<PrintPaper>& papers, int page);
    IPdfEnginePage* GetPage(int index);

    // Page list.
    int PreparePageList();
    // Lays the listed pages out on sheets of the current measurements: a booklet's order, page
    // sizes and turns, poster tiles and scales, as printing and the preview need them.
    void LayOutSheets();
    void ReverseSheets();
    void ApplyBooklet(int argument);
    void ImposeBooklet();
    int GetSheetOfEntry(int index) const;
    int GetSheetCount();

    // Scales. ComputePrintScales answers how many pages got scale 0 because there is no room for them
    // (a 0 x 0 page, margins wider than the sheet).
    int ComputePrintScales();
    double GetFitScale(const CPrintPageEntry& entry) const;
    double GetCurrentViewFitScale(bool turned = false) const;
    double GetPosterScale(const CPrintPageEntry& entry) const;

    // Placement.
    // Column (x) and row (y) of an entry's cell in the grid, by the page order.
    CPoint GetCellPosition(int index) const;
    // A page's rectangle; for a poster page the clip rectangle of tile sheet `tileSheet`.
    CRect GetPlacementRect(int index, int tileSheet = 0) const;
    // Every entry of one sheet (not posters), index order from the sheet's first entry; the cell
    // size is worked out once.
    std::vector<CRect> PlaceSheet(int sheet) const;
    PosterTiles ComputePosterTiles(int index);
    // Tile counts of every poster page; false when some page had no room for its tiles.
    bool ComputeAllPosterTiles();
    CPoint GetPosterOrigin(const CPrintPageEntry& entry) const;
    CRect GetPosterPageRect(int index, int tileSheet) const;
    // The tile column and row that tile sheet `tileSheet` shows of entry `index`.
    CPoint GetTileOf(int index, int tileSheet) const;
    // The sheet an entry prints on: turned for a poster page whose tiles were turned.
    DeviceMetrics SheetFor(const CPrintPageEntry& entry) const;

    // Marks, labels and borders as drawing commands.
    void DrawCutMarks(PrintDrawList* out, int index, int tileSheet) const;
    void DrawCornerMarks(PrintDrawList* out, const CPrintPageEntry& entry) const;
    void DrawOverlapMarks(PrintDrawList* out, const CPrintPageEntry& entry, int tileColumn, int tileRow) const;
    void DrawTileLabel(PrintDrawList* out, int index, int tileSheet, const QDateTime& now) const;
    void DrawPageBorder(PrintDrawList* out, const CRect& placed) const;
    static void DrawFrame(PrintDrawList* out, const CRect& rect);
    QString GetFileTitle() const;
    // Height of the tile labels' font in device pixels.
    double GetLabelFontPixels() const;

    // The run: every sheet of every copy on `sink`, with the settings' copies and collation. 1 when
    // the job was completed; 0 when it failed (GetErrorText says why, naming the sheet), was
    // cancelled or ended in the queue, and then the sink was aborted. OnDone is reported once.
    int Print(SheetSink& sink, const PrinterSettings& settings);
    // Asks a running Print to stop; safe from any thread.
    void Cancel() { m_bCancel.store(1); }
    bool IsCancelled() const { return m_bCancel.load() != 0; }
    const QString& GetErrorText() const { return m_strError; }
    // After a completed run: what the device printed short of the pages (empty: a clean print).
    const QString& GetWarningText() const { return m_strWarning; }
    // The document may be printed only as pictures of low resolution (its rights, without owner
    // access): every printer then gets pictures of at most kPdfLowResolutionPrintDpi.
    bool PrintsLowResolutionOnly() const;

    IPrintProgressSink* m_pSink = nullptr; // not owned
    int m_bQuick = 0;
    int m_bReversePending = 0;
    int m_bBookletPending = 0;
    int m_bRememberLayout = 1;
    CPrintOptions* m_pOptions = nullptr;
    CPrintDocSource* m_pSource = nullptr;
    PdfRectF m_rcView; // visible part of the current page, page points
    int m_nViewPage = -1;
    IViewHost* m_pHost = nullptr;

protected:
    bool IsCurrentView() const;
    bool IsPoster() const;
    bool HasBand() const;
    int BandX(const DeviceMetrics& m) const;
    int BandY(const DeviceMetrics& m) const;
    int OverlapX(const DeviceMetrics& m) const;
    int OverlapY(const DeviceMetrics& m) const;
    void FilterOddEven();
    CPrintPageEntry* Entry(int index) const;
    CRect PlaceInCell(const CPrintPageEntry& entry, int index, const CSize& cell, const CPoint& offset) const;
    CRect GetPosterClipRect(int index, int tileSheet) const;
    // A poster page's size at scale s in device pixels (the visible part for the current view).
    double PosterContentWidth(const CPrintPageEntry& e, const DeviceMetrics& m, double s) const;
    double PosterContentHeight(const CPrintPageEntry& e, const DeviceMetrics& m, double s) const;

    // One sheet of the run; false stops the run (m_strError set unless cancelled).
    bool PrintSheet(SheetSink& sink, const PrinterSettings& settings, int sheet, int sheetCount, bool lastPass);
    bool DrawEntry(SheetSink& sink, int index, const CRect& rect, const CRect& clip, bool lastPass);
    // The entry that tile sheet `sheet` of a poster run shows; -1 for none.
    int PosterEntryOfSheet(int sheet) const;
    // The paper of sheet `sheet`: the printer's, or the paper chosen by its page's size, which then
    // sets *orientation to the page's own.
    QPageSize SheetPaper(SheetSink& sink, const PrinterSettings& settings, int sheet, int* orientation);
    int FirstEntryOfSheet(int sheet) const;

    DeviceMetrics m_device;
    std::atomic<int> m_bCancel{0};       // nonzero: stop (polled inside renders too)
    int m_runSheet = 0, m_runSheets = 0; // the run's sheet being printed, of all it prints
    QString m_strError;
    QString m_strWarning;
    QDateTime m_printTime;
    std::vector<int> m_lastEntryOfPage;              // per page: the last list index that shows it
    std::vector<std::pair<int, int>> m_posterSheets; // (first tile sheet, list index), ascending
};
