// The batch tool's cloud modes against the cloud test server on 127.0.0.1: conversion, OCR and
// creation, what each request carries, where the results go, and Cancel while a task is pending.
#include "batchrun/BatchTasks.h"
#include "online/Endpoints.h"
#include "tests/batch/BatchFeatureSupport.h"
#include "tests/servers/CloudTestServer.h"

#include <json/json.h>

#include <thread>

using namespace batchtest;

namespace {

// Sends the batch tool's cloud calls to a local test server for the length of one test. The
// endpoints are global, so they are set after the base set-up and reset before the base tear-down;
// a test that left them would point the next one at a server that is gone.
class BatchConvertTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        online::SetTestEndpoints(cloud.Port(), false, {});
    }
    void TearDown() override
    {
        online::SetTestEndpoints(0, false, {});
        BatchTest::TearDown();
    }
    // Picks the conversion orders out of everything the server received, in order of arrival, so
    // that other requests such as status polls do not disturb the counts.
    std::vector<testservers::RecordedRequest> Converts() const
    {
        std::vector<testservers::RecordedRequest> out;
        for (const auto& r : cloud.Http().Requests())
            if (r.path == "/vorel-api/api/dispatchTask/convert")
                out.push_back(r);
        return out;
    }
    // Mutable because Converts is const but needs the server's non-const access.
    mutable testservers::CloudTestServer cloud;
};

Json::Value ParseJson(const std::string& text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

} // namespace

TEST_F(BatchConvertTest, TwoConversionsTheSecondRefused)
{
    // The second order is refused, which must fail that file alone and leave the first result in
    // place.
    cloud.RefuseConversion(2);
    cloud.SetResultBytes("converted words");
    BatchOptions o = Options(kBatchConvert, "pdf-to-word");
    o.outputExt = ".docx";
    o.accessToken = "tok-123";
    RecordingReport r;
    const BatchSummary s = Run({MakePdf(In("report.pdf"), 1), MakePdf(In("second.pdf"), 1)}, o, r);
    EXPECT_EQ(r.Outcome(2), QStringList({"done", "failed"}));
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(Bytes(Out("report.docx")), QByteArray("converted words"));
    EXPECT_FALSE(QFile::exists(Out("second.docx")));
    const auto converts = Converts();
    ASSERT_EQ(converts.size(), 2u);
    for (const auto& c : converts) {
        EXPECT_EQ(c.Header("Authorization"), "tok-123");
        const Json::Value body = ParseJson(c.body);
        EXPECT_EQ(body["operateType"].asString(), "pdf-to-word");
        // Each file travels in an order of its own, so the number is 1 in both and does not count
        // on through the batch.
        EXPECT_EQ(body["fileInfoList"][0]["sort"].asInt(), 1);
    }

    // Again: the earlier result stays, the new one takes the next name.
    RecordingReport again;
    // report.docx already exists from the first run, so the new result must be written as
    // report1.docx.
    Run({In("report.pdf")}, o, again);
    EXPECT_EQ(Bytes(Out("report.docx")), QByteArray("converted words"));
    EXPECT_TRUE(QFile::exists(Out("report1.docx")));
}

TEST_F(BatchConvertTest, OcrInPlaceWithAFailingDownloadKeepsTheSource)
{
    const QString scan = MakePdf(In("scan.pdf"), 2);
    const QByteArray before = Bytes(scan);
    // Replaces the result download with one that breaks off within its 4000 bytes, so the tool
    // gets a start of a file but never a complete one.
    cloud.Http().Handle("GET", "/results/*", [](const testservers::RecordedRequest&) {
        return testservers::ScriptedReply{200, "application/pdf", std::string(4000, 'x'),
                                          testservers::Fault::CutMidBody};
    });
    BatchOptions o = Options(kBatchOcr, "pdf-to-ocr");
    o.outputExt = ".pdf";
    o.sameFolder = true;
    RecordingReport r;
    Run({scan}, o, r);
    EXPECT_EQ(r.Outcome(1), QStringList({"failed"}));
    EXPECT_EQ(Bytes(scan), before);
    // Nothing but the source may be left in the folder: a partial download beside it would show up
    // here.
    EXPECT_EQ(Tree(m_dir.filePath("in")), QStringList({"scan.pdf"}));
    const auto converts = Converts();
    ASSERT_EQ(converts.size(), 1u);
    // No languages were set in the options, so this is the default list, trailing comma included.
    EXPECT_EQ(ParseJson(converts[0].body)["fileInfoList"][0]["options"].asString(), "English,");
}

TEST_F(BatchConvertTest, OcrInPlaceReplacesTheSourceWithACheckedResult)
{
    const QString scan = MakePdf(In("scan.pdf"), 2);
    // Made one level above the input folder, so it is not mistaken for a source. It is a real PDF
    // because the result takes the place of the user's file.
    const QString result = MakePdf(In("../ocr-result.pdf"), 2);
    cloud.SetResultBytes(Bytes(result).toStdString());
    BatchOptions o = Options(kBatchOcr, "pdf-to-ocr");
    o.outputExt = ".pdf";
    o.sameFolder = true;
    o.ocrLanguages = "English,German,";
    RecordingReport r;
    Run({scan}, o, r);
    EXPECT_EQ(r.Outcome(1), QStringList({"done"}));
    EXPECT_EQ(Bytes(scan), Bytes(result));
    EXPECT_EQ(ParseJson(Converts()[0].body)["fileInfoList"][0]["options"].asString(), "English,German,");
}

TEST_F(BatchConvertTest, CreateAllIntoOneFromTwoServedPdfs)
{
    // The extension decides which operation is ordered, word-to-pdf or images-to-pdf, while the
    // content is already a PDF and can be merged as it comes back.
    const QString a = MakePdf(In("a.docx"), 2); // the service sends back what it got: a PDF
    const QString b = MakePdf(In("b.png"), 3);
    BatchOptions o = Options(kBatchCreate, QString());
    o.allInOne = true;
    RecordingReport r;
    // The third file fails without stopping the batch: the other two are still combined, giving 2
    // + 3 = 5 pages.
    Run({a, b, MakePdf(In("c.ofd"), 1)}, o, r);
    EXPECT_EQ(r.Outcome(3), QStringList({"done", "done", "failed"}));
    EXPECT_EQ(r.result, Out("VorelPDF_Combine.pdf"));
    EXPECT_EQ(Pages(Out("VorelPDF_Combine.pdf")), 5);
    EXPECT_TRUE(QpdfChecks(Out("VorelPDF_Combine.pdf")));
    const auto converts = Converts();
    ASSERT_EQ(converts.size(), 2u) << "the OFD file is not sent";
    EXPECT_EQ(ParseJson(converts[0].body)["operateType"].asString(), "word-to-pdf");
    EXPECT_EQ(ParseJson(converts[1].body)["operateType"].asString(), "images-to-pdf");

    RecordingReport again;
    Run({a, b}, o, again);
    EXPECT_EQ(Tree(Out()), QStringList({"VorelPDF_Combine.pdf", "VorelPDF_Combine1.pdf"}));
}

TEST_F(BatchConvertTest, CreateOnePdfPerFileTakesFreeNames)
{
    // Takes the name a.pdf in advance, so the result of a.docx has to become a1.pdf. Its 2 pages
    // tell it apart from this one-page file.
    MakePdf(Out("a.pdf"), 1);
    BatchOptions o = Options(kBatchCreate, QString());
    RecordingReport r;
    Run({MakePdf(In("a.docx"), 2), MakePdf(In("b.tif"), 1)}, o, r);
    EXPECT_EQ(r.Outcome(2), QStringList({"done", "done"})) << r.reasons[1].toStdString();
    EXPECT_EQ(Tree(Out()), QStringList({"a.pdf", "a1.pdf", "b.pdf"}));
    EXPECT_EQ(Pages(Out("a1.pdf")), 2);
    EXPECT_TRUE(QpdfChecks(Out("b.pdf")));
    EXPECT_TRUE(vtest::RunTool("pdfinfo", {Out("b.pdf")}).out.contains("VorelPDF")) << "creator and producer";
}

TEST_F(BatchConvertTest, CancelWhileATaskIsPending)
{
    cloud.SetTaskStatuses({1}); // running for ever
    BatchOptions o = Options(kBatchConvert, "pdf-to-excel");
    o.outputExt = ".xlsx";
    std::vector<BatchFile> files{{MakePdf(In("one.pdf"), 1), {}}, {MakePdf(In("two.pdf"), 1), {}}};
    // Atomic because the stopper thread sets it while RunBatch reads it on this thread.
    std::atomic<bool> cancel{false};
    RecordingReport r;
    // Cancels after 8 requests or, failing that, after about 5 seconds (500 waits of 10 ms). The
    // limit matters because the task never finishes, so without it a missing poll would hang the
    // test.
    std::thread stopper([&] {
        // Cancel once the first task has been polled a few times.
        for (int i = 0; i < 500 && cloud.Http().Requests().size() < 8; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    const BatchSummary s = RunBatch(files, o, cancel, r);
    // The thread uses locals by reference, so it must end before they do.
    stopper.join();
    EXPECT_TRUE(s.cancelled);
    // Both the file whose task was pending and the one behind it count as skipped, not failed.
    EXPECT_EQ(r.Outcome(2), QStringList({"skipped", "skipped"}));
    EXPECT_TRUE(Tree(Out()).isEmpty());
}
