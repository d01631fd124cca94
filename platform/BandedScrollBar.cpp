#include "platform/BandedScrollBar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

CBandedScrollBar::CBandedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void CBandedScrollBar::FillInBands(QPainter& painter, const QRect& area, const QColor& colour)
{
    if (!area.isValid())
        return;
    for (int top = area.top(); top <= area.bottom(); top += kBandRows)
        painter.fillRect(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top), colour);
}

void CBandedScrollBar::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    pressed_ = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, event->position().toPoint(), this);
    QScrollBar::mousePressEvent(event);
    update();
}

void CBandedScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = QStyle::SC_None;
    QScrollBar::mouseReleaseEvent(event);
    update();
}

void CBandedScrollBar::paintEvent(QPaintEvent* event)
{
    // The same options as Qt's own scroll bar paints with: the held part sunken, else the part
    // under the pointer raised.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    if (pressed_ != QStyle::SC_None) {
        opt.activeSubControls = pressed_;
        opt.state |= QStyle::State_Sunken;
    } else if (underMouse()) {
        opt.activeSubControls =
            style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, mapFromGlobal(QCursor::pos()), this);
    }
    // Each band is drawn into a picture of its own height: the style may set its own clip, but
    // it cannot draw past the picture's edges. The bands are then laid over the background Qt has
    // already painted, as the style's strokes would have been.
    const QRect area = event->rect().intersected(rect());
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
        const int rows = std::min(kBandRows, area.bottom() + 1 - top);
        const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(rows * ratio)));
        if (band_.size() != pixels)
            band_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        band_.setDevicePixelRatio(ratio);
        band_.fill(Qt::transparent);
        {
            QPainter p(&band_);
            p.translate(0, -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
        }
        painter.drawImage(QPoint(0, top), band_);
    }
}
