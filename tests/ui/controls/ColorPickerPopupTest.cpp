// Colour picker popup as a user drives it: the item hot at opening, arrow keys, Enter, clicks on
// swatches and "Transparency", and clicks outside with and without notification.
#include "ControlTestSupport.h"

#include "ui/controls/ColorPickerPopup.h"

#include <QColorDialog>
#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// What a popup left behind. The starting values of -1 are neither a dialog result nor an item, so
// a drive function that never ran shows up as a failed comparison.
struct Opened {
    int result = -1;
    int hotAtStart = -1;
    COLORREF color = 0;
    int transparent = -1;
};

// Opens a popup, runs the given steps inside its modal loop and copies out the outcome. The steps
// must end the dialog themselves, because DoModal blocks until it closes.
Opened OpenPopup(COLORREF color, int transparent, bool showTransparent, std::function<void(CColorPickerPopup&)> drive,
                 CWnd* notify = nullptr)
{
    CColorPickerPopup popup(nullptr, CRect(100, 100, 130, 120), showTransparent);
    popup.m_crColor = color;
    popup.m_bTransparent = transparent;
    popup.m_pNotifyWnd = notify;
    Opened out;
    // This has to be arranged before DoModal, which does not return in time for it. The hot item
    // is read first, before the steps can move it.
    WhenModal([&] {
        out.hotAtStart = popup.m_nHot;
        drive(popup);
    });
    out.result = int(popup.DoModal());
    out.color = popup.m_crColor;
    out.transparent = popup.m_bTransparent;
    return out;
}

// The point is in the popup's own coordinates. Item 0 has an empty rectangle when the transparency
// row is hidden, so it can be aimed at only when that row is shown.
QPoint Centre(const CColorPickerPopup& p, int item) { return p.GetLayout().HitRect(item).ToQt().center(); }

} // namespace

TEST(ColorPickerPopup, OpensWithTheCurrentColourHotAndBelowTheButton)
{
    struct Case {
        COLORREF color;
        int transparent;
        int hot;
    } cases[] = {{RGB(0, 0, 0), 0, 91}, {RGB(1, 2, 3), 0, 92}, {RGB(255, 0, 0), 1, 0}};
    for (const Case& c : cases) {
        QPoint topLeft;
        const Opened o = OpenPopup(c.color, c.transparent, true, [&](CColorPickerPopup& p) {
            // The position is read while the popup is open, since the popup is gone once OpenPopup
            // returns.
            topLeft = p.pos();
            p.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(o.hotAtStart, c.hot);
        EXPECT_EQ(o.result, IDCANCEL);
        EXPECT_EQ(o.color, c.color); // a cancelled popup leaves the colour alone
        // The button spans (100, 100) to (130, 120), so its bottom left corner is where the popup
        // starts.
        EXPECT_EQ(topLeft, QPoint(100, 120));
    }
}

TEST(ColorPickerPopup, ArrowKeysAndEnterChooseASwatch)
{
    // From black (91): Left to 84, Up twice to 82, Enter.
    const Opened o = OpenPopup(RGB(0, 0, 0), 0, true, [](CColorPickerPopup& p) {
        Key(&p, Qt::Key_Left);
        Key(&p, Qt::Key_Up);
        Key(&p, Qt::Key_Up);
        EXPECT_EQ(p.m_nHot, 82);
        Key(&p, Qt::Key_Return);
    });
    EXPECT_EQ(o.result, IDOK);
    // The second argument is only the fallback for items that are not swatches and plays no part
    // for 82.
    EXPECT_EQ(o.color, ColorPalette::SwatchColor(82, 0));
    EXPECT_EQ(o.transparent, 0);

    // Down from the bottom row reaches "Other Color..."; Space on a swatch chooses it.
    const Opened s = OpenPopup(RGB(255, 0, 0), 0, false, [](CColorPickerPopup& p) {
        // Red starts at item 4, so three steps down pass 5 and 6 and stop at 7, the last of the
        // column.
        for (int i = 0; i < 3; ++i)
            Key(&p, Qt::Key_Down);
        EXPECT_EQ(p.m_nHot, 7);
        Key(&p, Qt::Key_Down);
        EXPECT_EQ(p.m_nHot, 92);
        // Left from 92 lands on 91, the black swatch, which explains the colour expected below.
        Key(&p, Qt::Key_Left);
        Key(&p, Qt::Key_Space, " ");
    });
    EXPECT_EQ(s.result, IDOK);
    EXPECT_EQ(s.color, RGB(0, 0, 0));
}

TEST(ColorPickerPopup, ClickingSwatchesAndTransparency)
{
    const Opened red = OpenPopup(RGB(0, 0, 0), 0, true, [](CColorPickerPopup& p) { Click(&p, Centre(p, 4)); });
    EXPECT_EQ(red.result, IDOK);
    EXPECT_EQ(red.color, RGB(255, 0, 0));

    const Opened clear = OpenPopup(RGB(0, 0, 0), 0, true, [](CColorPickerPopup& p) { Click(&p, Centre(p, 0)); });
    EXPECT_EQ(clear.result, IDOK);
    // The transparency row also sets the colour, to white, besides raising the flag.
    EXPECT_EQ(clear.color, RGB(255, 255, 255));
    EXPECT_EQ(clear.transparent, 1);

    // Escape chooses nothing.
    const Opened esc = OpenPopup(RGB(0, 0, 0), 0, true, [](CColorPickerPopup& p) { Key(&p, Qt::Key_Escape); });
    EXPECT_EQ(esc.result, IDCANCEL);
}

TEST(ColorPickerPopup, ClickOutsideClosesAndTellsTheNotifyWindowOnlyForTheLeftButton)
{
    MessageRecorder notify({WM_COLORPICKER_CLOSED_OUTSIDE});
    QPoint global;
    const Opened left = OpenPopup(
        RGB(0, 0, 0), 0, true,
        [&](CColorPickerPopup& p) {
            // Negative coordinates lie above and to the left of the popup. The screen position is
            // worked out here because the popup must still exist for the mapping.
            global = p.mapToGlobal(QPoint(-40, -30));
            Mouse(&p, QEvent::MouseButtonPress, QPoint(-40, -30));
        },
        &notify);
    EXPECT_EQ(left.result, IDCANCEL);
    ASSERT_EQ(notify.Count(WM_COLORPICKER_CLOSED_OUTSIDE), 1);
    // The notice carries the screen position of the click, x in wParam and y in lParam.
    EXPECT_EQ(int(notify.received[0].wParam), global.x());
    EXPECT_EQ(int(notify.received[0].lParam), global.y());

    const Opened right = OpenPopup(
        RGB(0, 0, 0), 0, true,
        [&](CColorPickerPopup& p) { Mouse(&p, QEvent::MouseButtonPress, QPoint(-40, -30), Qt::RightButton); }, &notify);
    EXPECT_EQ(right.result, IDCANCEL);
    // The recorder serves both openings, so a count that is still 1 means the right button closed
    // the popup without a notice.
    EXPECT_EQ(notify.Count(WM_COLORPICKER_CLOSED_OUTSIDE), 1);
}

TEST(ColorPickerPopup, OtherColorTakesTheColourDialogsAnswer)
{
    // Must be called before the step that opens the colour dialog, as that step blocks. The zero
    // timer then fires inside the dialog's own event loop and answers it.
    auto answerDialog = [](bool accept) {
        QTimer::singleShot(0, [accept] {
            // The test holds no pointer to the dialog, so it looks for a visible one among the
            // top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QColorDialog*>(w); dialog && dialog->isVisible()) {
                    // The colour is set even when the dialog is then rejected, so the cancelled
                    // case shows that a picked colour is dropped.
                    dialog->setCurrentColor(QColor(10, 20, 30));
                    accept ? dialog->accept() : dialog->reject();
                }
        });
    };
    const Opened chosen = OpenPopup(RGB(0, 0, 0), 1, true, [&](CColorPickerPopup& p) {
        Key(&p, Qt::Key_Left); // from "Transparency" to "Other Color..."
        answerDialog(true);
        Key(&p, Qt::Key_Return);
    });
    EXPECT_EQ(chosen.result, IDOK);
    EXPECT_EQ(chosen.color, RGB(10, 20, 30));
    // The popup opened with transparency on, and choosing a colour turns it off.
    EXPECT_EQ(chosen.transparent, 0);

    const Opened cancelled = OpenPopup(RGB(0, 0, 0), 0, true, [&](CColorPickerPopup& p) {
        answerDialog(false);
        p.ChooseItem(ColorPalette::kOtherItem);
    });
    // Rejecting the colour dialog closes the popup as well, with the cancel result and the old
    // colour.
    EXPECT_EQ(cancelled.result, IDCANCEL);
    EXPECT_EQ(cancelled.color, RGB(0, 0, 0));
}
