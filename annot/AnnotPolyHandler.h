#pragma once
// The handler of polygons (type 7, "Annot_Polygon") and polylines (type 8, "Annot_Polyline"): a
// selected one shows its outline and a square on every vertex; dragging a square moves that
// vertex, dragging elsewhere inside the bounding rectangle moves the whole figure; each drag is one
// undo item. A press always leaves the pressed figure selected (Ctrl plays no part).

#include "annot/AnnotDragParts.h"
#include "annot/AnnotHandlerBase.h"
#include "platform/WinTypes.h"

#include <map>
#include <vector>

class CAnnotPolyHandler : public CAnnotHandlerBase {
public:
    CAnnotPolyHandler(IAppServices* host, int type);

    int HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle) override;
    int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;
    void DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc) override;
    int OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    void UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press, const CPoint* previous,
                    const CPoint* current, int first) override;
    void ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                   const CPoint* release) override;

    // Handle code of vertex i is i + kFirstVertex; 1 is the body.
    static constexpr int kFirstVertex = kDragFirstHandle;
    // The vertices in view pixels, in order; empty when any is not a finite number.
    static std::vector<CPoint> ViewVertices(CBrxEdtPage* page, IPdfEngineAnnot* annot);
    static CRect VertexSquare(CPoint p) { return CRect(p.x - 6, p.y - 6, p.x + 7, p.y + 7); }
    // The handle code of the first vertex square holding the point, 0 for none.
    static int HitVertex(const std::vector<CPoint>& vertices, CPoint pt);

private:
    bool Closed() const { return m_type == 7; }

    std::map<IPdfEngineAnnot*, std::vector<CPoint>> m_feedback; // outlines shown while dragging
};
