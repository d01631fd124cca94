#pragma once
// The "Hand" tool: pans the document by dragging; over text it hands the pointer to the
// "SelectText" tool so that text can be selected without switching tools.

#include "app/Listeners.h"
#include "app/ToolInterfaces.h"

#include <QPointer>
#include <QWidget>

class CHandTool : public IPDFTool, public IDocEventSink {
public:
    CHandTool() = default;

    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override;
    const char* GetName() const override { return "Hand"; }
    int Activate(int flag) override;
    // Leaving for a third tool ends the select-text tool's part in this one's gestures as leaving
    // that tool would: a gesture still waiting for its page's text or paragraphs is dropped.
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override;
    void OnFrameSize(int state) override;

    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonDblClk(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnRButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseWheel(CBrxEdtPage* page, UINT flags, short delta, CPoint pt) override;
    int IsCapturing() override;
    int Copy(CBrxEdtPage* page) override;
    int OnSelectionCommand(CBrxEdtPage* page, UINT commandId) override;

    // A character of the page's text lies within 10 points of pt: false while the text is not read
    // yet, which a worker then reads aside (a heavy page's text takes seconds), so a hover, a
    // press or a double click never waits for it. A press before the text arrives drags.
    static bool IsOverText(CBrxEdtPage* page, CPoint pt);
    bool IsPanning() const { return m_panning; }
    IPDFTool* GetDelegate() const { return m_delegate; }

private:
    void SetCursor(CBrxEdtPage* page, Qt::CursorShape shape);

    IAppServices* m_host = nullptr;
    CPoint m_dragPoint;
    bool m_panning = false;
    IPDFTool* m_delegate = nullptr; // not owned
    QPointer<QWidget> m_cursorView;
};
