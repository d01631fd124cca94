// The number field as a user meets it: typing, pasting, locale commas, huge numbers, limits,
// rounding on focus loss and the range message.
#include "ControlTestSupport.h"
#include "tests/common/TestSupport.h"

#include "platform/MessageBox.h"
#include "ui/controls/NumberEdit.h"

#include <QTest>
#include <climits>
#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// The recording parent is declared before edit because members are initialised in that order and
// edit's constructor takes the parent's address.
struct Field {
    MessageRecorder parent{WM_COMMAND};
    CBrxEdtNumberEdit* edit = new CBrxEdtNumberEdit(&parent);
    explicit Field(int mode)
    {
        // The change-notice test looks for this id in the low word of wParam.
        edit->SetDlgCtrlID(77);
        edit->SetMode(mode);
        edit->setGeometry(10, 10, 120, 24);
        parent.show();
    }
    QString Text() const { return edit->GetLineEdit()->text(); }
    // One key event per character, so each passes the typing filter; Paste inserts the whole
    // string without key events and leaves it to the clean-up.
    void Type(const QString& keys) { QTest::keyClicks(edit->GetLineEdit(), keys); }
    void Paste(const QString& text) { edit->GetLineEdit()->insert(text); }
};

} // namespace

TEST(NumberEdit, IntegerFieldTakesDigitsOnly)
{
    Field f(NumberText::kInteger);
    f.Type("1a2b3");
    EXPECT_EQ(f.Text(), QString("123"));
    f.edit->GetLineEdit()->clear();
    // Typing drops each letter and goes on, while pasted text is cut at the first bad character,
    // so the 3 is lost here.
    f.Paste("12a3");
    EXPECT_EQ(f.Text(), QString("12"));
    f.edit->GetLineEdit()->clear();
    // The point ends an integer: 3.75 is cut to 3, not rounded to 4.
    f.Paste("3.75");
    EXPECT_EQ(f.Text(), QString("3"));
    EXPECT_EQ(f.edit->GetIntValue(), 3);
    f.edit->GetLineEdit()->setText("99999999999999999");
    EXPECT_EQ(f.edit->GetIntValue(), INT_MAX);
}

TEST(NumberEdit, DecimalFieldReadsCommaOrPointAndCutsAtASecondSeparator)
{
    Field f(NumberText::kDecimal);
    f.Type("1,5");
    EXPECT_EQ(f.Text(), QString("1,5"));
    EXPECT_FLOAT_EQ(f.edit->GetValue(), 1.5f);
    f.edit->GetLineEdit()->clear();
    // The first separator is kept and the second ends the number.
    f.Paste("2.5.7");
    EXPECT_EQ(f.Text(), QString("2.5"));
    f.edit->GetLineEdit()->clear();
    f.Paste("12a3"); // a pasted letter is taken as the separator
    EXPECT_EQ(f.Text(), QString("12a3"));
    EXPECT_FLOAT_EQ(f.edit->GetValue(), 12.3f);
}

TEST(NumberEdit, SetValueFormatsRoundsAndHonoursTheLimits)
{
    Field f(NumberText::kDecimal);
    // SetValue returns 1 when it takes the value and 0 when it refuses it, in which case the text
    // stays as it was.
    EXPECT_EQ(f.edit->SetValue(1.5), 1);
    EXPECT_EQ(f.Text(), QString("1.5"));
    f.edit->SetValue(2.0);
    EXPECT_EQ(f.Text(), QString("2"));
    f.edit->SetValue(0.125);
    EXPECT_EQ(f.Text(), QString("0.13"));
    f.edit->SetRange(0, 100);
    // An excess this small is accepted and shown as 100; 100.1 is refused.
    EXPECT_EQ(f.edit->SetValue(100.0000004), 1);
    EXPECT_EQ(f.Text(), QString("100"));
    EXPECT_EQ(f.edit->SetValue(100.1), 0);
    EXPECT_EQ(f.Text(), QString("100"));
    f.edit->SetUnit(u'%');
    f.edit->SetValue(12.5);
    EXPECT_EQ(f.Text(), QString("12.5%"));
    EXPECT_FLOAT_EQ(f.edit->GetValue(), 12.5f);

    // Leaving the field rounds and clamps.
    f.edit->GetLineEdit()->setText("250,456");
    f.edit->CommitText();
    EXPECT_EQ(f.Text(), QString("100%"));
    f.edit->GetLineEdit()->setText("-3");
    f.edit->CommitText();
    EXPECT_EQ(f.Text(), QString("0%"));
}

TEST(NumberEdit, LeavingAnIntegerFieldOutsideItsLimitsExplainsAndRestores)
{
    Field f(NumberText::kInteger);
    f.edit->SetIntRange(1, 1000);
    EXPECT_EQ(f.edit->SetIntValue(50), 1);
    // Refused, so 50 stays the value that a failed commit goes back to.
    EXPECT_EQ(f.edit->SetIntValue(5000), 0);
    QString shown;
    UINT type = 0;
    // The responder answers in place of a real box, which would block the test. It holds
    // references to locals and is therefore removed once the commit is done.
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT t) {
        shown = text;
        type = t;
        return IDOK;
    });
    f.edit->GetLineEdit()->setText("0");
    f.edit->CommitText();
    SetMessageBoxResponder({});
    EXPECT_EQ(shown, QString("The value must be between 1 and 1000."));
    EXPECT_EQ(type & MB_ICONMASK, MB_ICONSTOP);
    // Back to the last good value, not to the nearest limit, 1.
    EXPECT_EQ(f.Text(), QString("50"));

    f.edit->GetLineEdit()->setText("700");
    f.edit->CommitText();
    EXPECT_EQ(f.edit->GetIntValue(), 700);
}

TEST(NumberEdit, ChangesReachTheParentUnlessTheFieldRewroteItsText)
{
    Field f(NumberText::kInteger);
    auto changes = [&] {
        int n = 0;
        for (const auto& r : f.parent.received)
            n += r.msg == WM_COMMAND && HIWORD(r.wParam) == EN_CHANGE && LOWORD(r.wParam) == 77;
        return n;
    };
    f.Paste("42");
    EXPECT_EQ(changes(), 1);
    // The text becomes "42x" and the field cuts it back to "42"; neither step may add a notice.
    f.Paste("x");
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(f.Text(), QString("42"));
}
