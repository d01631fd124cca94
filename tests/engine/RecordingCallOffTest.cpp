// The window thread and a worker recording a page: the recording called off through the document
// frees it at once, and the lock check reports the window thread asking for a document that a
// recording holds, not called off.

#include "engine/LockCheck.h"
#include "engine/PdfRender.h"
#include "engine/mupdf/MuPage.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <future>
#include <thread>

using namespace etest;

namespace {

class RecordingCallOffTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = Open(MakeEndlessPage("endless.pdf"));
        ASSERT_TRUE(doc);
        page.reset(doc->GetPage(0));
        ASSERT_TRUE(page);
    }
    // Starts the endless page's recording on a worker and returns once it holds the document.
    void StartRecording()
    {
        recorder = std::thread([this] {
            bool off = false;
            auto list = PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop, &off);
            calledOff = off;
            result.set_value(list);
        });
        auto* engine = dynamic_cast<MuPage*>(page.get());
        ASSERT_TRUE(engine);
        ASSERT_TRUE(
            vtest::WaitUntil([&] { return !engine->DocMutex().try_lock() || (engine->DocMutex().unlock(), false); }));
    }
    std::shared_ptr<PdfDisplayList> EndRecording()
    {
        stop = 1; // ends it if nothing else did
        auto list = result.get_future().get();
        recorder.join();
        return list;
    }

    DocPtr doc;
    Ptr<IPdfEnginePage> page;
    std::atomic<int> stop{0};
    std::atomic<bool> calledOff{false};
    std::promise<std::shared_ptr<PdfDisplayList>> result;
    std::thread recorder;
};

// Called off through its document, a recording under way gives the document back and says so;
// the window thread's request made after the call-off is no report.
TEST_F(RecordingCallOffTest, CalledOffTheRecordingFreesTheDocumentForTheWindow)
{
    StartRecording();
    {
        RecordingsCalledOff off(doc.get());
        // Takes the document to change it: it returns only because the recording left it.
        EXPECT_TRUE(doc->SetInfo("Title", "Called off"));
    }
    EXPECT_EQ(result.get_future().wait_for(std::chrono::milliseconds(vtest::kHangLimitMs)), std::future_status::ready);
    recorder.join();
    EXPECT_TRUE(calledOff);
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// While a call-off is in force no recording starts; afterwards the page records again.
TEST_F(RecordingCallOffTest, NoRecordingStartsWhileCalledOffAndTheNextRuns)
{
    bool off = false;
    {
        RecordingsCalledOff held(doc.get());
        EXPECT_FALSE(PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop, &off));
        EXPECT_TRUE(off);
    }
    StartRecording(); // holds the document again: the call-off has ended
    EXPECT_FALSE(EndRecording());
    EXPECT_FALSE(calledOff); // ended by its own stop
    // A recording with no stop (a print run's page) is never called off.
    const QString plain = MakePdf("plain.pdf", {"Plain"});
    DocPtr other = Open(plain);
    Ptr<IPdfEnginePage> first(other->GetPage(0));
    RecordingsCalledOff held(other.get());
    EXPECT_TRUE(PdfDisplayList::Build(first.get()));
}

// The check: the window thread asking for the document while the recording holds it, not called
// off, is reported with the asking call's stack, whatever the wait then costs.
TEST_F(RecordingCallOffTest, TheWindowAskingForADocumentARecordingHoldsIsReported)
{
    if (!vorel::lockcheck::Enabled())
        GTEST_SKIP() << "the lock check is built in the test builds only (VOREL_LOCK_CHECK)";
    ASSERT_TRUE(vorel::lockcheck::OnWindowThread());
    StartRecording();
    // Stopped from elsewhere once the window's request is reported, so that the request ends.
    std::thread stopper([this] {
        vtest::WaitUntil([] { return !vorel::lockcheck::Reports().empty(); });
        stop = 1;
    });
    EXPECT_TRUE(doc->SetInfo("Title", "Waited"));
    stopper.join();
    EXPECT_FALSE(EndRecording());
    const std::vector<std::string> reports = vorel::lockcheck::TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("recording holds"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("MuDocument::SetInfo"), std::string::npos) << reports[0];

    // A worker asking is no report, nor is the window thread when nothing records.
    EXPECT_TRUE(std::async(std::launch::async, [&] { return doc->SetInfo("Title", "Worker"); }).get());
    EXPECT_TRUE(doc->SetInfo("Title", "Free"));
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

} // namespace
