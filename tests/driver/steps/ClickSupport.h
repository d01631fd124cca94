#pragma once
// Mouse input for the click and hover steps: synthetic Qt mouse events delivered to the widget
// under a point, as the window system would, and the drawn buttons of the main window.

#include "frame/MainFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace drive {

// The child of top at pos (top's coordinates), and pos in its coordinates.
inline QWidget* WidgetAt(QWidget* top, QPoint pos, QPoint* local)
{
    QWidget* w = top->childAt(pos);
    if (!w)
        w = top;
    *local = w->mapFrom(top, pos);
    return w;
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A press gives the keyboard focus to a widget that takes it by click, as the window system does.
    if (type == QEvent::MouseButtonPress && (w->focusPolicy() & Qt::ClickFocus))
        w->setFocus(Qt::MouseFocusReason);
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void Hover(QWidget* w, QPoint local)
{
    QEnterEvent enter{QPointF(local), QPointF(local), QPointF(w->mapToGlobal(local))};
    QApplication::sendEvent(w, &enter);
    SendMouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

// Press and release at local in w. Queued, so a press that opens a menu or a modal dialog lets
// the script go on inside that loop.
inline void ClickLater(QWidget* w, QPoint local)
{
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, [guard, local] {
        if (!guard)
            return;
        Hover(guard, local);
        SendMouse(guard, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        if (guard)
            SendMouse(guard, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    });
}

// Whether a click at `local` in `host` reaches host (or a child of it) in the window `top`: the
// window a person looks at, and nothing lying over the point there (the document window of a tab
// behind the current one keeps its panels, shown but covered).
inline bool ReachableIn(QWidget* top, QWidget* host, QPoint local)
{
    if (!host || host->window() != top || !host->isVisible() || !host->rect().contains(local))
        return false;
    QWidget* under = top->childAt(host->mapTo(top, local));
    return under == host || host->isAncestorOf(under);
}

// The shown drawn button of a command in the main window: its host window and centre there.
inline bool FindButton(QWidget* mainWnd, unsigned id, QWidget** host, QPoint* centre)
{
    auto* frame = dynamic_cast<CMainFrame*>(mainWnd);
    if (!frame)
        return false;
    CWnd* wnd = nullptr;
    CRect rc;
    if (!frame->FindDrawButton(id, &wnd, &rc)) {
        // Panels and caption bars of the document windows draw their own buttons: only those of
        // the window in front count.
        for (QWidget* w : mainWnd->findChildren<QWidget*>()) {
            auto* source = dynamic_cast<IDrawButtonSource*>(w);
            if (source && w->isVisible() && source->FindShownButton(id, &wnd, &rc) &&
                ReachableIn(mainWnd, wnd, rc.CenterPoint().ToQt()))
                break;
            wnd = nullptr;
        }
        if (!wnd)
            return false;
    }
    *host = wnd;
    *centre = rc.CenterPoint().ToQt();
    return true;
}

} // namespace drive
