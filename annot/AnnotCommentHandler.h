#pragma once
// The handler of text markups (highlight, underline, squiggly, strike-out, caret), one instance
// per type, all under the selection name "Annot_Comment": selecting (Ctrl toggles), a thin frame
// around a selected markup, no handles; text markups are never dragged.

#include "annot/AnnotHandlerBase.h"

class CAnnotCommentHandler : public CAnnotHandlerBase {
public:
    CAnnotCommentHandler(IAppServices* host, int type) : CAnnotHandlerBase(host, type, "Annot_Comment") {}

    void DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc) override;
    int OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
};
