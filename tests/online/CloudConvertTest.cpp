// One cloud conversion against the cloud test server: the requests in their order with the body
// byte-exact, the result beside the source under a name that replaces nothing, and a table of
// server faults, each leaving no output, no temporary file and the reason.
#include "online/CloudConvert.h"
#include "document/OutputNames.h"
#include "tests/online/CloudFixture.h"

#include <QDir>
#include <QFile>

#include <thread>

using namespace online;
using testservers::ScriptedReply;

namespace {

// Runs whole conversions through RunCloudConversion against the test server of CloudAccountTest
// and checks both ends of a run: the outcome with the files on disk, and the requests the server
// recorded. SetUp places one small source in a folder of its own, Run fills a job and collects the
// progress, and FolderFiles shows what a run left behind. Status codes, result bytes and scripted
// replies must be set before the conversion starts, because the call returns only when the job has
// ended. The naming rules are tested apart, with neither server nor fixture.
class CloudConvertTest : public CloudAccountTest {
protected:
    void SetUp() override
    {
        CloudAccountTest::SetUp();
        // The dot in the folder name and the two in the file name expose a wrong split: only the
        // last dot of the last path part may start the extension.
        QDir(dir.path()).mkpath("a.b");
        source = dir.filePath("a.b/report.final.pdf");
        // These 20 bytes come back as "size":20 in the exact body the Word test expects, so a new
        // text here needs a new number there.
        WriteFileBytes(source, "%PDF-1.4 the source\n");
    }
    ConvertOutcome Run(int type, std::vector<int>* percents = nullptr, const QString& languages = {})
    {
        ConvertJob job;
        job.sourcePath = source;
        job.sourceSize = QFileInfo(source).size();
        job.type = type;
        job.ocrLanguages = languages;
        job.pollIntervalMs = 20;
        job.timeoutMs = 240000; // only a hang reaches it: the server finishes the task
        std::atomic<bool> cancel{false};
        return RunCloudConversion(job, cancel, [percents](int p, unsigned) {
            if (percents)
                percents->push_back(p);
        });
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would not be
    // missed.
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
    // Type 11 has no service name and type 12 below no output name; both answer with an empty
    // text.
    EXPECT_EQ(ConvertServiceName(11), "");
    EXPECT_EQ(ConvertOutputSuffix(7), ".html.zip");
    // The folder /none does not exist, so no name is taken and none gets a number. OCR turns a PDF
    // into a PDF, hence the _OCR that keeps the result apart from its source.
    EXPECT_EQ(ConvertOutputPath("/none/report.pdf", 0), "/none/report_OCR.pdf");
    EXPECT_EQ(ConvertOutputPath("/none/report.pdf", 1), "/none/report.docx");
    EXPECT_EQ(ConvertOutputPath("/none/report", 3), "/none/report.xlsx");
    EXPECT_EQ(ConvertOutputPath("/none/report.pdf", 12), "");
}

TEST_F(CloudConvertTest, WordConversionRunsTheRequestsInOrderAndKeepsExistingFiles)
{
    cloud.SetResultBytes("DOCX bytes");
    // Takes the name the conversion would choose first; the number then goes straight behind the
    // stem, giving report.final1.docx.
    const QString existing = dir.filePath("a.b/report.final.docx");
    WriteFileBytes(existing, "the user's own document");
    std::vector<int> percents;
    const ConvertOutcome out = Run(1, &percents);
    ASSERT_EQ(out.failure, ConvertFailure::None);
    EXPECT_EQ(out.outputPath, dir.filePath("a.b/report.final1.docx")) << "a numbered name, nothing replaced";
    EXPECT_EQ(ReadFileBytes(out.outputPath), "DOCX bytes");
    EXPECT_EQ(ReadFileBytes(existing), "the user's own document");
    // Equal neighbours pass, so progress may stand still between steps but must not fall back.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);

    std::vector<std::string> order;
    for (const auto& r : cloud.Http().Requests())
        order.push_back(r.method + " " + r.path);
    // The upload has to precede the convert request, which names the stored object. Polling ends
    // with the fourth info reply, and only then is the result fetched.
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
        if (r.path == "/storage") {
            EXPECT_EQ(r.body.find("Authorization"), std::string::npos) << "no account token to the storage";
        }
}

TEST_F(CloudConvertTest, OcrSendsItsLanguagesAndPageRange)
{
    const ConvertOutcome out = Run(0, nullptr, "ChinesePRC,English,");
    ASSERT_EQ(out.failure, ConvertFailure::None);
    EXPECT_EQ(QFileInfo(out.outputPath).fileName(), "report.final_OCR.pdf");
    // The job sets no page range, so the "0" comes from the conversion itself. The trailing comma
    // of the languages must arrive unchanged.
    EXPECT_NE(
        Requests("dispatchTask/convert").at(0).body.find("\"options\":\"ChinesePRC,English,\",\"pageRange\":\"0\""),
        std::string::npos);
}

TEST_F(CloudConvertTest, ExtensionSizeAndNonceReachTheConvertBodyAsSent)
{
    // A name without an extension (the "." only in a folder) asks for "ext=" and converts as "pdf";
    // a size past 4 GiB goes whole; a nonce the service cannot give leaves "nonceStr" empty.
    const QString bare = dir.filePath("a.b/report");
    WriteFileBytes(bare, "%PDF-1.4 no extension\n");
    cloud.Http().Script("GET", "/vorel-api/api/dispatchTask/getNonceStr", {500, "text/plain", "down"});
    ConvertJob job;
    job.sourcePath = bare;
    // The job's size is sent, not that of the 22-byte file: 5 * 1024^3 = 5368709120. Cut to 32
    // bits it would show as 1073741824.
    job.sourceSize = 5LL * 1024 * 1024 * 1024;
    job.type = 9;
    job.pollIntervalMs = 20;
    std::atomic<bool> cancel{false};
    const ConvertOutcome out = RunCloudConversion(job, cancel, {});
    ASSERT_EQ(out.failure, ConvertFailure::None);
    EXPECT_EQ(out.outputPath, dir.filePath("a.b/report.txt"));
    const auto policy = Requests("oss/clientToken").at(0);
    EXPECT_EQ(policy.query, "ext=");
    EXPECT_EQ(Requests("dispatchTask/convert").at(0).body,
              "{\"fileInfoList\":[{\"ext\":\"pdf\",\"filename\":\"upload/1.\",\"key\":\"upload/1.\","
              "\"size\":5368709120}],\"nonceStr\":\"\",\"operateType\":\"pdf-to-text\"}\n");
}

TEST_F(CloudConvertTest, CancelInThePollPauseEndsAtOnceAndAsksNothingMore)
{
    // Status 7 does not end the task, so the worker goes into its pause after the first info
    // request.
    cloud.SetTaskStatuses({7});
    ConvertJob job;
    job.sourcePath = source;
    job.sourceSize = QFileInfo(source).size();
    job.pollIntervalMs = 60000; // longer than the wait below: only the cancel can end it
    std::atomic<bool> cancel{false}, done{false};
    ConvertOutcome out;
    std::thread worker([&] {
        out = RunCloudConversion(job, cancel, {});
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return Count("dispatchTask/info") >= 1; }));
    cancel = true;
    // Half the 60 s pause: a cancel noticed only at the end of the pause would come too late for
    // this wait.
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 30000)) << "the pause is cut short";
    worker.join();
    EXPECT_EQ(out.failure, ConvertFailure::Cancelled);
    const size_t requests = cloud.Http().Requests().size();
    // The condition never holds, so this simply lets 300 ms pass in which a further request would
    // be seen.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(cloud.Http().Requests().size(), requests);
    EXPECT_EQ(FolderFiles(), QStringList{"report.final.pdf"});
}
