// The dialogs of the document road, built from their templates: texts with the file name as an argument,
// the password field, and the save prompt's answers.
#include "tests/document/DocTestSupport.h"

#include "docview/DocDialogs.h"
#include "engine/PdfEngine.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "ui/SkinImage.h"
#include "ui/controls/SkinButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// DoModal blocks until the dialog ends, so the checks are queued first with a zero timer and run
// inside the modal loop, once the dialog is up. The same pattern drives the other dialogs here.
TEST(DocDialogs, PasswordPromptNamesTheFileAndReturnsTheEnteredPassword)
{
    TestApp app;
    CUnlockPwdDlg dlg(nullptr);
    // The name holds "%s" on purpose: if it were ever used as a format string, the text would come
    // out changed and the search below would fail.
    dlg.SetStrings("100%s report.pdf", QString(), QString());
    QTimer::singleShot(0, [&] {
        EXPECT_NE(dlg.GetDlgItemText(IDC_PASSWORD_MESSAGE).indexOf("“100%s report.pdf”"), -1)
            << dlg.GetDlgItemText(IDC_PASSWORD_MESSAGE).toStdString();
        auto* edit = dlg.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        dlg.SetDlgItemText(IDC_PASSWORD_EDIT, "s3cret");
        // The command carries the control id in the low word and the notification code in the high
        // word, as a click on OK would. It must be the last step, since it ends the dialog.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPassword, "s3cret");
    EXPECT_TRUE(dlg.GetDlgItemText(IDC_PASSWORD_EDIT).isEmpty()); // the typed password does not stay in the field
}

TEST(DocDialogs, PermissionPromptRefusesPasswordsLongerThan127BytesAndShowsOnRequest)
{
    TestApp app;
    QStringList messages;
    // The responder answers the dialog's message boxes with OK and keeps their texts. It holds a
    // reference to the local list, so it is taken out again as soon as the dialog has closed.
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        messages << text;
        return IDOK;
    });
    CUnlockPwdDlg dlg(nullptr);
    // The mode is set before DoModal, because the message checked in the timer depends on it.
    dlg.m_nMode = 1;
    const QString tooLong = QString(64, QChar(0x0416)); // 128 bytes
    // 63 two-byte letters and one ASCII letter make 126 + 1 = 127 bytes in UTF-8, exactly the
    // limit. Both passwords are 64 characters long, so a check that counted characters could not
    // tell them apart.
    const QString longest = QString(63, QChar(0x0416)) + QLatin1Char('x');
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dlg.GetDlgItemText(IDC_PASSWORD_MESSAGE).contains("Permission Password"))
            << dlg.GetDlgItemText(IDC_PASSWORD_MESSAGE).toStdString();
        auto* edit = dlg.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        dlg.CheckDlgButton(IDC_PASSWORD_SHOW, 1);
        // The check state is set first and the click is then sent as a separate command, after
        // which the field must show plain text.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1621, BN_CLICKED), 0);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        dlg.SetDlgItemText(IDC_PASSWORD_EDIT, tooLong);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Noted between the two OK commands: the first must be refused with the dialog still up,
        // and the second closes it.
        stayedOpen = dlg.isVisible();
        dlg.SetDlgItemText(IDC_PASSWORD_EDIT, longest);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetMessageBoxResponder({});
    EXPECT_TRUE(stayedOpen);
    // One message means that only the long password was refused. The assert also guards the index
    // on the next line.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("127 bytes"));
    EXPECT_EQ(dlg.m_strPassword, longest);
}

// The fill a drawn OK or Cancel button shows, enabled and disabled: a user tells by it whether
// the button can be pressed.
std::pair<QColor, QColor> ButtonFills(CDialog& dlg, int id)
{
    // A missing button gives a pair of invalid colours, which equals none of the expected pairs,
    // so the caller's check fails instead of crashing here.
    CWnd* button = dlg.GetDlgItem(id);
    if (!button)
        return {};
    // Each call renders the button anew and reads one pixel, in the middle column and the third
    // row from the top. For a button 80 wide that is (40, 2).
    const auto fill = [button] { return QColor(button->grab().toImage().pixel(button->width() / 2, 2)); };
    const QColor enabled = fill();
    button->EnableWindow(FALSE);
    const QColor disabled = fill();
    // Enabled again, so the dialog is left usable for the checks that follow.
    button->EnableWindow(TRUE);
    return {enabled, disabled};
}

TEST(DocDialogs, PromptButtonsShowWhetherTheyCanBePressed)
{
    TestApp app;
    const QColor lilac(192, 143, 255), grey(231, 231, 231);
    CBrxEdt_SavePromptDlg prompt("report.pdf", nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(ButtonFills(prompt, IDOK), std::make_pair(lilac, grey)) << "Save";
        EXPECT_EQ(ButtonFills(prompt, IDNO), std::make_pair(lilac, grey)) << "No";
        EXPECT_EQ(ButtonFills(prompt, IDCANCEL), std::make_pair(QColor(247, 247, 247), QColor(234, 234, 234)));
        prompt.EndDialog(IDCANCEL);
    });
    prompt.DoModal();
    CUnlockPwdDlg password(nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(ButtonFills(password, IDOK), std::make_pair(lilac, grey)) << "Unlock";
        // Cancel has its own fills in each dialog: here the disabled one is lighter, 250 to 255,
        // while in the save prompt it is darker, 247 to 234.
        EXPECT_EQ(ButtonFills(password, IDCANCEL), std::make_pair(QColor(250, 250, 250), QColor(255, 255, 255)));
        password.EndDialog(IDCANCEL);
    });
    password.DoModal();
}

TEST(DocDialogs, SavePromptKeepsPercentSignsAndAnswersNo)
{
    TestApp app;
    // "% o" is a valid printf conversion, so this name too would be damaged if it were used as a
    // format.
    CBrxEdt_SavePromptDlg prompt("50% off.pdf", nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_NE(prompt.GetDlgItemText(IDC_SAVE_PROMPT_MESSAGE).indexOf("'50% off.pdf'"), -1)
            << prompt.GetDlgItemText(IDC_SAVE_PROMPT_MESSAGE).toStdString();
        prompt.SendMessage(WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    });
    EXPECT_EQ(prompt.DoModal(), IDNO);

    CBrxEdt_SavePromptDlg cancelled("x.pdf", nullptr);
    QTimer::singleShot(0, [&] { QTest::keyClick(&cancelled, Qt::Key_Escape); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST(DocDialogs, SavePromptKeysStartOnCancelAndEnterPressesTheFocusedButton)
{
    TestApp app;
    // Keys typed into the prompt as it opens, and its answer: a Tab then Enter saves, it never
    // throws the changes away.
    const struct {
        std::vector<Qt::Key> keys;
        // Both the value DoModal must return and the id of the button that must carry the Enter
        // mark. Focus goes from Cancel to Save to No, so two Tabs and Return give IDNO.
        INT_PTR result;
    } cases[] = {{{Qt::Key_Return}, IDCANCEL},
                 {{Qt::Key_Tab, Qt::Key_Return}, IDOK},
                 {{Qt::Key_Tab, Qt::Key_Enter}, IDOK},
                 {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, IDNO},
                 {{Qt::Key_Tab, Qt::Key_Space}, IDOK}};
    // Each case needs a new prompt, because the focus has to start from its opening position.
    for (const auto& c : cases) {
        CBrxEdt_SavePromptDlg prompt("report.pdf", nullptr);
        QString enterMarks;
        QTimer::singleShot(0, [&] {
            // Without an active window there is no focus widget to type into, so the keys wait for
            // activation.
            if (!QTest::qWaitForWindowActive(&prompt)) {
                ADD_FAILURE() << "the prompt never became active";
                // -5 is no expected result, so the check after DoModal fails as well and the loop
                // still ends.
                prompt.EndDialog(-5);
                return;
            }
            for (Qt::Key key : c.keys) {
                // Read again for each key, because a Tab moves the focus.
                QWidget* focused = QApplication::focusWidget();
                if (!focused) {
                    ADD_FAILURE() << "nothing has focus";
                    prompt.EndDialog(-5);
                    return;
                }
                if (key != Qt::Key_Tab) {
                    // The button Enter presses is the one marked, and only that one.
                    for (int id : {IDOK, IDNO, IDCANCEL})
                        if (prompt.GetDlgItemAs<CSkinButton>(id)->IsEnterButton())
                            enterMarks += QString::number(id) + QLatin1Char(' ');
                }
                QTest::keyClick(focused, key);
            }
        });
        EXPECT_EQ(prompt.DoModal(), c.result) << c.keys.size() << " keys";
        // Each case has one key other than Tab, so the marks are gathered once. Two marked buttons
        // would leave two ids in the string and fail the comparison.
        EXPECT_EQ(enterMarks.trimmed(), QString::number(c.result)) << c.keys.size() << " keys";
    }
}

TEST(DocDialogs, SavePromptCloseCrossClosesOnlyOnAClickInsideIt)
{
    TestApp app;
    CBrxEdt_SavePromptDlg prompt("report.pdf", nullptr);
    bool releasedOutsideKeptItOpen = false;
    QTimer::singleShot(0, [&] {
        const QPoint inside = prompt.GetCloseRect().ToQt().center();
        // 80 pixels left of the cross and 40 below its centre, so the press starts on it and the
        // release does not.
        const QPoint outside = inside + QPoint(-80, 40);
        QTest::mousePress(&prompt, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(&prompt, Qt::LeftButton, {}, outside);
        // Must be read before the second click, which ends the dialog.
        releasedOutsideKeptItOpen = prompt.IsModal();
        QTest::mousePress(&prompt, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(&prompt, Qt::LeftButton, {}, inside);
    });
    EXPECT_EQ(prompt.DoModal(), IDCANCEL);
    EXPECT_TRUE(releasedOutsideKeptItOpen);
}

TEST(DocDialogs, PasswordPromptDrawsThePadlockAndTheEyeFromTheSkin)
{
    TestApp app;
    const QString skins = vtest::BuildDir() + QStringLiteral("/bin/Skins/");
    ASSERT_TRUE(QDir(skins).exists("Protection")) << "the skin folder is made by the build (target vorel_skins)";
    PDF_LoadSDK();
    // Any manager left from earlier is dropped, and the folder is set before the dialog is built.
    // The release at the end keeps this folder from carrying over into other tests.
    CSkinImageManager::Release();
    CSkinImageManager::Instance()->SetSkinFolder(skins);
    CUnlockPwdDlg dlg(nullptr);
    QTimer::singleShot(0, [&] {
        auto* eye = dlg.GetDlgItemAs<CButton>(IDC_PASSWORD_SHOW);
        ASSERT_NE(eye, nullptr);
        QAbstractButton* button = eye->GetQtButton();
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->icon().isNull());
        auto* edit = dlg.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        button->click(); // the picture still shows and hides the password
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        button->click();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // The padlock is painted where the hidden icon control sits.
        const QRect slot = dlg.GetDlgItem(IDC_PASSWORD_ICON)->geometry();
        const QImage shot = dlg.grab().toImage();
        int coloured = 0;
        // The bounds are inclusive, as QRect's bottom() and right() name the last row and column
        // inside. Coordinates are scaled because the grab can have more pixels than the widget: at
        // twice the size, x = 10 reads pixel 20.
        for (int y = slot.top(); y <= slot.bottom(); ++y)
            for (int x = slot.left(); x <= slot.right(); ++x)
                coloured += shot.pixelColor(x * shot.width() / dlg.width(), y * shot.height() / dlg.height()) !=
                            QColor(240, 240, 240);
        // More than an eighth of the slot must differ from the background grey: for a 32 by 32
        // slot, over 128 pixels. A few stray pixels are not enough.
        EXPECT_GT(coloured, slot.width() * slot.height() / 8);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CSkinImageManager::Release();
}

TEST(DocDialogs, OpenErrorShowsItsMessageTheFileAndTheErrorIcon)
{
    TestApp app;
    CBrxEdt_OpenPDFErroDlg dlg(nullptr);
    dlg.SetFilePath("/data/broken report.pdf");
    QTimer::singleShot(0, [&] {
        // Only the start and the end of the text are checked, so the wording between the reason
        // and the path is left free.
        EXPECT_TRUE(
            dlg.GetDlgItemText(IDC_OPEN_ERROR_MESSAGE).startsWith("Cannot open this file. It is not a PDF file"));
        EXPECT_TRUE(dlg.GetDlgItemText(IDC_OPEN_ERROR_MESSAGE).endsWith("/data/broken report.pdf"))
            << "the file is named";
        EXPECT_EQ(dlg.GetWindowText(), "Open Error");
        auto* icon = dlg.findChild<QLabel*>("errorIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

} // namespace
