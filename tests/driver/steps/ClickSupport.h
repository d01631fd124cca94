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

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // A press gives the keyboard focus to a widget that takes it by click, as the window system does.
    if (type == QEvent::MouseButtonPress && (w->focusPolicy() & Qt::ClickFocus))
        w->setFocus(Qt::MouseFocusReason);
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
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

// The shown drawn button of a command: its host window and centre there.
inline bool FindButton(QWidget* mainWnd, unsigned id, QWidget** host, QPoint* centre)
{
    auto* frame = dynamic_cast<CMainFrame*>(mainWnd);
    if (!frame)
        return false;
    CWnd* wnd = nullptr;
    CRect rc;
    if (!frame->FindDrawButton(id, &wnd, &rc)) {
        // Panels and caption bars of the document windows draw their own buttons.
        for (QWidget* w : mainWnd->findChildren<QWidget*>()) {
            auto* source = dynamic_cast<IDrawButtonSource*>(w);
            if (source && w->isVisible() && source->FindShownButton(id, &wnd, &rc))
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
