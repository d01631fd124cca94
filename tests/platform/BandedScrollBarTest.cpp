// The banded scroll bar looks exactly like Qt's own, tall or wide, at either end and in the middle,
// enabled or not, with its slider held.
#include "platform/BandedScrollBar.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

QImage Picture(QScrollBar& bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image);
    return image;
}

// Empty when the pictures are equal; else where they first differ and how many pixels do.
std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ, first at %2,%3: %4 against %5")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(a.pixel(first), 8, 16)
        .arg(b.pixel(first), 8, 16)
        .toStdString();
}

void Configure(QScrollBar& bar, QSize size, int value, bool enabled)
{
    bar.resize(size);
    bar.setRange(0, 10000);
    bar.setPageStep(800);
    bar.setValue(value);
    bar.setEnabled(enabled);
}

} // namespace

TEST(BandedScrollBar, PaintsWhatQtsOwnScrollBarPaints)
{
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value;
        bool enabled;
    } cases[] = {
        {Qt::Vertical, {16, 900}, 0, true},       {Qt::Vertical, {16, 900}, 5000, true},
        {Qt::Vertical, {16, 901}, 10000, true},   {Qt::Vertical, {16, 300}, 2000, false},
        {Qt::Horizontal, {1200, 16}, 7000, true}, {Qt::Vertical, {16, 40}, 100, true},
    };
    for (const Case& c : cases) {
        QScrollBar qt(c.orientation);
        CBandedScrollBar banded(c.orientation);
        Configure(qt, c.size, c.value, c.enabled);
        Configure(banded, c.size, c.value, c.enabled);
        EXPECT_EQ(Difference(Picture(banded), Picture(qt)), "")
            << c.size.width() << "x" << c.size.height() << " at " << c.value;
    }
}

TEST(BandedScrollBar, HeldSliderLooksAsQtDrawsIt)
{
    QScrollBar qt(Qt::Vertical);
    CBandedScrollBar banded(Qt::Vertical);
    Configure(qt, {16, 600}, 3000, true);
    Configure(banded, {16, 600}, 3000, true);
    QStyleOptionSlider opt;
    opt.initFrom(&banded);
    opt.orientation = Qt::Vertical;
    opt.minimum = 0;
    opt.maximum = 10000;
    opt.pageStep = 800;
    opt.sliderPosition = opt.sliderValue = 3000;
    const QPoint onSlider =
        banded.style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &banded).center();
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&qt), static_cast<QScrollBar*>(&banded)}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(onSlider), bar->mapToGlobal(QPointF(onSlider)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
    }
    ASSERT_TRUE(banded.isSliderDown());
    EXPECT_EQ(Difference(Picture(banded), Picture(qt)), "");
}

// The bands' pictures are kept from paint to paint: a bar paged through, its tall slider moved by a
// few lines, sent to either end, given another range, size or palette, disabled and enabled again,
// looks at every step as Qt's own bar freshly painted.
TEST(BandedScrollBar, KeptBandsFollowEveryChange)
{
    QScrollBar qt(Qt::Vertical);
    CBandedScrollBar banded(Qt::Vertical);
    Configure(qt, {16, 900}, 0, true);
    Configure(banded, {16, 900}, 0, true);
    Picture(banded);
    const auto pageDown = [](QScrollBar& bar) { bar.setValue(bar.value() + bar.pageStep()); };
    const struct {
        const char* what;
        std::function<void(QScrollBar&)> apply;
    } steps[] = {
        {"a page down", pageDown},
        {"another page down", pageDown},
        {"a line down", [](QScrollBar& bar) { bar.setValue(bar.value() + 1); }},
        {"to the end", [](QScrollBar& bar) { bar.setValue(bar.maximum()); }},
        {"back to the top", [](QScrollBar& bar) { bar.setValue(0); }},
        {"a shorter range", [](QScrollBar& bar) { bar.setRange(0, 1500); }},
        // A tall slider moved less than a band: the bands inside it both times hold its middle.
        {"a few lines down", [](QScrollBar& bar) { bar.setValue(bar.value() + 25); }},
        {"a page down in it", pageDown},
        {"disabled", [](QScrollBar& bar) { bar.setEnabled(false); }},
        {"enabled", [](QScrollBar& bar) { bar.setEnabled(true); }},
        {"taller", [](QScrollBar& bar) { bar.resize(16, 1000); }},
        {"wider", [](QScrollBar& bar) { bar.resize(20, 1000); }},
        {"another palette", [](QScrollBar& bar) { bar.setPalette(QPalette(QColor(200, 60, 60))); }},
        {"no range", [](QScrollBar& bar) { bar.setRange(0, 0); }},
    };
    for (const auto& step : steps) {
        step.apply(qt);
        step.apply(banded);
        EXPECT_EQ(Difference(Picture(banded), Picture(qt)), "") << step.what;
    }
}
