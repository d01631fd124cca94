#pragma once
// The eraser: while the button is down, every move cuts what lies under a 20 x 20 pixel square
// from the ink annotations of the page. One stroke of the eraser is one undo step; an ink left
// without strokes is deleted.

#include "annot/AnnotToolBase.h"
#include "annot/AnnotUndo.h"
#include "platform/WinTypes.h"

#include <map>

class CEraserTool : public CAnnotToolBase {
public:
    CEraserTool() = default;

    const char* GetName() const override { return "Eraser"; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    // Always capturing, so presses never reach the objects under the eraser.
    int IsCapturing() override { return 1; }

    static constexpr int kHalfSide = 10; // pixels

private:
    ~CEraserTool() override;
    void Erase(CBrxEdtPage* page, CPoint pt);
    // Records the stroke as one undo step and deletes inks left without strokes.
    void EndStroke();

    CBrxEdtPage* m_page = nullptr;                   // the press page, not owned
    std::map<IPdfEngineAnnot*, AnnotShape> m_before; // inks this stroke touched, as they were
};
