// The print dialog's number fields: formats by mode, ranges, stepping, the typing filter and what
// leaving the field keeps.
#include "print/PrintNumEdit.h"
#include "platform/ScrollBarCodes.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Field {
    Field() : edit(new CPrintNumEdit(&parent))
    {
        edit->setGeometry(10, 10, 120, 24);
        parent.show();
        edit->GetLineEdit()->setFocus();
    }
    QString Text() const { return edit->GetLineEdit()->text(); }
    CWnd parent;
    CPrintNumEdit* edit;
};

TEST(PrintNumEdit, FormatsByModeAndKeepsTheRange)
{
    Field copies;
    copies.edit->SetIntRange(1, 99, 150, 273);
    EXPECT_EQ(copies.Text(), "1"); // a value outside the range becomes the minimum
    EXPECT_EQ(copies.edit->GetIntValue(), 1);

    struct Case {
        int unit; // -1 percent
        double value;
        const char* shown;
    } cases[] = {
        {-1, 12.5, "12.5"}, {-1, 100, "100"}, {-1, 0.1, "0.1"}, {1, 0.005, "0.005"},
        {4, 12, "12.0"},    {2, 1.5, "1.50"}, {3, 2, "2.00"},   {0, 7.24, "7.2"},
    };
    for (const auto& c : cases) {
        Field f;
        if (c.unit < 0)
            f.edit->SetDecimalRange(0.1, 800, c.value, 273);
        else
            f.edit->SetUnitRange(0, 100, c.value, c.unit, 273);
        EXPECT_EQ(f.Text(), c.shown) << c.unit << " " << c.value;
        EXPECT_DOUBLE_EQ(f.edit->GetDecimalValue(), c.value);
    }
    EXPECT_EQ(CPrintNumEdit::TrimTrailingZeros("800.00"), "800");
    EXPECT_EQ(CPrintNumEdit::TrimTrailingZeros("0.50"), "0.5");
}

TEST(PrintNumEdit, SteppingStopsAtTheEnds)
{
    Field scale;
    scale.edit->SetDecimalRange(0.1, 800, 799.8, 273);
    scale.edit->SetStep(0.1);
    for (int i = 0; i < 5; ++i)
        scale.edit->OnMouseWheel(120);
    EXPECT_EQ(scale.Text(), "800");
    scale.edit->ShowPercent(799.95);
    scale.edit->OnMouseWheel(120); // 799.95 + 0.1 is beyond 800: no step
    EXPECT_EQ(scale.Text(), "799.95");
    scale.edit->OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(scale.Text(), "799.85");
    // The real wheel reaches the same steps.
    QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scale.edit->GetLineEdit(), &wheel);
    EXPECT_EQ(scale.Text(), "799.95");

    Field copies;
    copies.edit->SetIntRange(1, 10000, 1);
    copies.edit->OnMouseWheel(-120); // already at the minimum
    EXPECT_EQ(copies.Text(), "1");
    copies.edit->OnVScroll(SB_LINEUP);
    EXPECT_EQ(copies.edit->GetIntValue(), 2);

    Field overlap;
    overlap.edit->SetUnitRange(0, 2, 0.005, 1);
    overlap.edit->SetStepForUnit(1);
    overlap.edit->OnMouseWheel(120);
    EXPECT_EQ(overlap.Text(), "0.006");
}

TEST(PrintNumEdit, TypingFilterAndLeavingTheField)
{
    Field scale;
    scale.edit->SetDecimalRange(0.1, 800, 12, 273);
    scale.edit->GetLineEdit()->end(false);
    QTest::keyClicks(scale.edit->GetLineEdit(), ".5.x-7");
    EXPECT_EQ(scale.Text(), "12.57");                          // the second point, the letter and the minus are refused
    QTest::keyClick(scale.edit->GetLineEdit(), Qt::Key_Right); // swallowed at the end
    EXPECT_EQ(scale.edit->GetLineEdit()->cursorPosition(), 5);
    scale.edit->Commit();
    EXPECT_DOUBLE_EQ(scale.edit->GetDecimalValue(), 12.57);

    Field copies;
    copies.edit->SetIntRange(1, 10000, 1234);
    copies.edit->GetLineEdit()->end(false);
    QTest::keyClick(copies.edit->GetLineEdit(), Qt::Key_5);
    EXPECT_EQ(copies.Text(), "12345");
    copies.edit->Commit(); // above the maximum: the value stays, the text as typed
    EXPECT_EQ(copies.edit->GetIntValue(), 1234);
    EXPECT_EQ(copies.Text(), "12345");
    QTest::keyClick(copies.edit->GetLineEdit(), Qt::Key_6); // the next key validates: lowered to the maximum
    EXPECT_EQ(copies.edit->GetIntValue(), 10000);
    EXPECT_EQ(copies.Text(), "100006");
    copies.edit->GetLineEdit()->setText("42");
    copies.edit->Commit();
    EXPECT_EQ(copies.edit->GetIntValue(), 42);
    // Pasting goes around the filter: refused.
    copies.edit->GetLineEdit()->selectAll();
    QTest::keySequence(copies.edit->GetLineEdit(), QKeySequence::Paste);
    EXPECT_EQ(copies.Text(), "42");
}

} // namespace
