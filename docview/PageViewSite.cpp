// The page view's site for tools and handlers.

#include "docview/PageViewSite.h"

#include "docview/PageViewInput.h"

#include "app/AppServices.h"
#include "app/AppServicesImpl.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/Clipboard.h"
#include "docview/HostViewCommands.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/ViewPage.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfTextPage.h"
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

CPoint CPageViewSite::ScrollBy(int dx, int dy, int flag)
{
    IPdfEngineViewer* viewer = m_view->GetViewer();
    if (!viewer)
        return CPoint();
    // The position is read before and after, so the result is the distance really moved, which can
    // be less than dx and dy. When nothing moved, the bars, the picture and the current page are
    // left alone; without a viewer the result is a zero point.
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
    // The panel is found only when the view's direct parent is a CBrxEdt_ShowView. In any other
    // parent this gives null, and the callers then skip their notice.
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
    if (INotePopups* popups = NotePopupsOf(m_view))
        popups->Destroy(annot);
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
    // Without a navigation panel nothing is added and the result is 0.
    INavigationPanel* panel = Panel();
    return panel ? panel->AddBookmark(page, title, left, top, zoom) : 0;
}

int CPageViewSite::TrackPopupMenu(CMenu* menu, CPoint* pt)
{
    if (!menu)
        return 0;
    // The point is converted in place, so after the call the caller's pt holds screen coordinates.
    // It must not be null.
    m_view->ClientToScreen(pt);
    return int(menu->TrackPopupMenu(0, pt->x, pt->y, m_view));
}

void CPageViewSite::ClientToScreen(CPoint* pt) { m_view->ClientToScreen(pt); }

void CPageViewSite::ClientToScreen(CRect* rc) { m_view->ClientToScreen(rc); }

void CPageViewSite::ScreenToClient(CPoint* pt) { m_view->ScreenToClient(pt); }

void CPageViewSite::ScreenToClient(CRect* rc) { m_view->ScreenToClient(rc); }

void CPageViewSite::RefreshViewer()
{
    if (IPdfEngineViewer* viewer = m_view->GetViewer())
        viewer->Refresh();
}

void CPageViewSite::GotoPosition(int page, int kind, float x, float y, float zoom, int extra)
{
    m_view->GotoPosition(page, kind, x, y, zoom, extra);
}

float CPageViewSite::GetZoom() { return m_view->GetZoom(); }

void CPageViewSite::SetDragFeedback(const CRect& oldRect, const CRect& newRect, int penWidth, COLORREF colour)
{
    m_view->SetDragFeedback(newRect, penWidth, colour);
    // The old rectangle is repainted along with the new one, or the previous frame would stay on
    // the screen. The union is grown by two pixels on each side to take in line drawn over the
    // edge. With both rectangles empty the view still gets the new feedback, but nothing is
    // repainted.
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

int CPageViewSite::CanTranslate()
{
    // Asks for the same host and factory that CPageViewPanes::TranslatePane needs, but makes no
    // pane.
    CVorelPDFView* host = CVorelPDFView::Holding(m_view);
    return host && host->GetTranslatePaneFactory() ? 1 : 0;
}

void CPageViewSite::TranslateSelection(CBrxEdtPage* page)
{
    // A null page leaves both ends at -1 and so returns at the test below; after that test page is
    // not null.
    int s = -1, e = -1;
    if (page)
        page->GetTextSelection(&s, &e);
    if (s < 0 || e < 0 || s == e)
        return; // nothing selected: the page's text is not read
    // A selection goes with the text it counts: never read again here.
    IPdfEngineTextPage* text = page->GetTextPageIfReady();
    CPageViewInput* input = CPageViewInput::Of(m_view);
    if (!text || !input)
        return;
    // The text goes to the online service and, through the pane's Copy, to the clipboard: the same
    // right as Ctrl+C on the selection.
    if (!CheckDocPermission(page->GetDocServices(), DocPermission::Copy, m_view))
        return;
    // The ends may come in either order: s = 40 and e = 12 give first = 12 and last = 40.
    const int first = std::min(s, e), last = std::max(s, e);
    QStringList lines;
    // Blank lines are dropped and carriage returns removed, so "a\r\n\r\nb" gives the two lines
    // "a" and "b".
    for (const QString& line : text->GetText(first, last).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << QString(line).remove(QLatin1Char('\r'));
    // The pane is made only now, after the selection and the copy right have been checked, so a
    // refused request leaves no new pane behind.
    ITranslatePane* pane = input->Panes().TranslatePane(true);
    if (!pane)
        return;
    IAppServices* host = GetAppServices();
    pane->SetHostPage(page, host ? host->FindToolByName("SelectText") : nullptr);
    CWnd* wnd = pane->GetPaneWnd();
    // Beside the end of the selection, kept 12 pixels inside the view.
    PdfRectF box;
    // The box is that of the last character in text order, whichever way the selection was
    // dragged.
    text->GetCharBox(last, &box);
    const CPoint corner = page->PageToDevice(PdfPointF{box.right, box.bottom});
    const CRect client = m_view->ViewClientRect();
    const int w = wnd->width(), h = wnd->height();
    CRect rc(corner.x + 20, corner.y + 20, corner.x + 20 + w, corner.y + 20 + h);
    // The bottom and right edges are put right first and the top and left last, so a pane larger
    // than the view keeps its top left corner in sight. With client.right = 800, a pane 300 wide
    // and corner.x = 600, the pane would span 620 to 920; it moves left by 120 + 12 and ends at
    // 488 to 788.
    if (rc.bottom > client.bottom)
        rc.OffsetRect(0, -(rc.bottom - client.bottom + 12));
    if (rc.right > client.right)
        rc.OffsetRect(-(rc.right - client.right + 12), 0);
    if (rc.top < client.top)
        rc.OffsetRect(0, client.top - rc.top);
    if (rc.left < client.left)
        rc.OffsetRect(client.left - rc.left, 0);
    // A pinned pane keeps its place and its old anchor. Otherwise the anchor is saved after the
    // move, so that it belongs to the new place.
    if (!pane->IsPinned()) {
        wnd->MoveWindow(rc);
        pane->SaveAnchor();
    }
    wnd->show();
    wnd->raise();
    pane->SetSourceLines(page, lines);
}
