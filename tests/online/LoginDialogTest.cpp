// The login dialog, its pages and the account popup run as a user would, against the cloud test
// server on 127.0.0.1; what reached the service is read from its request log.
#include "online/AccountPopup.h"
#include "online/LoginDlg.h"
#include "online/LoginPages.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/online/CloudFixture.h"
#include "ui/controls/BorderEdit.h"
#include "ui/controls/HoverButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace online;
using testservers::ScriptedReply;

namespace {

// Drives the login dialog, its password and code pages and the account popup by setting control
// texts and calling their handlers, then checks three things: what the widgets show, what the
// session holds and which requests the test server logged. The service is asked asynchronously, so
// a handler returns before its outcome exists, and the tests wait with WaitUntil before judging
// it. The fixture redirects message boxes into a list, which keeps a refusal from blocking the run
// and lets its text be compared. Counts come from a log that grows through a test, so repeated
// steps compare against a number taken beforehand.
class LoginDialogTest : public CloudAccountTest {
protected:
    void SetUp() override
    {
        CloudAccountTest::SetUp();
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The responder captures this, so it is cleared while the fixture is still alive; left in
        // place, a later message box would append to a destroyed list.
        SetMessageBoxResponder({});
        CloudAccountTest::TearDown();
    }
    // The caller owns the dialog. It is created and shown without a modal loop, so control returns
    // to the test, which runs the events itself while it waits.
    std::unique_ptr<CWXLoginDlg> OpenDialog()
    {
        auto dlg = std::make_unique<CWXLoginDlg>(&session);
        dlg->m_emailPhoneOnly = 1; // as every opener asks
        dlg->Create();
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    // Replaces the whole text of the control. A null control ends only this helper, because a
    // fatal assertion returns from the function it stands in; the test records the failure and
    // runs on.
    static void Type(CWnd* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText(text);
    }
    QStringList messages;
};

} // namespace

TEST_F(LoginDialogTest, ContinueOpensThePageTheAccountNeeds)
{
    struct Case {
        const char* account;
        bool sendCodeRefused;
        const char* page; // "password", "code" or "" (none)
        size_t codesSent;
    } cases[] = {
        {"ab@cd.ef", false, "password", 0}, // registered with a password: no code is sent
        {"new@cd.ef", false, "code", 1},    // unknown: a code first, then its page
        {"13800000000", true, "", 1},       // the service refuses the code: no page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        // The refusal is in the body, not in the HTTP status. The request still reaches the log,
        // which is why this case expects one code sent although no page opens.
        if (c.sendCodeRefused)
            cloud.Http().Script("POST", "/vorel-api/api/sendCode",
                                {200, "application/json", R"({"successful":false})"});
        // Earlier cases have already left their requests in the log, so only the difference
        // belongs to this one.
        const size_t before = Count("sendCode");
        auto dlg = OpenDialog();
        auto* next = dlg->GetDlgItemAs<CBrxEdtHoverButton>(IDC_LOGIN_CONTINUE);
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->IsWindowEnabled()) << "nothing typed yet";
        Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "   ");
        EXPECT_FALSE(next->IsWindowEnabled()) << "spaces are no account";
        Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), QString::fromUtf8(c.account));
        ASSERT_TRUE(next->IsWindowEnabled());
        dlg->OnContinue();
        // Read straight after the call, before the answer can have been handled.
        EXPECT_FALSE(next->IsWindowEnabled()) << "Continue spins while the service is asked";
        ASSERT_TRUE(WaitUntil([&] { return !dlg->Busy() && next->IsWindowEnabled(); }));
        QCoreApplication::processEvents();
        const std::string page = dlg->PasswordPage() ? "password" : dlg->CodePage() ? "code" : "";
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(Count("sendCode") - before, c.codesSent);
        EXPECT_EQ(next->isVisible(), page.empty()) << "Continue stays only when no page opened";
    }
    // Even the refused code in the third case raises no message box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // A text that is no account shows the red line and asks nothing.
    const size_t requests = cloud.Http().Requests().size();
    auto dlg = OpenDialog();
    // Differs from the registered account of the first case only in its capital A, which is enough
    // for it to be no account.
    Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "Ab@cd.ef");
    dlg->OnContinue();
    EXPECT_TRUE(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT_INVALID)->isVisible());
    EXPECT_EQ(cloud.Http().Requests().size(), requests);
}

TEST_F(LoginDialogTest, PasswordPageShowsEachRefusalAndEndsOnceSignedIn)
{
    auto dlg = OpenDialog();
    Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "ab@cd.ef");
    dlg->OnContinue();
    ASSERT_TRUE(WaitUntil([&] { return dlg->PasswordPage() != nullptr; }));
    CAccountPwdDlg* page = dlg->PasswordPage();
    Type(page->GetDlgItem(IDC_LOGIN_PASSWORD), "wrong");
    page->OnLogin();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    // Taking the text out empties the list again, so the next wait cannot be satisfied by this old
    // message.
    EXPECT_EQ(messages.takeFirst(), "Invalid password.");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(session.IsSignedIn());

    // The service gone: no old error is shown again, but that it cannot be reached.
    SetTestEndpoints(1, false, {});
    // The field still holds the wrong password, so repeating the earlier answer would give
    // "Invalid password." and fail the comparison below.
    page->OnLogin();
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.takeFirst(), "Cannot reach the service. Check the connection and try again.");
    // The real port must be back before the right password is tried.
    SetTestEndpoints(cloud.Port(), false, {});

    Type(page->GetDlgItem(IDC_LOGIN_PASSWORD), "p;w");
    page->OnLogin();
    ASSERT_TRUE(WaitUntil([&] { return !dlg->isVisible(); }));
    EXPECT_TRUE(session.IsSignedIn());
    // The last login is the one that counts, as the refused attempt is in the log too. The body is
    // compared whole, so key order and the closing newline matter, and the semicolon must arrive
    // unchanged.
    EXPECT_EQ(Requests("login").back().body,
              "{\"account\":\"ab@cd.ef\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"p;w\",\"loginType\":\"PWD\"}\n");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(dlg->CodeLoginEnded());
}

TEST_F(LoginDialogTest, CodePageCountsDownOffersResendAndLogsInOnTheFifthDigit)
{
    auto dlg = OpenDialog();
    Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "new@cd.ef");
    dlg->OnContinue();
    ASSERT_TRUE(WaitUntil([&] { return dlg->CodePage() != nullptr; }));
    CVeriyCodeDlg* page = dlg->CodePage();
    CWnd* resend = page->GetDlgItem(IDC_LOGIN_CODE_RESEND);
    EXPECT_FALSE(resend->isVisible());
    // Each direct call counts one second down, so the test reaches zero without waiting in real
    // time.
    for (int i = 0; i < CVeriyCodeDlg::kCountdownSeconds; ++i)
        page->Tick();
    EXPECT_EQ(page->SecondsLeft(), 0);
    EXPECT_TRUE(page->GetDlgItemText(IDC_LOGIN_CODE_COUNTDOWN).startsWith("0 seconds"));
    EXPECT_TRUE(resend->isVisible());
    // Opening the page has already sent one code, so the wait below looks for one more than this.
    const size_t sent = Count("sendCode");
    // Sent as the click notification a button gives its parent, with the id in the low word and
    // BN_CLICKED in the high word, so the page's own command routing is exercised.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(1476, BN_CLICKED), LPARAM(resend));
    ASSERT_TRUE(WaitUntil([&] { return Count("sendCode") > sent; }));
    EXPECT_EQ(page->SecondsLeft(), CVeriyCodeDlg::kCountdownSeconds);
    EXPECT_FALSE(resend->isVisible());

    // Four digits send nothing; the fifth logs in.
    for (int i = 0; i < 4; ++i)
        Type(page->GetDlgItem(IDC_LOGIN_CODE_DIGIT1 + i), QString::number(i + 1));
    // Lets anything queued by the fourth digit run first, so that a login started too early would
    // show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("login"), 0u);
    Type(page->GetDlgItem(IDC_LOGIN_CODE_DIGIT5), "5");
    ASSERT_TRUE(WaitUntil([&] { return !dlg->isVisible(); }));
    const auto logins = Requests("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(
        logins[0].body,
        "{\"account\":\"new@cd.ef\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"12345\",\"loginType\":\"CODE\"}\n");
    EXPECT_TRUE(session.IsSignedIn());
    EXPECT_TRUE(dlg->CodeLoginEnded());
}

TEST_F(LoginDialogTest, EscapeInAnyFieldClosesTheDialog)
{
    struct Case {
        const char* account; // empty: Escape on the account page itself
        int field;
    } cases[] = {
        {"", IDC_LOGIN_ACCOUNT},
        {"ab@cd.ef", IDC_LOGIN_PASSWORD},     // the password page
        {"new@cd.ef", IDC_LOGIN_CODE_DIGIT1}, // the code page's first and last boxes
        {"new@cd.ef", IDC_LOGIN_CODE_DIGIT5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto dlg = OpenDialog();
        CDialog* page = dlg.get();
        if (*c.account) {
            Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), c.account);
            dlg->OnContinue();
            ASSERT_TRUE(WaitUntil([&] { return dlg->PasswordPage() || dlg->CodePage(); }));
            // The cast gives both branches the common base type, which the conditional operator
            // needs for two unrelated page classes.
            page = dlg->PasswordPage() ? static_cast<CDialog*>(dlg->PasswordPage()) : dlg->CodePage();
        }
        CWnd* field = page->GetDlgItem(c.field);
        ASSERT_NE(field, nullptr);
        // The key has to go to the inner line edit, since that is the widget that has the focus
        // when a user types.
        auto* line = field->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible()) << "Escape left the dialog open";
        if (page != dlg.get()) {
            // isVisible would be false here in any case, because the page's parent is hidden.
            // isHidden is true only if the page itself was hidden.
            EXPECT_FALSE(page->isHidden()) << "Escape hid the page instead of closing the dialog";
        }
    }
    EXPECT_EQ(Count("login"), 0u);
    EXPECT_FALSE(session.IsSignedIn());
}

TEST_F(LoginDialogTest, PastedCodeFillsTheBoxesAndAWrongOneShowsItsText)
{
    auto dlg = OpenDialog();
    Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "new@cd.ef");
    dlg->OnContinue();
    ASSERT_TRUE(WaitUntil([&] { return dlg->CodePage() != nullptr; }));
    CVeriyCodeDlg* page = dlg->CodePage();
    // The space, the dash and the letter are dropped, leaving 5, 4, 3, 2, 1 for the five boxes,
    // and the full set logs in without a further step.
    Type(page->GetDlgItem(IDC_LOGIN_CODE_DIGIT1), "5 4-3a21");
    ASSERT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.takeFirst(), "Invalid verification code.");
    // The digits stay in place after the refusal: box 0 shows 5 - 0 = 5 and box 4 shows 5 - 4 = 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page->GetDlgItemText(IDC_LOGIN_CODE_DIGIT1 + i), QString::number(5 - i));
    const auto logins = Requests("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].body.find("\"codeOrPwd\":\"54321\""), std::string::npos);
}

TEST(LoginErrorMessage, EveryCodeGetsAText)
{
    // Code 7 has no text of its own and falls back to the general one carrying its number. 65535
    // gives the text the password page shows when the service is gone.
    const std::pair<int, const char*> cases[] = {
        {1, "Invalid password."},
        {2, "The account is stopped."},
        {3, "Invalid verification code."},
        {4, "The verification code is expired."},
        {5, "The verification code is sent too many times."},
        {9, "The login method error."},
        {7, "Sign-in failed (error 7)."},
        {65535, "Cannot reach the service. Check the connection and try again."},
    };
    for (auto [code, text] : cases)
        EXPECT_EQ(LoginErrorMessage(code), QString::fromUtf8(text)) << code;
}

TEST_F(LoginDialogTest, SlowServiceLeavesTheDialogResponsiveAndClosingSendsNothingLater)
{
    // The service holds its answer to the account check until the test lets it go.
    ScriptedReply held{200, "application/json", R"({"successful":true,"data":{"register":"0","password":"0"}})"};
    // The gate is shared, so opening it through held also releases a copy of the reply.
    held.gate = std::make_shared<testservers::ReplyGate>();
    cloud.Http().Script("GET", "/vorel-api/api/account/checkUser", held);
    // True once the check for this account is logged, which happens while its answer is still
    // held. Matching the account keeps the first dialog's request from satisfying the wait for the
    // second.
    const auto asked = [this](const char* account) {
        for (const auto& r : Requests("account/checkUser"))
            if (auto it = r.params.find("account"); it != r.params.end() && it->second == account)
                return true;
        return false;
    };
    {
        auto dlg = OpenDialog();
        Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "new@cd.ef");
        dlg->OnContinue();
        ASSERT_TRUE(WaitUntil([&] { return asked("new@cd.ef"); }, 30000));
        // While the service is still being asked, the window's thread answers a posted event (a
        // thread waiting on the service would run it only after the answer).
        bool ran = false, ranWhileAsked = false;
        // The state of the gate is recorded inside the event, at the moment it runs. A gate that
        // timed out counts as answered, since the reply was then no longer being held.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ran = true;
                ranWhileAsked = !held.gate->IsOpen() && !held.gate->TimedOut();
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(WaitUntil([&] { return ran; }, 30000));
        EXPECT_TRUE(ranWhileAsked) << "the UI thread waited for the service";
        EXPECT_EQ(dlg->CodePage(), nullptr);
        held.gate->Open();
        ASSERT_TRUE(WaitUntil([&] { return dlg->CodePage() != nullptr; }, 30000));
    }
    // Closed while the check is still on its way: the dialog goes at once and nothing follows.
    held.gate = std::make_shared<testservers::ReplyGate>();
    // The first gate is already open and would hold nothing back, hence the new one.
    cloud.Http().Script("GET", "/vorel-api/api/account/checkUser", held);
    const size_t codes = Count("sendCode");
    {
        auto dlg = OpenDialog();
        Type(dlg->GetDlgItem(IDC_LOGIN_ACCOUNT), "other@cd.ef");
        dlg->OnContinue();
        ASSERT_TRUE(WaitUntil([&] { return asked("other@cd.ef"); }, 30000));
    }
    // The dialog was destroyed at the end of the block with the gate still shut. Had its
    // destructor waited for the answer, only a timeout could have let it finish.
    EXPECT_FALSE(held.gate->TimedOut()) << "closing waited for the service";
    held.gate->Open();
    // The answer reaches a dialog that is gone: give a request it might wrongly start time to come.
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(Count("sendCode"), codes) << "no request after the dialog closed";
}

TEST(AccountPopupPlacement, CentredUnderTheButtonUnlessTheMainWindowEndsFirst)
{
    // The left edge is the button's centre minus half the width: 550 - 100 = 450. In the second
    // case 1200 - 100 = 1100 would end at 1300, past 1280, so it becomes 1280 - 200 - 8 = 1072. In
    // the third 1140 - 100 = 1040 would end exactly on 1240, which already counts as too far,
    // giving 1240 - 200 - 8 = 1032.
    struct Case {
        CRect anchor;
        int width, mainRight, left;
    } cases[] = {
        {CRect(500, 10, 600, 40), 200, 1280, 450},    // centred
        {CRect(1150, 10, 1250, 40), 200, 1280, 1072}, // would pass the right edge: 8 px inside
        {CRect(1100, 10, 1180, 40), 200, 1240, 1032}, // would end exactly on it: pulled in too
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountPopupLeft(c.anchor, c.width, c.mainRight), c.left) << c.anchor.left;
}

TEST_F(LoginDialogTest, PopupLogoutSignsOutEverywhere)
{
    ASSERT_EQ(session.LoginWithPassword("ab@cd.ef", "p;w"), 1);
    // Kept from before the logout, to compare with what the quit request carried.
    const std::string token = session.GetAccessToken();
    bool told = false;
    CBrxEdtAccountDlg popup(&session);
    popup.m_strUserName = session.GetUserName();
    popup.m_onLoggedOut = [&] { told = true; };
    popup.Create();
    popup.ShowWindow(SW_SHOW);
    popup.OnLogout();
    ASSERT_TRUE(WaitUntil([&] { return told; }));
    EXPECT_FALSE(session.IsSignedIn());
    EXPECT_FALSE(QFile::exists(dir.filePath("license")));
    const auto quits = Requests("quit");
    ASSERT_EQ(quits.size(), 1u);
    // The header holds the bare token, with no scheme word before it.
    EXPECT_EQ(quits[0].Header("Authorization"), token);
    // Together with the checks above, this shows the sign-out in all three places: the session,
    // the stored file and the server.
    EXPECT_EQ(cloud.LiveTokens(), 0);
}
