#pragma once
// The window of one open document: always filling the document area, shown one at a time in the
// main window's stack and stood for by its tab in the title bar.

#include "frame/FrameDocView.h"
#include "platform/Wnd.h"

class CMainFrame;

class CChildFrame : public CWnd {
    Q_OBJECT
public:
    CChildFrame(CMainFrame* frame, QWidget* parent);
    ~CChildFrame() override;

    // The host view placed in this frame (its window becomes a child of the frame).
    void SetDocView(IFrameDocView* view);
    IFrameDocView* GetDocView() const { return m_view; }
    IFrameDocument* GetActiveDocument() const;
    void GetDocumentTitle(QString* text) const;

    // The stack calls this when the active child changes.
    void OnMDIActivate(BOOL activate, CChildFrame* activated, CChildFrame* deactivated);
    // The main window is going away: no more calls back into it.
    void DetachFrame() { m_frame = nullptr; }

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

protected:
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    CMainFrame* m_frame;
    IFrameDocView* m_view = nullptr;
};
