#pragma once
// A scroll bar painted in bands of a few dozen rows. Qt's raster engine hands a fill or line
// spanning about a hundred rows or more to its paint thread pool and waits for the pool; a tall
// scroll bar repainted on every scroll step then keeps the user-interface thread waiting whenever
// the processors are busy (as they are while pages render). In bands, every fill stays on the
// painting thread.

#include <QColor>
#include <QImage>
#include <QScrollBar>
#include <QStyle>

#include <array>
#include <vector>

class QPainter;
class QStyleOptionSlider;

class CBandedScrollBar : public QScrollBar {
public:
    // Rows per band: below the raster engine's threshold for splitting a fill.
    static constexpr int kBandRows = 64;

    explicit CBandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Fills `area` (nothing when it is not valid) kBandRows rows at a time, for other painting
    // that must not wait for the thread pool either.
    static void FillInBands(QPainter& painter, const QRect& area, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What decides a band's pixels: the band, the style and its options, and each part of the bar
    // that reaches into the band.
    struct BandKey {
        QRect band;
        qreal ratio = 0;
        const QStyle* style = nullptr;
        qint64 palette = 0;
        int state = 0;
        int active = 0;
        int direction = 0;
        QRect bar;
        std::array<QRect, 8> parts;
        bool operator==(const BandKey&) const = default;
    };
    struct Band {
        BandKey key;
        QImage picture;
    };
    BandKey KeyOf(const QStyleOptionSlider& opt, const QRect& band, qreal ratio) const;

    // The part of the bar under the button while it is held (an arrow, the groove, the slider).
    QStyle::SubControl pressed_ = QStyle::SC_None;
    std::vector<Band> bands_; // by band number from the top
};
