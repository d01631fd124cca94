#pragma once
// The page view's site for tools and handlers: repaints, scrolling, coordinates, menus, the
// clipboard and the edit box that holds the keyboard.

#include "docview/PDFViewSite.h"
#include "platform/WinTypes.h"

#include <QPointer>

class CBrxEdt_PDFView;
class CWnd;

class CPageViewSite : public IPDFViewSite {
public:
    explicit CPageViewSite(CBrxEdt_PDFView* view) : m_view(view) {}

    void Invalidate() override;
    void InvalidateRect(int left, int top, int right, int bottom) override;
    CPoint ScrollBy(int dx, int dy, int flag) override;
    void ScrollRectIntoView(int x1, int y1, int x2, int y2) override;
    int GetPageIndex(const CBrxEdtPage* page) override;
    int GetPageCount() override;
    int TrackPopupMenu(CMenu* menu, CPoint* pt) override;
    void ClientToScreen(CPoint* pt) override;
    void ClientToScreen(CRect* rc) override;
    void ScreenToClient(CPoint* pt) override;
    void ScreenToClient(CRect* rc) override;
    void RefreshViewer() override;
    void GotoPosition(int page, int kind, float x, float y, float zoom, int extra) override;
    float GetZoom() override;
    CBrxEdt_PDFView* GetView() override { return m_view; }
    void SetDragFeedback(const CRect& oldRect, const CRect& newRect, int penWidth, COLORREF colour) override;
    void ShowNavPanel(int expand) override;
    void SetFocus() override;
    CWnd* GetActiveEdit() override { return m_activeEdit; }
    void SetActiveEdit(CWnd* edit) override { m_activeEdit = edit; }
    // Gathers the page's selected lines and shows them in the translation pane beside the
    // selection (or where the nailed pane stands).
    void TranslateSelection(CBrxEdtPage* page) override;
    int CanTranslate() override;
    // The page's thumbnail is drawn again after each of these, and the notices reach the
    // navigation panel's comments list.
    void NotifyAnnotAdded(CBrxEdtPage* page, IPdfEngineAnnot* annot) override;
    // An annotation gone from its page takes its pop-up window with it.
    void NotifyAnnotRemoved(CBrxEdtPage* page, IPdfEngineAnnot* annot) override;
    void NotifyAnnotChanged(CBrxEdtPage* page, IPdfEngineAnnot* annot) override;
    int AddBookmark(int page, const QString& title, float left, float top, float zoom) override;
    // The page view has no right-hand panel that follows the selection.
    void RightPanelNotify(CBrxEdtPage* page, void* object, int flag) override {}

private:
    void RedrawPageElsewhere(CBrxEdtPage* page);
    class INavigationPanel* Panel() const;

    CBrxEdt_PDFView* m_view;
    QPointer<CWnd> m_activeEdit;
};
