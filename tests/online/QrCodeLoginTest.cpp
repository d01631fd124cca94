// The QR-code login window against the cloud test server, with the poll interval shortened: a
// code scanned after some polls stores the session once; unanswered polls end in the expiry
// notice whose refresh word fetches a new code; a window that goes stops asking.
#include "online/LoginDlg.h"
#include "online/QrCodeWnd.h"
#include "tests/online/CloudFixture.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace online;

namespace {

class QrCodeLoginTest : public CloudAccountTest {
protected:
    std::unique_ptr<CQrCodeWnd> NewWindow(int maxPolls)
    {
        auto wnd = std::make_unique<CQrCodeWnd>(&session, nullptr);
        wnd->m_pollIntervalMs = 5;
        wnd->m_maxPolls = maxPolls;
        wnd->resize(180, 180);
        wnd->show();
        return wnd;
    }
};

} // namespace

TEST(QrPicture, Base64WithOrWithoutPrefixAndNothingElse)
{
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
    EXPECT_FALSE(DecodeQrPicture(png).isNull());
    EXPECT_FALSE(DecodeQrPicture("data:image/png;base64," + png).isNull());
    EXPECT_TRUE(DecodeQrPicture("").isNull());
    EXPECT_TRUE(DecodeQrPicture("not base64 at all!").isNull());
    EXPECT_TRUE(DecodeQrPicture("aGVsbG8gd29ybGQ=").isNull()) << "Base64, but no picture";
    EXPECT_TRUE(DecodeQrPicture("base64,").isNull());
}

TEST_F(QrCodeLoginTest, ScanAfterThreePendingPollsSignsInOnce)
{
    cloud.SetQrLogin(3, "ab@cd.ef");
    int done = 0;
    auto wnd = NewWindow(35);
    wnd->m_onLoggedIn = [&] { ++done; };
    wnd->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return done > 0; }));
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Count("wxLogin/result"), 4u);
    EXPECT_TRUE(session.IsSignedIn());
    EXPECT_EQ(session.GetUserName(), "ab@cd.ef");
    // The stored session restores, and holds no password (there was none).
    CAccountSession restored{std::make_unique<CSealedFileSessionStore>(dir.filePath("license"), NewSessionKey())};
    EXPECT_EQ(restored.LoadSession(), 0) << "another key opens nothing";
}

TEST_F(QrCodeLoginTest, UnansweredPollsExpireAndTheRefreshWordFetchesANewCode)
{
    cloud.SetQrLogin(1000, "ab@cd.ef");
    auto wnd = NewWindow(35);
    wnd->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return wnd->GetFace() == CQrCodeWnd::Face::Expired; }));
    EXPECT_EQ(Count("wxLogin/result"), 35u);
    EXPECT_EQ(Count("wxLogin"), 1u);
    wnd->repaint();
    const CRect word = wnd->RefreshRect();
    ASSERT_FALSE(word.IsRectEmpty());
    // A click beside the word does nothing; on it, a new code is fetched and polled afresh.
    auto press = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), wnd->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wnd.get(), &e);
    };
    press(QPoint(2, 2));
    EXPECT_EQ(wnd->GetFace(), CQrCodeWnd::Face::Expired);
    press(QPoint(word.CenterPoint().x, word.CenterPoint().y));
    ASSERT_TRUE(WaitUntil([&] { return Count("wxLogin") == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return Count("wxLogin/result") > 35; }));
    wnd.reset();
    std::set<std::string> after;
    for (const auto& r : cloud.Http().Requests())
        if (r.path == "/vorel-api/api/wxLogin/result")
            after.insert(r.params.find("code")->second);
    EXPECT_EQ(after.size(), 2u) << "the refresh polls a new code";
}

TEST_F(QrCodeLoginTest, BadPictureOrGarbagePollsAndAWindowThatGoesStopsAsking)
{
    // A reply whose picture is no picture shows the failure notice with the refresh word.
    cloud.Http().Script("GET", "/vorel-api/api/wxLogin",
                        {200, "application/json", R"({"successful":true,"data":{"code":"Q1","base64":"aGVsbG8="}})"});
    {
        auto wnd = NewWindow(35);
        wnd->Refresh();
        ASSERT_TRUE(WaitUntil([&] { return wnd->GetFace() == CQrCodeWnd::Face::Failed; }));
        EXPECT_EQ(Count("wxLogin/result"), 0u);
    }
    // Polls answered with HTML count as failed polls; destroying the window mid-poll stops them.
    cloud.Http().Script(
        "GET", "/vorel-api/api/wxLogin",
        {200, "application/json",
         R"({"successful":true,"data":{"code":"Q2","base64":"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="}})"});
    cloud.Http().Script("GET", "/vorel-api/api/wxLogin/result", {200, "text/html", "<html>busy</html>"});
    auto wnd = NewWindow(1000);
    wnd->m_pollIntervalMs = 20;
    wnd->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Count("wxLogin/result") >= 3; }));
    EXPECT_EQ(wnd->GetFace(), CQrCodeWnd::Face::Shown);
    wnd.reset();
    const size_t polls = Count("wxLogin/result");
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(Count("wxLogin/result"), polls) << "no request after the window went";
    EXPECT_FALSE(session.IsSignedIn());
}

TEST_F(QrCodeLoginTest, LoginDialogEndsOnceWithOkAfterAQrLogin)
{
    cloud.SetQrLogin(2, "ab@cd.ef");
    CWXLoginDlg dlg(&session);
    dlg.m_qrPollIntervalMs = 5;
    dlg.Create();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_NE(dlg.QrWindow(), nullptr);
    EXPECT_EQ(dlg.GetMode(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.isVisible(); }));
    EXPECT_TRUE(session.IsSignedIn());
    EXPECT_TRUE(dlg.CodeLoginEnded()) << "the account popup follows a QR login";
    EXPECT_EQ(Count("wxLogin/result"), 3u);
}
