/*
 * Collects the pointer's path in view pixels and turns it into one ink annotation at the release.
 * The press sets the page and the first point, moves add points and repaint just the strip around
 * the newest segment, and drawing paints the path so far. Page coordinates come in only at the
 * release, and the annotation is not created before then. The remembered page marks a stroke in
 * progress.
 */
#include "annot/PencilTool.h"

#include "annot/AnnotCursors.h"
#include "annot/AnnotNewDefaults.h"
#include "annot/AnnotSelection.h"
#include "annot/AnnotSettings.h"
#include "app/AppServices.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

int CPencilTool::Activate(int)
{
    ClearToolSelection(m_host);
    m_pane.Attach(m_host);
    return 1;
}

void CPencilTool::Deactivate(IPDFTool*)
{
    // Done before the reset, which forgets the page the view is found by.
    if (IPDFViewSite* site = m_page ? GetViewSite(m_page) : nullptr)
        site->Invalidate();
    Reset();
    ClearToolSelection(m_host);
}

void CPencilTool::Reset()
{
    m_page = nullptr;
    m_points.clear();
}

// Both distances must be below the threshold: 3 across and 3 down is near, 4 across alone is not.
bool CPencilTool::NearPress(CPoint pt) const
{
    return std::abs(pt.x - m_press.x) < kDragThreshold && std::abs(pt.y - m_press.y) < kDragThreshold;
}

int CPencilTool::OnLButtonDown(CBrxEdtPage* page, UINT, CPoint pt)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    // Drops leftovers even when the new press is refused.
    Reset();
    if (!doc || !CanAnnotate(doc))
        return 0;
    m_page = page;
    m_press = pt;
    m_points.push_back(pt);
    return 1;
}

int CPencilTool::OnMouseMove(CBrxEdtPage* page, UINT, CPoint pt)
{
    SetAnnotCursor(page, IDC_CURSOR_PENCIL);
    if (!m_page)
        return 0;
    // The stroke stays on its page while it is drawn.
    CRect bounds;
    m_page->GetDeviceRect(&bounds);
    if (!bounds.IsRectEmpty()) {
        pt.x = std::clamp(pt.x, bounds.left, bounds.right);
        pt.y = std::clamp(pt.y, bounds.top, bounds.bottom);
    }
    // Only the first move away has to pass the threshold; later points near the press are taken,
    // so a loop can close on its start.
    if (NearPress(pt) && m_points.size() == 1)
        return 1;
    const CPoint last = m_points.back();
    m_points.push_back(pt);
    if (IPDFViewSite* site = GetViewSite(m_page)) {
        // The pad covers the pen's width around the segment: a border of 2 at zoom 1 gives 2 + 3 =
        // 5 pixels.
        const int pad = 2 + int(std::ceil(CAnnotSettings::Instance()->GetRecord(kPdfAnnotInk)->borderWidth *
                                          site->GetZoom() * 1.4142f));
        site->InvalidateRect(std::min(last.x, pt.x) - pad, std::min(last.y, pt.y) - pad, std::max(last.x, pt.x) + pad,
                             std::max(last.y, pt.y) + pad);
    }
    return 1;
}

void CPencilTool::Draw(CBrxEdtPage*, CDC* dc)
{
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    IPDFViewSite* site = m_page ? GetViewSite(m_page) : nullptr;
    if (!painter || !site || m_points.size() < 2)
        return;
    const AnnotSettingRecord* rec = CAnnotSettings::Instance()->GetRecord(kPdfAnnotInk);
    const int chosen = m_host ? m_host->GetSetting(kPdfAnnotInk) : -1;
    const COLORREF c = chosen >= 0 ? COLORREF(chosen) : rec->borderColor;
    // A thin border at a small zoom still paints one pixel wide.
    const int width = std::max(1, int(rec->borderWidth * site->GetZoom() * 1.4142f));
    QPolygon line;
    line.reserve(int(m_points.size()));
    for (const CPoint& p : m_points)
        line << QPoint(p.x, p.y);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A COLORREF holds red in its lowest byte, then green, then blue.
    painter->setPen(QPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), width, Qt::SolidLine,
                         Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(line);
    painter->restore();
}

int CPencilTool::OnLButtonUp(CBrxEdtPage* page, UINT, CPoint pt)
{
    if (!m_page)
        return 0;
    CBrxEdtPage* pressPage = m_page;
    // The points and page are taken out first because the reset clears both; the press position
    // survives it and is still compared below.
    std::vector<CPoint> points;
    points.swap(m_points);
    Reset(); // every release starts the next stroke afresh, click or not
    IPDFViewSite* site = GetViewSite(pressPage);
    if (site)
        site->Invalidate();
    if (NearPress(pt) && points.size() <= 1)
        return 0;
    // A release over another page adds no point, as its position does not belong to the stroke's
    // page. If only the press was taken until then, nothing is made.
    if (page == pressPage)
        points.push_back(pt);
    if (points.size() < 2)
        return 0;
    // Converted with the press page, where the annotation is made.
    std::vector<PdfPointF> onPage;
    onPage.reserve(points.size());
    for (const CPoint& p : points)
        onPage.push_back(pressPage->DeviceToPage(p));
    IPdfEngineAnnotList* list = pressPage->GetAnnotList();
    IPdfEngineAnnot* annot = list ? list->Create(kPdfAnnotInk) : nullptr;
    if (!annot)
        return 1;
    StampNewAnnot(m_host, annot, NewAnnotStamp{});
    // An annotation that refuses its points is taken off the page again, so no empty one stays
    // behind.
    if (!annot->SetPoints(onPage.data(), int(onPage.size()), 0)) {
        list->Remove(annot);
        return 1;
    }
    CompleteNewAnnot(pressPage, annot, true, false);
    return 1;
}
