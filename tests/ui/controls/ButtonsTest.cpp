// Skinned buttons and check controls: clicks reach the parent, toggle groups, exclusive and
// independent check marks, cancelled presses, keyboard clicks and the disabled look.
#include "ControlTestSupport.h"
#include "tests/common/TestSupport.h"

#include "ui/controls/CheckBox.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconButton.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// Counts the click notices from one control since the recorder was made. The total is never reset,
// so the tests compare running totals. The low word of wParam holds the control's id and the high
// word the notification code.
int Clicks(const MessageRecorder& parent, int id)
{
    int n = 0;
    for (const auto& r : parent.received)
        n += r.msg == WM_COMMAND && LOWORD(r.wParam) == id && HIWORD(r.wParam) == BN_CLICKED;
    return n;
}

// Creates a control as a child of the recorder, with the id that its notices will carry. Callers
// do not delete it, except where a test needs a control to disappear.
template <class T> T* Make(MessageRecorder& parent, int id, QRect geometry = QRect(10, 10, 120, 28))
{
    auto* b = new T(&parent);
    b->SetDlgCtrlID(id);
    b->setGeometry(geometry);
    b->SetWindowText(QString("Button %1").arg(id));
    return b;
}

} // namespace

TEST(SkinButtons, ClickAndEnterReachTheParentButNotWhenDisabledOrReleasedOutside)
{
    MessageRecorder parent({WM_COMMAND});
    auto* b = Make<CBrxEdtHoverButton>(parent, 1);
    parent.show();
    Click(b, QPoint(10, 10));
    EXPECT_EQ(Clicks(parent, 1), 1);
    Key(b, Qt::Key_Return);
    EXPECT_EQ(Clicks(parent, 1), 2);
    Mouse(b, QEvent::MouseButtonPress, QPoint(10, 10));
    // The button is 120 wide, so x = 300 is outside it and the press ends without a click.
    Mouse(b, QEvent::MouseButtonRelease, QPoint(300, 10));
    EXPECT_EQ(Clicks(parent, 1), 2);
    b->EnableWindow(FALSE);
    // A click made from code is refused as well while the button is disabled.
    b->Click();
    EXPECT_EQ(Clicks(parent, 1), 2);
}

TEST(SkinButtons, DisabledHoverButtonPaintsTheDisabledColoursWhateverTheHover)
{
    MessageRecorder parent({});
    auto* b = Make<CBrxEdtHoverButton>(parent, 1, QRect(0, 0, 80, 30));
    b->SetBkColors(RGB(10, 20, 200), RGB(200, 10, 10), RGB(120, 120, 120));
    b->SetTextColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(60, 60, 60));
    // The caption is cleared so that the middle pixel shows the background and not a letter.
    b->SetWindowText(QString());
    parent.show();
    Mouse(b, QEvent::MouseMove, QPoint(5, 5));
    // The first picture must be taken after the hover has registered, or it would show the normal
    // colour (10, 20, 200) in place of the hover colour.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->IsHovered(); }, 2000));
    const QImage enabled = b->grab().toImage();
    b->EnableWindow(FALSE);
    const QImage disabled = b->grab().toImage();
    // The pointer has not left the button, so this shows that the disabled colour wins over the
    // hover colour.
    EXPECT_EQ(QColor(disabled.pixel(40, 15)), QColor(120, 120, 120));
    EXPECT_EQ(QColor(enabled.pixel(40, 15)), QColor(200, 10, 10));
}

TEST(SkinButtons, IconButtonToggleGroupChecksOneAndAClickOutsideTheModeChangesNothing)
{
    MessageRecorder parent({WM_COMMAND});
    CBrxEdtIconButton* group[3];
    for (int i = 0; i < 3; ++i) {
        group[i] = Make<CBrxEdtIconButton>(parent, 10 + i, QRect(10 + 40 * i, 10, 36, 28));
        // Clicks set the check mark only in this mode; the plain button at the end of the test
        // lacks it.
        group[i]->m_bToggleGroup = 1;
    }
    // Every button gets the whole group, itself included, so whichever is clicked can clear the
    // others. Being in its own list must not make a button clear its own mark.
    for (auto* a : group)
        for (auto* b : group)
            a->AddToGroup(b);
    group[0]->SetCheck(1);
    parent.show();
    Click(group[2], QPoint(5, 5));
    EXPECT_EQ(group[0]->GetCheck(), 0);
    EXPECT_EQ(group[2]->GetCheck(), 1);
    Click(group[2], QPoint(5, 5)); // a second click keeps it checked
    EXPECT_EQ(group[2]->GetCheck(), 1);
    // Both clicks are reported, though the second changed no state.
    EXPECT_EQ(Clicks(parent, 12), 2);

    auto* plain = Make<CBrxEdtIconButton>(parent, 20, QRect(200, 10, 36, 28));
    Click(plain, QPoint(5, 5));
    EXPECT_EQ(plain->GetCheck(), 0);
}

TEST(SkinButtons, IconButtonWithoutAnIconFileKeepsItsPictures)
{
    MessageRecorder parent({});
    auto* b = Make<CBrxEdtIconButton>(parent, 1);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    b->SetImage(CBrxEdtIconButton::kNormal, red);
    // A failed load returns false and must leave the picture set above in place.
    EXPECT_FALSE(b->LoadIcon("/no/such/icon.pdf", 16, 16));
    EXPECT_FALSE(b->GetImage(CBrxEdtIconButton::kNormal).isNull());
}

// The class names run against the usual meaning: CBrxEdtCheckBox is the round mark that excludes
// its group, and CBrxEdtRadioButton is the square one that toggles by itself.
TEST(CheckControls, RoundMarkIsExclusiveSquareMarkToggles)
{
    MessageRecorder parent({WM_COMMAND});
    auto* a = Make<CBrxEdtCheckBox>(parent, 1, QRect(10, 10, 100, 20));
    auto* b = Make<CBrxEdtCheckBox>(parent, 2, QRect(10, 40, 100, 20));
    a->AddToGroup(b);
    b->AddToGroup(a);
    // Adding a control to itself or adding null has to be harmless; a control that treated itself
    // as a partner would clear the mark it had just set.
    a->AddToGroup(a);
    a->AddToGroup(nullptr);
    parent.show();
    Click(a, QPoint(5, 5));
    EXPECT_EQ(a->GetCheck(), 1);
    Click(a, QPoint(5, 5)); // a click never unchecks the round mark
    EXPECT_EQ(a->GetCheck(), 1);
    Click(b, QPoint(5, 5));
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(Clicks(parent, 2), 1);

    auto* square = Make<CBrxEdtRadioButton>(parent, 3, QRect(10, 70, 100, 20));
    Click(square, QPoint(5, 5));
    EXPECT_EQ(square->GetCheck(), 1);
    Click(square, QPoint(5, 5));
    EXPECT_EQ(square->GetCheck(), 0);
    // Space acts like a click and toggles the mark from 0 back to 1.
    Key(square, Qt::Key_Space, " ");
    EXPECT_EQ(square->GetCheck(), 1);
}

TEST(CheckControls, LeavingBetweenPressAndReleaseCancelsAndSetCheckOnACheckedMarkLeavesTheGroup)
{
    MessageRecorder parent({});
    auto* a = Make<CBrxEdtCheckBox>(parent, 1, QRect(10, 10, 100, 20));
    auto* b = Make<CBrxEdtCheckBox>(parent, 2, QRect(10, 40, 100, 20));
    // The link runs one way: a clears b, but b knows nothing of a.
    a->AddToGroup(b);
    parent.show();
    Mouse(a, QEvent::MouseButtonPress, QPoint(5, 5));
    QEvent leave(QEvent::Leave);
    // The event is sent and not posted, so it is handled before the release arrives.
    QApplication::sendEvent(a, &leave);
    // The release is inside the control, so only the leave in between can have cancelled the
    // click.
    Mouse(a, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(a->GetCheck(), 0);

    a->SetCheck(1);
    b->SetCheck(1); // b is not grouped with a: a keeps its mark
    a->SetCheck(1); // unchanged: the group is not touched
    // Both marks are set at this point. Had the repeated call on a gone through its group, b would
    // be 0.
    EXPECT_EQ(b->GetCheck(), 1);
}

TEST(CheckControls, ADestroyedPartnerDropsOutOfEveryKindOfGroup)
{
    MessageRecorder parent({});
    auto* a = Make<CBrxEdtCheckBox>(parent, 1, QRect(10, 10, 100, 20));
    auto* gone = Make<CBrxEdtCheckBox>(parent, 2, QRect(10, 40, 100, 20));
    auto* c = Make<CBrxEdtCheckBox>(parent, 3, QRect(10, 70, 100, 20));
    a->AddToGroup(gone);
    a->AddToGroup(c);
    c->SetCheck(1);
    // The deleted control is still listed with a at this moment. The later SetCheck on a goes
    // through that list, so an entry left behind would mean a call on freed memory.
    delete gone;
    a->AddToGroup(c); // a second add is harmless
    a->SetCheck(1);
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(c->GetCheck(), 0);

    auto* icon = Make<CBrxEdtIconButton>(parent, 10, QRect(200, 10, 36, 28));
    auto* iconGone = Make<CBrxEdtIconButton>(parent, 11, QRect(240, 10, 36, 28));
    auto* iconOther = Make<CBrxEdtIconButton>(parent, 12, QRect(280, 10, 36, 28));
    for (auto* b : {icon, iconGone, iconOther})
        b->m_bToggleGroup = 1;
    icon->AddToGroup(iconGone);
    icon->AddToGroup(iconOther);
    // Only icon holds the list, so this mark is set without touching icon; the click below then
    // has something to clear.
    iconOther->SetCheck(1);
    delete iconGone;
    parent.show();
    // Here the group is gone through by way of a click, where the check marks above used SetCheck.
    Click(icon, QPoint(5, 5));
    EXPECT_EQ(icon->GetCheck(), 1);
    EXPECT_EQ(iconOther->GetCheck(), 0);
}

TEST(CheckControls, OptionButtonChecksItselfAndUnchecksItsGroup)
{
    MessageRecorder parent({});
    auto* a = Make<CBrxEdtOptionButton>(parent, 1, QRect(10, 10, 80, 60));
    auto* b = Make<CBrxEdtOptionButton>(parent, 2, QRect(100, 10, 80, 60));
    a->AddToGroup(b);
    b->AddToGroup(a);
    parent.show();
    Click(a, QPoint(5, 5));
    Click(b, QPoint(5, 5));
    // The second click on b must leave it checked, since an option button does not toggle.
    Click(b, QPoint(5, 5));
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(b->GetCheck(), 1);
}

TEST(ColorSwatch, NoColourAndMultiColourPictures)
{
    MessageRecorder parent({});
    auto* none = Make<CBrxEdtColorButton>(parent, 1, QRect(0, 0, 40, 40));
    none->m_crColor = CBrxEdtColorButton::kNoColor;
    auto* multi = Make<CBrxEdtColorButton>(parent, 2, QRect(50, 0, 40, 40));
    multi->m_bMultiColor = 1;
    // Black would give a uniform swatch, so differing pixels can come only from the multicolour
    // flag.
    multi->m_crColor = RGB(0, 0, 0);
    auto* plain = Make<CBrxEdtColorButton>(parent, 3, QRect(100, 0, 40, 40));
    plain->m_crColor = RGB(0, 0, 255);
    parent.show();
    const QImage n = none->grab().toImage(), m = multi->grab().toImage(), p = plain->grab().toImage();
    // The red diagonal crosses the middle of the empty swatch.
    EXPECT_GT(QColor(n.pixel(20, 20)).red(), 150);
    // Strong red with little green rules out both a white ground, where green is high, and a black
    // line, where red is low.
    EXPECT_LT(QColor(n.pixel(20, 20)).green(), 100);
    // Four different gradient quadrants, whatever the colour.
    EXPECT_NE(m.pixel(10, 10), m.pixel(30, 30));
    // The quadrants are compared in diagonal pairs, sampled near the middle of each.
    EXPECT_NE(m.pixel(30, 10), m.pixel(10, 30));
    EXPECT_EQ(QColor(p.pixel(20, 20)), QColor(0, 0, 255));
}
