#pragma once
// The handler of rectangles (type 5) and ellipses (type 6): selection frame with eight resize
// handles, moving every selected annotation by dragging one of them, resizing the pressed one by a
// handle, one undo item per changed annotation.

#include "annot/AnnotHandlerBase.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <map>

class CAnnotBoxHandler : public CAnnotHandlerBase {
public:
    CAnnotBoxHandler(IAppServices* host, int type, const char* selName) : CAnnotHandlerBase(host, type, selName) {}

    int HitTestHandle(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point, int* handle) override;
    int HitTest(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;
    void DrawSelection(IPdfEngineAnnot* annot, CBrxEdtPage* page, CDC* dc) override;
    int OnLButtonDown(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    int OnLButtonUp(CBrxEdtPage* page, IPdfEngineAnnot* annot, UINT flags, const CPoint* point) override;
    void UpdateDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press, const CPoint* previous,
                    const CPoint* current, int first) override;
    void ApplyDrag(CBrxEdtPage* page, IPdfEngineAnnot* annot, int handle, const CPoint* press,
                   const CPoint* release) override;

    // The eight handle squares of a view rectangle in code order (codes 2 to 9).
    static void GetHandleSquares(const CRect& r, CRect squares[8]);
    // 1-based index of the first handle square holding the point, 0 for none.
    static int HitHandle(const CRect& r, CPoint pt);

protected:
    // Whether the eight resize handles are shown and answer; without them a press anywhere on
    // the annotation moves it.
    virtual bool Resizable() const { return true; }
    UINT CursorAt(CBrxEdtPage* page, IPdfEngineAnnot* annot, const CPoint* point) override;
    // Fits the annotation into a new page rectangle (normalised, with area); false when it did not
    // change.
    virtual bool ReshapeTo(IPdfEngineAnnot* annot, const PdfRectF& box);

private:
    // The view rectangle of a drag: r with the edges of the handle set to pt (code 1 moves it).
    static CRect DraggedRect(const CRect& r, int handle, CPoint press, CPoint pt);

    std::map<IPdfEngineAnnot*, CRect> m_feedback; // frames shown while dragging
};
