/*
 * Lets the user select polygons and polylines and reshape or move them by dragging. A press is
 * turned into a handle code: 0 for nothing, kDragMove for the body, or a vertex index plus
 * kFirstVertex. During the drag UpdateDrag only stores a trial outline in m_feedback, in view
 * pixels, which DrawSelection paints beside the unchanged figure. ApplyDrag then changes the
 * annotation itself, in page units and through the undo helpers.
 */
#include "annot/AnnotPolyHandler.h"

#include "annot/AnnotDragParts.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfAnnot.h"
#include "platform/DC.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

CAnnotPolyHandler::CAnnotPolyHandler(IAppServices* host, int type)
    : CAnnotHandlerBase(host, type, type == kPdfAnnotPolygon ? "Annot_Polygon" : "Annot_Polyline")
{
}

std::vector<CPoint> CAnnotPolyHandler::ViewVertices(CBrxEdtPage* page, IPdfEngineAnnot* annot)
{
    std::vector<CPoint> out;
    const int n = annot ? annot->GetVertexCount() : 0;
    if (!page || n <= 0)
        return out;
    std::vector<PdfPointF> v(static_cast<size_t>(n));
    const int got = annot->GetVertices(v.data(), n);
    for (int i = 0; i < got && i < n; ++i) {
        // One bad vertex empties the whole list; skipping it would shift the later indices, and
        // the handle codes made from them would name the wrong vertices.
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return {};
        out.push_back(page->PageToDevice(v[i]));
    }
    return out;
}

int CAnnotPolyHandler::HitVertex(const std::vector<CPoint>& vertices, CPoint pt)
{
    // With vertices at (100,50) and (104,50), a press at (103,50) lies in both squares and yields
    // kFirstVertex, the code of vertex 0.
    for (size_t i = 0; i < vertices.size(); ++i)
        if (VertexSquare(vertices[i]).PtInRect(pt))
            return int(i) + kFirstVertex;
    return 0;
}

int CAnnotPolyHandler::HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle)
{
    *handle = 0;
    if (!page || !annot || !point)
        return 0;
    *handle = HitVertex(ViewVertices(page, annot), *point);
    // Vertices are tried first because their squares overlap the rectangle; otherwise a press on a
    // corner would move the figure instead of reshaping it.
    if (*handle == 0) {
        // The body of a figure, for a press, is its whole bounding rectangle.
        PdfRectF box;
        annot->GetRect(&box);
        const PdfPointF p = page->DeviceToPage(*point);
        // The edges may come in either order: with left 200 and right 100, x = 150 still counts as
        // inside. Points on the border count too.
        if (p.x >= std::min(box.left, box.right) && p.x <= std::max(box.left, box.right) &&
            p.y >= std::min(box.bottom, box.top) && p.y <= std::max(box.bottom, box.top))
            *handle = kDragMove;
    }
    return *handle > 0 ? 1 : 0;
}

int CAnnotPolyHandler::HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    // Squares are drawn only on a selected figure and reach 6 pixels past the vertex, so they are
    // tested apart from the figure itself.
    if (point && page && page->IsSelected(annot) && HitVertex(ViewVertices(page, annot), *point))
        return 1;
    return CAnnotHandlerBase::HitTest(page, annot, point);
}

void CAnnotPolyHandler::DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc)
{
    DrawWithEngine(annot, page, dc);
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter || !page->IsSelected(annot))
        return;
    const std::vector<CPoint> vertices = ViewVertices(page, annot);
    if (vertices.empty())
        return;
    const auto outline = [&](const std::vector<CPoint>& pts) {
        QPolygon poly;
        for (const CPoint& p : pts)
            poly << QPoint(p.x, p.y);
        if (Closed())
            painter->drawPolygon(poly);
        else
            painter->drawPolyline(poly);
    };
    const QColor colour = FrameQColor(annot);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    // drawPolygon fills with the current brush, so it stays off until the squares are drawn.
    painter->setBrush(Qt::NoBrush);
    if (auto f = m_feedback.find(annot); f != m_feedback.end())
        outline(f->second);
    outline(vertices);
    painter->setBrush(colour);
    for (const CPoint& v : vertices) {
        const CRect s = VertexSquare(v);
        // A one-pixel pen adds a pixel to each dimension, hence the - 1: a vertex at x = 100 has a
        // square from 94 to 107, painted on pixels 94 to 106, the same ones PtInRect accepts.
        painter->drawRect(QRect(s.left, s.top, s.Width() - 1, s.Height() - 1));
    }
    painter->restore();
}

int CAnnotPolyHandler::OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point)
{
    m_feedback.clear();
    return PressToDrag(page, annot, flags, point, false);
}

int CAnnotPolyHandler::OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    if (IsEraserCurrent())
        return 0;
    m_feedback.clear();
    OpenPaneAfterRelease(page, annot, point);
    return 1;
}

void CAnnotPolyHandler::UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                   const CPoint*, const CPoint* current, int)
{
    if (!page || !annot || !TakesPart(page, annot, handle))
        return;
    // Read afresh from the unchanged annotation on each call, so the offset from the press point
    // is applied once: press x 10, current x 25 shifts by 15, however many moves came between.
    std::vector<CPoint> vertices = ViewVertices(page, annot);
    // A code below kFirstVertex wraps to a huge size_t and so fails the range test below.
    const size_t index = size_t(handle - kFirstVertex);
    if (handle == kDragMove) {
        for (CPoint& v : vertices)
            v.Offset(current->x - press->x, current->y - press->y);
    } else if (index < vertices.size()) {
        vertices[index] = *current;
    } else {
        return; // a vertex this figure does not have
    }
    m_feedback[annot] = std::move(vertices);
    Refresh(page);
}

void CAnnotPolyHandler::ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                  const CPoint* release)
{
    // Dropped before the checks, so the trial outline goes even when the drag turns out to be a
    // click or is refused.
    m_feedback.erase(annot);
    if (!page || !annot || !TakesPart(page, annot, handle) || IsClick(page, press, release))
        return;
    const PdfPointF from = page->DeviceToPage(*press);
    const PdfPointF to = page->DeviceToPage(*release);
    if (handle == kDragMove) {
        // One move for the whole drag, measured from the press point.
        if (!MoveWithUndo(page, annot, to.x - from.x, to.y - from.y))
            return;
    } else {
        const int n = annot->GetVertexCount();
        const int index = handle - kFirstVertex;
        if (index < 0 || index >= n)
            return;
        const bool done = ReshapeWithUndo(page, annot, [&] {
            std::vector<PdfPointF> v(static_cast<size_t>(n));
            // A short read gives up here, so a partly filled array is never written back.
            if (annot->GetVertices(v.data(), n) != n)
                return false;
            // The vertex lands on the release point itself, wherever in its square the press fell,
            // just as the trial outline showed it.
            v[size_t(index)] = to;
            return annot->SetPoints(v.data(), n, 0) != 0;
        });
        if (!done)
            return;
    }
    page->GetDocServices()->SetModified(TRUE);
    Refresh(page);
}
