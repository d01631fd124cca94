// The HTTP client against a real server on 127.0.0.1: request shapes, bad replies, transfers.
#include "online/HttpClient.h"
#include "engine/EngineCallbacks.h"
#include "online/Endpoints.h"
#include "tests/common/TestSupport.h"
#include "tests/servers/TestHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace online;
using testservers::Fault;
using testservers::ScriptedReply;
using testservers::TestHttpServer;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A transfer callback that records positions and can cancel by itself. With cancelAt 20, a report
// of 25 sets the flag, and IsCancelled() answers 1 from then on, as nothing clears it. Read
// positions only after the transfer call has returned, since the vector is not guarded.
class Progress : public CTransferCallback {
public:
    // Cancels once the reported position passes cancelAt (never when negative).
    explicit Progress(float cancelAt = -1) : m_cancelAt(cancelAt) {}
    int IsCancelled() override { return m_cancelled ? 1 : 0; }
    void SetRange(float, float) override {}
    void SetPos(float pos) override
    {
        positions.push_back(pos);
        if (m_cancelAt >= 0 && pos >= m_cancelAt)
            m_cancelled = true;
    }
    std::vector<float> positions;

private:
    float m_cancelAt;
    std::atomic<bool> m_cancelled{false};
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { SetTestEndpoints(server.Port(), false, {}); }
    // Endpoints and time limits are kept outside the fixture, so they would carry over into the
    // next test if they were not reset here.
    void TearDown() override
    {
        SetTestEndpoints(0, false, {});
        SetHttpTimeoutsForTesting({});
    }
    TestHttpServer server;
};

// A missing file and an empty one both give an empty array, so a test that reads its expected
// bytes this way must check that they are not empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure. The file is closed when f goes out of scope, so the bytes are
// out of Qt's buffer before the caller uses the path.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A reply the server holds until the test opens its gate: slower than any limit of the client.
ScriptedReply Held(ScriptedReply reply)
{
    // Each call makes a new gate, while copies of the returned reply share it. Opening the gate of
    // the test's copy therefore also releases the one the server holds.
    reply.gate = std::make_shared<testservers::ReplyGate>();
    return reply;
}

// The client's own limits, or a short stall limit where the server holds its reply (a stall that
// really happens, ended by the client's watch without waiting a minute). A short limit anywhere
// else would be a guess that a loaded machine never starves the server that long.
void LimitsFor(const ScriptedReply& reply)
{
    SetHttpTimeoutsForTesting(reply.gate ? HttpTimeouts{0, 2000, 0} : HttpTimeouts{});
}

} // namespace

TEST_F(HttpClientTest, PostJsonSendsExactBodyAndHeaders)
{
    server.Script("POST", "/login", {200, "application/json;charset=UTF-8", R"({"code":0})"});
    // The sent text is compared byte for byte. The second body has 13 characters but 17 bytes, as
    // its two Chinese characters take three bytes each, and Content-Length must count the bytes.
    // The last row goes through the empty-body call, which sends "{}" and a line end.
    struct Case {
        QString token;
        QString body;
        bool empty;
        std::string sent;
    } cases[] = {
        {"", QString::fromUtf8(R"({"account":"ab@cd.ef","codeOrPwd":"p;w"})") + "\n", false,
         "{\"account\":\"ab@cd.ef\",\"codeOrPwd\":\"p;w\"}\n"},
        {"T1", QString::fromUtf8("{\"name\":\"\xe5\xbc\xa0\xe4\xb8\x89\"}"), false,
         "{\"name\":\"\xe5\xbc\xa0\xe4\xb8\x89\"}"},
        {"T2", "", true, "{}\r\n"},
    };
    for (const Case& c : cases) {
        std::string reply;
        const int rc = c.empty ? HttpPostEmptyJson(Q(server.Url("/login")), c.token, reply)
                               : HttpPostJson(Q(server.Url("/login")), c.token, c.body, reply);
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(reply, R"({"code":0})");
        const auto seen = server.Requests().back();
        EXPECT_EQ(seen.body, c.sent);
        EXPECT_EQ(seen.Header("Content-Length"), std::to_string(c.sent.size()));
        EXPECT_EQ(seen.Header("Content-Type"), "application/json");
        // An empty token must leave the header out altogether, not send it with an empty value.
        if (c.token.isEmpty())
            EXPECT_FALSE(seen.Has("Authorization"));
        else
            EXPECT_EQ(seen.Header("Authorization"), c.token.toStdString());
    }
}

TEST_F(HttpClientTest, GetSendsExtraHeaderLines)
{
    server.Script("GET", "/info", {200, "application/json", R"({"data":{}})"});
    std::string reply;
    // Extra header lines are separated by CR LF, with none after the last. The route is scripted
    // without the query, so this also shows that the server splits "?id=1" off the path.
    ASSERT_EQ(HttpGetText(Q(server.Url("/info?id=1")), "Authorization: T1\r\nX-Lang: en", reply, nullptr), 1);
    const auto seen = server.Requests().back();
    EXPECT_EQ(seen.Header("Authorization"), "T1");
    EXPECT_EQ(seen.Header("X-Lang"), "en");
    EXPECT_EQ(seen.query, "id=1");
}

TEST_F(HttpClientTest, BadRepliesFail)
{
    const std::string big(10 * 1024 * 1024, 'x');
    // The body is 6008 bytes long: six before the run of y, the 6000 themselves and two after it.
    const std::string json4k = "{\"a\":\"" + std::string(6000, 'y') + "\"}";
    // A status other than 200 fails here even when its body is valid JSON, the redirect included,
    // and so does HTML sent with 200. Chunked and compressed replies must come back whole and
    // decoded.
    struct Case {
        const char* what;
        ScriptedReply reply;
        int expected;
        std::string expectedBody;
    } cases[] = {
        {"html with 200", {200, "text/html", "<html>hi</html>"}, 0, ""},
        {"not found", {404, "application/json", "{}"}, 0, ""},
        {"server error", {500, "application/json", "{}"}, 0, ""},
        {"redirect", {302, "application/json", "{}"}, 0, ""},
        {"ten megabytes", {200, "application/json", big}, 0, ""},
        {"cut mid-body", {200, "application/json", json4k, Fault::CutMidBody}, 0, ""},
        {"slower than the limit", Held({200, "application/json", "{}"}), 0, ""},
        {"chunked, read whole", {200, "application/json", json4k, Fault::Chunked}, 1, json4k},
        {"gzip decoded", {200, "application/json", json4k}, 1, json4k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Script("GET", "/r", c.reply);
        server.Script("POST", "/r", c.reply);
        LimitsFor(c.reply);
        // The marker shows that a failed call leaves the caller's string alone; an empty string at
        // the start could not tell untouched from cleared.
        std::string got = "untouched";
        EXPECT_EQ(HttpGetText(Q(server.Url("/r")), "", got, nullptr), c.expected);
        EXPECT_EQ(got, c.expected == 1 ? c.expectedBody : "untouched");
        got = "untouched";
        EXPECT_EQ(HttpPostEmptyJson(Q(server.Url("/r")), "T", got), c.expected);
        EXPECT_EQ(got, c.expected == 1 ? c.expectedBody : "untouched");
        // The gate opens only after both calls, since the GET and the POST must each run into the
        // stall limit by themselves.
        if (c.reply.gate)
            c.reply.gate->Open();
    }
    // The server compresses whenever the client offers gzip; the reply above arrived decoded.
    EXPECT_NE(server.Requests().back().Header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(HttpClientTest, RefusesUnsafeUrlsAndHeaders)
{
    server.Script("GET", "/ok", {200, "application/json", "{}"});
    server.Script("POST", "/ok", {200, "application/json", "{}"});
    std::string reply;
    const int port = server.Port();
    // Plain http reaches only the loopback host, and only while the test endpoints are set.
    EXPECT_EQ(HttpGetText(QStringLiteral("http://localhost:%1/ok").arg(port), "", reply, nullptr), HttpBadUrl);
    EXPECT_EQ(HttpGetText(QStringLiteral("ftp://127.0.0.1:%1/ok").arg(port), "", reply, nullptr), HttpBadUrl);
    EXPECT_EQ(HttpGetText("not a url", "", reply, nullptr), HttpBadUrl);
    // Port 0 switches the test endpoints off, and the very URL that is otherwise accepted is now
    // refused. They are set again two lines below because the header checks need a URL that
    // passes.
    SetTestEndpoints(0, false, {});
    EXPECT_EQ(HttpGetText(Q(server.Url("/ok")), "", reply, nullptr), HttpBadUrl);
    SetTestEndpoints(port, false, {});
    // A token or header that would split the request is refused before anything is sent.
    const size_t before = server.Requests().size();
    // The POST reports a refused token as plain 0, while the GET has its own code for a request
    // that could not be built.
    EXPECT_EQ(HttpPostEmptyJson(Q(server.Url("/ok")), "T1\r\nX-Evil: 1", reply), 0);
    EXPECT_EQ(HttpGetText(Q(server.Url("/ok")), "Authorization: T\nX-Evil: 1", reply, nullptr), HttpNoRequest);
    // Any control character in a header value, in the GETs' lines and in the POSTs' token alike.
    for (const char* value : {"T\x01", "T\x7f", "T\x1b[2J", "T\rX"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(HttpGetText(Q(server.Url("/ok")), QStringLiteral("X-Lang: ") + value, reply, nullptr), HttpNoRequest);
        EXPECT_EQ(HttpPostJson(Q(server.Url("/ok")), value, "{}", reply), 0);
        // The marker makes the check below meaningful: MakeHeaderLine() must clear the output when
        // it refuses, so a caller who ignores the result does not send an old line.
        QString line = "untouched";
        EXPECT_FALSE(MakeHeaderLine("Authorization", value, line));
        EXPECT_TRUE(line.isEmpty());
    }
    EXPECT_EQ(HttpGetText(Q(server.Url("/ok")), "Bad Name: v", reply, nullptr), HttpNoRequest);
    // The count has not moved since it was taken, which shows that the refusals above happened in
    // the client and not at the server.
    EXPECT_EQ(server.Requests().size(), before);
    // A TAB is part of a header value.
    QString line;
    ASSERT_TRUE(MakeHeaderLine("Authorization", "a\tb", line));
    EXPECT_EQ(HttpGetText(Q(server.Url("/ok")), line, reply, nullptr), HttpDone);
    // Nobody listening on the port any more.
    int gone = 0;
    {
        // The inner server picks a port and closes it at the end of this block, which gives a port
        // number that was valid a moment ago and now has no listener.
        TestHttpServer other;
        gone = other.Port();
    }
    EXPECT_EQ(HttpGetText(QStringLiteral("http://127.0.0.1:%1/ok").arg(gone), "", reply, nullptr), HttpNoConnection);
}

TEST_F(HttpClientTest, AnOverallDeadlineEndsAPeerThatTrickles)
{
    // 40 bytes at one every 250 ms: bytes keep moving (no stall), the whole reply would take 10 s.
    const std::string body = "{\"a\":\"" + std::string(32, 'x') + "\"}";
    ScriptedReply trickle{200, "application/json", body, Fault::Trickle, 250};
    server.Script("GET", "/slow", trickle);
    server.Script("POST", "/slow", trickle);
    // A byte every 250 ms stays well within the first two limits, so only the third, 1500 ms, can
    // end these calls, after about six of the 40 bytes.
    SetHttpTimeoutsForTesting({2000, 3000, 1500});
    QTemporaryDir dir;
    const QString target = dir.filePath("slow.bin");
    // The sink accepts every block and never cancels, so an early end of the stream call can only
    // come from the client.
    struct SlowSink : IHttpStreamSink {
        void OnLength(long long) override {}
        bool OnBlock(const char*, size_t) override { return true; }
        bool Cancelled() override { return false; }
    } sink;
    // Wrapping the calls in functions without parameters lets one loop check entry points with
    // different signatures. The small GET allows 1000 bytes, far more than the 40 of the reply, so
    // its size limit plays no part.
    const struct {
        const char* what;
        std::function<int()> call;
    } calls[] = {
        {"JSON GET",
         [&] {
             std::string r;
             return HttpGetText(Q(server.Url("/slow")), "", r, nullptr);
         }},
        {"JSON POST",
         [&] {
             std::string r;
             return HttpPostJson(Q(server.Url("/slow")), "T", "{}", r);
         }},
        {"form POST",
         [&] {
             std::string r;
             return HttpPostForm(Q(server.Url("/slow")), "text/plain", "q", r, nullptr);
         }},
        {"small GET",
         [&] {
             std::string r;
             return HttpGetBytes(Q(server.Url("/slow")), 1000, r, nullptr);
         }},
        {"download", [&] { return HttpDownloadFile(Q(server.Url("/slow")), target, "", nullptr); }},
        {"stream", [&] { return HttpGetStream(Q(server.Url("/slow")), sink); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.call(), HttpDone) << "the whole reply arrives only after the deadline";
        EXPECT_FALSE(QFile::exists(target));
    }
}

// A short limit given for one path meets only the requests to it: the reply held there stalls out,
// while one that comes after a long pause on another path is waited for. A path ending in '*'
// covers every path below it.
TEST_F(HttpClientTest, AShortTestLimitMeetsOnlyTheRequestsOfItsPath)
{
    const ScriptedReply held = Held({200, "application/json", R"({"a":1})"});
    server.Script("GET", "/held", held);
    // The answer comes after 2500 ms, which is longer than the 1000 ms limit. It therefore arrives
    // when the limit is set for another path and fails once the limit covers its own.
    server.Script("GET", "/late/answer", {200, "application/json", R"({"a":2})", Fault::Delay, 2500});
    SetHttpTimeoutsForTesting({0, 1000, 0}, "/held");
    std::string r;
    EXPECT_EQ(HttpGetText(Q(server.Url("/late/answer")), "", r, nullptr), HttpDone);
    EXPECT_EQ(r, R"({"a":2})");
    EXPECT_NE(HttpGetText(Q(server.Url("/held")), "", r, nullptr), HttpDone);
    EXPECT_FALSE(held.gate->TimedOut()) << "the client waited for the held reply";
    held.gate->Open();
    SetHttpTimeoutsForTesting({0, 1000, 0}, "/late/*");
    EXPECT_NE(HttpGetText(Q(server.Url("/late/answer")), "", r, nullptr), HttpDone);
}

TEST_F(HttpClientTest, MultipartBodyMatchesFixture)
{
    server.Script("POST", "/upload", {200, "application/json", R"({"code":0})"});
    QTemporaryDir dir;
    const QString file = dir.filePath("Report.DOCX");
    // The length is given because the content has a zero byte: ten letters and blanks, the zero
    // and 0xff make 12. Without it the array would end at the zero, and the upload of binary data
    // would not be tested.
    ASSERT_TRUE(WriteAll(file, QByteArray("file bytes\0\xff", 12)));
    std::string reply;
    ASSERT_EQ(HttpUploadMultipart(Q(server.Url("/upload")), file, {"lang", "format"}, {"en", "docx"}, reply, nullptr),
              1);
    const auto seen = server.Requests().back();
    const QByteArray expected = ReadAll(vtest::Fixture("online/multipart_two_fields.bin"));
    // ReadAll() returns an empty array for a missing fixture, and this tells that apart from a
    // wrong body.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(seen.body, expected.toStdString());
    // The header names the boundary with its four dashes; in the body each delimiter line puts two
    // more in front, as multipart requires, which makes six.
    EXPECT_EQ(seen.Header("Content-Type"), "multipart/form-data; boundary=----BrxEdt_OCRPOST");
    // Fields travel in the body only.
    EXPECT_FALSE(seen.Has("lang"));
    EXPECT_FALSE(seen.Has("format"));

    // Names and values that do not pair up: the file alone, beginning with CR LF.
    ASSERT_EQ(HttpUploadMultipart(Q(server.Url("/upload")), file, {"lang"}, {}, reply, nullptr), 1);
    // rfind with position 0 can match only at the start, so a result of 0 means that the body
    // begins with this text.
    EXPECT_EQ(server.Requests().back().body.rfind(
                  "\r\n------BrxEdt_OCRPOST\r\nContent-Disposition: form-data; name=\"file\"", 0),
              0u);

    // A value with a line break is refused before anything is sent.
    const size_t before = server.Requests().size();
    EXPECT_EQ(HttpUploadMultipart(Q(server.Url("/upload")), file, {"lang"}, {"en\r\nX: 1"}, reply, nullptr), 0);
    EXPECT_EQ(HttpUploadMultipart(Q(server.Url("/upload")), dir.filePath("missing.pdf"), {}, {}, reply, nullptr), 0);
    EXPECT_EQ(server.Requests().size(), before);

    // An error status still hands the service's message back, as a failure.
    server.Script("POST", "/upload", {413, "application/json", R"({"code":413})"});
    // Unlike the GET and the JSON POST, which leave the reply alone on an error status, the upload
    // fills it and still returns 0. The caller must look at the result before it takes the text
    // for a success.
    EXPECT_EQ(HttpUploadMultipart(Q(server.Url("/upload")), file, {}, {}, reply, nullptr), 0);
    EXPECT_EQ(reply, R"({"code":413})");
}

TEST_F(HttpClientTest, CancelMidUploadAbortsTheRequest)
{
    server.Script("POST", "/upload", {200, "application/json", "{}"});
    QTemporaryDir dir;
    const QString file = dir.filePath("big.pdf");
    // Eight megabytes leave plenty still to send when the position passes 20, so the cancel falls
    // in the middle of the upload.
    ASSERT_TRUE(WriteAll(file, QByteArray(8 * 1024 * 1024, 'u')));
    Progress progress(20.0f);
    std::string reply = "untouched";
    EXPECT_EQ(HttpUploadMultipart(Q(server.Url("/upload")), file, {}, {}, reply, &progress), 0);
    EXPECT_EQ(reply, "untouched");
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_LT(progress.positions.back(), 100.0f);
    // The server saw the body break off; no request was taken as whole.
    ASSERT_TRUE(vtest::WaitUntil([&] { return server.AbortedUploads() > 0; }));
    // The server notices the broken connection in its own time, so the count is read only after
    // the wait above.
    EXPECT_EQ(server.AbortedUploads(), 1);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, DownloadReplacesTargetOnlyWhenComplete)
{
    // The odd 17 bytes make the last block a partial one. The bytes vary with their index,
    // starting 0, 16, 32, so damaged content shows up in the comparison.
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) >> 3);
    const std::string bytes = content.toStdString();
    QTemporaryDir dir;
    const QString target = dir.filePath("out.pdf");
    const QByteArray original("the user's own file");

    // A cancelAt of -1 means that the row never cancels; the third row stops itself once the
    // position reaches 10.
    struct Case {
        const char* what;
        ScriptedReply reply;
        float cancelAt;
        bool ok;
    } cases[] = {
        {"not found", {404, "text/plain", "missing"}, -1, false},
        {"cut mid-body", {200, "application/pdf", bytes, Fault::CutMidBody}, -1, false},
        {"cancelled", {200, "application/pdf", bytes}, 10.0f, false},
        {"stalled", Held({200, "application/pdf", bytes}), -1, false},
        {"chunked", {200, "application/pdf", bytes, Fault::Chunked}, -1, true},
        {"whole", {200, "application/pdf", bytes}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's file is written anew for each row, because a row that succeeds replaces it
        // and the next one must again have something to lose.
        ASSERT_TRUE(WriteAll(target, original));
        server.Script("GET", "/file.pdf", c.reply);
        LimitsFor(c.reply);
        Progress progress(c.cancelAt);
        EXPECT_EQ(HttpDownloadFile(Q(server.Url("/file.pdf")), target, "Authorization: T1", &progress), c.ok ? 1 : 0);
        EXPECT_EQ(ReadAll(target), c.ok ? content : original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.pdf"}); // no temporary left
        // Opening the gate after the checks shows that the stalled download failed while the
        // server was still holding its reply.
        if (c.reply.gate)
            c.reply.gate->Open();
        if (c.ok) {
            ASSERT_FALSE(progress.positions.empty());
            EXPECT_EQ(progress.positions.back(), 100.0f);
        }
    }
    EXPECT_EQ(server.Requests().back().Header("Authorization"), "T1");
}

TEST(TextConversion, RoundTripsAndReplacesMalformed)
{
    const QString text = QString::fromUtf8("caf\xc3\xa9 \xe5\xbc\xa0 \xf0\x9f\x93\x84");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    // The 14 bytes are three for "caf", two for the accented letter, one for each of the two
    // blanks, three for the Chinese character and four for the emoji, which takes two UTF-16 units
    // in the QString.
    EXPECT_EQ(WideToUtf8(text).size(), 14u);
    EXPECT_TRUE(WideToUtf8(QString()).empty());
    // The byte 0xff cannot occur in UTF-8. It becomes the replacement character U+FFFD, and the
    // letters on both sides survive.
    EXPECT_EQ(Utf8ToWide(std::string("a\xffz")), QString::fromUtf8("a\xef\xbf\xbdz"));
}

TEST(HttpsClient, PeerIsVerifiedAgainstTheGivenAuthority)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("right");
    QDir(dir.path()).mkpath("wrong");
    // Each set of certificates gets its own folder, so that the second cannot overwrite the first.
    // The second is issued for another host name, although its server is also reached at
    // 127.0.0.1.
    const testservers::TlsFiles right =
        testservers::MakeTestCertificates(dir.filePath("right").toStdString(), "127.0.0.1");
    const testservers::TlsFiles wrong =
        testservers::MakeTestCertificates(dir.filePath("wrong").toStdString(), "other.example");
    ASSERT_FALSE(right.caFile.empty());
    ASSERT_FALSE(wrong.caFile.empty());
    TestHttpServer good(&right);
    TestHttpServer misnamed(&wrong);
    for (TestHttpServer* s : {&good, &misnamed})
        s->Script("GET", "/ok", {200, "application/json", R"({"successful":true})"});

    // The third row trusts the right authority, so only the host name can make it fail; the first
    // two use a matching name, so only the authority can.
    struct Case {
        const char* what;
        TestHttpServer* server;
        std::string ca;
        int expected;
    } cases[] = {
        {"system authorities only", &good, "", 0},
        {"another authority", &good, wrong.caFile, 0},
        {"certificate for another name", &misnamed, wrong.caFile, 0},
        {"the server's own authority", &good, right.caFile, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTestEndpoints(c.server->Port(), true, Q(c.ca));
        std::string reply;
        EXPECT_EQ(HttpGetText(Q(c.server->Url("/ok")), "", reply, nullptr), c.expected);
        EXPECT_EQ(reply, c.expected == 1 ? R"({"successful":true})" : "");
    }
    // Only the trusted exchange reached a handler.
    EXPECT_EQ(good.Requests().size(), 1u);
    // The client gives up during the handshake, before a request is sent, so the misnamed server
    // has nothing in its log.
    EXPECT_TRUE(misnamed.Requests().empty());
    // This test has no fixture to tidy up after it, so it clears the endpoints and the authority
    // itself.
    SetTestEndpoints(0, false, {});
}
