#pragma once
// Page thumbnails: every page of a document with its number, rendered progressively by the engine
// viewer in thumbnail mode. One class serves the thumbnails pane of the navigation panel (a click
// shows the page in the page view) and the full-window page organiser (clicks select, Shift
// extends, the selection is mirrored as range text into the main window's page-range box).
// Pages are moved by dragging their thumbnails.

#include "app/Listeners.h"
#include "document/EngineHandles.h"
#include "docview/PdfView.h"
#include "engine/PdfEngineViewer.h"
#include "pages/PageRanges.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CVorelPDFDoc;
class CThumbnailItem;
class CThumbViewerCallback;
class CNavViewCaption;
class QScrollBar;

// Thumbnail zoom factors; the panel starts at index 2 (12.5 %), the organiser at 4 (25 %).
extern const float ThumbnailScaleTable[9];

class CBrxEdt_NavPageThumbnView : public CWnd, public IPDFDocObserver, public IPageEventSink {
    Q_OBJECT
public:
    enum { kTimerRender = 1, kTimerSettle = 2 };
    enum MouseMode { kMouseNone = -1, kMouseBand = 0, kMouseDrag = 1 };

    explicit CBrxEdt_NavPageThumbnView(QWidget* parent = nullptr);
    ~CBrxEdt_NavPageThumbnView() override;

    // Set before the first update.
    void SetDocument(CVorelPDFDoc* doc) { m_doc = doc; }
    void SetPageView(CBrxEdt_PDFView* view, CWnd* rightPanel);
    void SetCaption(CNavViewCaption* caption) { m_caption = caption; }
    void SetOrganizerMode(bool on) { m_organizer = on; }
    bool IsOrganizerMode() const { return m_organizer; }
    // Where the organiser's page-range box is (the main window's); unset: no box.
    void SetRangeTextSink(std::function<void(const QString&)> sink) { m_rangeSink = std::move(sink); }
    // What the box holds now (the organiser's page commands read it); unset: the selection text.
    void SetRangeTextSource(std::function<QString()> source) { m_rangeSource = std::move(source); }

    // Builds the items and the viewer once the document has pages; later calls do nothing.
    void OnInitialUpdate();
    // The document was read again: items and viewer replaced, the selection emptied.
    void Reload();

    // ---- model (read by the page commands and the tests) ----
    IDocServices* GetDocServices() const;
    IPdfEngineViewer* GetViewer() const { return m_viewer.get(); }
    CBrxEdt_PDFView* GetPageView() const { return m_pageView; }
    int GetItemCount() const { return int(m_items.size()); }
    CThumbnailItem* GetItem(int index) const;
    const std::vector<int>& GetSelection() const { return m_selection; }
    int GetFocus() const { return m_focus; }
    int GetZoomIndex() const { return m_zoomIndex; }
    // Rebuilds the range text from the selection and the focus and returns it.
    const QString& GetSelectionRanges();
    const QString& GetRangeText() const { return m_rangeText; }
    CRect GetDropBar() const { return m_dropBar; }
    // The first item (page order) whose page picture holds the client point; -1 for none.
    int ItemAt(CPoint pt) const;
    // Visits the items in view (one run of m_items) in page order until `visit` returns true;
    // the item it stopped at, or null.
    CThumbnailItem* FindInView(const std::function<bool(CThumbnailItem&)>& visit) const;
    bool IsSelected(int index) const;

    // ---- page commands (NavThumbCommands.cpp) ----
    void OnDeletePages();
    void OnExtractPages();
    void OnInsertBlankPages();
    void OnInsertFromFile();
    void OnReplacePages();
    void OnRotateLeft() { RotatePages(3); }
    void OnRotateRight() { RotatePages(1); }
    // The host view's rotations: the same pages, the last range first.
    void RotatePagesLeft() { RotatePages(3, true); }
    void RotatePagesRight() { RotatePages(1, true); }

    void OnZoomIn();
    void OnZoomOut();
    void SetZoomIndex(int index);
    void OnEditUndo();
    void OnEditRedo();
    // The area the thumbnails are drawn in (the window without its scroll bar).
    CRect ViewClientRect() const;

    // ---- from the viewer callback ----
    void RequestRender();
    void CancelRender();
    void OnViewerLayoutChanged(bool paintNow);
    void OnItemLoaded(int index, bool loaded);
    void DrawPageOverlay(IPdfEngineBitmap* target, int index);

    // IPDFDocObserver
    void OnBeforeInsertPages(IDocServices* doc, int index, int count) override;
    void OnAfterInsertPages(IDocServices* doc, int index, int count) override;
    void OnBeforeDeletePages(IDocServices* doc, int first, int count) override;
    void OnAfterDeletePages(IDocServices* doc, int first, int count) override;
    void OnBeforeReplacePages(IDocServices* doc, int first, IPdfEngineDocument* source,
                              const std::vector<int>& sourcePages) override;
    void OnAfterReplacePages(IDocServices* doc, int first, IPdfEngineDocument* source,
                             const std::vector<int>& sourcePages) override;
    void OnAfterRotatePage(IDocServices* doc, int page, int quarterTurns) override;
    void OnAfterSetPageBoxes(IDocServices* doc, int page, const PdfRectF* first, const PdfRectF* second) override;
    void OnAfterMovePages(IDocServices* doc, int destination, const std::vector<int>& pages) override;
    // IPageEventSink
    void OnCurrentPageChanged(int page) override;
    void OnPagesStamped(IDocServices* doc, const std::vector<int>& pages) override;

    // Mouse and keys (NavThumbInput.cpp); public for the driver.
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnRButtonDown(UINT flags, CPoint pt) override;
    void OnRButtonUp(UINT flags, CPoint pt) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;
    void OnMouseLeave() override;
    // Where dragged pages would go for a client point: the index after which they land (-1 before
    // the first page, -2 nowhere); sets the drop bar.
    int GetDropTarget(CPoint pt);

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnShowWindow(BOOL show, UINT status) override;
    bool event(QEvent* e) override;

private:
    bool IsMine(IDocServices* doc) const;
    void CreateItems();
    void RebuildItems();
    void RemoveItems(int first, int count);
    void ResetItemPage(int index);
    void CreateViewer();
    void DestroyViewer();
    void FocusCurrentPage();
    void PushRangeText();
    void ClearSelection();
    void ShowPageInPageView(int index);
    int SelectItemsInBand();
    bool IsOverSelection(CPoint pt) const;
    int GetPressMode() const;
    CRect CellRect(int index) const;
    CRect PageRect(int index) const;
    CPoint ScrollOffset() const;
    void UpdateScrollBar();
    void ScrollByPixels(int dy);
    void RepaintCell(int index, int inflate);
    void MovePagesTo(int target, int pressedItem);
    void ShowContextMenu(CPoint pt);
    void Unregister();
    void InstallCommands();
    void InstallPageCommands();
    // The checked pages of the range source (the organiser's box, else the selection); false when
    // there are none or the text was refused (the user has been told why).
    bool CheckedRangePages(std::vector<PageSpan>* spans);
    void RotatePages(int quarterTurns, bool lastRangeFirst = false);
    void ViewMoved();

    CVorelPDFDoc* m_doc = nullptr;
    QPointer<CBrxEdt_PDFView> m_pageView;
    QPointer<CWnd> m_rightPanel;
    CNavViewCaption* m_caption = nullptr;
    bool m_organizer = false;
    std::function<void(const QString&)> m_rangeSink;
    std::function<QString()> m_rangeSource;

    std::unique_ptr<CThumbViewerCallback> m_callback;
    EngineRef<IPdfEngineViewer> m_viewer;
    std::vector<std::unique_ptr<CThumbnailItem>> m_items;
    std::vector<int> m_selection;
    int m_focus = -1;
    QString m_rangeText;
    int m_zoomIndex = 0;
    int m_lineStep = 10;

    CPoint m_pressPoint;  // document coordinates once the mode is decided; (0, 0): no press
    int m_pressItem = -1; // the item under the press
    int m_mouseMode = kMouseNone;
    CPoint m_lastMove;              // client coordinates
    CRect m_band;                   // document coordinates
    CRect m_dropBar, m_prevDropBar; // client coordinates
    bool m_tracking = false;

    bool m_rendering = false;
    bool m_registered = false;
    QFont m_numberFont;
    QScrollBar* m_vBar = nullptr;
    bool m_inScrollUpdate = false;
};
