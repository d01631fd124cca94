#pragma once
// The "Rectangle" and "Ellipse" tools: a drag draws a square (type 5) or circle (type 6)
// annotation, shown live as the engine annotation itself; Shift makes it a square; a drag of less
// than 4 pixels makes nothing.

#include "annot/ShapeToolClick.h"
#include "annot/panes/ToolPropertyPane.h"
#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

class IPdfEngineAnnot;

class CBoxTool : public IPDFTool {
public:
    CBoxTool(const char* name, int type) : m_name(name), m_type(type), m_pane(type), m_click(type, true) {}

    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices* host) override
    {
        m_host = host;
        m_click.SetHost(host);
    }
    void Release() override { delete this; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return &m_click; }
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int IsCapturing() override { return m_capturing; }

    static constexpr int kDragThreshold = 4;

private:
    ~CBoxTool() override = default;
    // The drag rectangle from the press to pt (clamped to the page), a square with Shift.
    CRect DragRect(CPoint pt, UINT flags) const;
    void SetShape(const CRect& rect);
    // Takes a half-made annotation off its page again.
    void DropLive();
    void Reset();

    IAppServices* m_host = nullptr;
    const char* m_name;
    int m_type;
    int m_keep = 1;
    int m_capturing = 0;
    CBrxEdtPage* m_page = nullptr;
    CPoint m_press;
    CRect m_rect;
    IPdfEngineAnnot* m_live = nullptr;
    CToolPropertyPane m_pane;
    CShapeToolClick m_click;
};
