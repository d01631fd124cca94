#pragma once
// The "Polygon" (type 7) and "Polyline" (type 8) tools: every click adds a vertex, the pointer
// drags a rubber-band vertex, a double-click or Enter finishes the figure. The engine annotation
// exists from the first move after the first click, so the engine's drawing is the feedback.
// A figure left unfinished (tool switch, Enter too early) is finished when it has enough vertices
// (3 for a polygon, 2 for a polyline) and removed otherwise.

#include "annot/panes/ToolPropertyPane.h"
#include "app/Listeners.h"
#include "app/ToolInterfaces.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <vector>

class IPdfEngineAnnot;

class CPolyTool : public IPDFTool, public IDocEventSink {
public:
    CPolyTool(const char* name, int type) : m_name(name), m_type(type), m_pane(type) {}

    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices* host) override;
    void Release() override { delete this; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnKeyDown(UINT key, UINT flags) override;
    int IsCapturing() override { return m_page ? 1 : 0; }

    // IDocEventSink: a figure of a closing document is forgotten.
    void OnDocumentClosing(IDocServices* doc) override;

    int MinVertices() const;

private:
    ~CPolyTool() override = default;
    void SetLivePoints(const std::vector<PdfPointF>& points);
    // Finishes the figure, or removes it when it has too few vertices; the annotation made, if any.
    IPdfEngineAnnot* Finish();
    // A double-click or Enter: finishes the figure, leaves the tool unless kept, selects the figure.
    int EndFigure();
    void DropLive();
    void Reset();

    const char* m_name;
    int m_type;
    IAppServices* m_host = nullptr;
    int m_keep = 1;
    CBrxEdtPage* m_page = nullptr;     // the figure's page, not owned
    std::vector<PdfPointF> m_vertices; // page points, in click order
    IPdfEngineAnnot* m_live = nullptr;
    CToolPropertyPane m_pane;
};
