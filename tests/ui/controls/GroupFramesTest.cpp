// Rounded group frames around an edit and its buttons: white inside, grey outline, the accent
// colour while the edit has the focus; the owner repaints the frame when the focus comes and goes;
// the frame follows the controls it surrounds and takes the edit's own border away.

#include "ui/controls/GroupFrames.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Owner : public QWidget {
public:
    CGroupFrames frames{this};
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter p(this);
        frames.Paint(p, QColor(240, 240, 240));
    }
};

TEST(GroupFrames, OutlineShowsTheFocusAndSurroundsTheGroup)
{
    Owner owner;
    owner.resize(300, 100);
    auto* edit = new QLineEdit(&owner);
    edit->setGeometry(20, 30, 100, 20);
    auto* button = new QPushButton(&owner);
    button->setGeometry(122, 30, 16, 20);
    auto* other = new QLineEdit(&owner);
    other->setGeometry(20, 70, 100, 20);
    owner.frames.Add(edit, button, edit);
    EXPECT_FALSE(edit->hasFrame()) << "the group frame is the edit's border";
    EXPECT_EQ(CGroupFrames::FrameRect(edit, button), QRect(18, 28, 122, 24));
    owner.show();
    owner.activateWindow();
    QApplication::setActiveWindow(&owner);

    const auto outline = [&] {
        QImage shot = owner.grab().toImage();
        return shot.pixelColor(70, 28); // the top edge of the frame, above the edit
    };
    other->setFocus();
    QApplication::processEvents();
    const QColor grey = outline();
    EXPECT_LT(std::abs(grey.red() - grey.blue()), 12) << "grey while another box has the focus";
    const int before = owner.paints;
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_GT(owner.paints, before) << "the owner repaints when the focus comes";
    EXPECT_TRUE(owner.frames.IsFocusShown(edit));
    const QColor accent = outline();
    EXPECT_GT(accent.blue(), accent.green() + 40) << "the accent colour while the edit has the focus";
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(owner.frames.IsFocusShown(edit));
    // A hidden group draws nothing.
    edit->hide();
    QImage shot = owner.grab().toImage();
    EXPECT_EQ(shot.pixelColor(70, 28), owner.palette().color(QPalette::Window));
}

} // namespace
