// The account session against a cloud service on 127.0.0.1 with tokens that expire on demand.
#include "online/AccountSession.h"
#include "app/RegProfile.h"
#include "online/Endpoints.h"
#include "online/SealedFile.h"
#include "tests/servers/TestHttpServer.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

using namespace online;
using testservers::RecordedRequest;
using testservers::ScriptedReply;
using testservers::TestHttpServer;

namespace {

// Accounts, tokens and refreshes of a small cloud service; the test expires tokens at will.
class FakeCloud {
public:
    explicit FakeCloud(TestHttpServer& server)
    {
        server.Handle("POST", "/vorel-api/api/login", [this](const RecordedRequest& r) {
            std::lock_guard guard(m_lock);
            if (r.body.find("\"codeOrPwd\":\"p;w\"") == std::string::npos)
                return Json(R"({"successful":false,"code":1,"data":{"errCode":20001}})");
            m_token = "T1";
            m_refresh = refreshToken;
            return Json(
                R"({"successful":true,"code":0,"data":{"token":"T1","tokenExpireTime":"2099-01-01","refreshToken":")" +
                m_refresh + "\"}}");
        });
        server.Handle("GET", "/vorel-api/api/account/accountInfo", [this](const RecordedRequest& r) {
            std::lock_guard guard(m_lock);
            if (r.Header("Authorization") != m_token || m_expired)
                return Json(R"({"successful":false,"code":1003,"message":"expired"})");
            return Json(R"({"successful":true,"code":0,"data":{"username":"Ann","email":")" + email +
                        R"(","mobile":"555"}})");
        });
        server.Handle("POST", "/vorel-api/api/refresh", [this](const RecordedRequest& r) {
            std::lock_guard guard(m_lock);
            auto it = r.params.find("refreshToken");
            if (it == r.params.end() || it->second != m_refresh || m_refresh.empty())
                return Json(R"({"successful":false,"code":2,"data":{"errCode":30002}})");
            ++refreshes;
            m_expired = false;
            m_token = "T" + std::to_string(refreshes + 1);
            m_refresh = "R" + std::to_string(refreshes + 1) + "+/=";
            return Json(R"({"successful":true,"data":{"token":")" + m_token + R"(","refreshToken":")" + m_refresh +
                        "\"}}");
        });
        server.Script("POST", "/vorel-api/api/quit", {200, "application/json", R"({"successful":true})"});
    }
    void Expire()
    {
        std::lock_guard guard(m_lock);
        m_expired = true;
    }
    std::string refreshToken = "R1 &x";
    std::string email = "ab@cd.ef";
    int refreshes = 0;

private:
    static ScriptedReply Json(std::string body) { return {200, "application/json", std::move(body)}; }
    std::mutex m_lock;
    std::string m_token;
    std::string m_refresh;
    bool m_expired = false;
};

class AccountSessionTest : public ::testing::Test {
protected:
    void SetUp() override { SetTestEndpoints(server.Port(), false, {}); }
    void TearDown() override { SetTestEndpoints(0, false, {}); }
    std::unique_ptr<CAccountSession> NewSession(const QByteArray& sessionKey)
    {
        return std::make_unique<CAccountSession>(std::make_unique<CSealedFileSessionStore>(StorePath(), sessionKey));
    }
    QString StorePath() const { return dir.filePath("data/VorelPDF/license"); }
    std::vector<RecordedRequest> Requests(const std::string& path) const
    {
        std::vector<RecordedRequest> out;
        for (const auto& r : server.Requests())
            if (r.path == "/vorel-api/api/" + path)
                out.push_back(r);
        return out;
    }

    QTemporaryDir dir;
    TestHttpServer server;
    FakeCloud cloud{server};
    const QByteArray key = NewSessionKey();
};

} // namespace

TEST_F(AccountSessionTest, PasswordLoginRestoresWithoutKeepingThePassword)
{
    auto session = NewSession(key);
    ASSERT_EQ(session->LoginWithPassword("ab@cd.ef", "p;w"), 1);
    EXPECT_TRUE(session->IsSignedIn());
    EXPECT_EQ(session->GetUserName(), "ab@cd.ef");
    const auto login = Requests("login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].body,
              "{\"account\":\"ab@cd.ef\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"p;w\",\"loginType\":\"PWD\"}\n");
    EXPECT_FALSE(login[0].Has("Authorization"));
    EXPECT_EQ(Requests("account/accountInfo").at(0).Header("Authorization"), "T1");

    auto restored = NewSession(key);
    EXPECT_FALSE(restored->IsSignedIn());
    ASSERT_EQ(restored->LoadSession(), 1);
    EXPECT_TRUE(restored->IsSignedIn());
    EXPECT_EQ(restored->GetAccessToken(), "T1");
    EXPECT_EQ(restored->GetUserName(), "ab@cd.ef");
    // Neither the password nor the tokens lie anywhere in the clear.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.indexOf("p;w"), -1);
        EXPECT_EQ(bytes.indexOf("R1 &x"), -1);
        ++files;
    }
    EXPECT_EQ(files, 1);

    // A wrong password signs nothing in and keeps the service's error code.
    auto other = NewSession(NewSessionKey());
    EXPECT_EQ(other->LoginWithPassword("ab@cd.ef", "nope"), 0);
    EXPECT_FALSE(other->IsSignedIn());
    EXPECT_EQ(other->GetLastErrorCode(), 20001);
}

TEST_F(AccountSessionTest, EachExpiryRefreshesOnceThenRetries)
{
    cloud.email = "";
    auto session = NewSession(key);
    ASSERT_EQ(session->LoginWithCode("555", "p;w"), 1);
    EXPECT_EQ(session->GetUserName(), "Ann");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        cloud.Expire();
        auto restored = NewSession(key);
        const size_t before = Requests("account/accountInfo").size();
        ASSERT_EQ(restored->LoadSession(), 1);
        EXPECT_EQ(cloud.refreshes, round);
        EXPECT_EQ(Requests("account/accountInfo").size(), before + 2); // the expired try and one retry
        EXPECT_EQ(restored->GetAccessToken(), "T" + std::to_string(round + 1));
    }
    // The refresh token went out percent-encoded, as the service gave it.
    EXPECT_EQ(Requests("refresh").at(0).query, "refreshToken=R1%20%26x");
    EXPECT_EQ(Requests("refresh").at(1).query, "refreshToken=R2%2B%2F%3D");
    // The store followed every refresh.
    auto again = NewSession(key);
    ASSERT_EQ(again->LoadSession(), 1);
    EXPECT_EQ(again->GetAccessToken(), "T3");
}

TEST_F(AccountSessionTest, ExpiryWithoutRefreshTokenSignsOutAndClearsTheStore)
{
    cloud.refreshToken = "";
    auto session = NewSession(key);
    ASSERT_EQ(session->LoginWithPassword("ab@cd.ef", "p;w"), 1);
    ASSERT_TRUE(QFile::exists(StorePath()));
    cloud.Expire();
    auto restored = NewSession(key);
    EXPECT_EQ(restored->LoadSession(), 0);
    EXPECT_FALSE(restored->IsSignedIn());
    EXPECT_TRUE(restored->GetAccessToken().empty());
    EXPECT_FALSE(QFile::exists(StorePath()));
    EXPECT_TRUE(Requests("refresh").empty());
}

TEST_F(AccountSessionTest, DamagedOrForeignStoreReadsAsSignedOut)
{
    auto session = NewSession(key);
    ASSERT_EQ(session->LoginWithPassword("ab@cd.ef", "p;w"), 1);
    QFile file(StorePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x20);
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray key;
    } cases[] = {
        {"another key", good, NewSessionKey()},
        {"a flipped byte", flipped, key},
        {"truncated", good.left(good.size() - 3), key},
        {"empty", QByteArray(), key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteOwnerOnlyFile(StorePath(), c.bytes));
        const size_t before = server.Requests().size();
        auto restored = NewSession(c.key);
        EXPECT_EQ(restored->LoadSession(), 0);
        EXPECT_FALSE(restored->IsSignedIn());
        EXPECT_EQ(server.Requests().size(), before); // nothing was sent on its strength
    }
}

TEST_F(AccountSessionTest, LogoutAlwaysSignsOut)
{
    auto session = NewSession(key);
    ASSERT_EQ(session->LoginWithPassword("ab@cd.ef", "p;w"), 1);
    session->Logout();
    EXPECT_FALSE(session->IsSignedIn());
    EXPECT_TRUE(session->GetAccessToken().empty());
    EXPECT_FALSE(QFile::exists(StorePath()));
    ASSERT_EQ(Requests("quit").size(), 1u);
    EXPECT_EQ(Requests("quit")[0].Header("Authorization"), "T1");
    // Signed out already: nothing is sent.
    session->Logout();
    EXPECT_EQ(Requests("quit").size(), 1u);
    // With the service gone the local sign-out still happens.
    auto offline = NewSession(key);
    ASSERT_EQ(offline->LoginWithPassword("ab@cd.ef", "p;w"), 1);
    SetTestEndpoints(1, false, {});
    offline->Logout();
    EXPECT_FALSE(offline->IsSignedIn());
    EXPECT_FALSE(QFile::exists(StorePath()));
}

// The start-up restore opens the stores (and with them the desktop's secret store) only when a
// session was left stored; the mark in the settings says so, and an earlier version's session
// (no mark yet) is looked for once.
TEST_F(AccountSessionTest, AStartOpensTheStoresOnlyWhenASessionWasLeftThere)
{
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName("VorelPDF");
    CRegProfile().DeleteValue("Account", "SessionStored");
    int storesMade = 0;
    int keysAsked = 0;
    QByteArray sealKey = key;
    auto start = [&] {
        return std::make_unique<CAccountSession>(std::make_unique<CDeferredSessionStore>(
            [&] {
                ++storesMade;
                return std::make_unique<CSealedFileSessionStore>(StorePath(), [&] {
                    ++keysAsked;
                    return sealKey;
                });
            },
            std::make_unique<CSettingsSessionMark>()));
    };
    auto mark = [] { return CSettingsSessionMark().Read(); };

    // The first start of this version looks once; nothing there, and no key made for it.
    EXPECT_EQ(start()->LoadSession(), 0);
    EXPECT_EQ(storesMade, 1);
    EXPECT_EQ(keysAsked, 0);
    EXPECT_EQ(mark(), SessionMark::None);
    // Later starts open nothing.
    EXPECT_EQ(start()->LoadSession(), 0);
    EXPECT_EQ(storesMade, 1);

    // A sign-in stores the session and the mark; the next start restores it.
    auto signedIn = start();
    ASSERT_EQ(signedIn->LoginWithPassword("ab@cd.ef", "p;w"), 1);
    EXPECT_EQ(mark(), SessionMark::Stored);
    auto restored = start();
    ASSERT_EQ(restored->LoadSession(), 1);
    EXPECT_EQ(restored->GetAccessToken(), "T1");

    // A session an earlier version stored (no mark) is found and marked.
    CRegProfile().DeleteValue("Account", "SessionStored");
    ASSERT_EQ(start()->LoadSession(), 1);
    EXPECT_EQ(mark(), SessionMark::Stored);

    // A stored session that does not open this time (here: another key) is looked for again at the
    // next start rather than forgotten.
    sealKey = NewSessionKey();
    EXPECT_EQ(start()->LoadSession(), 0);
    EXPECT_EQ(mark(), SessionMark::Stored);
    sealKey = key;
    ASSERT_EQ(start()->LoadSession(), 1);

    // Signing out clears the mark: the next start opens nothing again.
    restored->Logout();
    EXPECT_EQ(mark(), SessionMark::None);
    EXPECT_FALSE(QFile::exists(StorePath()));
    const int before = storesMade;
    EXPECT_EQ(start()->LoadSession(), 0);
    EXPECT_EQ(storesMade, before);
    CRegProfile().DeleteValue("Account", "SessionStored");
}
