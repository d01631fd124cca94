#include "annot/PolyTool.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotDocument.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelItem.h"
#include "annot/AnnotSelection.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

void CPolyTool::SetHost(IAppServices* host)
{
    m_host = host;
    if (m_host)
        m_host->RegisterDocEventSink(this);
}

int CPolyTool::MinVertices() const { return m_type == kPdfAnnotPolygon ? 3 : 2; }

int CPolyTool::Activate(int keep)
{
    m_keep = keep;
    ClearToolSelection(m_host);
    m_pane.Attach(m_host);
    return 1;
}

void CPolyTool::Deactivate(IPDFTool*)
{
    // A figure left behind by a tool switch is kept when it is a figure, not reused later.
    Finish();
    ClearToolSelection(m_host);
}

void CPolyTool::Reset()
{
    m_page = nullptr;
    m_live = nullptr;
    m_vertices.clear();
}

void CPolyTool::DropLive()
{
    if (m_live && m_page)
        if (IPdfEngineAnnotList* list = m_page->GetAnnotList())
            list->Remove(m_live);
    m_live = nullptr;
}

void CPolyTool::OnDocumentClosing(IDocServices* doc)
{
    if (m_page && m_page->GetDocServices() == doc)
        Reset();
}

void CPolyTool::SetLivePoints(const std::vector<PdfPointF>& points)
{
    if (!m_live) {
        IPdfEngineAnnotList* list = m_page->GetAnnotList();
        m_live = list ? list->Create(m_type) : nullptr;
        if (!m_live)
            return; // the next move tries again
        // Polygons take the stored fill colour and both dates; polylines the creation date only.
        const bool polygon = m_type == kPdfAnnotPolygon;
        StampNewAnnot(m_host, m_live, NewAnnotStamp{polygon, polygon});
    }
    m_live->SetPoints(points.data(), int(points.size()), 0);
    m_live->UpdateAppearance();
}

int CPolyTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint pt)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    if (!doc)
        return 0;
    if (!m_page) {
        if (!CanAnnotate(doc))
            return 0;
        m_page = page;
    }
    // Every vertex belongs to the page the figure was started on.
    m_vertices.push_back(m_page->DeviceToPage(pt));
    return 1;
}

int CPolyTool::OnLButtonUp(CBrxEdtPage*, UINT, CPoint) { return m_page ? 1 : 0; }

int CPolyTool::OnMouseMove(CBrxEdtPage* page, UINT, CPoint pt)
{
    SetAnnotCursor(page, IDC_CURSOR_SHAPE_TOOL);
    if (!m_page || m_vertices.empty())
        return 0;
    std::vector<PdfPointF> points = m_vertices;
    points.push_back(m_page->DeviceToPage(pt));
    SetLivePoints(points);
    if (IPDFViewSite* site = GetViewSite(m_page))
        site->Invalidate();
    return 1;
}

int CPolyTool::OnLButtonDblClk(CBrxEdtPage*, UINT, CPoint)
{
    // The press of the double-click already added the last vertex.
    return EndFigure();
}

int CPolyTool::OnKeyDown(UINT key, UINT) { return key == VK_RETURN ? EndFigure() : 0; }

int CPolyTool::EndFigure()
{
    if (!m_page)
        return 0;
    CBrxEdtPage* page = m_page;
    IPdfEngineAnnot* made = Finish();
    // The switch to "Hand" empties the selection, so the new figure is selected after it.
    if (!m_keep && m_host)
        m_host->SetCurrentTool("Hand", 1);
    IDocServices* doc = page->GetDocServices();
    if (made && doc) {
        doc->ClearSelection();
        const CAnnotSelItem entry = CAnnotSelItem::ForAnnot(made, page);
        doc->AddToSelection(&entry);
        if (IPDFViewSite* site = GetViewSite(page))
            site->Invalidate();
    }
    return 1;
}

IPdfEngineAnnot* CPolyTool::Finish()
{
    if (!m_page)
        return nullptr;
    CBrxEdtPage* page = m_page;
    // The figure is written into the page (or dropped from it): recordings called off first.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    IPdfEngineAnnot* made = nullptr;
    if (int(m_vertices.size()) < MinVertices()) {
        DropLive();
    } else {
        SetLivePoints(m_vertices);
        made = m_live;
        m_live = nullptr;
        if (made)
            CompleteNewAnnot(page, made, true, false);
    }
    Reset();
    if (IPDFViewSite* site = GetViewSite(page))
        site->Invalidate();
    return made;
}
