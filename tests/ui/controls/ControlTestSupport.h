/*
 * Message handlers append to one vector in order of arrival, and the tests query that vector. The
 * input helpers build Qt events and send them straight to a widget, so its handlers have run when
 * the helper returns. Input for a modal list must be queued with WhenModal before the blocking
 * call, since nothing after that call runs until the list closes.
 */
#pragma once
// A parent window that records the messages its skinned controls send and post, and helpers
// that drive controls with real Qt input events.

#include "platform/Messages.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageRecorder : public CWnd {
public:
    explicit MessageRecorder(std::initializer_list<UINT> messages)
    {
        resize(400, 300);
        // Only the listed messages are recorded; a recorder made with an empty list serves as a
        // plain parent window.
        for (UINT m : messages)
            OnMessage(m, [this, m](WPARAM w, LPARAM l) {
                received.push_back({m, w, l});
                return LRESULT(0);
            });
    }
    int Count(UINT msg) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r.msg == msg;
        return n;
    }
    // Returns null if the message never came. The pointer goes into the vector, so a later message
    // may leave it dangling.
    const RecordedMessage* Last(UINT msg) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->msg == msg)
                return &*it;
        return nullptr;
    }
    std::vector<RecordedMessage> received;
};

namespace ctltest {

inline void Mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF global = w->mapToGlobal(QPointF(local));
    // Qt reports the buttons still held after the event, so a release of the only button carries
    // none. Moves are sent as hovering, not dragging.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint local)
{
    Mouse(w, QEvent::MouseMove, local);
    Mouse(w, QEvent::MouseButtonPress, local);
    Mouse(w, QEvent::MouseButtonRelease, local);
}

inline void Key(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

inline void Wheel(QWidget* w, QPoint local, int delta)
{
    // The delta is passed as the angle, where 120 is one wheel notch and a positive value scrolls
    // up.
    QWheelEvent e(QPointF(local), w->mapToGlobal(QPointF(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Runs fn once the modal loop that starts next is running.
inline void WhenModal(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

} // namespace ctltest
