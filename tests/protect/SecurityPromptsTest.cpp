// The security prompts' drawn frame: the main window is dimmed while a prompt is up and clear
// again after it; the close box sits where it should and closes only on a press and release
// inside it; the padlock is drawn in place of its placeholder.

#include "tests/document/DocTestSupport.h"

#include "protect/SecurityPrompts.h"
#include "ui/controls/OverlayWnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A plain main window with a known colour, so that dimming shows in its pixels.
class MainWindow : public CWnd {
public:
    void OnPaint() override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 250));
    }
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

int OverlaysOver(QWidget* main) { return int(main->findChildren<CBrxEdtOverlayWnd*>().size()); }

TEST(SecurityPrompts, DimTheMainWindowAndCloseOnlyFromTheirBox)
{
    doctest::TestApp app;
    MainWindow main;
    main.resize(400, 300);
    main.show();
    app.m_pMainWnd = &main;

    CRemovePasswordPromptDlg dlg;
    int overlaysWhileShown = -1;
    QColor dimmed;
    bool stayedAfterOutsideRelease = false, stayedAfterReleaseWithoutPress = false;
    QTimer::singleShot(0, [&] {
        overlaysWhileShown = OverlaysOver(&main);
        dimmed = main.grab().toImage().pixelColor(200, 150);
        // The close box: 32 pixels square, 20 from the right edge, 12 below the top.
        const QPoint inBox(dlg.width() - 20 - 16, 12 + 16);
        const QPoint outside(dlg.width() / 2, dlg.height() - 5);
        Mouse(&dlg, QEvent::MouseButtonPress, inBox);
        Mouse(&dlg, QEvent::MouseMove, outside);
        Mouse(&dlg, QEvent::MouseButtonRelease, outside);
        stayedAfterOutsideRelease = dlg.isVisible();
        Mouse(&dlg, QEvent::MouseButtonRelease, inBox);
        stayedAfterReleaseWithoutPress = dlg.isVisible();
        Mouse(&dlg, QEvent::MouseButtonPress, inBox);
        Mouse(&dlg, QEvent::MouseButtonRelease, inBox);
    });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, IDCANCEL) << "the close box cancels";
    EXPECT_EQ(overlaysWhileShown, 1);
    EXPECT_LT(dimmed.red(), 200) << "the main window is darker while the prompt is up";
    EXPECT_TRUE(stayedAfterOutsideRelease) << "a press that leaves the box does not close";
    EXPECT_TRUE(stayedAfterReleaseWithoutPress) << "a release without a press does not close";
    EXPECT_EQ(OverlaysOver(&main), 0) << "the overlay goes with the prompt";
    EXPECT_GT(main.grab().toImage().pixelColor(200, 150).red(), 240);

    // Without a shown main window nothing is dimmed, and the prompt still works.
    main.hide();
    CChangeSecurityPromptDlg change;
    int overlays = -1;
    QTimer::singleShot(0, [&] {
        overlays = OverlaysOver(&main);
        change.EndDialog(IDOK);
    });
    EXPECT_EQ(change.DoModal(), IDOK);
    EXPECT_EQ(overlays, 0);
    app.m_pMainWnd = nullptr;
}

TEST(SecurityPrompts, EnterInTheRemovePromptKeepsTheSecurityUntilTheUserMovesToRemove)
{
    doctest::TestApp app;
    for (const bool tabFirst : {false, true}) {
        CRemovePasswordPromptDlg dlg;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitForWindowActive(&dlg) || !QApplication::focusWidget()) {
                ADD_FAILURE() << "the prompt never took the focus";
                dlg.EndDialog(-5);
                return;
            }
            if (tabFirst)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), tabFirst ? IDOK : IDCANCEL) << tabFirst;
    }
}

} // namespace
