#pragma once
// The handler of lines (type 4, "Annot_Line"): a selected line shows its segment and a square on
// each end; dragging the body moves it, dragging an end moves only that end; each change is one
// undo item and stamps the line's modification date.

#include "annot/AnnotDragParts.h"
#include "annot/AnnotHandlerBase.h"
#include "platform/WinTypes.h"

#include <map>
#include <utility>

class CAnnotLineHandler : public CAnnotHandlerBase {
public:
    explicit CAnnotLineHandler(IAppServices* host) : CAnnotHandlerBase(host, kLineType, "Annot_Line") {}

    int HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle) override;
    int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;
    void DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc) override;
    int OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    void UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press, const CPoint* previous,
                    const CPoint* current, int first) override;
    void ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                   const CPoint* release) override;

    static constexpr int kLineType = 4;
    // The ends take the codes of a box's first and seventh frame handle.
    static constexpr int kFirstEnd = kDragTopLeft;
    static constexpr int kSecondEnd = kDragTopRight;

private:
    // The two ends in view pixels; false unless the line has exactly two vertices.
    static bool Ends(CBrxEdtPage* page, IPdfEngineAnnot* annot, CPoint ends[2]);
    static CRect EndSquare(CPoint p) { return CRect(p.x - 6, p.y - 6, p.x + 7, p.y + 7); }

    std::map<IPdfEngineAnnot*, std::pair<CPoint, CPoint>> m_feedback; // segments shown while dragging
};
