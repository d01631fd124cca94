// The skin over the real combo box: header rows and delete-mark mode refuse clicks, choices are
// posted as WM_COMBO_SELCHANGED, and a typed value joins the list when the field is left.
#include "ControlTestSupport.h"
#include "tests/common/TestSupport.h"

#include "ui/controls/MyComboBox.h"
#include "ui/controls/SkinControl.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// Sets up the combo box with a header row and three values, and clicks rows of its real popup
// list. Refused clicks are checked by the list staying open and the selection staying put,
// accepted ones by the posted message, which arrives only once events are processed. The editable
// style is tested by sending the box a focus-out event after setting its text.
struct Box {
    MessageRecorder parent{WM_COMBO_SELCHANGED, WM_MYCOMBO_HOTITEM};
    CMyComboBox* box;
    explicit Box(CMyComboBox::Style style) : box(new CMyComboBox(&parent, style))
    {
        box->SetDlgCtrlID(55);
        box->setGeometry(10, 10, 150, 32);
        box->SubclassParts();
        // The row with data -1 is the header that must refuse clicks; the other rows carry their
        // own value.
        box->SetItemData(box->AddString("Recent"), -1);
        box->SetItemData(box->AddString("8"), 8);
        box->SetItemData(box->AddString("10"), 10);
        box->SetItemData(box->AddString("12"), 12);
        parent.show();
    }
    // A click in the open list on row index.
    void ClickRow(int index)
    {
        QAbstractItemView* view = box->GetCombo()->view();
        const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
        // visualRect gives viewport coordinates, so the events go to the viewport and not to the
        // view itself.
        Mouse(view->viewport(), QEvent::MouseButtonPress, at);
        Mouse(view->viewport(), QEvent::MouseButtonRelease, at);
    }
};

} // namespace

TEST(MyComboBox, HeaderRowsAndDeleteMarkModeRefuseClicksAndTheListStaysOpen)
{
    Box b(CMyComboBox::kDropDownList);
    // Starts on row 1, so that a click wrongly accepted on row 0 or 2 would show.
    b.box->SetCurSelRedraw(1);
    b.box->GetCombo()->showPopup();
    ASSERT_TRUE(b.box->IsDroppedDown());
    b.ClickRow(0);
    EXPECT_TRUE(b.box->IsDroppedDown());
    EXPECT_EQ(b.box->GetCurSel(), 1);
    EXPECT_FALSE(b.box->ChooseByUser(0));

    b.box->m_bDeleteMark = 1;
    // Row 2 is an ordinary value, so here only the delete-mark mode can be what refuses it.
    b.ClickRow(2);
    EXPECT_TRUE(b.box->IsDroppedDown());
    EXPECT_EQ(b.box->GetCurSel(), 1);
    b.box->GetCombo()->hidePopup();
    vtest::ProcessEvents();
    EXPECT_EQ(b.parent.Count(WM_COMBO_SELCHANGED), 0);
}

TEST(MyComboBox, ChoicesPostTheControlIdAndKeepTheSelectedText)
{
    Box b(CMyComboBox::kDropDownList);
    b.box->GetCombo()->showPopup();
    b.ClickRow(3);
    vtest::ProcessEvents();
    EXPECT_FALSE(b.box->IsDroppedDown());
    EXPECT_EQ(b.box->GetCurSel(), 3);
    EXPECT_EQ(b.box->m_strSelected, QString("12"));
    ASSERT_EQ(b.parent.Count(WM_COMBO_SELCHANGED), 1);
    EXPECT_EQ(b.parent.Last(WM_COMBO_SELCHANGED)->wParam, WPARAM(55));
    // SetCurSelRedraw selects quietly.
    EXPECT_EQ(b.box->SetCurSelRedraw(2), 2);
    // Index 9 lies beyond the four rows.
    EXPECT_EQ(b.box->SetCurSelRedraw(9), CB_ERR);
    vtest::ProcessEvents();
    EXPECT_EQ(b.parent.Count(WM_COMBO_SELCHANGED), 1);
}

TEST(MyComboBox, TypedValueJoinsTheListUnlessAnItemStartsWithIt)
{
    Box b(CMyComboBox::kDropDown);
    QLineEdit* edit = b.box->GetCombo()->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Sends the focus-out event directly to the combo box, so the test does not depend on which
    // window is really active.
    auto leave = [&](const QString& text) {
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(b.box->GetCombo(), &out);
    };
    leave("14");
    // Four rows plus the typed one make five, and the new value goes to the end, at index 4.
    EXPECT_EQ(b.box->GetCount(), 5);
    EXPECT_EQ(b.box->GetLBText(4), QString("14"));
    leave("1"); // "10" begins with it
    EXPECT_EQ(b.box->GetCount(), 5);
    // Leaving the field empty must not add a blank row.
    leave("");
    EXPECT_EQ(b.box->GetCount(), 5);
}
