#pragma once
// Input of the page view: mouse and keys go first to a tool that holds the input, then to the
// object under the pointer through the current tool's view-event sink, then to the current tool.
// Also the page view's site for tools and handlers, and the owner of its floating panes. One per
// page view, a Qt child of it.

#include "docview/FindPane.h"
#include "docview/NotePopupsLink.h"
#include "docview/PageBar.h"
#include "docview/PageViewPanes.h"
#include "docview/PageViewSite.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CBrxEdt_PDFView;
class CBrxEdtPage;
class CFindTextDlg;
class CViewNavBar;
class CBrxEdtSelRectTracker;
class IPDFTool;
class IAppServices;
class CWnd;

class CPageViewInput : public QObject {
    Q_OBJECT
public:
    explicit CPageViewInput(CBrxEdt_PDFView* view);
    ~CPageViewInput() override;
    static CPageViewInput* Of(const CBrxEdt_PDFView* view);

    // Handlers (points in client pixels unless named screen).
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt);
    void OnRButtonDown(UINT flags, CPoint pt);
    void OnRButtonUp(UINT flags, CPoint pt);
    // true when something took the key.
    bool OnKeyDown(UINT key, UINT repeat, UINT flags);
    // PgDn/PgUp and Space/Shift+Space by a view height, the arrows by a line, Home/End to the
    // document's start and end; true when the key scrolled.
    bool ScrollByKey(UINT key, UINT flags);
    bool OnKeyUp(UINT key, UINT repeat, UINT flags);
    // Typed or composed text: an input method's commit reaches the tool whole, so that a word it
    // cannot take is refused whole, with one message.
    bool OnText(const QString& text, UINT flags);
    // The view's context menu (IDR_VIEW_CONTEXT) at a client point.
    void ShowContextMenu(UINT flags, int x, int y);

    // The floating panes (find pane, page bar, text caret).
    CPageViewPanes& Panes() { return m_panes; }
    CFindTextDlg* ShowFindPane() { return m_panes.ShowFindPane(); }
    CFindTextDlg* GetFindPane() const { return m_panes.GetFindPane(); }
    CViewNavBar* GetPageBar() const { return m_panes.GetPageBar(); }
    void LayoutPageBar() { m_panes.LayoutPageBar(); }
    const CRect& GetPageBarRect() const { return m_panes.GetPageBarRect(); }
    void StartTracker(CBrxEdtPage* page, const PdfPointF& p1, const PdfPointF& p2)
    {
        m_panes.StartTracker(page, p1, p2);
    }
    void StopTracker() { m_panes.StopTracker(); }
    CBrxEdtSelRectTracker* GetTracker() const { return m_panes.GetTracker(); }
    // The note pop-up windows of the view; null when none are installed.
    INotePopups* NotePopups() const { return m_notePopups.get(); }
    void SetNotePopups(std::unique_ptr<INotePopups> popups) { m_notePopups = std::move(popups); }
    // The view's site for tools and handlers.
    CPageViewSite& Site() { return m_site; }
    CWnd* GetActiveEdit() { return m_site.GetActiveEdit(); }
    int GetViewRotation() const { return m_rotation; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IAppServices* Host() const;
    IPDFTool* CurrentTool() const;
    bool IsCapturing() const;
    // A capturing tool is offered the key first, else the selection is; an unclaimed key then
    // goes to the current tool.
    int RouteKey(UINT key, UINT repeat, UINT flags, bool down);
    // The object under the pointer through the current tool's sink; null when none.
    void* HitTest(CBrxEdtPage* page, CPoint pt, QString* owner) const;
    CBrxEdtPage* PageAt(CPoint pt) const;
    // The press page while an annotation drag is under way, else null.
    CBrxEdtPage* DragPage() const;
    void MakeCurrent(CBrxEdtPage* page);
    void AfterScroll();

    CBrxEdt_PDFView* m_view;
    CPoint m_pressPoint;
    CPoint m_dragPoint;
    int m_firstDragUpdate = 1;
    int m_pressPage = -1; // index of the page of the last left press
    // The next release ends a double click: what that opened (a note's text) keeps the input, so
    // the release is not a click on the object under the pointer.
    bool m_releaseEndsDoubleClick = false;

    void* m_hoverAnnot = nullptr;
    CBrxEdtPage* m_hoverPage = nullptr;
    CPageViewSite m_site;
    CPageViewPanes m_panes;
    std::unique_ptr<INotePopups> m_notePopups;
    int m_rotation = 0;
};

// The note pop-ups of a page view; null when it has none.
INotePopups* NotePopupsOf(const CBrxEdt_PDFView* view);
