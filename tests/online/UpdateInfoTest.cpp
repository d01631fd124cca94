// The update check against a real HTTPS download host on 127.0.0.1: versions, descriptions that
// must offer nothing, and the installer download that counts only when verified.
#include "online/UpdateInfo.h"

#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "tests/servers/Digests.h"
#include "tests/servers/UpdateTestServer.h"

#include "tests/common/TestSupport.h"
#include "tests/online/TlsFixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>

#include <gtest/gtest.h>

using testservers::Fault;
using testservers::ScriptedReply;
using testservers::UpdateTestServer;

namespace {

// Checks the update path in three stages: judging a release description, fetching it, and
// downloading the file it names. The first tests call the parsing and progress functions directly
// on text and numbers. The rest use UpdateHostTest, which runs a local TLS server and points the
// client at it through settings that outlive a single test, so teardown has to undo them. Those
// tests script the server, make the client call, then compare the result, the recorded callbacks
// and the files left in a temporary folder. Download moves the bytes, and VerifyDownloadedFile
// decides whether they may stay.
const QString kRunning = QStringLiteral("2.1.0.0015");

TEST(UpdateVersions, ComparedAsNumbersWithMissingPartsZero)
{
    struct Case {
        const char *running, *server;
        // -1 means the server's version is newer, 1 that the running one is, 0 that they are
        // equal, and 2 that the server's text is no version at all. Part by part, 2.9 is below
        // 2.10 because 9 < 10, though as text it would sort above; 0015 equals 15; and 2.1.1 beats
        // 2.1.0.0015 at the third part.
        int result;
    } cases[] = {
        {"2.1.0.0015", "2.1.1.0001", -1},
        {"2.1.0.0015", "2.0.9.9999", 1},
        {"2.1.0.0015", "2.1.0.0015", 0},
        {"2.1.0.0015", "2.1.0.15", 0},
        {"2.9", "2.10", -1},
        {"2.1.0.0015", "2.1.1", -1},
        {"2.1.0.0015", "1.9", 1},
        {"2.1.0.0000", "2.1", 0},
        {"2.1.0.0015", "", 2},
        {"2.1.0.0015", "2.x.0.1", 2},
        {"2.1.0.0015", "2..1", 2},
        {"2.1.0.0015", "2.1.1 beta", 2},
        {"2.1.0.0015", "-3", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionText(QString::fromLatin1(c.running), QString::fromLatin1(c.server)), c.result)
            << c.running << " vs " << c.server;
}

TEST(UpdateManifest, OffersOnlyANewerCompleteHttpsRelease)
{
    const std::string sha(64, 'a'), md5(32, 'b');
    // The digests argument brings its own line ends, so an empty string leaves the digest lines
    // out altogether, while an empty version or size still leaves its key with no value.
    auto manifest = [&](const std::string& url, const std::string& version, const std::string& size,
                        const std::string& digests) {
        return "[SetupInfo]\nfileurl=" + url + "\n" + digests + "Version=" + version + "\nsize=" + size +
               "\n[Setup_desc]\n0=a|b\n10=English notes\n";
    };
    const std::string good = "https://dl.example/setup.bin";
    // Apart from the last three texts, a refused case differs from an acceptable description in
    // one respect, so a failure points at a single rule. The "cut" text keeps 60 characters: 49
    // for the section and address lines, 7 for "sha256=" and 4 digits, which leaves a short digest
    // and neither version nor size.
    struct Case {
        const char* what;
        std::string text;
        bool offered;
    } cases[] = {
        {"newer", manifest(good, "2.1.1.0001", "100", "sha256=" + sha + "\n"), true},
        {"newer, md5 only", manifest(good, "2.2", "100", "md5=" + md5 + "\n"), false},
        {"newer, md5 beside sha256", manifest(good, "2.2", "100", "md5=" + md5 + "\nsha256=" + sha + "\n"), true},
        {"same", manifest(good, "2.1.0.0015", "100", "sha256=" + sha + "\n"), false},
        {"older", manifest(good, "2.0.9.9999", "100", "sha256=" + sha + "\n"), false},
        {"empty version", manifest(good, "", "100", "sha256=" + sha + "\n"), false},
        {"malformed version", manifest(good, "2.x.0.1", "100", "sha256=" + sha + "\n"), false},
        {"http", manifest("http://dl.example/setup.bin", "2.2", "100", "sha256=" + sha + "\n"), false},
        {"file", manifest("file:///tmp/setup.bin", "2.2", "100", "sha256=" + sha + "\n"), false},
        {"relative", manifest("setup.bin", "2.2", "100", "sha256=" + sha + "\n"), false},
        {"no size", manifest(good, "2.2", "", "sha256=" + sha + "\n"), false},
        {"size not a number", manifest(good, "2.2", "12k", "sha256=" + sha + "\n"), false},
        {"no digest", manifest(good, "2.2", "100", ""), false},
        {"digest not hex", manifest(good, "2.2", "100", "sha256=" + std::string(64, 'z') + "\n"), false},
        {"html", "<html><body>Not here</body></html>", false},
        {"cut", manifest(good, "2.2", "100", "sha256=" + sha + "\n").substr(0, 60), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps fields parsed from one text from showing up in the
        // next.
        UpdateInfoRecord r;
        EXPECT_EQ(ParseUpdateManifest(c.text, kRunning, 10, &r), c.offered) << c.what;
    }
    UpdateInfoRecord r;
    // The digest key is in capitals here, so this also shows that key names match in any case. The
    // argument 10 picks the entry of the Setup_desc section that becomes localDescription, while
    // entry 0 becomes description.
    ASSERT_TRUE(ParseUpdateManifest(manifest(good, "2.1.1.0001", "100", "SHA256=" + sha + "\n"), kRunning, 10, &r));
    EXPECT_EQ(r.version, QStringLiteral("2.1.1.0001"));
    EXPECT_EQ(r.description, QStringLiteral("a|b"));
    EXPECT_EQ(r.localDescription, QStringLiteral("English notes"));
    EXPECT_EQ(r.sha256, QString::fromStdString(sha));
}

TEST(UpdateManifest, IniValuesAreCutAndCaseFree)
{
    // One text holds several traps: a section name in another case, blanks around key and value, a
    // key given twice, an overlong value, a line without an equals sign, and a second section that
    // reuses a key.
    const CIniText ini("[setupinfo]\r\n VERSION = 2.5 \r\nfileurl=" + std::string(400, 'u') +
                       "\r\nVersion=9\r\n; comment\r\nnokey\r\n[Other]\r\nVersion=7\r\n");
    // The first of two equal keys wins, so the later 9 is ignored, and the blanks around 2.5 are
    // trimmed.
    EXPECT_EQ(ini.Value("SetupInfo", "Version"), QStringLiteral("2.5"));
    // 400 characters go in and 259 come out: an overlong value is shortened, not rejected.
    EXPECT_EQ(ini.Value("SetupInfo", "fileurl").size(), 259);
    // The same key gives 7 here and 2.5 above, so a lookup stays within its section. The line
    // without an equals sign does not stop the reading before this section.
    EXPECT_EQ(ini.Value("other", "version"), QStringLiteral("7"));
    EXPECT_TRUE(ini.Value("SetupInfo", "md5").isEmpty());
}

TEST(UpdateDownloadBar, StaysWithinTheBarForAnyTotal)
{
    // 120,000,000 / 65,536 is 1831.05, so the expected range matches a count of whole 64 KB steps,
    // and half of the bytes gives 50 percent.
    const DownloadBar large = DownloadProgress(60000000, 120000000);
    EXPECT_EQ(large.range, 1831);
    EXPECT_EQ(large.percent, 50);
    // These totals are all smaller than one 64 KB step, where a plain division would give a range
    // of 0. The range must still be positive, and a finished download must fill it.
    for (long long total : {1LL, 100LL, 65535LL}) {
        EXPECT_EQ(DownloadProgress(0, total).percent, 0) << total;
        EXPECT_EQ(DownloadProgress(total, total).percent, 100) << total;
        EXPECT_EQ(DownloadProgress(total, total).pos, DownloadProgress(total, total).range) << total;
        EXPECT_GT(DownloadProgress(total, total).range, 0) << total;
    }
    // A total of 0 gives 0 percent instead of a division by zero, and more bytes than the total
    // stay at 100 percent.
    EXPECT_EQ(DownloadProgress(500, 0).percent, 0);
    EXPECT_EQ(DownloadProgress(500, 100).percent, 100);
}

// Gives each test its own host and an empty folder for downloads. The certificate files are shared
// between tests.
class UpdateHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tls.caFile.empty());
        // The server has to exist before its port can be handed to the client below. The client
        // must also be told of the test authority, or it would have no reason to accept the host's
        // certificate.
        server = std::make_unique<UpdateTestServer>(tls);
        online::SetTestAuthority(QString::fromStdString(tls.caFile));
        online::SetTestUpdateHost(server->Port());
        ASSERT_TRUE(out.isValid());
    }
    // These settings belong to the client code and not to the fixture, so without the reset a
    // later test would still use this host's port and authority.
    void TearDown() override
    {
        online::SetTestAuthority(QString());
        online::SetTestUpdateHost(0);
        online::SetHttpTimeoutsForTesting({});
    }
    // Hidden files are listed too, so a partial download kept under a dot name would be counted.
    QStringList Leftovers() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    // Keeps what the downloader reports. The total starts at -2 because -1 is a value the
    // downloader does report, for a reply without a length; -2 therefore means that OnTotalSize
    // was never called.
    struct Recorder : CUpdateDownloadCallback {
        long long total = -2;
        std::vector<long long> written;
        int finished = 0;
        void OnTotalSize(long long t) override { total = t; }
        void OnProgress(long long w, long long) override { written.push_back(w); }
        void OnFinished() override { ++finished; }
    };

    const testservers::TlsFiles& tls = SharedTestTls();
    // Held by pointer so that a test can shut the host down halfway through.
    std::unique_ptr<UpdateTestServer> server;
    QTemporaryDir out;
};

TEST_F(UpdateHostTest, TheCheckReadsTheDescriptionInMemory)
{
    server->SetInstaller(std::string(1000, 'i'));
    server->SetRelease("2.1.1.0001", "first|second", "english");
    const QString updater = GetUpdaterFolder();
    // An empty folder name would make QDir look at the current directory, and the check for
    // written files would then examine the wrong place.
    ASSERT_FALSE(updater.isEmpty());
    std::atomic<bool> cancel{false};
    UpdateInfoRecord r;
    ASSERT_EQ(FetchUpdateInfo(&r, cancel, kRunning, 10), UpdateAnswer::Newer);
    EXPECT_EQ(r.version, QStringLiteral("2.1.1.0001"));
    EXPECT_EQ(r.fileUrl, QString::fromStdString(server->InstallerUrl()));
    EXPECT_EQ(r.localDescription, QStringLiteral("english"));
    EXPECT_TRUE(QDir(updater).entryList(QDir::Files).isEmpty()); // nothing written, nothing stale

    // The offered version now equals kRunning, so the answer is Current: a valid description was
    // read, but it holds nothing newer.
    server->SetRelease("2.1.0.0015", "same");
    EXPECT_EQ(FetchUpdateInfo(&r, cancel, kRunning, 10), UpdateAnswer::Current);

    // Only a description counts as an answer: the weekly check runs again after anything else.
    struct Case {
        const char* what;
        int status;
        const char* body;
    } noAnswers[] = {
        {"an error page is never read", 404, "[SetupInfo]\nVersion=9.9\n"},
        {"a page that is no description", 200, "<html><body>Sign in to this network</body></html>"},
        {"a description without a version", 200, "[SetupInfo]\nfileurl=https://127.0.0.1/x\n"},
    };
    for (const Case& c : noAnswers) {
        // The 404 case carries a version far above the running one, so a client that parsed error
        // pages would not answer None.
        ScriptedReply reply;
        reply.status = c.status;
        reply.contentType = "text/html";
        reply.body = c.body;
        server->SetManifest(reply);
        EXPECT_EQ(FetchUpdateInfo(&r, cancel, kRunning, 10), UpdateAnswer::None) << c.what;
    }
    // Nobody listening there any more.
    const int port = server->Port();
    // The port was saved first because the pointer is empty after this. Setting the same port
    // again aims the check at an address where the connection fails.
    server.reset();
    online::SetTestUpdateHost(port);
    EXPECT_EQ(FetchUpdateInfo(&r, cancel, kRunning, 10), UpdateAnswer::None) << "host down";
}

TEST_F(UpdateHostTest, ADownloadCountsOnlyWhenItsSizeAndDigestMatch)
{
    const std::string bytes(70000, 'x');
    server->SetInstaller(bytes);
    UpdateInfoRecord record;
    record.fileUrl = QString::fromStdString(server->InstallerUrl());
    record.size = QString::number(bytes.size());
    record.sha256 = QString::fromStdString(testservers::Sha256Hex(bytes));
    record.md5 = QString::fromStdString(testservers::Md5Hex(bytes));
    const QString path = out.filePath(QStringLiteral("BrxPDF_Setup.exe"));

    // The file and its download are the same in each case; what changes is the record it is
    // verified against. An MD5 alone never verifies a file, and a matching one does not make up
    // for a wrong SHA-256.
    struct Case {
        const char* what;
        QString size, sha256, md5;
        bool verified;
    } cases[] = {
        {"right sha256", record.size, record.sha256, QString(), true},
        {"right md5 only", record.size, QString(), record.md5, false},
        {"wrong sha256 beats a right md5", record.size, QString(64, QLatin1Char('0')), record.md5, false},
        {"wrong size", QStringLiteral("69999"), record.sha256, QString(), false},
    };
    for (const Case& c : cases) {
        CHttpDownloader d;
        Recorder rec;
        d.SetCallback(&rec);
        // Download returns 1 even for the cases that fail later, since it is given neither digest
        // nor size. It runs again per case because a failed verification deletes the file.
        ASSERT_EQ(d.Download(record.fileUrl, path), 1) << c.what;
        EXPECT_EQ(rec.total, 70000) << c.what;
        EXPECT_EQ(rec.finished, 1) << c.what;
        ASSERT_FALSE(rec.written.empty());
        // The last progress call must report the full size, or a progress display would stop short
        // of the end.
        EXPECT_EQ(rec.written.back(), 70000);
        UpdateInfoRecord r = record;
        r.size = c.size;
        r.sha256 = c.sha256;
        r.md5 = c.md5;
        EXPECT_EQ(VerifyDownloadedFile(path, r), c.verified) << c.what;
        // VerifyDownloadedFile removes a file it refuses, so the file exists exactly when the
        // result was true.
        EXPECT_EQ(QFile::exists(path), c.verified) << c.what;
        EXPECT_EQ(Leftovers().size(), c.verified ? 1 : 0) << c.what;
        // Clears the file that passed, so that the next case starts with an empty folder and its
        // count of leftovers holds.
        QFile::remove(path);
    }
}

TEST_F(UpdateHostTest, BrokenTransfersLeaveNothing)
{
    const std::string bytes(50000, 'y');
    const QString path = out.filePath(QStringLiteral("BrxPDF_Setup.exe"));
    struct Case {
        const char* what;
        Fault fault;
        int status;
        // Also the expected number of OnFinished calls: 1 after a complete transfer, 0 after a
        // failed one.
        int result;
    } cases[] = {
        {"cut", Fault::CutMidBody, 200, 0},
        {"not found", Fault::None, 404, 0},
        {"no length, streamed to the end", Fault::Chunked, 200, 1},
    };
    for (const Case& c : cases) {
        server->SetInstaller(bytes, c.fault);
        if (c.status != 200) {
            ScriptedReply r;
            r.status = c.status;
            r.body = "missing";
            r.contentType = "text/plain";
            // Scripted after SetInstaller, so this reply answers the installer's path in place of
            // the bytes set above.
            server->Http().Script("GET", UpdateTestServer::kInstallerPath, r);
        }
        CHttpDownloader d;
        Recorder rec;
        d.SetCallback(&rec);
        EXPECT_EQ(d.Download(QString::fromStdString(server->InstallerUrl()), path), c.result) << c.what;
        EXPECT_EQ(rec.finished, c.result) << c.what;
        EXPECT_EQ(d.LastError().isEmpty(), c.result == 1) << c.what << ": every failure says why";
        EXPECT_EQ(Leftovers().size(), c.result ? 1 : 0) << c.what;
        if (c.result) {
            // Without a length header the total is unknown and reported as -1; the file must still
            // arrive with all 50,000 bytes.
            EXPECT_EQ(rec.total, -1) << c.what;
            EXPECT_EQ(QFileInfo(path).size(), 50000) << c.what;
        }
        QFile::remove(path);
    }
    // Addresses other than https are refused before any transfer.
    CHttpDownloader d;
    EXPECT_EQ(d.Download(QStringLiteral("file:///etc/passwd"), path), 0);
    EXPECT_FALSE(d.LastError().isEmpty());
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(UpdateHostTest, AHostSendingMoreThanDeclaredIsCutOffThere)
{
    // The description declares 5,025 bytes; the host streams 8 MB, with and without a length.
    const std::string bytes(8 << 20, 'm');
    const long long declared = 5025;
    const QString path = out.filePath(QStringLiteral("BrxPDF_Setup.exe"));
    // With a length, the excess shows in the reply's header; in a chunked reply it shows only as
    // the bytes are counted. Both ways must end in the same refusal.
    for (Fault fault : {Fault::None, Fault::Chunked}) {
        server->SetInstaller(bytes, fault);
        CHttpDownloader d;
        Recorder rec;
        d.SetCallback(&rec);
        // The third argument is the upper limit in bytes. Passing it makes the oversized transfer
        // fail instead of leaving a shortened file.
        EXPECT_EQ(d.Download(QString::fromStdString(server->InstallerUrl()), path, declared), 0);
        EXPECT_LE(d.Written(), declared) << "nothing past the declared size is written";
        EXPECT_FALSE(d.LastError().isEmpty());
        EXPECT_EQ(rec.finished, 0);
        EXPECT_TRUE(Leftovers().isEmpty());
    }
    // The declared size itself is taken whole.
    server->SetInstaller(std::string(size_t(declared), 'k'));
    CHttpDownloader d;
    // The limit is inclusive: 5,025 bytes against a limit of 5,025 succeed.
    EXPECT_EQ(d.Download(QString::fromStdString(server->InstallerUrl()), path, declared), 1);
    EXPECT_EQ(QFileInfo(path).size(), declared);
}

TEST_F(UpdateHostTest, AStopEndsTheTransferAndKeepsNothing)
{
    server->SetInstaller(std::string(200000, 'z'), Fault::Delay, 800);
    CHttpDownloader d;
    // The stop comes while the host holds its answer back: once the request is with it.
    std::thread stopper([&] {
        // The wait has a deadline, so if no request ever arrives the thread still calls Stop and
        // the join below returns.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(vtest::kHangLimitMs);
        while (server->Http().Requests().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        d.Stop();
    });
    // Download blocks this thread until the transfer ends, which is why the stop has to come from
    // another one.
    EXPECT_EQ(d.Download(QString::fromStdString(server->InstallerUrl()), out.filePath(QStringLiteral("a"))), 0);
    // The thread uses d by reference and must end before d does. Destroying a std::thread that is
    // still joinable would also terminate the program.
    stopper.join();
    EXPECT_FALSE(d.LastError().isEmpty());
    EXPECT_TRUE(Leftovers().isEmpty());
}

} // namespace
