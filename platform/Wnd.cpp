/*
 * Carries a widget's Qt events and the window messages to the same set of overridable handlers.
 * Sent messages, posted messages and timer ticks all meet in WindowProc, where a handler
 * registered in m_messageMap wins over the built-in cases. Qt events skip WindowProc and call the
 * On... handlers directly after converting positions and flags. Key handlers report back through
 * m_keyUnhandled, which decides whether Qt gets the key too. Mouse capture is one pointer in the
 * application object, shared by all windows.
 */
#include "platform/Wnd.h"

#include "platform/DC.h"
#include "platform/VirtualKeys.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

CWnd::CWnd(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

CWnd::~CWnd()
{
    // Another window's capture must survive this one's end, hence the comparison.
    if (CWinApp* app = AfxGetApp(); app && app->m_capture == this)
        app->m_capture = nullptr;
    m_timers.clear();
}

CWnd* CWnd::GetParent() const
{
    // Plain Qt widgets in between are skipped, so the result can be a more distant ancestor than
    // parentWidget().
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* w = qobject_cast<CWnd*>(p))
            return w;
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // Searches the whole subtree, not just direct children. Ids start at 0, so asking for 0 finds
    // a window whose id was never set.
    const auto children = findChildren<CWnd*>();
    for (CWnd* w : children)
        if (w->m_ctrlId == id)
            return w;
    return nullptr;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A blocking queued call to the own thread would deadlock, so that case runs directly.
    if (QThread::currentThread() == thread())
        return WindowProc(msg, wParam, lParam);
    LRESULT result = 0;
    // Capturing by reference works because the caller waits here until the lambda has run. The
    // window's thread must be processing events and must not itself be waiting for the caller.
    QMetaObject::invokeMethod(
        this, [&] { result = WindowProc(msg, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

// The parameters are stored as plain numbers. If one carries a pointer, what it points to must
// live until delivery, not just until this returns.
BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Qt drops events queued for an object that is deleted before they are delivered.
    return QMetaObject::invokeMethod(
               this,
               [this, msg, wParam, lParam] {
                   if (CWinApp* app = AfxGetApp())
                       app->RequestIdleUpdate();
                   WindowProc(msg, wParam, lParam);
               },
               Qt::QueuedConnection)
               ? TRUE
               : FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Looked up first, so registering WM_TIMER, WM_CLOSE or WM_COMMAND replaces the built-in case
    // below.
    if (auto it = m_messageMap.find(msg); it != m_messageMap.end())
        return it->second(wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SETTEXT:
        // lParam is read as the address of a QString, not of a character buffer.
        SetWindowText(*reinterpret_cast<const QString*>(lParam));
        return TRUE;
    case WM_SETFONT:
        if (lParam || wParam)
            setFont(*reinterpret_cast<const QFont*>(wParam));
        return 0;
    default:
        return 0;
    }
}

// The low word is the command id; the notification code in the high word is dropped, so different
// notifications with one id route alike.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), nullptr); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    // Creates an empty slot for a new id. Connecting only in that case keeps a restarted timer
    // from firing twice per tick.
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { FireTimer(id); });
    }
    timer->start(int(elapseMs));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    // The timer object outlives this call until the event loop deletes it; stopping it prevents
    // further ticks for an id that HasTimer already denies.
    it->second->stop();
    // The timer may be firing right now; delete it later rather than under its own signal.
    it->second.release()->deleteLater();
    m_timers.erase(it);
    return TRUE;
}

bool CWnd::HasTimer(UINT_PTR id) const { return m_timers.count(id) != 0; }

// Goes through WindowProc so that a registered handler or an override sees ticks like any other
// message.
void CWnd::FireTimer(UINT_PTR id) { WindowProc(WM_TIMER, WPARAM(id), 0); }

void CWnd::GetClientRect(CRect* rect) const
{
    if (rect)
        *rect = CRect(0, 0, width(), height());
}

void CWnd::GetWindowRect(CRect* rect) const
{
    if (!rect)
        return;
    // Right and bottom are exclusive: left 100 and width 50 give right 150. A top-level window's
    // frame is not included.
    const QPoint tl = mapToGlobal(QPoint(0, 0));
    *rect = CRect(tl.x(), tl.y(), tl.x() + width(), tl.y() + height());
}

void CWnd::ClientToScreen(CPoint* pt) const
{
    if (pt)
        *pt = CPoint(mapToGlobal(pt->ToQt()));
}

void CWnd::ClientToScreen(CRect* rc) const
{
    if (rc)
        rc->OffsetRect(CPoint(mapToGlobal(QPoint(0, 0))));
}

void CWnd::ScreenToClient(CPoint* pt) const
{
    if (pt)
        *pt = CPoint(mapFromGlobal(pt->ToQt()));
}

void CWnd::ScreenToClient(CRect* rc) const
{
    if (!rc)
        return;
    // The screen origin in client coordinates is the negated window position: for a window at
    // (300, 200) it is (-300, -200), which moves a left edge of 350 to 50.
    const QPoint o = mapFromGlobal(QPoint(0, 0));
    rc->OffsetRect(o.x(), o.y());
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    // Sizes computed from a rectangle can be negative; they become 0.
    setGeometry(x, y, std::max(0, cx), std::max(0, cy));
    if (repaint)
        update();
}

void CWnd::Invalidate(BOOL) { update(); }

void CWnd::InvalidateRect(const CRect* rc, BOOL)
{
    if (rc)
        update(rc->ToQt());
    else
        update();
}

// Paints before returning, whereas update() only schedules a paint.
void CWnd::UpdateWindow() { repaint(); }

BOOL CWnd::ShowWindow(int cmd)
{
    const BOOL wasVisible = isVisible();
    switch (cmd) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        showMinimized();
        break;
    case SW_RESTORE:
        showNormal();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // Has to be set before show(), which consults it.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        break;
    default:
        show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    // Also true when only a parent is disabled, since isEnabled() includes the ancestors.
    const BOOL wasDisabled = !isEnabled();
    setEnabled(enable != 0);
    return wasDisabled;
}

void CWnd::SetWindowText(const QString& text)
{
    setWindowTitle(text);
    update();
}

QString CWnd::GetWindowText() const { return windowTitle(); }

void CWnd::DestroyWindow()
{
    if (m_destroyed)
        return;
    // Set before OnDestroy so that a nested call from there returns at once and OnDestroy runs
    // once. Deletion is deferred, so callers further up the stack still have a live object; the
    // window must have been made with new.
    m_destroyed = true;
    OnDestroy();
    m_timers.clear();
    hide();
    deleteLater();
}

CWnd* CWnd::SetCapture()
{
    CWinApp* app = AfxGetApp();
    CWnd* old = app ? app->m_capture.data() : nullptr;
    if (app)
        app->m_capture = this;
    grabMouse();
    return old;
}

CWnd* CWnd::GetCapture()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_capture.data() : nullptr;
}

BOOL CWnd::ReleaseCapture()
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_capture)
        return FALSE;
    // The window is reached through m_capture, so the grab is released before the pointer is
    // cleared.
    app->m_capture->releaseMouse();
    app->m_capture = nullptr;
    return TRUE;
}

void CWnd::TrackMouseHover(int hoverMs)
{
    m_hoverMs = hoverMs;
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent is what
    // starts the hover timer.
    setMouseTracking(true);
}

void CWnd::OnPaint()
{
    // A window without its own painting shows its background.
    CPaintDC dc(this);
    (void)dc;
}

UINT CWnd::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

void CWnd::paintEvent(QPaintEvent* e)
{
    // Bounding rectangle of the area to repaint, stored first because OnPaint takes no argument.
    m_paintRect = CRect(e->rect());
    OnPaint();
}

void CWnd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const UINT type = isMaximized() ? SIZE_MAXIMIZED : isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
    OnSize(type, width(), height());
}

void CWnd::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    OnMove(x(), y());
}

void CWnd::mousePressEvent(QMouseEvent* e)
{
    const CPoint pt(e->position().toPoint());
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    switch (e->button()) {
    case Qt::LeftButton:
        OnLButtonDown(flags, pt);
        break;
    case Qt::RightButton:
        OnRButtonDown(flags, pt);
        break;
    case Qt::MiddleButton:
        OnMButtonDown(flags, pt);
        break;
    default:
        break;
    }
    e->accept();
}

void CWnd::mouseReleaseEvent(QMouseEvent* e)
{
    const CPoint pt(e->position().toPoint());
    // On a release, buttons() no longer contains the button that went up, so OnLButtonUp gets no
    // MK_LBUTTON for it.
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    switch (e->button()) {
    case Qt::LeftButton:
        OnLButtonUp(flags, pt);
        break;
    case Qt::RightButton:
        OnRButtonUp(flags, pt);
        break;
    case Qt::MiddleButton:
        OnMButtonUp(flags, pt);
        break;
    default:
        break;
    }
    e->accept();
}

void CWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    const CPoint pt(e->position().toPoint());
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    // Qt sends the double click in place of the second press, so the other buttons are handled as
    // a normal press.
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(flags, pt);
    else
        mousePressEvent(e);
    e->accept();
}

void CWnd::mouseMoveEvent(QMouseEvent* e)
{
    const CPoint pt(e->position().toPoint());
    OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), pt);
    // Further moves do not restart a running timer: the notice comes m_hoverMs after the first
    // move, even if the mouse keeps moving. After it fires, the next move starts it again.
    if (m_hoverMs >= 0 && !(m_hoverTimer && m_hoverTimer->isActive())) {
        if (!m_hoverTimer) {
            m_hoverTimer = std::make_unique<QTimer>();
            m_hoverTimer->setSingleShot(true);
            QObject::connect(m_hoverTimer.get(), &QTimer::timeout, this, [this] {
                const QPoint p = mapFromGlobal(QCursor::pos());
                OnMouseHover(MouseFlags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                             CPoint(p));
            });
        }
        m_hoverTimer->start(std::max(0, m_hoverMs));
    }
}

void CWnd::wheelEvent(QWheelEvent* e)
{
    const CPoint screen(e->globalPosition().toPoint());
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    const QPoint d = e->angleDelta();
    if (d.y() != 0) {
        // An ignored event is offered to the parent widget, so an unhandled wheel can scroll an
        // outer window.
        if (!OnMouseWheel(flags, short(d.y()), screen))
            e->ignore();
        else
            e->accept();
    } else if (d.x() != 0) {
        OnMouseHWheel(flags, short(d.x()), screen);
        e->accept();
    }
}

void CWnd::enterEvent(QEnterEvent* e) { QWidget::enterEvent(e); }

void CWnd::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    // Leaving before the timeout cancels the pending hover notice.
    if (m_hoverTimer)
        m_hoverTimer->stop();
    OnMouseLeave();
}

void CWnd::keyPressEvent(QKeyEvent* e)
{
    const UINT vk = VkFromQtKey(e->key());
    // The base handlers set this flag, so an override that does not want a key passes it on by
    // calling the base.
    m_keyUnhandled = false;
    if (vk)
        OnKeyDown(vk, 1, e->isAutoRepeat() ? 0x4000 : 0);
    const QString text = e->text();
    bool charUnhandled = true;
    if (!text.isEmpty() && text.at(0).isPrint()) {
        // OnKeyDown's answer is set aside while OnChar gives its own. For a letter that OnKeyDown
        // left but OnChar took, true && false gives false and the key is accepted.
        const bool keyUnhandled = m_keyUnhandled;
        m_keyUnhandled = false;
        OnChar(text.at(0).unicode(), 1, 0);
        charUnhandled = m_keyUnhandled;
        m_keyUnhandled = keyUnhandled && charUnhandled;
    } else if (!vk) {
        m_keyUnhandled = true;
    }
    if (m_keyUnhandled)
        QWidget::keyPressEvent(e);
    else
        e->accept();
}

void CWnd::keyReleaseEvent(QKeyEvent* e)
{
    const UINT vk = VkFromQtKey(e->key());
    m_keyUnhandled = false;
    if (vk)
        OnKeyUp(vk, 1, 0);
    if (!vk || m_keyUnhandled)
        QWidget::keyReleaseEvent(e);
}

void CWnd::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    OnSetFocus(nullptr);
}

void CWnd::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    // Null when the focus went to a widget that is not a CWnd, or to none.
    OnKillFocus(qobject_cast<CWnd*>(QApplication::focusWidget()));
}

void CWnd::contextMenuEvent(QContextMenuEvent* e)
{
    OnContextMenu(this, CPoint(e->globalPos()));
    e->accept();
}

// Calls OnClose without WindowProc, so a handler registered for WM_CLOSE does not see this path.
void CWnd::closeEvent(QCloseEvent* e)
{
    // OnClose decides; the default destroys the window (deleted later).
    e->ignore();
    OnClose();
}

void CWnd::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    OnShowWindow(TRUE, 0);
}

void CWnd::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // DestroyWindow hides the window after OnDestroy, so this can arrive when OnDestroy has
    // already run.
    OnShowWindow(FALSE, 0);
}

#include "moc_Wnd.cpp"
