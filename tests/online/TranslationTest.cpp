// Translation through the three services against a real HTTPS server on 127.0.0.1 that checks
// keys and signatures the way the services do; requests compared byte for byte for a fixed salt
// and clock, signatures against digests computed outside the program.
#include "online/Translation.h"
#include "online/TranslationReply.h"

#include "engine/EngineCallbacks.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/TranslationTables.h"
#include "tests/servers/TranslateTestServer.h"

#include "tests/online/TlsFixture.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>

#include <gtest/gtest.h>
#include <thread>

using testservers::Fault;
using testservers::ScriptedReply;
using testservers::TranslateTestServer;

namespace {

const QString kSalt = QStringLiteral("A1B2C3D4 0000 abcd 01 02 03 04 05 06 07 08");
constexpr long long kTime = 1700000000;
// Twenty Chinese characters, and one more.
const QString kCjk20 = QStringLiteral("中文翻译测试中文翻译测试中文翻译测试中文");
const QString kCjk21 = kCjk20 + QStringLiteral("字");

TranslationConfig FixedConfig(const QString& host)
{
    TranslationConfig c;
    c.googleHost = c.baiduHost = c.youdaoHost = host;
    c.googleKey = QString::fromLatin1(TranslateTestServer::kGoogleKey);
    c.baiduAppId = QString::fromLatin1(TranslateTestServer::kBaiduAppId);
    c.baiduSecret = QString::fromLatin1(TranslateTestServer::kBaiduSecret);
    c.youdaoAppKey = QString::fromLatin1(TranslateTestServer::kYoudaoAppKey);
    c.youdaoSecret = QString::fromLatin1(TranslateTestServer::kYoudaoSecret);
    return c;
}

TEST(TranslationTables, CodesPerServiceAndKey)
{
    struct Case {
        int type, key;
        const char* code;
    } cases[] = {
        {1, 0, ""},       {4, 0, "auto"},     {6, 0, "auto"}, {1, 7, "zh_TW"}, {4, 7, "cht"},
        {6, 7, "zh-CHT"}, {6, 37, "sr-Cyrl"}, {4, 32, "jp"},  {1, 10, "en"},   {4, 4, "en"}, // Catalan has no row
        {1, -1, "en"},    {2, 6, ""},         {3, 6, ""},     {5, 6, ""},      {9, 6, "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTranslationLanguageCode(c.type, c.key), QString::fromLatin1(c.code)) << c.type << "/" << c.key;
    EXPECT_EQ(GetTranslationServiceName(4), QStringLiteral("Baidu"));
    EXPECT_EQ(GetTranslationLanguageName(10), QStringLiteral("English"));
    EXPECT_TRUE(GetTranslationServiceName(2).isEmpty());
}

TEST(TranslationTables, PercentEncodingKeepsOnlyUnreservedBytes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"aZ09-_.~", "aZ09-_.~"},
        {"&=+# ", "%26%3D%2B%23%20"},
        {"\xe4\xb8\xad", "%E4%B8%AD"},
        {"a\nb%", "a%0Ab%25"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PercentEncodeUtf8(in), out) << in;
}

TEST(TranslationReplies, AnyShapeIsReadOrRefusedWithoutThrowing)
{
    using R = TranslationReply;
    using Reader = R (*)(const std::string&);
    struct Case {
        Reader read;
        const char* reply;
        R::Outcome outcome;
        const char* text;
    } cases[] = {
        {ReadGoogleReply, R"({"data":{"translations":[{"translatedText":"a"},7,{"translatedText":"b"}]}})",
         R::Translated, "ab"},
        {ReadGoogleReply, R"({"error":{"code":403,"message":"bad key"}})", R::ServiceError, "bad key"},
        {ReadGoogleReply, R"({"data":5})", R::NotAReply, ""},
        {ReadGoogleReply, R"({"data":["translations"]})", R::NotAReply, ""},
        {ReadGoogleReply, R"({"data":{"translations":{"translatedText":"a"}}})", R::NotAReply, ""},
        {ReadGoogleReply, R"([{"data":1}])", R::NotAReply, ""},
        {ReadBaiduReply, R"({"trans_result":[{"dst":"x"},"y",{"dst":2}]})", R::Translated, "x\r\n2\r\n"},
        {ReadBaiduReply, R"({"error_code":"54001","error_msg":"Invalid Sign"})", R::ServiceError, "54001 Invalid Sign"},
        {ReadBaiduReply, R"({"error_code":"52000","trans_result":[]})", R::Translated, ""},
        {ReadBaiduReply, R"({"error_code":{"a":1},"trans_result":[]})", R::ServiceError, ""},
        {ReadYoudaoReply, R"({"errorCode":"0","translation":["a",{"b":1},"c"]})", R::Translated, "ac"},
        {ReadYoudaoReply, R"({"errorCode":108})", R::ServiceError, "108"},
        {ReadYoudaoReply, R"({"translation":"a"})", R::NotAReply, ""},
        {ReadYoudaoReply, "{\"translation\":[\"a\"]", R::NotAReply, ""},
        {ReadYoudaoReply, "", R::NotAReply, ""},
    };
    for (const Case& c : cases) {
        R r;
        ASSERT_NO_THROW(r = c.read(c.reply)) << c.reply;
        EXPECT_EQ(r.outcome, c.outcome) << c.reply;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.reply;
    }
    // A service's error text is cut; a translation is not.
    const std::string longMessage = R"({"error":{"message":")" + std::string(5000, 'm') + R"("}})";
    EXPECT_EQ(ReadGoogleReply(longMessage).text.size(), 200);
}

TEST(TranslationRequests, AreByteExactForAFixedSaltAndClock)
{
    TranslationConfig c = FixedConfig(QStringLiteral("t.example"));
    // Auto detect sends no source to the GET service; the text arrives encoded.
    EXPECT_EQ(BuildGoogleRequest(c, 0, 6, QStringLiteral("a&b=c+d# e")).url,
              std::string("https://t.example/language/translate/v2?key=") + TranslateTestServer::kGoogleKey +
                  "&target=zh&q=a%26b%3Dc%2Bd%23%20e&format=text");
    EXPECT_EQ(BuildGoogleRequest(c, 13, 10, QStringLiteral("x")).url,
              std::string("https://t.example/language/translate/v2?key=") + TranslateTestServer::kGoogleKey +
                  "&source=fr&target=en&q=x&format=text");

    const TranslationRequest baidu = BuildBaiduRequest(c, 0, 15, QStringLiteral("hello"), 12345);
    EXPECT_EQ(baidu.url, "https://t.example/api/trans/vip/translate");
    EXPECT_EQ(baidu.body, "appid=20240101000000001&q=hello&from=auto&to=de&salt=12345"
                          "&sign=d6fea9b0d84128b47d2450bd3b9df80b");

    EXPECT_EQ(YoudaoSignInput(kCjk20), kCjk20);
    EXPECT_EQ(YoudaoSignInput(kCjk21), QStringLiteral("中文翻译测试中文翻译21试中文翻译测试中文字"));
    const std::string saltEnc = "A1B2C3D4%200000%20abcd%2001%2002%2003%2004%2005%2006%2007%2008";
    const TranslationRequest y20 = BuildYoudaoRequest(c, 6, 10, kCjk20, kSalt, kTime);
    EXPECT_EQ(y20.url, "https://t.example/api");
    EXPECT_EQ(y20.body, "q=" + PercentEncodeUtf8(kCjk20.toStdString()) + "&from=zh-CHS&to=en&appKey=0123456789abcdef" +
                            "&salt=" + saltEnc +
                            "&sign=77e682a0d2b128bc9eaea3a32c8f0f2c0f9c79a8db44880fdf386ae346472e23" +
                            "&signType=v3&curtime=1700000000");
    const TranslationRequest y21 = BuildYoudaoRequest(c, 6, 10, kCjk21, kSalt, kTime);
    EXPECT_NE(y21.body.find("&sign=aed3e9d40d42bffc543b8db92e53c63fdacc0a93daa1030933b1c3dde289c042&"),
              std::string::npos);
}

TEST(TranslationRequests, SaltHasTheGuidShape)
{
    const QString salt = MakeYoudaoSalt();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8} [0-9A-F]{4} [0-9a-f]{4}( [0-9A-F]{2}){8}$"))
                    .match(salt)
                    .hasMatch())
        << salt.toStdString();
    EXPECT_NE(salt, MakeYoudaoSalt());
}

class TranslationServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tls.caFile.empty()) << "the openssl tool made no certificates";
        server = std::make_unique<TranslateTestServer>(tls);
        online::SetTestAuthority(QString::fromStdString(tls.caFile));
        config = FixedConfig(QString::fromStdString(server->Host()));
    }
    void TearDown() override
    {
        online::SetTestAuthority(QString());
        online::SetHttpTimeoutsForTesting({});
    }
    int Translate(int type, int source, int target, const QString& text, QString* out, QString* error = nullptr,
                  CTransferCallback* cancel = nullptr)
    {
        TranslationContext ctx;
        ctx.config = &config;
        ctx.baiduSalt = [] { return 321; };
        ctx.youdaoSalt = [] { return kSalt; };
        ctx.unixTime = [] { return kTime; };
        ctx.error = error;
        ctx.cancel = cancel;
        return TranslateText(type, source, target, text, *out, &ctx);
    }

    const testservers::TlsFiles& tls = SharedTestTls();
    std::unique_ptr<TranslateTestServer> server;
    TranslationConfig config;
};

TEST_F(TranslationServiceTest, EachServiceTranslatesAndTheTextArrivesWhole)
{
    const QString text = QStringLiteral("&=+# \u00e4\U0001F600");
    struct Case {
        int type;
        QString expected;
    } cases[] = {
        {kTranslateGoogle, QStringLiteral("de:") + text},
        {kTranslateBaidu, QStringLiteral("de:") + text + QStringLiteral("\r\n")},
        {kTranslateYoudao, QStringLiteral("de:") + text},
    };
    for (const Case& c : cases) {
        QString out, error;
        EXPECT_EQ(Translate(c.type, 0, 15, text, &out, &error), 1) << c.type << " " << error.toStdString();
        EXPECT_EQ(out, c.expected) << c.type;
    }
    const auto requests = server->Http().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].query.find("source="), std::string::npos); // auto detect
    EXPECT_EQ(TranslateTestServer::FormValue(requests[1].body, "from"), "auto");
    EXPECT_EQ(requests[2].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(TranslationServiceTest, LinesAreTranslatedInOrderAndTwoCallsDoNotMix)
{
    QString first, second;
    ASSERT_EQ(Translate(kTranslateBaidu, 0, 10, QStringLiteral("one\ntwo\n"), &first), 1);
    ASSERT_EQ(Translate(kTranslateBaidu, 0, 10, QStringLiteral("three\n"), &second), 1);
    EXPECT_EQ(first, QStringLiteral("en:one\r\nen:two\r\n"));
    EXPECT_EQ(second, QStringLiteral("en:three\r\n"));
}

TEST_F(TranslationServiceTest, SignaturesOfLongAndCjkTextsAreAccepted)
{
    // The server checks each signature itself: a wrong one answers an error object.
    for (const QString& text : {kCjk20, kCjk21, QString(3000, QLatin1Char('w'))}) {
        QString out, error;
        EXPECT_EQ(Translate(kTranslateYoudao, 6, 10, text, &out, &error), 1) << error.toStdString();
        EXPECT_EQ(out, QStringLiteral("en:") + text);
    }
}

TEST_F(TranslationServiceTest, EachServiceCarriesA3000CharacterTextAndA20KbReply)
{
    // Both pass through the growable buffers; the sanitizer run of these tests checks them.
    QString text;
    while (text.size() < 3000)
        text += QStringLiteral("kestrel \u00e4 ");
    text.truncate(3000);
    const std::string word(20 * 1024, 'x');
    struct Case {
        int type;
        QString echoed;
        std::string reply;
        QString read;
    } cases[] = {
        {kTranslateGoogle, QStringLiteral("en:") + text,
         R"({"data":{"translations":[{"translatedText":")" + word + R"("}]}})", QString::fromStdString(word)},
        {kTranslateBaidu, QStringLiteral("en:") + text + QStringLiteral("\r\n"),
         R"({"trans_result":[{"src":"x","dst":")" + word + R"("}]})",
         QString::fromStdString(word) + QStringLiteral("\r\n")},
        {kTranslateYoudao, QStringLiteral("en:") + text, R"({"errorCode":"0","translation":[")" + word + R"("]})",
         QString::fromStdString(word)},
    };
    for (const Case& c : cases) {
        server->ClearOverride();
        QString out, error;
        EXPECT_EQ(Translate(c.type, 0, 10, text, &out, &error), 1) << c.type << " " << error.toStdString();
        EXPECT_EQ(out, c.echoed) << c.type;

        ScriptedReply big;
        big.status = 200;
        big.contentType = "application/json; charset=utf-8";
        big.body = c.reply;
        big.fault = Fault::Chunked;
        server->SetOverride(big);
        out.clear();
        EXPECT_EQ(Translate(c.type, 0, 10, text, &out, &error), 1) << c.type << " " << error.toStdString();
        EXPECT_EQ(out, c.read) << c.type;
    }
}

TEST_F(TranslationServiceTest, ALongTextIsCutAtTheLimit)
{
    const QString text = QString(kMaxTranslateChars + 100, QChar(0x4E2D));
    QString out;
    ASSERT_EQ(Translate(kTranslateYoudao, 0, 10, text, &out), 1);
    EXPECT_EQ(out, QStringLiteral("en:") + text.left(kMaxTranslateChars));
}

TEST_F(TranslationServiceTest, WrongCredentialsAndMissingSettingsAreNamed)
{
    config.baiduSecret = QStringLiteral("wrong");
    QString out, error;
    EXPECT_EQ(Translate(kTranslateBaidu, 0, 10, QStringLiteral("x"), &out, &error), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("54001"))) << error.toStdString();

    config.youdaoAppKey.clear();
    EXPECT_EQ(Translate(kTranslateYoudao, 0, 10, QStringLiteral("x"), &out, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("YoudaoAppKey"))) << error.toStdString();

    EXPECT_EQ(Translate(3, 0, 10, QStringLiteral("x"), &out, &error), 0);
    EXPECT_EQ(server->Http().Requests().size(), 1u); // neither the unset nor the unknown service asked
}

TEST_F(TranslationServiceTest, BadRepliesFailWithAReason)
{
    auto reply = [](const std::string& body, const char* type = "application/json; charset=utf-8",
                    Fault fault = Fault::None, int status = 200) {
        ScriptedReply r;
        r.status = status;
        r.contentType = type;
        r.body = body;
        r.fault = fault;
        return r;
    };
    const std::string big = "{\"translation\":[\"" + std::string(20 * 1024, 'x') + "\"]}";
    struct Case {
        const char* what;
        ScriptedReply reply;
        int ok;
    } cases[] = {
        {"html", reply("<html><body>Service</body></html>", "text/html"), 0},
        {"html typed as json", reply("<html></html>"), 0},
        {"empty", reply(""), 0},
        {"error object", reply("{\"errorCode\":\"108\"}"), 0},
        {"members missing", reply("{\"result\":1}"), 0},
        {"cut", reply(big, "application/json; charset=utf-8", Fault::CutMidBody), 0},
        {"server error", reply("{}", "application/json; charset=utf-8", Fault::None, 500), 0},
        {"20 KB in ten chunks", reply(big, "application/json; charset=utf-8", Fault::Chunked), 1},
        {"1 MB", reply("{\"translation\":[\"" + std::string(1024 * 1024, 'y') + "\"]}"), 1},
    };
    for (const Case& c : cases) {
        server->SetOverride(c.reply);
        QString out, error;
        EXPECT_EQ(Translate(kTranslateYoudao, 0, 10, QStringLiteral("x"), &out, &error), c.ok) << c.what;
        if (c.ok)
            EXPECT_GT(out.size(), 20000) << c.what;
        else
            EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST_F(TranslationServiceTest, ALateServiceIsCancelledSoon)
{
    auto gate = std::make_shared<testservers::ReplyGate>();
    server->HoldAnswers(gate);
    // Only the cancel may end the wait: the client alone would wait longer than the server holds.
    online::SetHttpTimeoutsForTesting({5000, 60000});
    struct Cancel : CTransferCallback {
        std::atomic<bool> on{false};
        int IsCancelled() override { return on ? 1 : 0; }
        void SetRange(float, float) override {}
        void SetPos(float) override {}
    } cancel;
    // The user cancels once the request is with the service, which holds its answer.
    std::thread t([&] {
        while (server->Http().Requests().empty() && !gate->TimedOut())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel.on = true;
    });
    QString out;
    EXPECT_EQ(Translate(kTranslateGoogle, 0, 10, QStringLiteral("x"), &out, nullptr, &cancel), 0);
    EXPECT_FALSE(gate->TimedOut()) << "the cancel waited for the service's answer";
    gate->Open();
    t.join();
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
