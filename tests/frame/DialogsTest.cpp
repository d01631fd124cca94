// The About box and the restart prompt: their texts, the notice year, the close boxes.

#include "frame/AboutDlg.h"
#include "frame/RestartDlg.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FrameTestSupport.h"
#include "ui/PdfIcon.h"

#include <QTest>
#include <QTimer>

namespace {

// These tests check the About box's notice text and version, and how both dialogs close from their
// close boxes. The text and geometry functions are called directly with fixed input. The dialogs
// run for real: a zero-delay timer is queued before DoModal, so its lambda runs inside the modal
// loop, saves a screenshot and sends mouse events that end the loop. Results come back through
// locals captured by reference, which stay alive because DoModal blocks, and are checked after it
// returns.
TEST(AboutDlg, NoticeYearOnlyMovesForward)
{
    struct Case {
        const char* notice;
        int year;
        const char* expected;
    };
    // Every older year in a notice is raised (both 2024s become 2026), a later one such as 2027 is
    // kept, and a year that opens the text is left alone.
    const Case cases[] = {
        {"Copyright © 2024 Maker. 2024 edition", 2026, "Copyright © 2026 Maker. 2026 edition"},
        {"Copyright © 2027 Maker", 2026, "Copyright © 2027 Maker"},
        {"2024 at the very start", 2026, "2024 at the very start"},
        {"No year here", 2026, "No year here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAboutDlg::UpdateNoticeYear(QString::fromUtf8(c.notice), c.year), QString::fromUtf8(c.expected));
}

TEST(AboutDlg, ShowsTheVersionAndClosesFromItsCloseBox)
{
    ASSERT_TRUE(ftest::UseBuiltSkin());
    ftest::TestApp app;
    CAboutDlg dlg;
    QString version;
    QTimer::singleShot(0, [&] {
        version = dlg.GetDlgItemText(IDC_ABOUT_VERSION);
        dlg.grab().save(vtest::ShotPath("about.png"));
        const CRect box = dlg.GetCloseBox();
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, box.CenterPoint().ToQt());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The build's own project version, with a four-digit build number.
    const QStringList v = QString(VOREL_PROJECT_VERSION).split('.');
    ASSERT_GE(v.size(), 3);
    // The fourth part is optional: value(3) yields an empty string when it is absent, so 1.2.3
    // becomes 1.2.3.0000.
    const QString expected =
        QString::asprintf("%d.%d.%d.%04d", v[0].toInt(), v[1].toInt(), v[2].toInt(), v.value(3).toInt());
    EXPECT_EQ(version, "Version: " + expected); // a space after the colon
}

TEST(RestartDlg, CloseBoxFollowsTheScaleAndNeedsPressAndReleaseInside)
{
    const CRect client(0, 0, 400, 160);
    // At scale 1.0 the box is 32 px square, 20 px from the right edge (400 - 20 = 380) and 12 px
    // from the top; 1.5 gives 48, 30 and 18.
    EXPECT_EQ(RestartDlgCloseBox(client, 1.0), CRect(348, 12, 380, 44));
    const CRect big = RestartDlgCloseBox(client, 1.5);
    EXPECT_EQ(big.Width(), 48);
    EXPECT_EQ(big.Height(), 48);
    EXPECT_EQ(client.right - big.right, 30);
    EXPECT_EQ(big.top, 18);

    ASSERT_TRUE(ftest::UseBuiltSkin());
    ftest::TestApp app;
    CRestartDlg dlg;
    // Stays 0 if the timer never ran, and becomes -1 if the release outside already closed the
    // dialog.
    int step = 0;
    QTimer::singleShot(0, [&] {
        dlg.grab().save(vtest::ShotPath("restart.png"));
        CRect rc;
        dlg.GetClientRect(&rc);
        const CRect box = RestartDlgCloseBox(rc, 1.0);
        // Pressed inside, released outside: stays open.
        QTest::mousePress(&dlg, Qt::LeftButton, {}, box.CenterPoint().ToQt());
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(5, 5));
        step = dlg.isVisible() ? 1 : -1;
        QTest::mousePress(&dlg, Qt::LeftButton, {}, box.CenterPoint().ToQt());
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, box.CenterPoint().ToQt());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(step, 1);
}

} // namespace
