#pragma once
// The page view of one document: wraps the engine viewer, which lays out, zooms, scrolls and renders the pages on
// its own threads, and puts the viewer's surface on screen with the program's overlays.

#include "docview/ViewPage.h"
#include "engine/EngineHandles.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfEngineViewer.h"
#include "platform/Wnd.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CVorelPDFDoc;
class CPDFViewerCallback;
class CBrxEdtViewHost;
class CPdfViewDocObserver;
class CPageViewInput;
class QScrollBar;
class QPainter;

// The zoom steps of Zoom In / Zoom Out (1.0 = 100 %), 8.33 % to 6400 %.
extern const double ZoomStepTable[19];

// What a page view remembers of a file between sessions.
struct PdfViewPosition {
    int page = 0;
    int layoutMode = 1;
    int layoutOption = 1;
    float x = 0;
    float y = 0;
    float zoom = 1.0f;
};

class CBrxEdt_PDFView : public CWnd {
    Q_OBJECT
public:
    enum { kTimerRender = 1, kTimerCaret = 2, kTimerSettle = 3, kTimerAnnots = 4 };

    explicit CBrxEdt_PDFView(QWidget* parent = nullptr);

    // ---- input dispatch, view site, panes and commands (docview/PageViewInput.cpp,
    // docview/PageViewCommands.cpp) ----
    // Attaches them; run once at the end of the constructor.
    void InstallInputAndCommands();
    // The page under a press becomes current, without the current-page broadcast.
    void SetCurrentPageIndex(int index);
    // ---- end of the input block ----

    ~CBrxEdt_PDFView() override;

    void SetDocument(CVorelPDFDoc* doc) { m_doc = doc; }
    CVorelPDFDoc* GetDocument() const { return m_doc; }
    // Builds the page objects and the viewer and shows the saved position of the file, or page 1 fitted to the
    // width.
    void OnInitialUpdate();

    int GetPageCount() const { return int(m_pages.size()); }
    int GetCurrentPage() const { return m_currentPage; }
    CBrxEdtViewPage* GetPage(int index);
    int IndexOfPage(const CBrxEdtPage* page) const;
    CBrxEdtViewPage* PageAtPoint(int x, int y, int useLayoutRect = 0);
    CBrxEdtViewPage* FindPageByHandle(PdfPageHandle handle);
    // The annotation list of an engine page, one per engine page for the view's life: the page
    // objects are rebuilt on every page change, while annotation objects must stay valid.
    IPdfEngineAnnotList* AnnotListFor(IPdfEnginePage* page);
    // A paint drew `area`'s annotations (or a text selection) from what it read last, or not at all
    // (another thread held the document): it is painted again shortly, until a paint reads them afresh.
    void RepaintAnnotsLater(const CRect& area);
    // Forgets every list (the document was re-bound to a saved file: their objects answer nothing),
    // and the note pop-up windows that point into them.
    void DropAnnotLists();
    IPdfEngineViewer* GetViewer() const { return m_viewer.get(); }
    // The host through which printing queries this view; made on first request.
    CBrxEdtViewHost* GetViewHost();

    void GoToPage(int index, int flag = 0);
    void GotoPagePoint(int index, int x, int y);
    void GotoPosition(int index, int kind, float x, float y, float zoom, int extra);
    void ScrollToPageRect(int index, const PdfRectF& rect);
    // Zoom (custom 1, actual size 2, fit page 3, fit width 4, fit height 5, fit visible 7).
    void SetZoomMode(int mode, float factor);
    void ZoomIn(int forceCustom = 0);
    void ZoomOut(int forceCustom = 0);
    float GetZoom() const;
    int GetZoomMode() const;
    void SetPageLayout(int mode, int option);
    int GetPageLayout(int* option) const;
    int GetViewRotation() const { return m_rotation; }
    // Quarter turns clockwise, 0 .. 3.
    void SetViewRotation(int rotation);

    void GetPageDeviceRect(const CBrxEdtPage* page, CRect* rect, int useLayoutRect);
    void GetPageMatrix(int index, IPdfEngineMatrix* matrix, int rotation);
    // The zoom and the page point at the top-left corner of the page's visible part.
    void GetVisiblePosition(int page, float* zoom, float* x, float* y);
    PdfViewPosition CurrentPosition();

    void ReloadDocument();
    void RebuildPages();
    void ClearHighlights();
    void UpdateScrollBars();
    void UpdateCurrentPage();
    void InvalidateRegion(const QRegion& region);
    // The view area in client pixels (the window without its scroll bars).
    CRect ViewClientRect() const;
    const std::vector<int>& LoadedPages() const { return m_loadedPages; }
    // The pages in view are drawn at full resolution (or failed to draw) and the surface shows them.
    bool IsRenderComplete() const { return m_viewer && m_viewer->IsRenderComplete() && !m_loadedPages.empty(); }

    // Scroll-bar requests (SB_* codes).
    void OnVScroll(UINT code, int pos);
    void OnHScroll(UINT code, int pos);

    void SetDragFeedback(const CRect& rect, int width, COLORREF colour);
    const CRect& GetDragFeedback() const { return m_feedbackRect; }

    // From the viewer callback.
    void StartRenderTimers();
    void StopRenderTimer() { KillTimer(kTimerRender); }
    void OnPageLoaded(int index, int loaded);
    void DrawPageOverlay(IPdfEngineBitmap* target, int index);
    // Says on a page that could not be read that it cannot be shown.
    void DrawUnreadableNotice(QPainter& painter, const CRect& page);
    void OnViewerLayoutChanged(bool paintNow);
    // From the document observer: pages were inserted, deleted, moved or replaced.
    // The view keeps showing `currentPage` (clamped to the new page count).
    // Page boxes changed, page indices did not: the page objects and their state stay, the viewer reads the sizes
    // again.
    void OnPageBoxesChanged();
    void OnPagesChanged(int currentPage);

    // Builds the zoom list: the zoom steps and the fit zooms in order.
    std::vector<double> BuildZoomList() const;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    // A view not shown (its tab behind another) records and draws nothing until it is shown again.
    void OnShowWindow(BOOL show, UINT status) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;

private:
    // The stages of InstallInputAndCommands (docview/PageViewCommands.cpp).
    void InstallToolCommands();
    void InstallClipboardCommands(CPageViewInput* input);
    void InstallUndoAndFindCommands(CPageViewInput* input);
    void InstallDocumentCommands();
    void InstallZoomAndPagingCommands();
    void InstallContextMenuCommands();
    // Copy: an open note edit first, then the current tool, then the selection handlers; the
    // select-text tool's text when the document allows copying.
    void CopySelection(CPageViewInput* input);

    void CreateViewer(float zoom);
    void DestroyViewer();
    void ApplyLayoutRule();
    // Makes index (0 when out of range) the current page, lets move place the viewer on it, then
    // refreshes scroll bars and tells listeners.
    void JumpToPage(int index, const std::function<void(int)>& move);
    void ApplyZoom(int mode, float factor, int x, int y);
    void StepZoom(int direction, int forceCustom);
    void AfterPositionChange();
    // Tells the page bar and the application's listeners which page is current.
    void BroadcastCurrentPage();
    void ShowCurrentPageInBar();
    void SaveViewToHistory();
    void DrawTextSelection(QPainter* painter);
    // The pages, their frames and the background over `area` (client pixels), drawn straight into
    // the window's buffer when the paint device is a picture in memory; false when nothing is laid out.
    bool PaintPages(QPainter& painter, const QRegion& area);
    // The frame lines of the pages in view over `allowed` (pixels of `image`, whose pixel `at` is
    // the client's top-left).
    void DrawPageFrames(QImage& image, QPoint at, double dpr, const QRegion& allowed) const;
    void LayoutScrollBars();

    CVorelPDFDoc* m_doc = nullptr;
    std::unique_ptr<CPDFViewerCallback> m_callback;
    EngineRef<IPdfEngineViewer> m_viewer;
    std::vector<std::unique_ptr<CBrxEdtViewPage>> m_pages;
    std::map<PdfPageHandle, EngineRef<IPdfEngineAnnotList>> m_annotLists;
    QRegion m_annotsOwed; // see RepaintAnnotsLater
    std::unique_ptr<CPdfViewDocObserver> m_observer;
    std::unique_ptr<CBrxEdtViewHost> m_viewHost;
    int m_lineStepY = 10;
    int m_lineStepX = 10;
    int m_rotation = 0;
    bool m_viewMoved = false;
    bool m_laidOut = false;
    // The view had a client area of its own once: before that (a window opened on the organiser)
    // its zoom and place were never fitted to anything and are not worth remembering.
    bool m_sized = false;
    int m_currentPage = -1;
    std::vector<int> m_loadedPages;
    CRect m_feedbackRect;
    int m_feedbackWidth = 1;
    COLORREF m_feedbackColour = 0;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_shutDown = false;
    bool m_unreadableNoticed = false; // the document was asked once to look at its file
    bool m_inScrollUpdate = false;
};
