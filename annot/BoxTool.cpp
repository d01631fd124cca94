/*
 * Draws a box-shaped annotation of type m_type by dragging. A press records the page and the
 * point, moves past the threshold create one live annotation and reshape it, and the release
 * either keeps it or drops it and offers a click to m_click. m_page, m_live and m_capturing hold
 * the state of one drag; DropLive needs m_page, so it has to run before Reset. Unless m_click
 * takes the click or m_keep is set, the release switches to the Hand tool.
 */
#include "annot/BoxTool.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelection.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cstdlib>

int CBoxTool::Activate(int keep)
{
    m_keep = keep;
    ClearToolSelection(m_host);
    m_pane.Attach(m_host);
    return 1;
}

void CBoxTool::Deactivate(IPDFTool*)
{
    DropLive();
    Reset();
    ClearToolSelection(m_host);
}

void CBoxTool::Reset()
{
    m_capturing = 0;
    m_page = nullptr;
    m_live = nullptr;
    m_rect = CRect();
}

void CBoxTool::DropLive()
{
    if (m_live && m_page)
        if (IPdfEngineAnnotList* list = m_page->GetAnnotList())
            list->Remove(m_live);
    m_live = nullptr;
}

int CBoxTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint pt)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc)
        return 0;
    // Clears away a box whose release never arrived, before the new press takes over the state.
    DropLive();
    Reset();
    if (!CanAnnotate(doc))
        return 0;
    m_capturing = 1;
    m_page = page;
    m_press = pt;
    return 1;
}

CRect CBoxTool::DragRect(CPoint pt, UINT flags) const
{
    CRect bounds;
    m_page->GetDeviceRect(&bounds);
    if (!bounds.IsRectEmpty()) {
        pt.x = std::clamp(pt.x, bounds.left, bounds.right);
        pt.y = std::clamp(pt.y, bounds.top, bounds.bottom);
    }
    CRect r(std::min(m_press.x, pt.x), std::min(m_press.y, pt.y), std::max(m_press.x, pt.x), std::max(m_press.y, pt.y));
    if (flags & MK_SHIFT) {
        // Shift makes a square from the shorter side and keeps left and top: a press at (10, 10)
        // with the pointer at (60, 40) gives a box from (10, 10) to (40, 40).
        const int side = std::min(r.Width(), r.Height());
        r.right = r.left + side;
        r.bottom = r.top + side;
    }
    return r;
}

void CBoxTool::SetShape(const CRect& rect)
{
    const PdfRectF box = m_page->DeviceToPage(rect);
    // Min and max put the lower values in the first corner, whichever way round DeviceToPage
    // returns the box.
    const PdfPointF corners[2] = {{std::min(box.left, box.right), std::min(box.bottom, box.top)},
                                  {std::max(box.left, box.right), std::max(box.bottom, box.top)}};
    m_live->SetPoints(corners, 2, 0);
}

int CBoxTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    SetAnnotCursor(page, IDC_CURSOR_SHAPE_TOOL);
    if (!m_capturing || !m_page)
        return 0;
    // A drag counts from 4 pixels away from the press; nearer, it is a click and makes nothing.
    if (std::abs(pt.x - m_press.x) < kDragThreshold && std::abs(pt.y - m_press.y) < kDragThreshold) {
        if (m_live) {
            DropLive();
            if (IPDFViewSite* site = GetViewSite(m_page))
                site->Invalidate();
        }
        return 1;
    }
    m_rect = DragRect(pt, flags);
    // A drag along one axis has no area, such as 10 pixels right and 0 down; a live box then keeps
    // its last shape.
    if (m_rect.IsRectEmpty())
        return 1;
    // Created at the first drag position with an area and reused afterwards, so a plain click adds
    // no annotation to the page.
    if (!m_live) {
        IPdfEngineAnnotList* list = m_page->GetAnnotList();
        m_live = list ? list->Create(m_type) : nullptr;
        if (!m_live)
            return 1;
        StampNewAnnot(m_host, m_live, NewAnnotStamp{m_type == kPdfAnnotSquare, m_type != kPdfAnnotSquare});
    }
    SetShape(m_rect);
    m_live->UpdateAppearance();
    if (IPDFViewSite* site = GetViewSite(m_page))
        site->Invalidate();
    return 1;
}

int CBoxTool::OnLButtonUp(CBrxEdtPage*, UINT flags, CPoint pt)
{
    if (!m_capturing || !m_page)
        return 0;
    // The annotation belongs to the press page, wherever the pointer was let go.
    CBrxEdtPage* page = m_page;
    // The exact opposite of the test in OnMouseMove: 3 pixels on both axes is a click, 4 on one
    // axis is a drag.
    const bool drag = std::abs(pt.x - m_press.x) >= kDragThreshold || std::abs(pt.y - m_press.y) >= kDragThreshold;
    IPdfEngineAnnot* made = nullptr;
    if (m_live && drag) {
        const CRect r = DragRect(pt, flags);
        if (!r.IsRectEmpty())
            SetShape(r);
        made = m_live;
        // Cleared so that a later DropLive, such as the one in Deactivate, cannot remove the
        // finished annotation.
        m_live = nullptr;
    } else {
        DropLive(); // a live box the release takes for a click is not left behind half made
        if (!drag && m_click.OnClick(page, pt)) {
            Reset();
            return 0;
        }
    }
    m_click.Forget();
    // This clears m_page, which is why the local page is used from here on.
    Reset();
    // The switch back to "Hand" empties the selection, so the new annotation is completed after it.
    if (!m_keep && m_host)
        m_host->SetCurrentTool("Hand", 1);
    if (made)
        CompleteNewAnnot(page, made);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    return 1;
}
