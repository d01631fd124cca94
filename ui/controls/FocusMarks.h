#pragma once
// The keyboard marks of drawn controls, drawn as the desktop style draws them on its own
// controls: the focus rectangle of the control that has keyboard focus, and the frame of the
// button that Enter presses.

#include <QRect>

class QPainter;
class QWidget;

// The style's focus rectangle inside rc while w has focus and its window was reached by keyboard
// (Tab, Shift+Tab), as the style's own buttons show it.
void DrawKeyboardFocusMark(QPainter& g, const QWidget* w, const QRect& rc);
// A two-pixel frame in the desktop's highlight colour along rc, with the given corner radius.
void DrawDefaultButtonMark(QPainter& g, const QWidget* w, const QRect& rc, qreal radius);
