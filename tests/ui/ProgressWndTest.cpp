// The progress popup: percent and title, the status line that never shrinks, cancel by Esc only
// when allowed and by the cancel button only while modal, and the notice to the parent.

#include "ui/ProgressWnd.h"
#include "platform/WinApp.h"
#include "tests/common/TestSupport.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Parent : public CWnd {
public:
    Parent()
    {
        resize(600, 400);
        OnMessage(WM_USER + 1340, [this](WPARAM, LPARAM) -> LRESULT {
            ++cancelNotices;
            return 0;
        });
    }
    int cancelNotices = 0;
};

TEST(ProgressWnd, PercentTable)
{
    struct Case {
        int pos, lower, upper, percent;
    };
    const Case cases[] = {{0, 0, 0, 0},  {15, 10, 20, 50}, {14, 10, 20, 40},
                          {1, 0, 3, 33}, {2, 0, 3, 67},    {100, 0, 100, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(CBrxEdtProgressWnd::PercentOf(c.pos, c.lower, c.upper), c.percent)
            << c.pos << " of " << c.lower << ".." << c.upper;
}

TEST(ProgressWnd, TitleShowsThePercentAndTheTextNeverShrinks)
{
    Parent parent;
    parent.show();
    CBrxEdtProgressWnd progress(&parent, "Saving...");
    progress.SetRange(10, 20);
    progress.SetPos(15);
    EXPECT_EQ(progress.windowTitle(), "Saving... [50%]");
    EXPECT_EQ(progress.GetPos(), 15);
    progress.SetRange(0, 0);
    progress.SetPos(0);
    EXPECT_EQ(progress.GetLastPercent(), 0);
    progress.SetText("Page 10 of 12");
    progress.SetText("Page 9");
    EXPECT_TRUE(progress.GetText().startsWith("Page 9"));
    EXPECT_GE(progress.GetText().size(), QString("Page 10 of 12").size()) << "padded, not shrunk";
}

TEST(ProgressWnd, EscCancelsOnlyWhenAllowed)
{
    Parent parent;
    parent.show();
    CBrxEdtProgressWnd progress(&parent, "Work");
    progress.GoModal();
    auto pressEsc = [&] {
        QCoreApplication::postEvent(&progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    pressEsc();
    progress.PeekAndPump(FALSE);
    EXPECT_FALSE(progress.IsCancelled());
    pressEsc();
    progress.PeekAndPump(TRUE);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(parent.cancelNotices, 1);
    EXPECT_FALSE(progress.isVisible());
    // Once cancelled it stays so; the pump returns at once.
    progress.PeekAndPump(TRUE);
    EXPECT_EQ(parent.cancelNotices, 1);
}

TEST(ProgressWnd, CancelButtonWorksWhileModal)
{
    Parent parent;
    parent.show();
    CBrxEdtProgressWnd progress(&parent, "Work");
    const CRect button = progress.GetCancelButton()->GetRect();
    ASSERT_FALSE(button.IsRectEmpty());
    auto click = [&] {
        QCoreApplication::postEvent(&progress,
                                    new QMouseEvent(QEvent::MouseButtonRelease, QPointF(button.CenterPoint().ToQt()),
                                                    QPointF(progress.mapToGlobal(button.CenterPoint().ToQt())),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    click();
    progress.PeekAndPump(FALSE);
    EXPECT_FALSE(progress.IsCancelled()) << "not modal";
    progress.GoModal();
    EXPECT_TRUE(progress.IsModal());
    click();
    progress.PeekAndPump(FALSE);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(parent.cancelNotices, 1);
}

} // namespace
