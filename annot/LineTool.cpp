/*
 * Draws a line by editing a single engine annotation in place, from the first move that is far
 * enough until the release. The press only notes its page and point; OnMouseMove creates m_live
 * and moves its ends; OnLButtonUp hands it to CompleteNewAnnot, or drops it and offers the press
 * to m_click. m_live sits in the annotation list of m_page, so DropLive has to run before m_page
 * is cleared.
 */
#include "annot/LineTool.h"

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

#include <cmath>
#include <cstdlib>

int CLineTool::Activate(int keep)
{
    m_keep = keep;
    ClearToolSelection(m_host);
    m_pane.Attach(m_host);
    return 1;
}

void CLineTool::Deactivate(IPDFTool*)
{
    DropLive();
    m_page = nullptr;
    ClearToolSelection(m_host);
}

void CLineTool::DropLive()
{
    if (m_live && m_page)
        if (IPdfEngineAnnotList* list = m_page->GetAnnotList())
            list->Remove(m_live);
    m_live = nullptr;
}

bool CLineTool::NearPress(CPoint pt) const
{
    // Both distances must be under the threshold: (3, 3) from the press is still near, (4, 0) is
    // not.
    return std::abs(pt.x - m_press.x) < kDragThreshold && std::abs(pt.y - m_press.y) < kDragThreshold;
}

CPoint CLineTool::Snap45(CPoint press, CPoint pt)
{
    const double dx = pt.x - press.x, dy = pt.y - press.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A length of one pixel or less gives no useful direction, so the point comes back as it is.
    if (!(len > 1.0))
        return pt;
    const double quarter = std::atan(1.0); // pi / 4
    // The angle is rounded to a whole number of eighth turns and the length is kept. From (100,
    // 100) to (150, 140) the angle is about 39 degrees and the length 64, so the end becomes (145,
    // 145).
    const double a = std::round(std::atan2(dy, dx) / quarter) * quarter;
    return CPoint(press.x + int(len * std::cos(a)), press.y + int(len * std::sin(a)));
}

void CLineTool::SetEnds(CPoint end)
{
    // The press point stays the first end, whichever way the line was drawn.
    const PdfPointF ends[2] = {m_page->DeviceToPage(m_press), m_page->DeviceToPage(end)};
    m_live->SetPoints(ends, 2, 0);
    m_live->UpdateAppearance();
}

int CLineTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint pt)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    DropLive();
    m_page = nullptr;
    if (!doc || !CanAnnotate(doc))
        return 0;
    m_page = page;
    m_press = m_current = pt;
    return 1;
}

int CLineTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    SetAnnotCursor(page, IDC_CURSOR_SHAPE_TOOL);
    if (!m_page)
        return 0;
    IPDFViewSite* site = GetViewSite(m_page);
    if (NearPress(pt)) {
        // Coming back near the press takes the line off the page again; moving away once more
        // creates a new one.
        if (m_live) {
            DropLive();
            if (site)
                site->Invalidate();
        }
        return 1;
    }
    m_current = (flags & MK_SHIFT) ? Snap45(m_press, pt) : pt;
    if (!m_live) {
        IPdfEngineAnnotList* list = m_page->GetAnnotList();
        m_live = list ? list->Create(kPdfAnnotLine) : nullptr;
        if (!m_live)
            return 1;
        StampNewAnnot(m_host, m_live, NewAnnotStamp{});
    }
    SetEnds(m_current);
    if (site)
        site->Invalidate();
    return 1;
}

int CLineTool::OnLButtonUp(CBrxEdtPage*, UINT flags, CPoint pt)
{
    if (!m_page)
        return 0;
    // The line belongs to the press page, wherever the pointer was let go.
    CBrxEdtPage* page = m_page;
    IPdfEngineAnnot* made = nullptr;
    if (m_live && !NearPress(pt)) {
        SetEnds((flags & MK_SHIFT) ? Snap45(m_press, pt) : pt);
        made = m_live;
        // Cleared so that a later DropLive, such as the one in Deactivate, cannot remove the
        // finished line.
        m_live = nullptr;
    } else {
        DropLive(); // a click makes nothing and leaves nothing half made
        // A click that m_click takes ends here: the tool stays current and Forget is not called.
        if (NearPress(pt) && m_click.OnClick(page, pt)) {
            m_page = nullptr;
            return 0;
        }
    }
    m_click.Forget();
    m_page = nullptr;
    // The switch back to "Hand" empties the selection, so the new line is completed after it.
    if (!m_keep && m_host)
        m_host->SetCurrentTool("Hand", 1);
    if (made)
        CompleteNewAnnot(page, made);
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    return 1;
}
