/*
 * Lets text markups be selected and framed but not moved. A press uses the base class's
 * SelectOnPress and then clears what that call left for dragging, and the release opens the pane
 * through OpenPaneAfterRelease. Painting draws the markup with the engine and adds a plain frame
 * when it is selected.
 */
#include "annot/AnnotCommentHandler.h"

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "engine/PdfAnnot.h"
#include "platform/DC.h"

#include <QPainter>

void CAnnotCommentHandler::DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc)
{
    DrawWithEngine(annot, page, dc);
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter || !page->IsSelected(annot))
        return;
    PdfRectF box;
    annot->GetRect(&box);
    const CRect r = page->PageToDevice(box);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(FrameQColor(annot), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
    painter->restore();
}

int CAnnotCommentHandler::OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint*)
{
    if (IsEraserCurrent() || !page || !annot || !page->GetDocServices())
        return 0;
    ClosePane();
    const bool selected = SelectOnPress(page, annot, flags);
    // Text markups follow their text: a press selects, it never starts a drag.
    page->GetDocServices()->SetCachedObject(nullptr);
    // The drag part is kept on the page, so it is reset on each handled press; zero is
    // kDragNothing, which TakesPart refuses.
    page->SetDragPart(0);
    ShowPressed(page, annot, selected);
    return 1;
}

int CAnnotCommentHandler::OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT, const CPoint* point)
{
    // With the eraser current, press and release both report 0, so neither the selection nor the
    // pane is touched.
    if (IsEraserCurrent())
        return 0;
    OpenPaneAfterRelease(page, annot, point, true);
    return 1;
}
