/*
 * Zooms, lays out, rotates and scrolls the page view by driving m_viewer, which holds the zoom and
 * scroll position, then bringing the scroll bars and current page into line. Zoom requests meet in
 * ApplyZoom: the step commands choose a factor in StepZoom and pass through SetZoomMode, while
 * Ctrl+wheel calls it directly with the pointer position. Bar and wheel scrolling compare the
 * viewer's position before and after, and call AfterPositionChange only when it differs.
 */
#include "docview/PdfView.h"

#include "document/DocAppLink.h"
#include "docview/PageViewInput.h"
#include "platform/ScrollBarCodes.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

// Must stay ascending: BuildZoomList inserts into a copy by position, StepZoom takes the ends of
// that copy as its limits, and the wheel clamps to entries 0 and 18. A new step changes the array
// size and that last index.
const double ZoomStepTable[19] = {double(0.0833f),
                                  0.125,
                                  0.25,
                                  double(0.3333f),
                                  0.5,
                                  double(0.6667f),
                                  0.75,
                                  1.0,
                                  1.25,
                                  1.5,
                                  2.0,
                                  3.0,
                                  4.0,
                                  6.0,
                                  8.0,
                                  12.0,
                                  16.0,
                                  32.0,
                                  64.0};

namespace {

bool SameZoom(double a, double b) { return std::fabs(a - b) < 1e-4; }

} // namespace

// ---- zoom and layout ----

float CBrxEdt_PDFView::GetZoom() const { return m_viewer ? m_viewer->GetZoom() : 1.0f; }

int CBrxEdt_PDFView::GetZoomMode() const { return m_viewer ? m_viewer->GetZoomMode() : 0; }

void CBrxEdt_PDFView::SetZoomMode(int mode, float factor)
{
    // Mode 0 is also what GetZoomMode reports without a viewer, so handing that value back changes
    // nothing.
    if (mode == 0)
        return;
    ApplyZoom(mode, factor, -1, -1);
}

void CBrxEdt_PDFView::ApplyZoom(int mode, float factor, int x, int y)
{
    // Set before the check, so a zoom asked for before layout still counts as a move.
    m_viewMoved = true;
    if (!m_laidOut || !m_viewer)
        return;
    m_viewer->SetZoom(mode, factor, x, y, 1);
    UpdateScrollBars();
    UpdateCurrentPage();
    BroadcastCurrentPage();
    Invalidate();
}

std::vector<double> CBrxEdt_PDFView::BuildZoomList() const
{
    std::vector<double> list(std::begin(ZoomStepTable), std::end(ZoomStepTable));
    if (!m_viewer)
        return list;
    for (int mode : {kViewerZoomFitPage, kViewerZoomFitWidth, kViewerZoomFitHeight, kViewerZoomFitVisible}) {
        const double fit = m_viewer->GetFitZoom(mode);
        // Inserting before the first larger step keeps the list ascending. A fit of 1.1 lands
        // between 1.0 and 1.25, one equal to a step follows it as a duplicate, and one of 64 or
        // more is left out.
        auto at = std::find_if(list.begin(), list.end(), [&](double v) { return v > fit; });
        if (at != list.end())
            list.insert(at, fit);
    }
    return list;
}

void CBrxEdt_PDFView::StepZoom(int direction, int forceCustom)
{
    if (!m_viewer)
        return;
    const std::vector<double> list = BuildZoomList();
    const double current = m_viewer->GetZoom();
    double factor = 0;
    if (direction > 0) {
        // Passing this test guarantees that the search below finds an entry, so its result can be
        // dereferenced. The 1e-6 margin steps past duplicates of the current zoom: at 1.0 with a
        // 1.1 fit in the list, the next step is 1.1.
        if (!(list.back() > current + 1e-6))
            return;
        factor = *std::find_if(list.begin(), list.end(), [&](double v) { return v > current + 1e-6; });
    } else {
        if (!(list.front() < current - 1e-6))
            return;
        factor = *std::find_if(list.rbegin(), list.rend(), [&](double v) { return v < current - 1e-6; });
    }
    int mode = kViewerZoomCustom;
    // A step that lands on a fit zoom is set as that fit mode, unless forceCustom is nonzero. The
    // order settles ties: when the page and width fits are both 1.0, fit page wins, also over
    // actual size.
    if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitPage)))
        mode = kViewerZoomFitPage;
    else if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitWidth)))
        mode = kViewerZoomFitWidth;
    else if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitHeight)))
        mode = kViewerZoomFitHeight;
    else if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitVisible)))
        mode = kViewerZoomFitVisible;
    else if (SameZoom(factor, 1.0))
        mode = kViewerZoomActualSize;
    SetZoomMode(forceCustom ? kViewerZoomCustom : mode, float(factor));
}

void CBrxEdt_PDFView::ZoomIn(int forceCustom) { StepZoom(1, forceCustom); }

void CBrxEdt_PDFView::ZoomOut(int forceCustom) { StepZoom(-1, forceCustom); }

void CBrxEdt_PDFView::SetPageLayout(int mode, int option)
{
    if (!m_viewer)
        return;
    m_viewer->SetPageLayout(mode, option);
    GotoPagePoint(std::max(m_currentPage, 0), 0, 0);
}

int CBrxEdt_PDFView::GetPageLayout(int* option) const
{
    if (!m_viewer) {
        if (option)
            *option = 0;
        return 0;
    }
    return m_viewer->GetPageLayout(option);
}

void CBrxEdt_PDFView::SetViewRotation(int rotation)
{
    // C++ remainders keep the sign, so 4 is added before the second modulo: -1 becomes 3 and 5
    // becomes 1. The value is stored even without a viewer.
    m_rotation = ((rotation % 4) + 4) % 4;
    if (!m_viewer)
        return;
    m_viewer->SetViewRotation(m_rotation);
    GoToPage(std::max(m_currentPage, 0), 0);
}

// ---- scrolling ----

CRect CBrxEdt_PDFView::ViewClientRect() const
{
    CRect rc(0, 0, width(), height());
    // The vertical bar's width is taken off even while that bar is hidden; the horizontal bar
    // counts only while visible.
    if (m_vBar)
        rc.right -= m_vBar->sizeHint().width();
    if (m_hBar && m_hBar->isVisible())
        rc.bottom -= m_hBar->sizeHint().height();
    rc.right = std::max(rc.right, 0);
    rc.bottom = std::max(rc.bottom, 0);
    return rc;
}

void CBrxEdt_PDFView::LayoutScrollBars()
{
    const int vw = m_vBar->sizeHint().width();
    const int hh = m_hBar->sizeHint().height();
    const int barBottom = m_hBar->isVisible() ? height() - hh : height();
    m_vBar->setGeometry(width() - vw, 0, vw, std::max(barBottom, 0));
    m_hBar->setGeometry(0, height() - hh, std::max(width() - vw, 0), hh);
}

void CBrxEdt_PDFView::UpdateScrollBars()
{
    if (!m_viewer || m_inScrollUpdate)
        return;
    // A nested call returns at once while this is set, so the steps below run to their end
    // undisturbed.
    m_inScrollUpdate = true;
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    CRect client = ViewClientRect();

    // The horizontal bar takes room only when the document is wider than the view.
    const bool needH = client.Width() < docW;
    if (needH != m_hBar->isVisible()) {
        m_hBar->setVisible(needH);
        LayoutScrollBars();
        client = ViewClientRect();
        m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
        // The first extent was read at the old client size, so it is read again before the ranges
        // are computed.
        m_viewer->GetDocExtent(&docW, &docH);
    }
    {
        // With signals on, setRange and setValue would emit valueChanged as if the user had
        // scrolled.
        const QSignalBlocker bh(m_hBar), bv(m_vBar);
        m_hBar->setEnabled(client.Width() < docW);
        // The range ends where the last part of the document fills the view: a width of 1000 in a
        // client of 600 gives 0 to 400, and a document that fits gives 0 to 0.
        m_hBar->setRange(0, std::max(docW - client.Width(), 0));
        m_hBar->setPageStep(client.Width() + 1);
        m_hBar->setValue(m_viewer->GetScrollX());
        m_vBar->setEnabled(client.Height() < docH);
        m_vBar->setRange(0, std::max(docH - client.Height(), 0));
        m_vBar->setPageStep(client.Height() + 1);
        m_vBar->setValue(m_viewer->GetScrollY());
    }
    const float zoom = m_viewer->GetZoom();
    // Integer division comes first: 619 / 20 is 30, and at zoom 1.5 the step is 45. The minimum of
    // 1 keeps line scrolling moving in a tiny view or at a small zoom.
    m_lineStepX = std::max(int((client.Width() / 20) * zoom), 1);
    m_lineStepY = std::max(int((client.Height() / 20) * zoom), 1);
    m_hBar->setSingleStep(m_lineStepX);
    m_vBar->setSingleStep(m_lineStepY);
    m_inScrollUpdate = false;
    // Pop-up windows stay with their pages through scrolling and zooming.
    if (INotePopups* popups = NotePopupsOf(this))
        popups->UpdatePositions();
    if (CPageViewInput* input = CPageViewInput::Of(this))
        input->Panes().FollowTranslatePane();
}

void CBrxEdt_PDFView::OnVScroll(UINT code, int pos)
{
    if (!m_viewer)
        return;
    const int before = m_viewer->GetScrollY();
    const CRect client = ViewClientRect();
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    switch (code) {
    case SB_LINEUP:
        m_viewer->ScrollBy(0, -m_lineStepY, 0);
        break;
    case SB_LINEDOWN:
        m_viewer->ScrollBy(0, m_lineStepY, 0);
        break;
    // The trough pages by a view height, as the horizontal bar pages by a view width.
    case SB_PAGEUP:
        m_viewer->ScrollBy(0, -client.Height(), 0);
        break;
    case SB_PAGEDOWN:
        m_viewer->ScrollBy(0, client.Height(), 0);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        m_viewer->SetScrollY(pos);
        break;
    case SB_TOP:
        m_viewer->SetScrollY(0);
        break;
    case SB_BOTTOM:
        m_viewer->SetScrollY(docH - client.Height());
        break;
    default:
        return;
    }
    if (m_viewer->GetScrollY() != before) {
        AfterPositionChange();
        update();
    }
}

void CBrxEdt_PDFView::OnHScroll(UINT code, int pos)
{
    if (!m_viewer)
        return;
    const int before = m_viewer->GetScrollX();
    const CRect client = ViewClientRect();
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    switch (code) {
    case SB_LINELEFT:
        m_viewer->ScrollBy(-m_lineStepX, 0, 0);
        break;
    case SB_LINERIGHT:
        m_viewer->ScrollBy(m_lineStepX, 0, 0);
        break;
    case SB_PAGELEFT:
        m_viewer->ScrollBy(-client.Width(), 0, 0);
        break;
    case SB_PAGERIGHT:
        m_viewer->ScrollBy(client.Width(), 0, 0);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        m_viewer->SetScrollX(pos);
        break;
    case SB_LEFT:
        m_viewer->SetScrollX(0);
        break;
    case SB_RIGHT:
        m_viewer->SetScrollX(docW - client.Width());
        break;
    default:
        return;
    }
    if (m_viewer->GetScrollX() != before)
        AfterPositionChange();
}

BOOL CBrxEdt_PDFView::OnMouseWheel(UINT flags, short delta, CPoint screenPt)
{
    if (!m_viewer)
        return FALSE;
    if (flags & MK_CONTROL) {
        CPoint pt = screenPt;
        ScreenToClient(&pt);
        const double current = m_viewer->GetZoom();
        const double next = delta > 0 ? current * 1.25 : current / 1.25;
        // From 60 the next zoom would be 75 and is clamped to 64. At 64 the clamped value equals
        // the current one, so no zoom is applied, though the event still counts as handled.
        const double clamped = std::clamp(next, ZoomStepTable[0], ZoomStepTable[18]);
        if (!SameZoom(clamped, current))
            ApplyZoom(kViewerZoomCustom, float(clamped), pt.x, pt.y);
        return TRUE;
    }
    // The sign flips: a delta of 120 gives -3, which lowers the scroll position by three line
    // steps, towards the top.
    const int lines = -delta / 40; // three lines per notch
    if (lines == 0)
        return TRUE;
    const int before = m_viewer->GetScrollY();
    m_viewer->ScrollBy(0, lines * m_lineStepY, 0);
    if (m_viewer->GetScrollY() != before)
        AfterPositionChange();
    return TRUE;
}
