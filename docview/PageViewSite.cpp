// The page view's site for tools and handlers.

#include "docview/PageViewSite.h"

#include "docview/PageViewInput.h"

#include "app/AppServicesImpl.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/Clipboard.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/ViewPage.h"
#include "platform/Menu.h"
#include "platform/ScrollBarCodes.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include <algorithm>

void CPageViewSite::Invalidate() { m_view->Invalidate(); }

void CPageViewSite::InvalidateRect(int left, int top, int right, int bottom)
{
    const CRect rc(left, top, right, bottom);
    m_view->InvalidateRect(&rc);
}

void CPageViewSite::InvalidateRgn(const QRegion& region) { m_view->InvalidateRegion(region); }

CPoint CPageViewSite::ScrollBy(int dx, int dy, int flag)
{
    IPdfEngineViewer* viewer = m_view->GetViewer();
    if (!viewer)
        return CPoint();
    const int x0 = viewer->GetScrollX(), y0 = viewer->GetScrollY();
    viewer->ScrollBy(dx, dy, flag);
    const CPoint moved(viewer->GetScrollX() - x0, viewer->GetScrollY() - y0);
    if (moved != CPoint()) {
        m_view->UpdateScrollBars();
        m_view->Invalidate();
        m_view->UpdateCurrentPage();
    }
    return moved;
}

void CPageViewSite::ScrollRectIntoView(int x1, int y1, int x2, int y2)
{
    IPdfEngineViewer* viewer = m_view->GetViewer();
    if (!viewer)
        return;
    int docW = 0, docH = 0;
    viewer->GetDocExtent(&docW, &docH);
    const CRect client = m_view->ViewClientRect();
    if (docW > client.Width() || docH > client.Height())
        ScrollBy(x2 - x1, y2 - y1, 1);
}

int CPageViewSite::GetPageIndex(const CBrxEdtPage* page) { return m_view->IndexOfPage(page); }

int CPageViewSite::GetPageCount() { return m_view->GetPageCount(); }

void CPageViewSite::RedrawPageElsewhere(CBrxEdtPage* page)
{
    // The same notice as a page stamped with a page design: its thumbnail is drawn again.
    if (CAppServices* hub = GetAppHub(); hub && page && page->GetDocServices())
        hub->NotifyPagesStamped(page->GetDocServices(), {page->GetPageIndex()});
}

INavigationPanel* CPageViewSite::Panel() const
{
    auto* show = qobject_cast<CBrxEdt_ShowView*>(m_view->parentWidget());
    return show ? show->GetNavigationPanel() : nullptr;
}

void CPageViewSite::NotifyAnnotAdded(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    RedrawPageElsewhere(page);
    if (INavigationPanel* panel = Panel())
        panel->NotifyAnnotAdded(m_view->IndexOfPage(page), annot);
}

void CPageViewSite::NotifyAnnotRemoved(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    if (CPageViewInput* input = CPageViewInput::Of(m_view))
        input->NotePopups().Destroy(annot);
    RedrawPageElsewhere(page);
    if (INavigationPanel* panel = Panel())
        panel->NotifyAnnotRemoved(m_view->IndexOfPage(page), annot);
}

void CPageViewSite::NotifyAnnotChanged(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    RedrawPageElsewhere(page);
    if (INavigationPanel* panel = Panel())
        panel->NotifyAnnotChanged(m_view->IndexOfPage(page), annot);
}

int CPageViewSite::AddBookmark(int page, const QString& title, float left, float top, float zoom)
{
    INavigationPanel* panel = Panel();
    return panel ? panel->AddBookmark(page, title, left, top, zoom) : 0;
}

int CPageViewSite::TrackPopupMenu(CMenu* menu, CPoint* pt)
{
    if (!menu)
        return 0;
    m_view->ClientToScreen(pt);
    return int(menu->TrackPopupMenu(0, pt->x, pt->y, m_view));
}

int CPageViewSite::TrackMenuResource(UINT menuId, CPoint* pt)
{
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return 0;
    CMenu* popup = menu.GetSubMenu(0);
    return popup ? TrackPopupMenu(popup, pt) : 0;
}

void CPageViewSite::ClientToScreen(CPoint* pt) { m_view->ClientToScreen(pt); }

void CPageViewSite::ClientToScreen(CRect* rc) { m_view->ClientToScreen(rc); }

void CPageViewSite::ScreenToClient(CPoint* pt) { m_view->ScreenToClient(pt); }

void CPageViewSite::ScreenToClient(CRect* rc) { m_view->ScreenToClient(rc); }

int CPageViewSite::SetClipboardText(const QString& text) { return CopyTextToClipboard(text) ? 1 : 0; }

void CPageViewSite::RefreshViewer()
{
    if (IPdfEngineViewer* viewer = m_view->GetViewer())
        viewer->Refresh();
}

void CPageViewSite::RefreshLayout() { RefreshViewer(); }

void CPageViewSite::GotoPosition(int page, int kind, float x, float y, float zoom, int extra)
{
    m_view->GotoPosition(page, kind, x, y, zoom, extra);
}

float CPageViewSite::GetZoom() { return m_view->GetZoom(); }

void CPageViewSite::SetDragFeedback(const CRect& oldRect, const CRect& newRect, int penWidth, COLORREF colour)
{
    m_view->SetDragFeedback(newRect, penWidth, colour);
    CRect both;
    both.UnionRect(oldRect, newRect);
    if (both.IsRectEmpty())
        return;
    both.InflateRect(2, 2);
    m_view->InvalidateRect(&both, FALSE);
}

void CPageViewSite::ShowNavPanel(int expand)
{
    if (auto* show = qobject_cast<CBrxEdt_ShowView*>(m_view->parentWidget()))
        show->ShowNavPanel(expand ? TRUE : FALSE);
}

void CPageViewSite::SetFocus() { m_view->SetFocus(); }
