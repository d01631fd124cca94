#pragma once
// The "Note" tool: a click places a sticky note (type 1, the "Comment" icon) with its top-left
// corner at the click and opens its pop-up window, so that the comment can be typed at once.

#include "annot/AnnotToolBase.h"
#include "annot/panes/ToolPropertyPane.h"
#include "platform/WinTypes.h"

class CNoteTool : public CAnnotToolBase {
public:
    CNoteTool() : m_pane(1) {}

    const char* GetName() const override { return "Note"; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage*, UINT, CPoint) override { return 1; }
    int OnMouseMove(CBrxEdtPage*, UINT, CPoint) override { return 1; }
    int IsCapturing() override { return m_page ? 1 : 0; }

    static constexpr float kSide = 20.0f; // page points

private:
    ~CNoteTool() override = default;

    int m_keep = 1;
    CBrxEdtPage* m_page = nullptr; // the press page, not owned
    CToolPropertyPane m_pane;
};
