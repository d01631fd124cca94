/*
 * Draws the two marks with the widget's own style and palette; each function saves and restores
 * the painter, so the caller's pen, brush and hints survive.
 */
#include "ui/controls/FocusMarks.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

void DrawKeyboardFocusMark(QPainter& g, const QWidget* w, const QRect& rc)
{
    // Qt keeps this attribute on the top-level window, not on the control.
    if (!w->hasFocus() || !w->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QStyleOptionFocusRect option;
    option.initFrom(w);
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    option.rect = rc.adjusted(2, 2, -2, -2);
    option.backgroundColor = w->palette().color(QPalette::Window);
    g.save();
    w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &g, w);
    g.restore();
}

void DrawDefaultButtonMark(QPainter& g, const QWidget* w, const QRect& rc, qreal radius)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(w->palette().color(QPalette::Highlight), 2));
    g.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on its path, so an inset of 1 keeps it inside rc.
    g.drawRoundedRect(QRectF(rc).adjusted(1, 1, -1, -1), radius, radius);
    g.restore();
}
