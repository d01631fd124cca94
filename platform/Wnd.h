#pragma once
// Window base: a QWidget whose Qt events arrive as the classic message handlers, with private
// messages (send and post, also from worker threads), timers by id and command routing.

#include "platform/CmdTarget.h"
#include "platform/Messages.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QTimer;
class CDC;
class CWnd;
using HWND = CWnd*;

class CWnd : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    explicit CWnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CWnd() override;

    // Identity and tree.
    int GetDlgCtrlID() const { return m_ctrlId; }
    void SetDlgCtrlID(int id) { m_ctrlId = id; }
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const; // first descendant window with that control id

    // Messages. SendMessage runs the handler now (blocking across threads); PostMessage
    // queues it for the window's thread and is safe from any thread. A message posted to a
    // window that is destroyed before delivery is dropped.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Timers by id: one Qt timer per (window, id); setting an existing id restarts it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const;

    // Geometry and painting.
    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const; // in screen coordinates
    void ClientToScreen(CPoint* pt) const;
    void ClientToScreen(CRect* rc) const;
    void ScreenToClient(CPoint* pt) const;
    void ScreenToClient(CRect* rc) const;
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rc, BOOL repaint = TRUE)
    {
        MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), repaint);
    }
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const CRect* rc, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL ShowWindow(int cmd);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const { return isEnabled(); }
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void SetFocus() { QWidget::setFocus(Qt::OtherFocusReason); }
    void DestroyWindow();

    // Mouse capture: all mouse input goes to the capturing window until released.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static BOOL ReleaseCapture();

    // Idle update-UI pass of this window (the application calls it on every window).
    virtual void OnIdleUpdateCmdUI() {}

protected:
    // Handlers, called from the Qt events. Flags are MK_* of the moment of the event.
    virtual void OnPaint();
    virtual void OnSize(UINT type, int cx, int cy) {}
    virtual void OnMove(int x, int y) {}
    virtual void OnLButtonDown(UINT flags, CPoint pt) {}
    virtual void OnLButtonUp(UINT flags, CPoint pt) {}
    virtual void OnLButtonDblClk(UINT flags, CPoint pt) { OnLButtonDown(flags, pt); }
    virtual void OnRButtonDown(UINT flags, CPoint pt) {}
    virtual void OnRButtonUp(UINT flags, CPoint pt) {}
    virtual void OnMButtonDown(UINT flags, CPoint pt) {}
    virtual void OnMButtonUp(UINT flags, CPoint pt) {}
    virtual void OnMouseMove(UINT flags, CPoint pt) {}
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) { return FALSE; }
    virtual void OnMouseHWheel(UINT flags, short delta, CPoint screenPt) {}
    virtual void OnMouseHover(UINT flags, CPoint pt) {}
    virtual void OnMouseLeave() {}
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags) { m_keyUnhandled = true; }
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags) { m_keyUnhandled = true; }
    virtual void OnChar(UINT ch, UINT repeat, UINT flags) { m_keyUnhandled = true; }
    virtual void OnSetFocus(CWnd* old) {}
    virtual void OnKillFocus(CWnd* next) {}
    virtual void OnContextMenu(CWnd* wnd, CPoint screenPt) {}
    virtual void OnTimer(UINT_PTR id) {}
    virtual void OnClose() { DestroyWindow(); }
    virtual void OnDestroy() {}
    virtual void OnShowWindow(BOOL show, UINT status) {}
    // WM_COMMAND: routes the id through OnCmdMsg. Returns TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The handler-table form stays visible beside the message handler above.
    using CCmdTarget::OnCommand;
    // Messages without a dedicated handler; registered with OnMessage, else 0.
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    void OnMessage(UINT msg, MessageHandler fn) { m_messageMap[msg] = std::move(fn); }

    // Hover notices: arm once per enter (hover time in ms), as mouse tracking does.
    void TrackMouseHover(int hoverMs = 1);

    // Qt side.
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    // The rectangle being repainted during OnPaint (client coordinates).
    CRect m_paintRect;

public:
    // The MK_* flags of the buttons held and the Shift and Ctrl keys, as the mouse handlers get
    // them; also for widgets that take Qt's events themselves.
    static UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

private:
    void FireTimer(UINT_PTR id);

    int m_ctrlId = 0;
    QPointer<CWnd> m_owner;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    std::map<UINT, MessageHandler> m_messageMap;
    bool m_keyUnhandled = false;
    int m_hoverMs = -1;
    std::unique_ptr<QTimer> m_hoverTimer;
    bool m_destroyed = false;
};

// Sends WM_COMMAND with id to wnd as a button click does.
inline void SendCommand(CWnd* wnd, UINT id)
{
    if (wnd)
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}
