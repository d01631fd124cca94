/*
 * Pans the view by dragging and lends presses on text to the "SelectText" tool. The press decides:
 * over text, m_delegate is set and later events go to it; elsewhere, m_panning is set and mouse
 * moves scroll the view. The delegate is kept after the button is released, so that copying,
 * selection commands and right clicks still reach it, until a press outside text, Deactivate or
 * Release drops it.
 */
#include "docview/HandTool.h"

#include "app/AppServices.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "engine/PdfTextPage.h"

namespace {
constexpr Qt::CursorShape kIdleCursor = Qt::OpenHandCursor;
constexpr Qt::CursorShape kPanCursor = Qt::ClosedHandCursor;
} // namespace

void CHandTool::Release() { m_delegate = nullptr; }

int CHandTool::Activate(int flag)
{
    SetCursor(nullptr, kIdleCursor);
    return 1;
}

void CHandTool::Deactivate(IPDFTool* next)
{
    // The select-text tool works for this one on its presses, double clicks and Select All; left
    // for that very tool, it carries on as the current one.
    IPDFTool* text = m_delegate ? m_delegate : (m_host ? m_host->FindToolByName("SelectText") : nullptr);
    if (text && text != next)
        text->Deactivate(next);
    m_delegate = nullptr;
    m_panning = false;
}

IViewEventSink* CHandTool::GetEventSink() { return m_host ? m_host->FindViewEventSink("Base") : nullptr; }

void CHandTool::OnFrameSize(int state)
{
    if (m_delegate)
        m_delegate->OnFrameSize(state);
}

void CHandTool::SetCursor(CBrxEdtPage* page, Qt::CursorShape shape)
{
    // The view of the last page seen is remembered, so a call without a page, as in Activate,
    // still has a window to set the cursor on; before the first one it does nothing.
    if (page && page->GetViewWnd())
        m_cursorView = page->GetViewWnd();
    if (m_cursorView)
        m_cursorView->setCursor(shape);
}

bool CHandTool::IsOverText(CBrxEdtPage* page, CPoint pt)
{
    IPdfEngineTextPage* text = page ? page->GetTextPageIfReady() : nullptr;
    // Without a text page nothing counts as text, so a press there pans.
    if (!text)
        return false;
    const PdfPointF p = page->DeviceToPage(pt);
    // Index 0 is the first character and counts as a hit; a negative index means none.
    return text->GetCharIndexAtPos(p, 10.0f, 10.0f) >= 0;
}

int CHandTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    if (IsOverText(page, pt)) {
        if (!m_delegate && m_host)
            m_delegate = m_host->FindToolByName("SelectText");
        if (m_delegate)
            m_delegate->OnLButtonDown(page, flags, pt);
        // Taken even if no select-text tool was found; a press on text starts no pan.
        return 1;
    }
    if (m_delegate) {
        // Ends the delegate's gesture: a press outside text clears its selection.
        m_delegate->OnLButtonDown(page, flags, pt);
        // Dropped only after it has seen the press; the moves and the release that follow then
        // belong to the pan.
        m_delegate = nullptr;
    }
    m_panning = true;
    SetCursor(page, kPanCursor);
    m_dragPoint = pt;
    return 1;
}

int CHandTool::OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (m_delegate) {
        m_delegate->OnLButtonUp(page, flags, pt);
        return 1;
    }
    if (m_panning) {
        SetCursor(page, kIdleCursor);
        m_panning = false;
    }
    return 1;
}

int CHandTool::OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!IsOverText(page, pt))
        return 0;
    if (!m_delegate && m_host)
        m_delegate = m_host->FindToolByName("SelectText");
    if (m_delegate)
        m_delegate->OnLButtonDblClk(page, flags, pt);
    return 0;
}

int CHandTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    // The order matters: a selection drag under way keeps getting moves even off the text, and a
    // pan that crosses text keeps the closed hand instead of the I-beam.
    if (m_delegate && m_delegate->IsCapturing()) {
        m_delegate->OnMouseMove(page, flags, pt);
    } else if (!m_panning && IsOverText(page, pt)) {
        SetCursor(page, Qt::IBeamCursor);
    } else if (m_panning) {
        SetCursor(page, kPanCursor);
        // The document follows the pointer: scroll by the way back to the last point.
        if (IPDFViewSite* site = GetViewSite(page))
            site->ScrollRectIntoView(pt.x, pt.y, m_dragPoint.x, m_dragPoint.y);
        // Moves on with the pointer so that each scroll covers just the latest step: x going from
        // 100 to 110 to 125 scrolls by 10, then 15, not 25.
        m_dragPoint = pt;
    } else {
        SetCursor(page, kIdleCursor);
    }
    return 1;
}

int CHandTool::OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (!page)
        return 0;
    if (m_delegate)
        m_delegate->OnRButtonDown(page, flags, pt);
    return 1;
}

int CHandTool::OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    return m_delegate && m_delegate->OnRButtonUp(page, flags, pt) ? 1 : 0;
}

int CHandTool::OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt)
{
    if (m_delegate && m_delegate->OnMouseWheel(page, flags, delta, pt))
        return 1;
    SetCursor(page, kIdleCursor);
    return 0;
}

// While a delegate is set, its answer alone counts.
int CHandTool::IsCapturing() { return m_delegate ? m_delegate->IsCapturing() : (m_panning ? 1 : 0); }

int CHandTool::Copy(CBrxEdtPage* page)
{
    // Text selected while this tool is current (a drag over text, Select All) is the select-text
    // tool's to copy.
    IPDFTool* text = m_delegate ? m_delegate : (m_host ? m_host->FindToolByName("SelectText") : nullptr);
    return text ? text->Copy(page) : 0;
}

int CHandTool::OnSelectionCommand(CBrxEdtPage* page, UINT commandId)
{
    // Unlike Copy, this does not look the select-text tool up: without a delegate the command is
    // not handled.
    return m_delegate ? m_delegate->OnSelectionCommand(page, commandId) : 0;
}
