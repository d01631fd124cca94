#include "annot/AnnotInkHandler.h"

#include "app/interfaces/BrxEdtPage.h"
#include "engine/PdfAnnot.h"

int CAnnotInkHandler::HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point)
{
    if (!page || !annot || !point)
        return 0;
    PdfRectF box;
    annot->GetRect(&box);
    CRect r = page->PageToDevice(box);
    r.NormalizeRect();
    if (page->IsSelected(annot)) {
        if (HitHandle(r, *point))
            return 1;
        r.InflateRect(kSelectedMargin, kSelectedMargin);
    }
    return r.PtInRect(*point) ? 1 : 0;
}

bool CAnnotInkHandler::ReshapeTo(IPdfEngineAnnot* annot, const PdfRectF& box)
{
    // The box comes normalised, so a handle dragged past the opposite edge does not mirror the
    // strokes.
    return annot->ScaleToRect(box) != 0;
}
