// The progress popup: percent and title, the status line that never shrinks, cancel by Esc only
// when allowed and by the cancel button only while modal, and the notice to the parent.

#include "ui/ProgressWnd.h"
#include "platform/WinApp.h"
#include "tests/common/TestSupport.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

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
    void OnClose() override { ++closes; }
    int cancelNotices = 0;
    int closes = 0;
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

// A close asked while a run pumps under the popup (a quit or a tab's close from elsewhere, or the
// program's close key, which the windows beneath do not get while the popup is modal) is put off
// until the popup goes: the run is cancelled, unless the close waits for it (a save), which runs on
// to its end; nothing is put off while no run pumps.
TEST(ProgressWnd, ACloseWhileARunPumpsComesAfterItAndCancelsItUnlessTheCloseWaits)
{
    for (const bool byKey : {false, true}) {
        for (const BOOL waits : {FALSE, TRUE}) {
            CWinApp app("VorelPDF");
            Parent parent;
            app.m_pMainWnd = &parent;
            parent.show();
            auto* progress = new CBrxEdtProgressWnd(&parent, "Work");
            progress->SetCloseWaits(waits);
            progress->GoModal();
            EXPECT_FALSE(CBrxEdtProgressWnd::RunUnderway(&parent));
            EXPECT_FALSE(CBrxEdtProgressWnd::DeferClose(&parent, &parent));
            bool underway = false, asked = false;
            QTimer::singleShot(0, &parent, [&] {
                underway = CBrxEdtProgressWnd::RunUnderway(&parent);
                if (byKey) {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
                    QCoreApplication::sendEvent(progress, &key);
                } else {
                    CBrxEdtProgressWnd::DeferClose(&parent, &parent);
                }
                asked = true;
            });
            // Only the popup's pump turns the loop here, as while a save runs.
            QElapsedTimer clock;
            clock.start();
            while (!asked && clock.elapsed() < vtest::kHangLimitMs)
                progress->PeekAndPump(FALSE);
            ASSERT_TRUE(asked);
            EXPECT_TRUE(underway);
            EXPECT_EQ(bool(progress->IsCancelled()), !waits) << "waits " << waits << " by key " << byKey;
            QCoreApplication::processEvents();
            EXPECT_EQ(parent.closes, 0) << "closed while the run went on";
            delete progress;
            EXPECT_TRUE(vtest::WaitUntil([&] { return parent.closes == 1; }))
                << "waits " << waits << " by key " << byKey;
            app.m_pMainWnd = nullptr;
        }
    }
}

} // namespace
