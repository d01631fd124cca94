// The window thread and a worker recording a page: the recording called off through the document
// frees it at once and records again once the change ends, and the lock check reports the window
// thread asking for a document that a recording holds, not called off.

#include "engine/LockCheck.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageOrganizer.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfRender.h"
#include "engine/PdfSearch.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/MuPage.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <future>
#include <map>
#include <mutex>
#include <optional>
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
        recorder =
            std::thread([this] { result.set_value(PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop)); });
        ASSERT_TRUE(vtest::WaitUntil([&] { return Held(); }));
    }
    // Whether another thread holds the document (asked without waiting for it).
    bool Held()
    {
        auto* engine = dynamic_cast<MuPage*>(page.get());
        return engine && (!engine->DocMutex().try_lock() || (engine->DocMutex().unlock(), false));
    }
    // Runs `read` on this (the window's) thread while the recording holds the document; should the
    // read wait for it after all, the recording is stopped once the check reported the read.
    template <class Read> void ReadWhileRecording(Read read)
    {
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            vtest::WaitUntil([&] { return done || !vorel::lockcheck::Reports().empty(); });
            if (!done)
                stop = 1;
        });
        read();
        done = true;
        stopper.join();
    }
    // Turns the page a quarter (a change to the pages), then reads every page's size as the views'
    // layout does after a change.
    void TurnThePageAndLayItOut()
    {
        {
            const RecordingsCalledOff off(doc.get());
            Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
            ASSERT_TRUE(organizer && organizer->SetRotation(0, 1));
        }
        float width = 0, height = 0;
        ASSERT_EQ(doc->GetPageSizes(1, &width, &height), 1);
        EXPECT_FLOAT_EQ(width, 300);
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
    std::promise<std::shared_ptr<PdfDisplayList>> result;
    std::thread recorder;
};

// Called off through its document, a recording under way gives the document back, so the window
// thread's change goes ahead, and the window's request made after the call-off is no report; once
// the change ends the page is recorded again (the endless page then holds the document again).
TEST_F(RecordingCallOffTest, CalledOffTheRecordingFreesTheDocumentAndRecordsAgainAfterTheChange)
{
    StartRecording();
    {
        RecordingsCalledOff off(doc.get());
        // Takes the document to change it: it returns only because the recording left it.
        EXPECT_TRUE(doc->SetInfo("Title", "Called off"));
        EXPECT_FALSE(Held()) << "a recording started again while the change was under way";
    }
    EXPECT_TRUE(vtest::WaitUntil([&] { return Held(); })) << "the page was not recorded again";
    EXPECT_FALSE(EndRecording());
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// A page's text read aside (on a worker, for the find pane) holds the document as a recording
// does: a change calls it off and goes ahead, the read takes the document again after it, and its
// stop ends it with nothing read.
TEST_F(RecordingCallOffTest, ATextReadAsideIsCalledOffAsARecordingIs)
{
    Ptr<IPdfEngineTextPage> text(page->GetTextPage());
    std::atomic<int> stopRead{0};
    std::future<int> read = std::async(std::launch::async, [&] { return text->PrepareAside(&stopRead); });
    ASSERT_TRUE(vtest::WaitUntil([&] { return Held(); }));
    {
        RecordingsCalledOff off(doc.get());
        EXPECT_TRUE(doc->SetInfo("Title", "Called off"));
        EXPECT_FALSE(Held());
    }
    EXPECT_TRUE(vtest::WaitUntil([&] { return Held(); })) << "the text was not read again after the change";
    stopRead = 1;
    EXPECT_EQ(read.get(), 0);
    EXPECT_FALSE(text->IsPrepared());
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// A page's paragraphs read aside (the touch-up tool's, on a worker) are read as a recording is: a
// change calls the read off and goes ahead, the read takes the page again after it and gives the
// paragraphs of the page as the change left it; a read asked for during a change waits for its end,
// and a stop ends it with nothing read, keeping the paragraphs read before.
TEST_F(RecordingCallOffTest, ParagraphsReadAsideAreCalledOffAsARecordingIs)
{
    // A line of text, then operators enough that reading the page into objects takes a while.
    const QString content =
        QStringLiteral("BT /F1 12 Tf 20 250 Td (Slow paragraphs) Tj ET\n") + QStringLiteral("q Q ").repeated(1500000);
    DocPtr slow = Open(MakePdfFromContents("slow.pdf", {content}, 200, 300, "%%Font F1 Helvetica\n"));
    ASSERT_TRUE(slow);
    Ptr<IPdfEnginePage> slowPage(slow->GetPage(0));
    auto* engine = dynamic_cast<MuPage*>(slowPage.get());
    ASSERT_TRUE(engine);
    auto held = [&] { return !engine->DocMutex().try_lock() || (engine->DocMutex().unlock(), false); };
    Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    std::atomic<int> stopRead{0};
    std::future<int> read =
        std::async(std::launch::async, [&] { return analyser->AnalyseAside(slowPage.get(), &stopRead); });
    ASSERT_TRUE(vtest::WaitUntil(held));
    {
        const RecordingsCalledOff off(slow.get());
        // The page turned while it is read: the change takes the document the read held.
        Ptr<IPdfEnginePageOrganizer> organizer(slow->GetPageOrganizer());
        ASSERT_TRUE(organizer && organizer->SetRotation(0, 1));
        EXPECT_FALSE(held()) << "a read started again while the change was under way";
    }
    // Had the change waited for the read instead, the read would be over by now.
    EXPECT_EQ(read.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the read was not called off";
    EXPECT_EQ(read.get(), 1);
    ASSERT_EQ(analyser->GetParagraphCount(), 1);
    EXPECT_EQ(analyser->GetParagraph(0)->GetText(), "Slow paragraphs");

    {
        // Asked for during a change, the read waits for its end; stopped, it ends with nothing read.
        const RecordingsCalledOff off(slow.get());
        read = std::async(std::launch::async, [&] { return analyser->AnalyseAside(slowPage.get(), &stopRead); });
        EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        stopRead = 1;
        EXPECT_EQ(read.get(), 0);
    }
    EXPECT_EQ(analyser->GetParagraphCount(), 1);
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// A search of the open document (a changed one, or a short find) reads each page as a recording
// does. A change while it reads the last page calls the read off and goes ahead; the page is read
// again after it; a change that deletes that page has it reported unreadable, and the search ends.
TEST_F(RecordingCallOffTest, ASearchReadingTheLastPageIsCalledOffAndReadsItAgainAfterTheChange)
{
    DocPtr plain = Open(MakePdf("needle.pdf", {"needle"}));
    ASSERT_TRUE(plain);
    const int first = 0;
    {
        const RecordingsCalledOff off(doc.get());
        Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
        ASSERT_TRUE(organizer && organizer->InsertPages(0, plain.get(), &first, 1)); // the endless page last
    }
    std::mutex mutex;
    std::map<int, int> counts;
    auto reported = [&] {
        std::lock_guard lock(mutex);
        return counts;
    };
    PdfSearchRequest request;
    request.text = "needle";
    request.pages = {0, 1};
    request.openDocumentOnly = true;
    Ptr<IPdfEngineSearch> search(PDSDK_StartSearch(doc.get(), request, [&](int p, int matches) {
        std::lock_guard lock(mutex);
        counts[p] = matches;
    }));
    ASSERT_TRUE(search);
    ASSERT_TRUE(vtest::WaitUntil([&] { return reported().count(0) && Held(); }));
    {
        const RecordingsCalledOff off(doc.get());
        EXPECT_TRUE(doc->SetInfo("Title", "Called off"));
        EXPECT_FALSE(Held());
    }
    EXPECT_TRUE(vtest::WaitUntil([&] { return Held(); })) << "the search did not read its page again";
    {
        const RecordingsCalledOff off(doc.get());
        Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
        ASSERT_TRUE(organizer && organizer->DeletePages(1, 1));
    }
    EXPECT_TRUE(vtest::WaitUntil([&] { return reported().size() == 2; }));
    EXPECT_EQ(reported(), (std::map<int, int>{{0, 1}, {1, -1}}));
    EXPECT_EQ(doc->GetPageCount(), 1);
    search.reset();
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// A recording asked for while a change has the recordings called off waits for the change to end
// on its own thread, then gives the whole page; a recording with no stop (a print run's page) is
// never called off.
TEST_F(RecordingCallOffTest, ARecordingAskedForDuringAChangeWaitsForItsEnd)
{
    DocPtr plain = Open(MakePdf("plain.pdf", {"Plain"}));
    Ptr<IPdfEnginePage> first(plain->GetPage(0));
    std::future<std::shared_ptr<PdfDisplayList>> waited;
    {
        RecordingsCalledOff off(plain.get());
        EXPECT_TRUE(PdfDisplayList::Build(first.get())); // the print run's kind
        waited = std::async(std::launch::async,
                            [&] { return PdfDisplayList::Build(first.get(), kPdfRenderWithAnnots, &stop); });
        EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    }
    ASSERT_EQ(waited.wait_for(std::chrono::milliseconds(vtest::kHangLimitMs)), std::future_status::ready);
    EXPECT_TRUE(waited.get());
}

// The window's reads that must not wait (a paint, a hover): a document a recording holds is not
// taken, and that is no report; once the recordings are called off it is taken, the recording
// giving it back; a free document is taken at once, and taken again by every read meanwhile.
TEST_F(RecordingCallOffTest, AHoldIfFreeTakesNoDocumentARecordingHoldsUnlessCalledOff)
{
    StartRecording();
    EXPECT_FALSE(DocumentHeldIfFree(doc.get()));
    {
        RecordingsCalledOff off(doc.get());
        const DocumentHeldIfFree held(doc.get());
        EXPECT_TRUE(held);
        EXPECT_TRUE(doc->GetInfo("Title").isEmpty());
    }
    EXPECT_TRUE(vtest::WaitUntil([&] { return Held(); })) << "the page was not recorded again";
    EXPECT_FALSE(EndRecording());
    {
        const DocumentHeldIfFree held(doc.get());
        EXPECT_TRUE(held);
        // Another thread finds it held meanwhile.
        EXPECT_FALSE(std::async(std::launch::async, [&] { return bool(DocumentHeldIfFree(doc.get())); }).get());
    }
    EXPECT_TRUE(std::async(std::launch::async, [&] { return bool(DocumentHeldIfFree(doc.get())); }).get());
    EXPECT_FALSE(DocumentHeldIfFree(nullptr));
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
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
    EXPECT_TRUE(doc->GetInfo("Title").isEmpty()); // a read: it takes the lock as it is
    stopper.join();
    EXPECT_FALSE(EndRecording());
    const std::vector<std::string> reports = vorel::lockcheck::TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("recording holds"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("MuDocument::GetInfo"), std::string::npos) << reports[0];

    // A worker asking is no report, nor is the window thread when nothing records, nor a change,
    // which calls the recording off first.
    EXPECT_TRUE(std::async(std::launch::async, [&] { return doc->GetInfo("Title"); }).get().isEmpty());
    EXPECT_TRUE(doc->GetInfo("Title").isEmpty());
    stop = 0;
    std::promise<std::shared_ptr<PdfDisplayList>> again;
    result = std::move(again);
    StartRecording();
    EXPECT_TRUE(doc->SetInfo("Title", "Changed"));
    EXPECT_FALSE(EndRecording());
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// A recording begun but still waiting for the document (held by the window's paint here) counts as
// holding it: the window's next plain request is reported whichever thread then takes the document
// first, so the report does not hang on who got there first.
TEST_F(RecordingCallOffTest, TheWindowAskingWhileARecordingWaitsForTheDocumentIsReported)
{
    if (!vorel::lockcheck::Enabled())
        GTEST_SKIP() << "the lock check is built in the test builds only (VOREL_LOCK_CHECK)";
    auto* engine = dynamic_cast<MuPage*>(page.get());
    ASSERT_TRUE(engine);
    std::optional<DocumentHeldIfFree> paint(std::in_place, doc.get());
    ASSERT_TRUE(*paint);
    recorder =
        std::thread([this] { result.set_value(PdfDisplayList::Build(page.get(), kPdfRenderWithAnnots, &stop)); });
    ASSERT_TRUE(vtest::WaitUntil([&] { return engine->DocMutex().RecordingsUnderway() == 1; }));
    // Still the window's: the paint's own reads are no report.
    EXPECT_TRUE(doc->GetInfo("Title").isEmpty());
    EXPECT_TRUE(vorel::lockcheck::Reports().empty());
    paint.reset();
    ReadWhileRecording([&] { EXPECT_TRUE(doc->GetInfo("Title").isEmpty()); });
    EXPECT_FALSE(EndRecording());
    EXPECT_EQ(engine->DocMutex().RecordingsUnderway(), 0);
    const std::vector<std::string> reports = vorel::lockcheck::TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("MuDocument::GetInfo"), std::string::npos) << reports[0];
}

// After a change to the pages, a page handed out while a recording holds the document knows its
// rotation and boxes beside the lock (as the views' layout last read them): a dialog reading the
// page's media box waits for no recording.
TEST_F(RecordingCallOffTest, APageHandedOutWhileARecordingHoldsTheDocumentKnowsItsBoxes)
{
    TurnThePageAndLayItOut();
    StartRecording();
    ReadWhileRecording([&] {
        Ptr<IPdfEnginePage> handed(doc->GetPage(0));
        ASSERT_TRUE(handed);
        EXPECT_EQ(handed->GetRotation(), 1);
        const PdfRectF media = handed->GetMediaBox();
        EXPECT_FLOAT_EQ(media.right - media.left, 200);
        EXPECT_FLOAT_EQ(media.top - media.bottom, 300);
        EXPECT_FLOAT_EQ(handed->GetCropBox().top, 300);
    });
    EXPECT_FALSE(EndRecording());
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// A page the window already holds, whose place a change to the pages made stale, reads its index,
// geometry and boxes from the directory the views' layout filled, while a recording is about to
// take the document: a click converting its point after a save or a turn waits for no recording.
TEST_F(RecordingCallOffTest, AHeldPageWhosePlaceWentStaleReadsItFromTheDirectory)
{
    TurnThePageAndLayItOut();
    StartRecording();
    ReadWhileRecording([&] {
        EXPECT_EQ(page->GetIndex(), 0);
        EXPECT_FLOAT_EQ(page->GetWidth(), 300);
        EXPECT_FLOAT_EQ(page->GetHeight(), 200);
        EXPECT_EQ(page->GetRotation(), 1);
        EXPECT_FLOAT_EQ(page->GetMediaBox().top, 300);
    });
    EXPECT_FALSE(EndRecording());
    EXPECT_TRUE(vorel::lockcheck::TakeReports().empty());
}

// Strict, as the driver runs, the window's plain request is reported once a page of the document
// was ever recorded, with no recording under way; a request made with the recordings called off
// is not, nor any before the first recording.
TEST_F(RecordingCallOffTest, StrictTheWindowAskingOnceAPageWasRecordedIsReportedWithoutARecordingUnderway)
{
    if (!vorel::lockcheck::Enabled())
        GTEST_SKIP() << "the lock check is built in the test builds only (VOREL_LOCK_CHECK)";
    const vtest::StrictLockCheck strict;
    EXPECT_TRUE(doc->GetInfo("Title").isEmpty());
    EXPECT_TRUE(vorel::lockcheck::Reports().empty());
    StartRecording();
    EXPECT_FALSE(EndRecording());
    auto* engine = dynamic_cast<MuPage*>(page.get());
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->DocMutex().RecordingsUnderway(), 0);
    {
        const RecordingsCalledOff off(doc.get());
        EXPECT_TRUE(doc->GetInfo("Title").isEmpty());
    }
    EXPECT_TRUE(vorel::lockcheck::Reports().empty());
    EXPECT_TRUE(doc->GetInfo("Title").isEmpty());
    const std::vector<std::string> reports = vorel::lockcheck::TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("MuDocument::GetInfo"), std::string::npos) << reports[0];
}

// Between two events the window holds no document: one it kept is named with where it was taken,
// and once given back nothing is.
TEST_F(RecordingCallOffTest, ADocumentTheWindowKeepsBetweenEventsIsNamedWithWhereItWasTaken)
{
    if (!vorel::lockcheck::Enabled())
        GTEST_SKIP() << "the lock check is built in the test builds only (VOREL_LOCK_CHECK)";
    EXPECT_EQ(vorel::lockcheck::DocumentHeldBetweenEvents(), "");
    {
        const DocumentHeldIfFree held(doc.get());
        ASSERT_TRUE(held);
        const std::string fault = vorel::lockcheck::DocumentHeldBetweenEvents();
        EXPECT_NE(fault.find("between two events"), std::string::npos) << fault;
        EXPECT_NE(fault.find("HoldIfFree"), std::string::npos) << fault;
    }
    EXPECT_EQ(vorel::lockcheck::DocumentHeldBetweenEvents(), "");
}

} // namespace
