/*
 * Hosts one document view inside the main frame and keeps the two in step. Commands and size
 * changes go on to the view, and activation is reported to the main frame and to the view. Closing
 * runs from OnClose, which may stop to save, through DestroyWindow to OnDestroy, which cuts the
 * links to both.
 */
#include "frame/ChildFrame.h"

#include "frame/MainFrame.h"
#include "platform/WinApp.h"
#include "ui/ProgressWnd.h"

CChildFrame::CChildFrame(CMainFrame* frame, QWidget* parent) : CWnd(parent), m_frame(frame) {}

CChildFrame::~CChildFrame()
{
    // A frame deleted without DestroyWindow (the main window going away) still leaves the list.
    if (m_frame)
        m_frame->OnChildDestroyed(this);
}

// The view's window becomes a Qt child of this frame and fills it. Qt hides a widget when its
// parent changes, hence the show().
void CChildFrame::SetDocView(IFrameDocView* view)
{
    m_view = view;
    if (CWnd* wnd = view ? view->GetViewWnd() : nullptr) {
        wnd->setParent(this);
        wnd->setGeometry(rect());
        wnd->show();
    }
}

IFrameDocument* CChildFrame::GetActiveDocument() const { return m_view ? m_view->GetFrameDocument() : nullptr; }

void CChildFrame::GetDocumentTitle(QString* text) const
{
    if (IFrameDocument* doc = GetActiveDocument())
        *text = doc->GetTitle();
    else
        *text = GetWindowText();
}

// The view is offered the command first; the frame's own handling is the fallback.
BOOL CChildFrame::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (m_view && m_view->GetViewWnd() && m_view->GetViewWnd()->OnCmdMsg(id, ui))
        return TRUE;
    return CWnd::OnCmdMsg(id, ui);
}

void CChildFrame::OnMDIActivate(BOOL activate, CChildFrame* activated, CChildFrame* deactivated)
{
    if (!m_frame)
        return;
    if (activate) {
        show();
        m_frame->OnChildActivated(this);
        IFrameDocView* view = activated ? activated->GetDocView() : nullptr;
        if (view) {
            m_frame->SetToolPaneTarget(view->GetViewWnd());
            m_frame->SetActiveDocView(view);
            // Views are notified only when their document has an engine document, both here and on
            // deactivation.
            if (IFrameDocument* doc = view->GetFrameDocument(); doc && doc->HasEngineDocument())
                view->NotifyDocumentActivation(true);
        }
    } else if (deactivated) {
        IFrameDocView* view = deactivated->GetDocView();
        if (view)
            if (IFrameDocument* doc = view->GetFrameDocument(); doc && doc->HasEngineDocument())
                view->NotifyDocumentActivation(false);
    }
}

void CChildFrame::OnClose()
{
    if (CBrxEdtProgressWnd::DeferClose(AfxGetMainWnd(), this))
        return;
    // Pop-up texts must be saved before IsModified is asked, or a change made only there would
    // close without a prompt.
    IFrameDocument* doc = GetActiveDocument();
    // Text still in a pop-up window counts as a change of the document.
    if (m_view)
        m_view->SaveAllNotePopupTexts();
    if (doc && doc->IsModified()) {
        // Cancel keeps the frame open and OK saves first; any other answer goes on to close
        // without saving.
        const int answer = doc->PromptSave(this);
        if (answer == IDCANCEL) {
            m_frame->SetTabCloseFlag(this, 1);
            return;
        }
        // A failed or cancelled save keeps the document open rather than losing it.
        if (answer == IDOK && !doc->Save()) {
            m_frame->SetTabCloseFlag(this, 1);
            return;
        }
    }
    m_frame->SetTabCloseFlag(this, 1);
    DestroyWindow();
}

void CChildFrame::OnDestroy()
{
    if (!m_frame)
        return;
    m_frame->SetTabCloseFlag(this, 0);
    CMainFrame* frame = m_frame;
    frame->OnChildDestroyed(this);
    // Cleared so that the destructor does not report this frame a second time, and a repeated
    // OnDestroy returns at once.
    m_frame = nullptr;
    // The view is a Qt child of this frame and is deleted with it.
    m_view = nullptr;
}

void CChildFrame::OnSize(UINT, int cx, int cy)
{
    if (m_view && m_view->GetViewWnd())
        m_view->GetViewWnd()->setGeometry(0, 0, cx, cy);
}

#include "moc_ChildFrame.cpp"
