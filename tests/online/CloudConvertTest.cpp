// One cloud conversion against the cloud test server: the requests in their order with the body
// byte-exact, the result beside the source under a name that replaces nothing, and a table of
// server faults, each leaving no output, no temporary file and the reason.
#include "online/CloudConvert.h"
#include "tests/online/CloudFixture.h"

#include <QDir>
#include <QFile>

#include <thread>

using namespace online;
using testservers::ScriptedReply;

namespace {

class CloudConvertTest : public CloudAccountTest {
protected:
    void SetUp() override
    {
        CloudAccountTest::SetUp();
        QDir(dir.path()).mkpath("a.b");
        source = dir.filePath("a.b/report.final.pdf");
        Write(source, "%PDF-1.4 the source\n");
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    ConvertOutcome Run(int type, std::vector<int>* percents = nullptr, const QString& languages = {})
    {
        ConvertJob job;
        job.sourcePath = source;
        job.sourceSize = QFileInfo(source).size();
        job.type = type;
        job.ocrLanguages = languages;
        job.pollIntervalMs = 20;
        job.timeoutMs = 1500;
        std::atomic<bool> cancel{false};
        return RunCloudConversion(job, cancel, [percents](int p, unsigned) {
            if (percents)
                percents->push_back(p);
        });
    }
    QStringList FolderFiles() const { return QDir(dir.filePath("a.b")).entryList(QDir::Files | QDir::Hidden); }

    QString source;
};

} // namespace

TEST(CloudConvertNames, ExtensionsAndOutputNames)
{
    EXPECT_EQ(SourceExtension("/x/a.b/file"), "");
    EXPECT_EQ(SourceExtension("/x/a.b/report.final.pdf"), "pdf");
    EXPECT_EQ(SourceExtension("/x/.hidden"), "");
    EXPECT_EQ(ConvertServiceName(0), "pdf-to-ocr");
    EXPECT_EQ(ConvertServiceName(9), "pdf-to-text");
    EXPECT_EQ(ConvertServiceName(11), "");
    EXPECT_EQ(ConvertOutputSuffix(7), ".html.zip");
    EXPECT_EQ(ConvertOutputPath("/none/report.pdf", 0), "/none/report_OCR.pdf");
    EXPECT_EQ(ConvertOutputPath("/none/report.pdf", 1), "/none/report.docx");
    EXPECT_EQ(ConvertOutputPath("/none/report", 3), "/none/report.xlsx");
    EXPECT_EQ(ConvertOutputPath("/none/report.pdf", 12), "");
}

TEST_F(CloudConvertTest, WordConversionRunsTheRequestsInOrderAndKeepsExistingFiles)
{
    cloud.SetResultBytes("DOCX bytes");
    const QString existing = dir.filePath("a.b/report.final.docx");
    Write(existing, "the user's own document");
    std::vector<int> percents;
    const ConvertOutcome out = Run(1, &percents);
    ASSERT_EQ(out.failure, ConvertFailure::None);
    EXPECT_EQ(out.outputPath, dir.filePath("a.b/report.final1.docx")) << "a numbered name, nothing replaced";
    EXPECT_EQ(Read(out.outputPath), "DOCX bytes");
    EXPECT_EQ(Read(existing), "the user's own document");
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);

    std::vector<std::string> order;
    for (const auto& r : cloud.Http().Requests())
        order.push_back(r.method + " " + r.path);
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "GET /vorel-api/api/oss/clientToken", "POST /storage", "GET /vorel-api/api/dispatchTask/getNonceStr",
                  "POST /vorel-api/api/dispatchTask/convert", "GET /vorel-api/api/dispatchTask/info",
                  "GET /vorel-api/api/dispatchTask/info", "GET /vorel-api/api/dispatchTask/info",
                  "GET /vorel-api/api/dispatchTask/info", "GET /results/task-3"}));
    const auto convert = Requests("dispatchTask/convert").at(0);
    EXPECT_EQ(convert.body,
              "{\"fileInfoList\":[{\"ext\":\"pdf\",\"filename\":\"upload/1.pdf\",\"key\":\"upload/1.pdf\","
              "\"size\":20}],\"nonceStr\":\"nonce-2\",\"operateType\":\"pdf-to-word\"}\n");
    EXPECT_FALSE(convert.Has("Authorization"));
    for (const auto& r : cloud.Http().Requests())
        if (r.path == "/storage")
            EXPECT_EQ(r.body.find("Authorization"), std::string::npos) << "no account token to the storage";
}

TEST_F(CloudConvertTest, OcrSendsItsLanguagesAndPageRange)
{
    const ConvertOutcome out = Run(0, nullptr, "ChinesePRC,English,");
    ASSERT_EQ(out.failure, ConvertFailure::None);
    EXPECT_EQ(QFileInfo(out.outputPath).fileName(), "report.final_OCR.pdf");
    EXPECT_NE(
        Requests("dispatchTask/convert").at(0).body.find("\"options\":\"ChinesePRC,English,\",\"pageRange\":\"0\""),
        std::string::npos);
}

TEST_F(CloudConvertTest, EachServerFaultLeavesNothingBehindAndSaysWhy)
{
    const std::string base = "/vorel-api/api/";
    struct Case {
        const char* what;
        std::string method, path;
        ScriptedReply reply;
        ConvertFailure failure;
    } cases[] = {
        {"policy refused",
         "GET",
         base + "oss/clientToken",
         {200, "application/json", R"({"successful":false})"},
         ConvertFailure::PolicyRefused},
        {"policy without host",
         "GET",
         base + "oss/clientToken",
         {200, "application/json",
          R"({"successful":true,"data":{"ossaccessKeyId":"a","policy":"b","signature":"c","callback":"d","key":"k"}})"},
         ConvertFailure::PolicyRefused},
        {"plain http host",
         "GET",
         base + "oss/clientToken",
         {200, "application/json",
          R"({"successful":true,"data":{"ossaccessKeyId":"a","policy":"b","signature":"c","callback":"d","key":"k","host":"http://example.com/up"}})"},
         ConvertFailure::PolicyRefused},
        {"storage 500", "POST", "/storage", {500, "text/html", "<html>oops</html>"}, ConvertFailure::UploadFailed},
        {"storage without object",
         "POST",
         "/storage",
         {200, "application/json", R"({"nothing":1})"},
         ConvertFailure::NoObject},
        {"convert refused",
         "POST",
         base + "dispatchTask/convert",
         {200, "application/json", R"({"successful":false})"},
         ConvertFailure::ConvertRefused},
        {"result 404", "GET", "/results/*", {404, "text/plain", "gone"}, ConvertFailure::DownloadFailed},
        {"result cut",
         "GET",
         "/results/*",
         {200, "application/octet-stream", std::string(100000, 'x'), testservers::Fault::CutMidBody},
         ConvertFailure::DownloadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testservers::CloudTestServer fresh;
        fresh.Http().Script(c.method, c.path, c.reply);
        SetTestEndpoints(fresh.Port(), false, {});
        const ConvertOutcome out = Run(1);
        EXPECT_EQ(out.failure, c.failure);
        EXPECT_TRUE(out.outputPath.isEmpty());
        EXPECT_EQ(FolderFiles(), QStringList{"report.final.pdf"}) << "no output, no temporary file";
    }
    // Statuses 3 and 4 end the task; an unknown status repolls at the interval until the limit.
    const std::pair<int, ConvertFailure> statuses[] = {
        {3, ConvertFailure::TaskFailed}, {4, ConvertFailure::TaskRejected}, {7, ConvertFailure::TimedOut}};
    for (auto [status, failure] : statuses) {
        SCOPED_TRACE(status);
        testservers::CloudTestServer fresh;
        fresh.SetTaskStatuses({0, status});
        SetTestEndpoints(fresh.Port(), false, {});
        const ConvertOutcome out = Run(1);
        EXPECT_EQ(out.failure, failure);
        EXPECT_EQ(FolderFiles(), QStringList{"report.final.pdf"});
        if (status == 7) {
            size_t polls = 0;
            for (const auto& r : fresh.Http().Requests())
                polls += r.path == base + "dispatchTask/info";
            EXPECT_LE(polls, 1500u / 20u + 2) << "polls at least the interval apart";
            EXPECT_GE(polls, 10u);
        }
    }
}

TEST_F(CloudConvertTest, CancelInThePollPauseEndsAtOnceAndAsksNothingMore)
{
    cloud.SetTaskStatuses({7});
    ConvertJob job;
    job.sourcePath = source;
    job.sourceSize = QFileInfo(source).size();
    job.pollIntervalMs = 400;
    std::atomic<bool> cancel{false};
    ConvertOutcome out;
    std::thread worker([&] { out = RunCloudConversion(job, cancel, {}); });
    ASSERT_TRUE(WaitUntil([&] { return Count("dispatchTask/info") >= 1; }));
    QElapsedTimer clock;
    clock.start();
    cancel = true;
    worker.join();
    EXPECT_LT(clock.elapsed(), 200) << "the pause is cut short";
    EXPECT_EQ(out.failure, ConvertFailure::Cancelled);
    const size_t requests = cloud.Http().Requests().size();
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(cloud.Http().Requests().size(), requests);
    EXPECT_EQ(FolderFiles(), QStringList{"report.final.pdf"});
}
