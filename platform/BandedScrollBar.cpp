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
    // already painted, as the style's strokes would have been. Bands start at multiples of
    // kBandRows, so a partial repaint meets the pictures a whole one made.
    const QRect area = event->rect().intersected(rect());
    if (area.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // A style that fades its bar in and out draws by the clock: nothing is kept.
    const bool keep = !style()->styleHint(QStyle::SH_ScrollBar_Transient, &opt, this);
    const int bandCount = (height() + kBandRows - 1) / kBandRows;
    if (int(bands_.size()) != bandCount)
        bands_.assign(size_t(bandCount), Band{});
    QPainter painter(this);
    for (int index = area.top() / kBandRows; index * kBandRows <= area.bottom(); ++index) {
        const int top = index * kBandRows;
        const QRect bandRect(0, top, width(), std::min(kBandRows, height() - top));
        Band& band = bands_[size_t(index)];
        const BandKey key = KeyOf(opt, bandRect, ratio);
        if (!keep || band.picture.isNull() || !(band.key == key)) {
            const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(bandRect.height() * ratio)));
            if (band.picture.size() != pixels)
                band.picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            band.picture.setDevicePixelRatio(ratio);
            band.picture.fill(Qt::transparent);
            QPainter p(&band.picture);
            p.translate(0, -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
            band.key = key;
        }
        painter.drawImage(QPoint(0, top), band.picture);
    }
}

CBandedScrollBar::BandKey CBandedScrollBar::KeyOf(const QStyleOptionSlider& opt, const QRect& band, qreal ratio) const
{
    BandKey key;
    key.band = band;
    key.ratio = ratio;
    key.style = style();
    key.palette = opt.palette.cacheKey();
    key.state = int(opt.state);
    key.active = int(opt.activeSubControls);
    key.direction = int(opt.direction);
    key.bar = opt.rect;
    static constexpr QStyle::SubControl kParts[] = {
        QStyle::SC_ScrollBarGroove,  QStyle::SC_ScrollBarSlider,  QStyle::SC_ScrollBarAddLine,
        QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarFirst,   QStyle::SC_ScrollBarLast,
        QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage,
    };
    static_assert(std::size(kParts) == std::tuple_size_v<decltype(key.parts)>);
    for (size_t i = 0; i < std::size(kParts); ++i) {
        const QRect part = style()->subControlRect(QStyle::CC_ScrollBar, &opt, kParts[i], this);
        if (!part.intersects(band))
            continue;
        // A part is drawn over its whole rectangle (a gradient, a rounded end): all of it counts.
        // The page areas either side of the slider are plain or patterned fills tied to the
        // painter, not to the area: only what of them lies in the band counts, so the slider's
        // move leaves the bands it does not reach as they were.
        const bool pageArea = kParts[i] == QStyle::SC_ScrollBarAddPage || kParts[i] == QStyle::SC_ScrollBarSubPage;
        key.parts[i] = pageArea ? part.intersected(band) : part;
    }
    return key;
}
