// Mouse and keys of the thumbnails view: selection by click, Ctrl, Shift and band, pages moved by
// dragging their thumbnails, the context menu and keyboard scrolling.
#include "navpanes/NavPageThumbnView.h"

#include "app/interfaces/IDocServices.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "engine/PdfDocument.h"
#include "navpanes/ThumbnailItem.h"
#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Both distances are compared per axis with >, so a drag starts at 6 pixels. They are measured
// between document positions, so scrolling during the press counts as movement.
constexpr int kDragStart = 5;  // pixels before a press on a page becomes a drag
constexpr int kDropStart = 19; // pixels before a drag shows where the pages go

} // namespace

// Calls visit for the visible thumbnails in order and returns the first one it accepts, or null.
// It relies on the visible items forming one unbroken run in m_items and stops at the first hidden
// one after it, so long documents are not walked to the end. The item returned still belongs to
// m_items.
CThumbnailItem* CBrxEdt_NavPageThumbnView::FindInView(const std::function<bool(CThumbnailItem&)>& visit) const
{
    bool seenVisible = false;
    for (const auto& item : m_items) {
        if (!item->IsVisible()) {
            if (seenVisible)
                break;
            continue;
        }
        seenVisible = true;
        if (visit(*item))
            return item.get();
    }
    return nullptr;
}

// Takes a point in client coordinates; callers holding a document position subtract the scroll
// offset first. Returns -1 for the gaps between pages and while there is no viewer.
int CBrxEdt_NavPageThumbnView::ItemAt(CPoint pt) const
{
    if (!m_viewer)
        return -1;
    const CThumbnailItem* hit = FindInView([&pt](CThumbnailItem& item) {
        CRect r;
        item.GetRect(&r, 0);
        return bool(r.PtInRect(pt));
    });
    return hit ? hit->Index() : -1;
}

void CBrxEdt_NavPageThumbnView::ClearSelection()
{
    // The cells are collected before the selection is emptied, because afterwards nothing tells
    // which ones need repainting. An empty selection repaints nothing.
    CRect all;
    for (int index : m_selection) {
        CRect cell = CellRect(index);
        all.UnionRect(all, cell);
    }
    m_selection.clear();
    if (!all.IsRectEmpty()) {
        all.InflateRect(4, 4);
        InvalidateRect(&all, FALSE);
    }
}

// Does nothing in the organiser even though it has a page view set: clicking there selects pages
// without moving the document.
void CBrxEdt_NavPageThumbnView::ShowPageInPageView(int index)
{
    if (m_organizer || !m_pageView)
        return;
    m_pageView->GoToPage(index, 1);
    Invalidate();
}

// Replaces the selection by the pages the band touches and returns its size. An empty band leaves
// the selection alone, which lets GetDropTarget and MovePagesTo call this during an ordinary page
// drag.
int CBrxEdt_NavPageThumbnView::SelectItemsInBand()
{
    if (m_band.IsRectEmpty())
        return int(m_selection.size());
    m_selection.clear();
    // The band is kept in document coordinates so that it stays in place while scrolling; the
    // thumbnails' rectangles are in client coordinates. A copy is shifted and m_band itself stays
    // as it was.
    CRect band = m_band;
    const CPoint scroll = ScrollOffset();
    band.OffsetRect(-scroll.x, -scroll.y);
    FindInView([&](CThumbnailItem& item) {
        CRect page, meet;
        item.GetRect(&page, 0);
        if (meet.IntersectRect(page, band))
            m_selection.push_back(item.Index());
        // Refusing each item keeps FindInView going, so the whole visible run is tested.
        return false;
    });
    return int(m_selection.size());
}

bool CBrxEdt_NavPageThumbnView::IsOverSelection(CPoint pt) const
{
    for (int index : m_selection)
        if (CellRect(index).PtInRect(pt))
            return true;
    return false;
}

// Expects m_pressPoint in client coordinates, as OnLButtonDown has it at the time of the call. A
// press on a page gives no mode yet; OnMouseMove makes it a drag once the mouse has moved far
// enough. The point (0, 0) stands for "no press".
int CBrxEdt_NavPageThumbnView::GetPressMode() const
{
    if (m_pressPoint == CPoint() || ItemAt(m_pressPoint) >= 0)
        return kMouseNone;
    return kMouseBand;
}

// Sets focus and selection for a press and prepares a band or a drag. In the pane a plain press
// shows the page and leaves nothing selected, while Ctrl adds it. In the organiser a plain press
// selects the page, Ctrl adds it and Shift adds a run. clearAtEnd tells whether the selection is
// dropped at the end; cases that built or kept one switch it off.
void CBrxEdt_NavPageThumbnView::OnLButtonDown(UINT flags, CPoint pt)
{
    setFocus(Qt::MouseFocusReason);
    const bool ctrl = flags & MK_CONTROL;
    const bool shift = flags & MK_SHIFT;
    bool clearAtEnd = true;
    const int i = ItemAt(pt);
    m_pressItem = i;
    if (i >= 0) {
        const int previousFocus = m_focus;
        m_focus = i;
        if (!m_organizer) {
            if (!ctrl) {
                ShowPageInPageView(i);
                ClearSelection();
            } else {
                if (!IsSelected(i))
                    m_selection.push_back(i);
                clearAtEnd = false;
            }
        } else {
            if (shift) {
                // Shift adds the run from the previous focus; it starts no drag.
                if (previousFocus >= 0 && previousFocus != i) {
                    // Works in both directions: previous focus 5 and a press on 2 add 2, 3, 4 and
                    // 5. Pages already selected are passed over, so the selection gets no
                    // duplicates.
                    for (int k = std::min(previousFocus, i); k <= std::max(previousFocus, i); ++k)
                        if (!IsSelected(k))
                            m_selection.push_back(k);
                    PushRangeText();
                }
                Invalidate();
                return;
            }
            if (!ctrl) {
                // A plain press on a selected page keeps the whole selection, so that several
                // pages can be dragged together.
                if (IsSelected(i))
                    clearAtEnd = false;
                else
                    ClearSelection();
            }
            RepaintCell(i, 2);
            if (!IsSelected(i)) {
                m_selection.push_back(i);
                clearAtEnd = false;
                PushRangeText();
            }
        }
        if (previousFocus >= 0)
            Invalidate();
    } else {
        if (m_organizer && m_focus >= 0) {
            RepaintCell(m_focus, 2);
            m_focus = -1;
        }
        ClearSelection();
        // A press beside the pages empties the range text too, and the organiser passes that on so
        // the box does not keep the old ranges.
        m_rangeText.clear();
        if (m_rangeSink && m_organizer)
            m_rangeSink(m_rangeText);
    }
    // Set twice on purpose. GetPressMode tests the point against thumbnails and needs client
    // coordinates; afterwards the document position is kept, so that the start stays with the page
    // under it while scrolling. A press at y 40 with the view scrolled by 300 is kept as 340.
    m_pressPoint = pt;
    m_mouseMode = GetPressMode();
    m_pressPoint = pt + ScrollOffset();
    if (!ctrl && clearAtEnd)
        ClearSelection();
    // With the capture, moves and the release arrive even outside the window, which scrolling past
    // the edge needs.
    SetCapture();
}

void CBrxEdt_NavPageThumbnView::OnMouseMove(UINT flags, CPoint pt)
{
    unsetCursor();
    m_tracking = true;
    // OnLButtonUp resets the press point to (0, 0), so a button pressed elsewhere starts nothing
    // here.
    if (!(flags & MK_LBUTTON) || m_pressPoint == CPoint())
        return;
    const CPoint doc = pt + ScrollOffset();
    if (m_mouseMode == kMouseNone && m_pressItem >= 0) {
        if (std::abs(doc.x - m_pressPoint.x) > kDragStart || std::abs(doc.y - m_pressPoint.y) > kDragStart)
            m_mouseMode = kMouseDrag;
    }
    if (m_mouseMode == kMouseBand) {
        // Kept in client coordinates for OnMouseWheel, which must extend the band without a mouse
        // move.
        m_lastMove = pt;
        CRect old = m_band;
        // The mouse may go up or left of the start: a press at (100, 200) and a move to (40, 150)
        // need normalizing to (40, 150, 100, 200), or the rectangle would count as empty.
        m_band = CRect(m_pressPoint.x, m_pressPoint.y, doc.x, doc.y);
        m_band.NormalizeRect();
        CRect both;
        // Old and new band together, so a shrinking band also wipes the outline it leaves behind.
        both.UnionRect(old, m_band);
        both.InflateRect(4, 4);
        both.OffsetRect(-ScrollOffset().x, -ScrollOffset().y);
        InvalidateRect(&both, FALSE);
        // Dragging past the edge scrolls the band on.
        const CRect client = ViewClientRect();
        if (pt.y < client.top)
            ScrollByPixels(-m_lineStep * 2);
        else if (pt.y >= client.bottom)
            ScrollByPixels(m_lineStep * 2);
    } else if (m_mouseMode == kMouseDrag) {
        // Over the pages being moved there is nowhere to drop, so the bar is taken away; the old
        // one is remembered for the repaint below.
        if (IsOverSelection(pt)) {
            m_prevDropBar = m_dropBar;
            m_dropBar.SetRectEmpty();
        } else if (std::abs(doc.x - m_pressPoint.x) > kDropStart || std::abs(doc.y - m_pressPoint.y) > kDropStart) {
            GetDropTarget(pt);
        }
        CRect old = m_prevDropBar, now = m_dropBar;
        old.InflateRect(2, 6);
        now.InflateRect(2, 6);
        InvalidateRect(&old, FALSE);
        InvalidateRect(&now, FALSE);
        const CRect client = ViewClientRect();
        // A drag scrolls from 8 pixels inside the edge, whereas a band has to leave the client
        // area.
        if (pt.y < client.top + 8)
            ScrollByPixels(-m_lineStep * 2);
        else if (pt.y >= client.bottom - 8)
            ScrollByPixels(m_lineStep * 2);
    }
}

void CBrxEdt_NavPageThumbnView::OnMouseLeave() { m_tracking = false; }

// A positive delta means the wheel was turned forward, so it is negated to scroll towards the
// first page.
BOOL CBrxEdt_NavPageThumbnView::OnMouseWheel(UINT flags, short delta, CPoint)
{
    if (!m_viewer)
        return FALSE;
    m_viewer->ScrollBy(0, -delta, 0);
    UpdateScrollBar();
    m_viewer->Refresh();
    ViewMoved();
    repaint();
    // The content moved under a still mouse, so the band's far corner is worked out again. With
    // the mouse at y 50 and the scroll offset going from 100 to 220, it moves from 150 to 270.
    if ((flags & MK_LBUTTON) && m_mouseMode == kMouseBand) {
        const CPoint doc = m_lastMove + ScrollOffset();
        CRect old = m_band;
        m_band = CRect(m_pressPoint.x, m_pressPoint.y, doc.x, doc.y);
        m_band.NormalizeRect();
        CRect both;
        both.UnionRect(old, m_band);
        both.InflateRect(4, 4);
        both.OffsetRect(-ScrollOffset().x, -ScrollOffset().y);
        InvalidateRect(&both, FALSE);
    }
    return TRUE;
}

// Finds where dragged pages would go and sets the bar that shows it. The result is the page they
// would follow: -1 means before the first page, -2 means no place here. It changes m_dropBar and
// m_prevDropBar, so OnMouseMove can repaint both the old and the new bar.
int CBrxEdt_NavPageThumbnView::GetDropTarget(CPoint pt)
{
    const int columns = m_viewer ? m_viewer->GetColumnCount() : 0;
    if (columns == 0)
        return -2;
    m_prevDropBar = m_dropBar;
    m_dropBar.SetRectEmpty();
    SelectItemsInBand();
    CRect previousCell; // empty until an item has been walked
    bool seenVisible = false;
    for (const auto& item : m_items) {
        const int i = item->Index();
        if (!item->IsVisible()) {
            if (seenVisible)
                return -2;
            continue;
        }
        seenVisible = true;
        // Selected pages are the ones being moved and give no drop place. They do not become
        // previousCell either, so the bar is drawn at the last unselected cell before the mouse.
        if (IsSelected(i))
            continue;
        CRect c;
        item->GetRect(&c, 1);
        if (!c.PtInRect(pt)) {
            previousCell = c;
            continue;
        }
        // The bar before the first walked item that is not page 1 has no cell before it: no bar.
        if (columns == 1) {
            // In one column the upper and lower halves decide. For page 3 in a cell from y 100 to
            // 300, y 210 gives 3 with the bar at 296 to 300, and y 150 gives 2.
            if (pt.y > c.top + c.Height() / 2) {
                m_dropBar = CRect(c.left, c.bottom - 4, c.right, c.bottom);
                return i;
            }
            if (i == 0)
                m_dropBar = CRect(c.left, c.top - 4, c.right, c.top);
            else if (!previousCell.IsRectEmpty())
                m_dropBar = CRect(previousCell.left, previousCell.bottom - 4, previousCell.right, previousCell.bottom);
            return i - 1;
        }
        // With several columns the pages run sideways, so the left and right halves decide
        // instead.
        if (pt.x > c.left + c.Width() / 2) {
            m_dropBar = CRect(c.right - 4, c.top, c.right, c.bottom);
            return i;
        }
        if (i == 0)
            m_dropBar = CRect(c.left - 4, c.top, c.left, c.bottom);
        else if (!previousCell.IsRectEmpty())
            m_dropBar = CRect(previousCell.right - 4, previousCell.top, previousCell.right, previousCell.bottom);
        return i - 1;
    }
    return -2;
}

// Moves the selected pages behind page target, with -1 for the front. Callers must filter out -2
// first, since target + 1 is passed on as the position to insert at.
void CBrxEdt_NavPageThumbnView::MovePagesTo(int target, int pressedItem)
{
    SelectItemsInBand();
    // After a plain press the pane has no selection, so the pressed page is the one that moves.
    if (m_selection.empty() && pressedItem >= 0)
        m_selection.push_back(pressedItem);
    // Copied and cleared before the move, because the positions no longer name the same pages
    // afterwards.
    const std::vector<int> pages = m_selection;
    m_selection.clear();
    m_band.SetRectEmpty();
    if (pages.empty() || !m_doc)
        return;
    const int n = int(pages.size());
    {
        // The pages being recorded give the document back for the move and the views' notices.
        const RecordingsCalledOff calledOff(m_doc->GetEngineDocument());
        if (m_doc->MovePages(target + 1, pages))
            m_doc->SetModified(1);
    }
    if (n == 1) {
        // The page now stands where it was dropped.
        const int moved = pages.front();
        // The position is counted with the page still in its old place. Page 2 dropped behind 5
        // leaves a gap that closes, so it lands at 5; page 7 dropped behind 5 lands at 6.
        const int landed = moved < target + 1 ? target : target + 1;
        m_focus = GetItem(landed) ? landed : m_focus;
    }
    PushRangeText();
}

// Ends the press according to its mode: a band selects, a drag moves pages or counts as a click,
// and anything else only updates the range text. Every path with a viewer finishes by forgetting
// the press.
void CBrxEdt_NavPageThumbnView::OnLButtonUp(UINT flags, CPoint pt)
{
    ReleaseCapture();
    if (!m_viewer) {
        m_mouseMode = kMouseNone;
        return;
    }
    if (m_mouseMode == kMouseBand) {
        // Has to run before m_band is emptied, since an empty band selects nothing new.
        SelectItemsInBand();
        PushRangeText();
        m_mouseMode = kMouseNone;
        m_band.SetRectEmpty();
        Invalidate();
    } else if (m_mouseMode == kMouseDrag) {
        CPoint press = m_pressPoint - ScrollOffset();
        // The pressed page may have been scrolled out of sight during the drag; ItemAt then finds
        // nothing and the index stored at the press is used.
        const int pressed = ItemAt(press) >= 0 ? ItemAt(press) : m_pressItem;
        const int under = ItemAt(pt);
        if (pressed >= 0 && pressed == under) {
            // A click that moved a little.
            m_mouseMode = kMouseNone;
            m_focus = under;
            if (m_organizer)
                PushRangeText();
            else
                ShowPageInPageView(under);
            if (!m_organizer)
                ClearSelection();
        } else if (!IsOverSelection(pt)) {
            const int target = GetDropTarget(pt);
            // -1 is a valid target, the place before the first page; only -2 is turned away.
            if (target >= -1) {
                m_mouseMode = kMouseNone;
                MovePagesTo(target, pressed);
            }
        }
        m_mouseMode = kMouseNone;
        m_dropBar.SetRectEmpty();
        m_prevDropBar.SetRectEmpty();
        Invalidate();
    } else {
        PushRangeText();
    }
    m_pressPoint = CPoint();
    m_pressItem = -1;
}

// Gives the page under the mouse the focus before the menu opens on release, so commands that
// start from the focus, such as inserting blank pages, refer to it. Beside the pages nothing
// changes.
void CBrxEdt_NavPageThumbnView::OnRButtonDown(UINT, CPoint pt)
{
    const int i = ItemAt(pt);
    if (i < 0)
        return;
    const int previousFocus = m_focus;
    m_focus = i;
    if (!m_organizer)
        ShowPageInPageView(i);
    // Pressing outside the selection drops it, so the menu does not act on pages elsewhere.
    // Pressing on a selected page keeps it, and the commands cover the whole selection.
    if (!IsSelected(i) && !m_selection.empty() && !IsOverSelection(pt))
        ClearSelection();
    if (m_organizer) {
        RepaintCell(i, 8);
        RepaintCell(previousFocus, 8);
        PushRangeText();
    }
    Invalidate();
}

void CBrxEdt_NavPageThumbnView::OnRButtonUp(UINT, CPoint pt) { ShowContextMenu(pt); }

void CBrxEdt_NavPageThumbnView::ShowContextMenu(CPoint pt)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_THUMBNAILS))
        return;
    // The popup belongs to menu, which therefore has to stay alive until TrackPopupMenu returns.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    const CPoint screen = mapToGlobal(pt.ToQt());
    popup->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
}

void CBrxEdt_NavPageThumbnView::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    const CRect client = ViewClientRect();
    switch (vk) {
    case VK_F11:
    case VK_ESCAPE:
        if (m_pageView) {
            // sendEvent delivers at once and does not take the event over, so it can live on the
            // stack.
            QKeyEvent e(QEvent::KeyPress, vk == VK_F11 ? Qt::Key_F11 : Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_pageView, &e);
        }
        break;
    case VK_HOME:
        if (m_viewer) {
            m_viewer->SetScrollY(0);
            UpdateScrollBar();
            m_viewer->Refresh();
            update();
        }
        break;
    case VK_END:
        if (m_viewer && !m_items.empty()) {
            int docW = 0, docH = 0;
            m_viewer->GetDocExtent(&docW, &docH);
            m_viewer->SetScrollY(docH);
            UpdateScrollBar();
            m_viewer->Refresh();
            update();
        }
        break;
    case VK_PRIOR:
        // Moves by exactly one client height, without overlap.
        ScrollByPixels(-client.Height());
        break;
    case VK_NEXT:
        ScrollByPixels(client.Height());
        break;
    case VK_UP:
        ScrollByPixels(-m_lineStep);
        break;
    case VK_DOWN:
        ScrollByPixels(m_lineStep);
        break;
    case VK_DELETE:
        // Delete works in the organiser only. It goes through the command, so OnDeletePages makes
        // its usual checks.
        if (m_organizer && isVisible())
            SendCommand(this, ID_THUMB_DELETE);
        break;
    case 'P':
        // Ctrl+P is passed to the page view, which prints; P without Ctrl ends here without
        // effect.
        if ((QApplication::keyboardModifiers() & Qt::ControlModifier) && m_pageView)
            SendCommand(m_pageView, ID_FILE_PRINT);
        break;
    default:
        CWnd::OnKeyDown(vk, repeat, flags);
        break;
    }
}
