#pragma once
// The handler of ink annotations (type 9, "Annot_Ink"): handled as a rectangle, so selecting,
// moving and the eight handles are the rectangle handler's; a handle scales the strokes into the
// new rectangle. A selected ink is also hit a little outside its rectangle and in the gaps between
// its strokes.

#include "annot/AnnotBoxHandler.h"

class CAnnotInkHandler : public CAnnotBoxHandler {
public:
    explicit CAnnotInkHandler(IAppServices* host) : CAnnotBoxHandler(host, kInkType, "Annot_Ink") {}

    int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;

    static constexpr int kInkType = 9;
    static constexpr int kSelectedMargin = 6; // pixels

protected:
    bool ReshapeTo(IPdfEngineAnnot* annot, const PdfRectF& box) override;
};
