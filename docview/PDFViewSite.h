#pragma once
// What tools, handlers and page objects may ask of the page view that shows their page: repaint,
// scroll, coordinate conversion, menus, the clipboard, drag feedback and the annotation notices.
// Points and rectangles are client pixels of the page view unless said otherwise.

#include "platform/WinTypes.h"

#include <QString>

class CBrxEdt_PDFView;
class CBrxEdtPage;
class CMenu;
class CWnd;
class QRegion;
class IPdfEngineAnnot;

class IPDFViewSite {
public:
    virtual void Invalidate() = 0;
    virtual void InvalidateRect(int left, int top, int right, int bottom) = 0;
    // Scrolls the document by (dx, dy); the result is the distance actually scrolled.
    virtual CPoint ScrollBy(int dx, int dy, int flag) = 0;
    // Scrolls by (x2 - x1, y2 - y1) when the document is larger than the view in some direction.
    virtual void ScrollRectIntoView(int x1, int y1, int x2, int y2) = 0;
    // The page object's index in this view, -1 when it is not this view's.
    virtual int GetPageIndex(const CBrxEdtPage* page) = 0;
    virtual int GetPageCount() = 0;
    // Tracks the menu at a client point (converted to screen in place); the chosen command
    // reaches the view as WM_COMMAND. 0 for a null menu.
    virtual int TrackPopupMenu(CMenu* menu, CPoint* pt) = 0;
    virtual void ClientToScreen(CPoint* pt) = 0;
    virtual void ClientToScreen(CRect* rc) = 0;
    virtual void ScreenToClient(CPoint* pt) = 0;
    virtual void ScreenToClient(CRect* rc) = 0;
    virtual void RefreshViewer() = 0;
    virtual void GotoPosition(int page, int kind, float x, float y, float zoom, int extra) = 0;
    virtual float GetZoom() = 0;
    virtual CBrxEdt_PDFView* GetView() = 0;
    // Replaces the drag feedback rectangle (an empty one removes it).
    virtual void SetDragFeedback(const CRect& oldRect, const CRect& newRect, int penWidth, COLORREF colour) = 0;
    virtual void ShowNavPanel(int expand) = 0;
    virtual void SetFocus() = 0;
    // The edit window of an open note pop-up, which takes the clipboard and undo commands.
    virtual CWnd* GetActiveEdit() = 0;
    virtual void SetActiveEdit(CWnd* edit) = 0;
    virtual void TranslateSelection(CBrxEdtPage* page) = 0;
    // Non-zero when selections can be translated in this view.
    virtual int CanTranslate() { return 0; }
    // The comments list follows these.
    virtual void NotifyAnnotAdded(CBrxEdtPage* page, IPdfEngineAnnot* annot) = 0;
    virtual void NotifyAnnotRemoved(CBrxEdtPage* page, IPdfEngineAnnot* annot) = 0;
    virtual void NotifyAnnotChanged(CBrxEdtPage* page, IPdfEngineAnnot* annot) = 0;
    // A new top-level bookmark at the end of the outline going to the place (page points) through
    // the navigation panel; 1 when made, 0 without a panel.
    virtual int AddBookmark(int page, const QString& title, float left, float top, float zoom) = 0;
    // The selection changed (page and object may be null); for the right-hand panel.
    virtual void RightPanelNotify(CBrxEdtPage* page, void* object, int flag) = 0;

protected:
    virtual ~IPDFViewSite() = default;
};

// The site of the page view that shows the page; null when the page has no view.
IPDFViewSite* GetViewSite(const CBrxEdtPage* page);
