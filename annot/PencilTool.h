#pragma once
// The pencil ("Ink"): one press-drag-release is one stroke, painted live from the points taken and
// made into one ink annotation on release. Points closer than 4 pixels to the press in both
// directions are not taken; a release that near is a click and makes nothing.

#include "annot/AnnotToolBase.h"
#include "annot/panes/ToolPropertyPane.h"
#include "platform/WinTypes.h"

#include <vector>

class CPencilTool : public CAnnotToolBase {
public:
    CPencilTool() : m_pane(9) {}

    const char* GetName() const override { return "Ink"; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int IsCapturing() override { return m_page ? 1 : 0; }
    void Draw(CBrxEdtPage* page, CDC* dc) override;

    static constexpr int kDragThreshold = 4;

private:
    ~CPencilTool() override = default;
    void Reset();
    bool NearPress(CPoint pt) const;

    CBrxEdtPage* m_page = nullptr; // the press page, not owned
    CPoint m_press;
    std::vector<CPoint> m_points; // view pixels, in the order taken
    CToolPropertyPane m_pane;
};
