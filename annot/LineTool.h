#pragma once
// The "Line" tool: a drag draws a line annotation (type 4) from the press to the pointer, shown
// live as the engine annotation itself; Shift snaps it to multiples of 45 degrees; a drag of less
// than 4 pixels makes nothing.

#include "annot/AnnotToolBase.h"
#include "annot/ShapeToolClick.h"
#include "annot/panes/ToolPropertyPane.h"
#include "platform/WinTypes.h"

class IPdfEngineAnnot;

class CLineTool : public CAnnotToolBase {
public:
    CLineTool() : m_pane(4), m_click(4, false) {}

    void SetHost(IAppServices* host) override
    {
        CAnnotToolBase::SetHost(host);
        m_click.SetHost(host);
    }
    IViewEventSink* GetEventSink() override { return &m_click; }
    const char* GetName() const override { return "Line"; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int IsCapturing() override { return m_page ? 1 : 0; }

    static constexpr int kDragThreshold = 4;
    // The end point of a line from press to pt, snapped to the nearest multiple of 45 degrees.
    static CPoint Snap45(CPoint press, CPoint pt);

private:
    ~CLineTool() override = default;
    bool NearPress(CPoint pt) const;
    void SetEnds(CPoint end);
    void DropLive();

    int m_keep = 1;
    CBrxEdtPage* m_page = nullptr; // the press page, not owned
    CPoint m_press;
    CPoint m_current;
    IPdfEngineAnnot* m_live = nullptr;
    CToolPropertyPane m_pane;
    CShapeToolClick m_click;
};
