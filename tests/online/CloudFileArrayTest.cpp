// The cloud file requests against the cloud test server: the list (pages, broken entries, an
// expired token), upload, update, download and delete with their bodies, and the rules for sizes,
// dates and the names of downloaded files.
#include "online/CloudFileArray.h"
#include "online/HttpClient.h"
#include "tests/common/TestSupport.h"
#include "tests/online/CloudFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace online;
using testservers::RecordedRequest;
using testservers::ScriptedReply;

namespace {

// Checks how CCloudFileArray keeps its local list in step with the account's files on the server.
// JsonOk wraps a value in the success envelope, Entry and Page build that value for the list, and
// tests script such replies for single addresses while the server answers the rest itself. The
// fixture logs in, keeps the token and hands it to the array, which reports uploads and downloads
// as pairs of local path and file id to a callback. Tests then compare the array, the reported
// pairs and the received requests. The rules for sizes, dates and names are tested without a
// server.
ScriptedReply JsonOk(const std::string& data)
{
    return {200, "application/json; charset=utf-8", "{\"successful\":true,\"data\":" + data + "}"};
}

// Builds a complete list entry. The size goes out as quoted text, and the object key is "k" plus
// the id, so id 2 has the key k2. Nothing is escaped, so the arguments must hold no quotes or
// backslashes.
std::string Entry(const std::string& id, const std::string& name, const std::string& size)
{
    return "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"objectKey\":\"k" + id +
           "\",\"md5\":\"m\",\"updateTime\":\"2026-01-02 03:04:05\",\"size\":\"" + size + "\"}";
}

// curPage and totalCount stay 1 and 3 whatever the entries are. Tests steer the client's paging
// with the other two: totalPage for the number of requests, and a pageSize of 0 for its special
// case.
std::string Page(const std::string& entries, int pageSize, int totalPage)
{
    return "{\"curPage\":1,\"pageSize\":" + std::to_string(pageSize) +
           ",\"totalCount\":3,\"totalPage\":" + std::to_string(totalPage) + ",\"result\":[" + entries + "]}";
}

class CloudFileArrayTest : public CloudAccountTest {
protected:
    void SetUp() override
    {
        CloudAccountTest::SetUp();
        // A failed login ends SetUp, and GoogleTest then skips the test body, so no test runs with
        // an empty token.
        ASSERT_EQ(session.LoginWithPassword("ab@cd.ef", "p;w"), 1);
        token = session.GetAccessToken();
        array.SetAccessToken(token);
    }
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper. The bytes are
    // flushed when f closes at the end of the scope, before the caller goes on to upload the file.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The text <missing> keeps a file that cannot be opened apart from an empty one in a
    // comparison.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The MD5 text as the system's md5sum tool gives it.
    static QString Md5Sum(const QString& path) { return vtest::RunTool("md5sum", {path}).out.section(' ', 0, 0); }
    // Method and path of the requests in the order received. The login's requests are among them,
    // so a test of one action has to look at the tail.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> out;
        for (const auto& r : cloud.Http().Requests())
            out.push_back(r.method + " " + r.path);
        return out;
    }

    std::string token;
    // Filled by the callback of array below. It is declared first, so it is built before the array
    // and destroyed after it, and the callback has a live vector throughout.
    std::vector<std::pair<QString, QString>> recorded;
    CCloudFileArray array{[this](const QString& path, const QString& fid) { recorded.emplace_back(path, fid); }};
};

} // namespace

TEST(CloudFileRules, SizeTexts)
{
    // Under 1024 bytes the text is a flat 1 KB, even for 0. The step to MB follows the byte count
    // and not the rounded text: 1048575 / 1024 = 1023.999 rounds to 1024.00 KB, and one byte more
    // gives 1.00 MB.
    const struct {
        unsigned long long size;
        const char* text;
    } cases[] = {{0, "1 KB"},          {1023, "1 KB"},      {1024, "1.00 KB"}, {1048575, "1024.00 KB"},
                 {1048576, "1.00 MB"}, {1572864, "1.50 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(CloudSizeText(c.size), QString(c.text)) << c.size;
    // The text must be digits alone and fit into 64 bits, otherwise the result is empty.
    // 18446744073709551615 is the largest value that fits; divided by 1048576 it rounds to
    // 17592186044416.00, still in MB because no larger unit is used.
    const struct {
        const char* decimal;
        const char* text;
    } texts[] = {{"2048", "2.00 KB"},
                 {"abc", ""},
                 {"-5", ""},
                 {"", ""},
                 {" 12", ""},
                 {"18446744073709551615", "17592186044416.00 MB"},
                 {"1180591620717411303424", ""}}; // 2^70
    for (const auto& t : texts)
        EXPECT_EQ(CloudSizeTextOf(t.decimal), QString(t.text)) << t.decimal;
}

TEST(CloudFileRules, ServerDates)
{
    // The server's text is read as local time, so localtime_r returns the same fields in whatever
    // zone the test runs. A tm counts years from 1900 and months from 0, which makes 2023 into 123
    // and May into 4.
    const std::time_t may7 = ParseServerDateTime("2023-05-07 08:09:10");
    std::tm local{};
    localtime_r(&may7, &local);
    EXPECT_EQ(local.tm_year, 123);
    EXPECT_EQ(local.tm_mon, 4);
    EXPECT_EQ(local.tm_mday, 7);
    EXPECT_EQ(local.tm_hour, 8);
    EXPECT_EQ(local.tm_min, 9);
    EXPECT_EQ(local.tm_sec, 10);
    // 0 stands for an unreadable date. The whole text must match the form: a date without a time,
    // a leading space, a trailing character and values out of range all give 0.
    for (const char* bad :
         {"", "2023-05-07", " 2023-05-07 08:09:10", " 2023-05-07 08:09:10x", "2023-02-30 25:61:61", "garbage text"})
        EXPECT_EQ(ParseServerDateTime(bad), 0) << bad;
}

TEST(CloudFileRules, DownloadNamesStayInTheFolder)
{
    // What follows the last slash or backslash is kept, then control characters and a leading dot
    // are dropped. If nothing remains, as for "../", the name becomes Untitled.pdf.
    const struct {
        const char* server;
        const char* safe;
    } cases[] = {
        {"../../x.pdf", "x.pdf"},      {"/etc/passwd", "passwd"},  {"a\\b.pdf", "b.pdf"},
        {"", "Untitled.pdf"},          {".", "Untitled.pdf"},      {"..", "Untitled.pdf"},
        {".hidden.pdf", "hidden.pdf"}, {"a\tb\x01.pdf", "ab.pdf"}, {"ok name.pdf", "ok name.pdf"},
        {"../", "Untitled.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeCloudFileName(QString::fromUtf8(c.server)), QString(c.safe)) << c.server;
    // The letter takes two bytes in UTF-8, so the name has 304 characters but 604 bytes. The limit
    // of 200 counts bytes, and the cut is made in the stem so that the extension survives.
    const QString longName = QString(300, QChar(0x00e9)) + ".pdf";
    const QString cut = SafeCloudFileName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_TRUE(cut.endsWith(".pdf"));

    QTemporaryDir dir;
    QFile taken(dir.filePath("report.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(CloudDownloadPath(dir.path(), "report.pdf"), dir.filePath("report (1).pdf"));
    // The folder part is dropped before the check for a taken name, so this request meets the same
    // report.pdf and gets the same number.
    EXPECT_EQ(CloudDownloadPath(dir.path(), "../report.pdf"), dir.filePath("report (1).pdf"));
    EXPECT_EQ(CloudDownloadPath(dir.path(), "new.pdf"), dir.filePath("new.pdf"));
}

TEST_F(CloudFileArrayTest, ListSkipsNullAndBrokenEntriesAndReadsSizes)
{
    // Six elements, of which three survive: the complete entries 1 and 2, and entry 4 with its
    // missing fields. Dropped ones leave no gap, so entry 4 is found at index 2.
    const std::string entries = Entry("1", "a.pdf", "2048") + ",null," + Entry("2", "b.pdf", "1572864") +
                                ",{\"id\":\"3\",\"name\":5}" + ",{\"id\":\"4\",\"name\":\"d.pdf\"}" + ",\"text\"";
    cloud.Http().Script("GET", "/vorel-api/api/file/page", JsonOk(Page(entries, 200, 1)));
    ASSERT_EQ(array.FetchCloudFileList(token), 3);
    EXPECT_EQ(array.GetName(0), "a.pdf");
    EXPECT_EQ(array.GetSizeText(0), "2.00 KB");
    EXPECT_EQ(array.GetSizeText(1), "1.50 MB");
    EXPECT_EQ(array.GetObjectKey(1), "k2");
    EXPECT_EQ(array.GetUpdateTime(1), "2026-01-02 03:04:05");
    // Missing fields read as empty texts; a field of another type drops the entry.
    EXPECT_EQ(array.GetId(2), "4");
    EXPECT_EQ(array.GetSizeText(2), "");
    // An index past the end or below 0 gives an empty text.
    EXPECT_EQ(array.GetName(3), "");
    EXPECT_EQ(array.GetName(-1), "");
    const auto requests = Requests("file/page");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "current=1&size=200");
    EXPECT_EQ(requests[0].Header("Authorization"), token);
}

TEST_F(CloudFileArrayTest, ListReadsEveryPageUpToTheCap)
{
    // The real paging of the server: 450 files in pages of 200.
    for (int i = 0; i < 450; ++i)
        cloud.AddCloudFile("ab@cd.ef", "f" + std::to_string(i) + ".pdf", "x");
    EXPECT_EQ(array.FetchCloudFileList(token), 450);
    // 200 + 200 + 50 files make three pages.
    EXPECT_EQ(Count("file/page"), 3u);

    // A server claiming 100,000 pages is read up to the cap only.
    cloud.Http().Handle("GET", "/vorel-api/api/file/page", [](const RecordedRequest& r) {
        const std::string page = r.params.find("current")->second;
        return JsonOk(Page(Entry("p" + page, "x.pdf", "1"), 200, 100000));
    });
    EXPECT_EQ(array.FetchCloudFileList(token), CCloudFileArray::kMaxListPages);
}

TEST_F(CloudFileArrayTest, ATokenThatWouldAddHeaderLinesIsNeverSent)
{
    cloud.AddCloudFile("ab@cd.ef", "a.pdf", "x");
    // CR LF or a bare LF would begin a new header line inside the request; the third value shows
    // that another control character is refused as well.
    for (const std::string& hostile : {token + "\r\nX-Injected: 1", token + "\nX-Injected: 1", token + "\x01"}) {
        const size_t before = cloud.Http().Requests().size();
        array.SetAccessToken(hostile);
        // Zero and negative results both count as failure here.
        EXPECT_LE(array.FetchCloudFileList(hostile), 0);
        const QString local = QDir::temp().filePath("never-written.pdf");
        EXPECT_EQ(array.DownloadCloudFile(local, QStringLiteral("1"), nullptr), 0);
        EXPECT_FALSE(QFile::exists(local));
        // Starts at the requests of this round; those before it belong to the login or to earlier
        // tokens.
        for (size_t i = before; i < cloud.Http().Requests().size(); ++i)
            EXPECT_FALSE(cloud.Http().Requests()[i].Has("X-Injected"));
        EXPECT_EQ(Count("file/downloadUrl"), 0u);
    }
}

TEST_F(CloudFileArrayTest, ListPageSizeZeroAsksOnceMore)
{
    // totalPage says 1, yet a page size of 0 makes the client ask again. The fetch must still end,
    // after two requests and with the one entry.
    cloud.Http().Script("GET", "/vorel-api/api/file/page", JsonOk(Page(Entry("1", "a.pdf", "1"), 0, 1)));
    EXPECT_EQ(array.FetchCloudFileList(token), 1);
    EXPECT_EQ(Count("file/page"), 2u);
}

TEST_F(CloudFileArrayTest, ListFailuresLeaveTheArrayEmpty)
{
    cloud.AddCloudFile("ab@cd.ef", "a.pdf", "x");
    // Fills the array first, so the first fault has an old list to clear.
    ASSERT_EQ(array.FetchCloudFileList(token), 1);
    // The faults are a refusal by the service, broken JSON, an HTTP error, a wrong content type
    // and data of a wrong type. They all end alike, with 0 returned and no entries.
    const ScriptedReply faults[] = {
        {200, "application/json", "{\"successful\":false}"},
        {200, "application/json", "not json"},
        {500, "application/json", "{}"},
        {200, "text/html", "{\"successful\":true,\"data\":{}}"},
        JsonOk("\"a text\""),
    };
    for (const auto& fault : faults) {
        cloud.Http().Script("GET", "/vorel-api/api/file/page", fault);
        EXPECT_EQ(array.FetchCloudFileList(token), 0) << fault.body;
        EXPECT_EQ(array.GetCount(), 0);
    }
}

TEST_F(CloudFileArrayTest, ExpiredTokenMidListIsRefreshedOnce)
{
    // Page 2 of 3 answers 1003 to the old token; every page answers 1003 to a token never issued.
    cloud.Http().Handle("GET", "/vorel-api/api/file/page", [this](const RecordedRequest& r) {
        const std::string page = r.params.find("current")->second;
        const std::string auth = r.Header("Authorization");
        if ((page == "2" && auth == token) || (auth != token && auth != "fresh"))
            return ScriptedReply{200, "application/json", "{\"successful\":false,\"code\":1003}"};
        return JsonOk(Page(Entry("p" + page, "x.pdf", "1"), 200, 3));
    });
    int refreshes = 0;
    array.SetTokenRefresher([&] {
        ++refreshes;
        return std::string("fresh");
    });
    EXPECT_EQ(array.FetchCloudFileList(token), 3);
    EXPECT_EQ(refreshes, 1);
    const auto pages = Requests("file/page");
    // Four requests for three pages: page 1 with the old token, page 2 refused with 1003, page 2
    // again with "fresh", then page 3. The entry of page 1 is kept, and the new token serves the
    // rest of the fetch.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[2].Header("Authorization"), "fresh");
    EXPECT_EQ(pages[3].Header("Authorization"), "fresh");

    // A refresh that gives nothing, or a second expiry, ends the fetch empty.
    array.SetTokenRefresher([&] {
        ++refreshes;
        return std::string("stale");
    });
    EXPECT_EQ(array.FetchCloudFileList(token), 0);
    // This fetch starts with the old token again, so page 1 passes and page 2 expires. The repeat
    // with "stale" is refused too, and the refresher is not asked again: one call from before plus
    // one now.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(array.GetCount(), 0);
}

TEST_F(CloudFileArrayTest, UploadSendsTokenStorageAndSaveAndPutsTheFileFirst)
{
    cloud.AddCloudFile("ab@cd.ef", "old.pdf", "old");
    ASSERT_EQ(array.FetchCloudFileList(token), 1);
    const QString path = dir.filePath("Quarterly report.pdf");
    Write(path, "%PDF-1.4 quarterly\n");
    QString key;
    // With an empty name the upload uses the local file name. key is an output and receives the
    // object key under which the storage keeps the file.
    ASSERT_EQ(array.UploadFileToCloud(path, QString(), key, nullptr), 1);

    const auto paths = Paths();
    // The login and the list fetch come earlier, so only the last three requests belong to the
    // upload. Their order is forced: the token reply supplies the storage address and form fields,
    // and save needs the object key from the storage.
    const std::vector<std::string> tail(paths.end() - 3, paths.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"POST /vorel-api/api/file/oss/token", "POST /storage",
                                              "POST /vorel-api/api/file/save"}));
    EXPECT_EQ(Requests("file/oss/token")[0].body, "{\"fileName\":\"Quarterly report.pdf\"}\n");
    const RecordedRequest save = Requests("file/save")[0];
    EXPECT_EQ(save.Header("Authorization"), token);
    const QString md5 = Md5Sum(path);
    // The digest comes from a separate tool, so the client's MD5 is not compared with itself. The
    // length check catches a tool that gave no output.
    ASSERT_EQ(md5.size(), 32);
    EXPECT_EQ(save.body, "{\"md5\":\"" + md5.toStdString() + "\",\"name\":\"Quarterly report.pdf\",\"objectKey\":\"" +
                             key.toStdString() + "\"}\n");
    // The storage got the file without the account's token.
    for (const auto& r : cloud.Http().Requests())
        if (r.path == "/storage") {
            EXPECT_FALSE(r.Has("Authorization"));
        }
    EXPECT_EQ(cloud.StoredObject(key.toStdString()), "%PDF-1.4 quarterly\n");

    // The upload ended with the save request and fetched no list, so the new entry was put in
    // front locally.
    ASSERT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetName(0), "Quarterly report.pdf");
    EXPECT_EQ(array.GetMd5(0), md5);
    EXPECT_EQ(array.GetSizeText(0), "1 KB");
    EXPECT_EQ(array.GetName(1), "old.pdf");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], std::make_pair(path, array.GetId(0)));

    // The same path again under a new id: a second record.
    ASSERT_EQ(array.UploadFileToCloud(path, "again.pdf", key, nullptr), 1);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_NE(recorded[1].second, recorded[0].second);
}

TEST_F(CloudFileArrayTest, UploadFailuresRegisterNothing)
{
    const QString path = dir.filePath("a.pdf");
    Write(path, "%PDF-1.4\n");
    QString key;
    // An unreadable file sends nothing at all.
    EXPECT_EQ(array.UploadFileToCloud(dir.filePath("missing.pdf"), QString(), key, nullptr), 0);
    EXPECT_TRUE(cloud.Http().Requests().size() <= 2u); // only the login's

    // The first three spoil the storage's answer: no object, an empty object, and status 500
    // around a usable body. The fourth policy names a storage address with the file scheme, and
    // the fifth is a refusal. None may lead to a save request.
    const struct {
        const char* path;
        const char* method;
        ScriptedReply reply;
    } faults[] = {
        {"/storage", "POST", {200, "application/json", "{\"stored\":true}"}},
        {"/storage", "POST", {200, "application/json", "{\"object\":\"\"}"}},
        {"/storage", "POST", {500, "application/json", "{\"object\":\"k\"}"}},
        {"/vorel-api/api/file/oss/token", "POST",
         JsonOk("{\"host\":\"file:///etc/passwd\",\"key\":\"k\","
                "\"ossaccessKeyId\":\"a\",\"policy\":\"p\","
                "\"signature\":\"s\",\"callback\":\"c\"}")},
        {"/vorel-api/api/file/oss/token", "POST", {200, "application/json", "{\"successful\":false}"}},
    };
    for (const auto& f : faults) {
        // A server for each fault keeps the requests of earlier rounds out of the check below. It
        // has its own accounts and tokens, so the account is added and the login repeated.
        testservers::CloudTestServer server;
        online::SetTestEndpoints(server.Port(), false, {});
        server.AddAccount({"ab@cd.ef", "p;w", "Ann", "ab@cd.ef", ""});
        ASSERT_EQ(session.LoginWithPassword("ab@cd.ef", "p;w"), 1);
        array.SetAccessToken(session.GetAccessToken());
        server.Http().Script(f.method, f.path, f.reply);
        recorded.clear();
        EXPECT_EQ(array.UploadFileToCloud(path, QString(), key, nullptr), 0) << f.path << " " << f.reply.body;
        for (const auto& r : server.Http().Requests())
            EXPECT_NE(r.path, "/vorel-api/api/file/save") << f.reply.body;
        EXPECT_TRUE(recorded.empty());
    }
    // The servers of the loop are gone, so the program is pointed back at the fixture's own.
    online::SetTestEndpoints(cloud.Port(), false, {});
}

TEST_F(CloudFileArrayTest, UpdateAndDeleteSendTheirBodies)
{
    const std::string id = cloud.AddCloudFile("ab@cd.ef", "a.pdf", "v1");
    cloud.AddCloudFile("ab@cd.ef", "b.pdf", "b");
    ASSERT_EQ(array.FetchCloudFileList(token), 2);
    const QString path = dir.filePath("a.pdf");
    Write(path, "version two");
    ASSERT_EQ(array.UpdateCloudFile(path, "a", QString::fromStdString(id), nullptr), 1);
    const RecordedRequest update = Requests("file/update")[0];
    // The object key of the new upload is not known here, so the comparison stops where its value
    // would begin.
    EXPECT_NE(update.body.find("\"id\":\"" + id + "\",\"md5\":\"" + Md5Sum(path).toStdString() + "\",\"objectKey\":"),
              std::string::npos)
        << update.body;
    EXPECT_EQ(update.Header("Authorization"), token);
    EXPECT_EQ(array.GetCount(), 2); // the list shows the new version after its next fetch
    // Unlike an upload or a download, an update reports no pair of path and id.
    EXPECT_TRUE(recorded.empty());

    // Delete answering false keeps the record; answering true removes it.
    cloud.Http().Script("POST", "/vorel-api/api/file/remove", {200, "application/json", "{\"successful\":false}"});
    EXPECT_EQ(array.DeleteCloudFile(QString::fromStdString(id)), 0);
    EXPECT_EQ(array.GetCount(), 2);
    cloud.Http().Script("POST", "/vorel-api/api/file/remove", JsonOk("null"));
    // The result follows the server's answer: an id the array does not hold still gives 1, and the
    // list stays as it is.
    EXPECT_EQ(array.DeleteCloudFile("not-held"), 1);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.DeleteCloudFile(QString::fromStdString(id)), 1);
    ASSERT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetName(0), "b.pdf");
    const auto removes = Requests("file/remove");
    ASSERT_EQ(removes.size(), 3u);
    // The id travels in the query, so the body is an empty object. It ends with CR LF, where the
    // JSON bodies compared above end with LF alone.
    EXPECT_EQ(removes[2].body, "{}\r\n");
    EXPECT_EQ(removes[2].query, "id=" + id);
}

TEST_F(CloudFileArrayTest, DownloadWritesOnlyTheNamedFileAndRecordsIt)
{
    const std::string id = cloud.AddCloudFile("ab@cd.ef", "../../evil.pdf", "%PDF cloud bytes");
    const QString folder = dir.filePath("VorelPDF Cloud");
    QDir().mkpath(folder);
    Write(folder + "/evil.pdf", "mine");
    // The ../../ is dropped first and evil.pdf is then found taken, so the target stays in the
    // folder as evil (1).pdf.
    const QString target = CloudDownloadPath(folder, "../../evil.pdf");
    EXPECT_EQ(target, folder + "/evil (1).pdf");
    ASSERT_EQ(array.DownloadCloudFile(target, QString::fromStdString(id), nullptr), 1);
    EXPECT_EQ(Read(target), "%PDF cloud bytes");
    EXPECT_EQ(Read(folder + "/evil.pdf"), "mine");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], std::make_pair(target, QString::fromStdString(id)));
    EXPECT_EQ(Requests("file/downloadUrl")[0].Header("Authorization"), token);

    // Nothing without an id; an address of another scheme is refused and leaves no file.
    EXPECT_EQ(array.DownloadCloudFile(folder + "/x.pdf", QString(), nullptr), 0);
    // Two addresses of other schemes, then an object where a text is expected, then an empty text.
    for (const char* url : {"\"file:///etc/passwd\"", "\"ftp://127.0.0.1/x\"", "{\"url\":1}", "\"\""}) {
        cloud.Http().Script("GET", "/vorel-api/api/file/downloadUrl", JsonOk(url));
        EXPECT_EQ(array.DownloadCloudFile(folder + "/x.pdf", QString::fromStdString(id), nullptr), 0) << url;
    }
    EXPECT_FALSE(QFile::exists(folder + "/x.pdf"));
    // Just the user's evil.pdf and the download; a hidden temporary file would raise the count.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
