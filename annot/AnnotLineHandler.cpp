/*
 * Lets a two-vertex line be moved whole or by one end, in view pixels while dragging and in page
 * points once the drag is applied. A press clears the previews; UpdateDrag then keeps one segment
 * in m_feedback for each line taking part, and DrawSelection paints it while the annotation itself
 * stays unchanged. ApplyDrag makes the real change through the base class's undo helpers.
 */
#include "annot/AnnotLineHandler.h"

#include "annot/AnnotDragParts.h"

#include "annot/AnnotUndo.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfAnnot.h"
#include "platform/DC.h"

#include <QPainter>

#include <cmath>

bool CAnnotLineHandler::Ends(CBrxEdtPage* page, IPdfEngineAnnot* annot, CPoint ends[2])
{
    if (!page || !annot || annot->GetType() != kLineType || annot->GetVertexCount() != 2)
        return false;
    PdfPointF v[2];
    // A NaN or infinite coordinate has no pixel position, so such a line gets no end squares,
    // handle or preview.
    if (annot->GetVertices(v, 2) != 2 || !std::isfinite(v[0].x) || !std::isfinite(v[0].y) || !std::isfinite(v[1].x) ||
        !std::isfinite(v[1].y))
        return false;
    ends[0] = page->PageToDevice(v[0]);
    ends[1] = page->PageToDevice(v[1]);
    return true;
}

int CAnnotLineHandler::HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle)
{
    *handle = 0;
    CPoint ends[2];
    if (!point || !Ends(page, annot, ends))
        return 0;
    // The squares lie over the body, so they are tested first, and the first end wins where both
    // overlap on a very short line. An end at (100, 50) takes x from 94 to 106 and y from 44 to
    // 56.
    if (EndSquare(ends[0]).PtInRect(*point))
        *handle = kFirstEnd;
    else if (EndSquare(ends[1]).PtInRect(*point))
        *handle = kSecondEnd;
    else if (CAnnotHandlerBase::HitTest(page, annot, point))
        *handle = kDragMove;
    return *handle > 0 ? 1 : 0;
}

int CAnnotLineHandler::HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    CPoint ends[2];
    // The squares reach past the line's ends, so they count only on a selected line, where they
    // are drawn.
    if (point && page && page->IsSelected(annot) && Ends(page, annot, ends) &&
        (EndSquare(ends[0]).PtInRect(*point) || EndSquare(ends[1]).PtInRect(*point)))
        return 1;
    return CAnnotHandlerBase::HitTest(page, annot, point);
}

void CAnnotLineHandler::DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc)
{
    DrawWithEngine(annot, page, dc);
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    CPoint ends[2];
    if (!painter || !page->IsSelected(annot) || !Ends(page, annot, ends))
        return;
    const QColor colour = FrameQColor(annot);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    if (auto f = m_feedback.find(annot); f != m_feedback.end())
        painter->drawLine(QPoint(f->second.first.x, f->second.first.y), QPoint(f->second.second.x, f->second.second.y));
    painter->drawLine(QPoint(ends[0].x, ends[0].y), QPoint(ends[1].x, ends[1].y));
    painter->setBrush(colour);
    for (const CPoint& e : ends) {
        const CRect s = EndSquare(e);
        // The one-pixel outline adds a pixel to each size given to QPainter, so 13 - 1 covers just
        // the pixels EndSquare hits.
        painter->drawRect(QRect(s.left, s.top, s.Width() - 1, s.Height() - 1));
    }
    painter->restore();
}

int CAnnotLineHandler::OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point)
{
    m_feedback.clear();
    return PressToDrag(page, annot, flags, point);
}

int CAnnotLineHandler::OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    if (IsEraserCurrent())
        return 0;
    m_feedback.clear();
    OpenPaneAfterRelease(page, annot, point);
    return 1;
}

void CAnnotLineHandler::UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                   const CPoint*, const CPoint* current, int)
{
    CPoint ends[2];
    if (!TakesPart(page, annot, handle) || !Ends(page, annot, ends))
        return;
    if (handle == kDragMove) {
        // Measured from the press, not the previous move, because Ends reads the unchanged
        // annotation each time: press (10, 10) and pointer (25, 4) shift both ends by (15, -6).
        for (CPoint& e : ends)
            e.Offset(current->x - press->x, current->y - press->y);
    } else if (handle == kFirstEnd) {
        ends[0] = *current;
    } else if (handle == kSecondEnd) {
        ends[1] = *current;
    }
    m_feedback[annot] = {ends[0], ends[1]};
    Refresh(page);
}

void CAnnotLineHandler::ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                                  const CPoint* release)
{
    // Comes before the checks, so a click or a refused drag leaves no preview segment behind.
    m_feedback.erase(annot);
    if (!page || !annot || !TakesPart(page, annot, handle) || annot->GetVertexCount() != 2)
        return;
    // A drag under one point is a click: nothing changes and nothing is recorded.
    if (IsClick(page, press, release))
        return;
    const PdfPointF from = page->DeviceToPage(*press);
    const PdfPointF to = page->DeviceToPage(*release);
    if (handle == kDragMove) {
        if (!MoveWithUndo(page, annot, to.x - from.x, to.y - from.y))
            return;
    } else if (handle == kFirstEnd || handle == kSecondEnd) {
        // The other end is written back as read. A zero from SetPoints means no undo item, and the
        // document is not marked modified.
        const bool done = ReshapeWithUndo(page, annot, [&] {
            PdfPointF v[2];
            annot->GetVertices(v, 2);
            v[handle == kFirstEnd ? 0 : 1] = to;
            return annot->SetPoints(v, 2, 0) != 0;
        });
        if (!done)
            return;
    } else {
        return;
    }
    page->GetDocServices()->SetModified(TRUE);
    Refresh(page);
}
