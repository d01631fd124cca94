#pragma once
// The "RectLink" tool: a drag marks a rectangle on the page (drawn by the tool itself), then the
// Link dialog asks how the link looks and what it does; the link is made only when the dialog is
// confirmed. A link that jumps to a page view gets its place from the destination prompt. The
// select-text bar's link button makes a link over the selected text the same way.

#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

#include <QPointer>

class CSetDestinationDlg;
class IPdfEngineAnnot;
struct LinkSettings;
struct PdfRectF;

class CRectLinkTool : public IPDFTool {
public:
    CRectLinkTool() = default;

    const char* GetName() const override { return "RectLink"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override;
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override { return nullptr; }
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    void Draw(CBrxEdtPage* page, CDC* dc) override;
    int IsCapturing() override { return m_page ? 1 : 0; }
    int OnSelectionCommand(CBrxEdtPage* page, UINT commandId) override;

    static constexpr int kDragThreshold = 4;

private:
    ~CRectLinkTool() override;
    void Reset();
    // Asks for the link's settings and makes it over the page rectangle; true when made.
    bool MakeLink(CBrxEdtPage* page, const PdfRectF& box, LinkSettings settings);

    IAppServices* m_host = nullptr;
    CBrxEdtPage* m_page = nullptr; // the press page, not owned
    CPoint m_press{-1, -1};
    CPoint m_current;
    CRect m_dragRect;
    QPointer<CSetDestinationDlg> m_destinationPrompt;
};
