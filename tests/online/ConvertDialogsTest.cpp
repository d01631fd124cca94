// The conversion task on its worker, the progress dialog and the OCR language dialog, against the
// cloud test server: what the user sees, what is left on disk and what the service received.
#include "app/RegProfile.h"
#include "online/CloudConvertTask.h"
#include "online/HttpClient.h"
#include "online/OCRProgressDlg.h"
#include "online/SelectLanDlg.h"
#include "platform/Controls.h"
#include "platform/ExternalOpener.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "tests/online/CloudFixture.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QThread>

using namespace online;
using testservers::ScriptedReply;

namespace {

// The prefix ends in a slash, so route names are appended without one: kApi + "oss/clientToken"
// gives "/vorel-api/api/oss/clientToken", the form in which the server's log is compared.
const std::string kApi = "/vorel-api/api/";
// The overall limit of a conversion that must finish: only a hang reaches it.
constexpr int kNoLimitMs = 240000;

// Tests start with one folder holding a source PDF and a .docx of the same base name, so a Word
// result meets a name that is already taken. Folder and file names contain extra dots, so code
// that cut a path at the wrong dot would show up in the expected output paths.
class ConvertDialogsTest : public CloudAccountTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the hook and the limits of this fixture
        // are set and removed while the base's state is still there.
        CloudAccountTest::SetUp();
        SetConvertTimingForTesting(50, kNoLimitMs);
        // The hook records the request in place of a real file manager or viewer and answers true.
        // It captures this, so it must be taken out again before the fixture is destroyed.
        SetExternalOpenHook([this](ExternalOpenKind kind, const QString& target) {
            shown << (kind == ExternalOpenKind::FileInFolder ? QStringLiteral("show ") : QStringLiteral("open ")) +
                         target;
            return true;
        });
        // QFile::copy does not create folders, so a.b has to exist before the fixture PDF is
        // copied into it.
        QDir(dir.path()).mkpath("a.b");
        source = dir.filePath("a.b/report.final.pdf");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOREL_FIXTURES_DIR "/docview/three-pages.pdf"), source));
        WriteFileBytes(existing(), "the user's own document");
    }
    void TearDown() override
    {
        SetConvertTimingForTesting(0, 0);
        SetHttpTimeoutsForTesting({});
        // An empty hook drops the lambda that points at this fixture; a later call through it
        // would reach a dead object.
        SetExternalOpenHook({});
        CloudAccountTest::TearDown();
    }
    QString existing() const { return dir.filePath("a.b/report.final.docx"); }
    // Hidden and system files are included so that a leftover temporary file with a leading dot is
    // seen too. Sorting by name lets the tests compare with a fixed list, where report.final.docx
    // comes before report.final.pdf.
    QStringList FolderFiles() const
    {
        return QDir(dir.filePath("a.b")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The fields are filled before Create() and ShowWindow(), so the work finds its type, source
    // and languages whichever of the two starts it. The caller owns the dialog, and resetting the
    // pointer destroys it.
    std::unique_ptr<CBrxEdt_OCRProgressDlg> OpenDialog(int type, const QString& languages = {})
    {
        auto dlg = std::make_unique<CBrxEdt_OCRProgressDlg>();
        dlg->m_nConvertType = type;
        dlg->m_strSrcPath = source;
        dlg->m_strOcrLanguages = languages;
        dlg->Create();
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    // Any face but kWorking ends the wait, failure included. A true result therefore says only
    // that the work is over, and the caller still has to check GetFace().
    static bool WaitForEnd(CBrxEdt_OCRProgressDlg& dlg, int ms = 60000)
    {
        return WaitUntil([&] { return dlg.GetFace() != CBrxEdt_OCRProgressDlg::kWorking; }, ms);
    }
    // Method and path are joined into one string, such as "POST /storage", so that a single
    // comparison checks both. The log's order is kept, which makes the last element the last
    // request received.
    static std::vector<std::string> Paths(testservers::CloudTestServer& server)
    {
        std::vector<std::string> out;
        for (const auto& r : server.Http().Requests())
            out.push_back(r.method + " " + r.path);
        return out;
    }

    QString source;
    QStringList shown;
};

} // namespace

// Every row: the failure face names the reason, nothing new is on disk (no output, no temporary
// file), the user's report.final.docx keeps its bytes, no completion came, and the service's log
// ends with the step that failed.
TEST_F(ConvertDialogsTest, EachServerFaultShowsItsReasonAndLeavesNothingBehind)
{
    // Both JSON prefixes stop right before a value, and the row adds that value and two closing
    // braces, one for data and one for the whole object. Adding "\"\"}}" to policyWith, for
    // example, gives a complete policy whose host is empty.
    const std::string policyWith = R"({"successful":true,"data":{"ossaccessKeyId":"a","policy":"b","signature":"c",)"
                                   R"("callback":"d","key":"k","host":)";
    const std::string finishedAt = R"({"successful":true,"data":{"taskStatus":{"code":2},"url":)";
    // A stalled reply is held until the dialog has given up on it, however long that takes.
    const ScriptedReply stalled{200,
                                "application/json",
                                R"({"successful":true})",
                                testservers::Fault::None,
                                0,
                                std::make_shared<testservers::ReplyGate>()};
    // Rows are filled by position, so the order of the members must stay as it is. An empty path
    // leaves the routes unscripted, empty statuses leave the server's own sequence, and
    // removeSource defaults to false, so rows that keep the source leave it out.
    struct Case {
        const char* what;
        std::string method, path; // the route that misbehaves; empty: none
        ScriptedReply reply;
        // In these rows 0, 1 and 7 keep the task polling, while 3 and 4 end it with different
        // failures; code 2, used in finishedAt, leads on to the result's URL. The row {7} relies
        // on the server repeating its last code until the time limit.
        std::vector<int> statuses; // the task's poll codes
        ConvertFailure failure;
        // The last request shows how far the task got. For "storage without object" it is
        // getNonceStr and not the upload: the upload itself is accepted, and the conversion stops
        // before dispatchTask/convert is asked.
        std::string lastRequest; // the last request the service sees; empty: none at all
        bool removeSource = false;
    } cases[] = {
        {"policy refused",
         "GET",
         kApi + "oss/clientToken",
         {200, "application/json", R"({"successful":false})"},
         {},
         ConvertFailure::PolicyRefused,
         "GET " + kApi + "oss/clientToken"},
        {"policy without host",
         "GET",
         kApi + "oss/clientToken",
         {200, "application/json", policyWith + "\"\"}}"},
         {},
         ConvertFailure::PolicyRefused,
         "GET " + kApi + "oss/clientToken"},
        {"plain http storage",
         "GET",
         kApi + "oss/clientToken",
         {200, "application/json", policyWith + R"("http://example.com/up"}})"},
         {},
         ConvertFailure::PolicyRefused,
         "GET " + kApi + "oss/clientToken"},
        {"line break in the storage host",
         "GET",
         kApi + "oss/clientToken",
         {200, "application/json", policyWith + R"("https://example.com/up\r\nX-Evil: 1"}})"},
         {},
         ConvertFailure::PolicyRefused,
         "GET " + kApi + "oss/clientToken"},
        {"storage answers 500",
         "POST",
         "/storage",
         {500, "text/html", "<html>oops</html>"},
         {},
         ConvertFailure::UploadFailed,
         "POST /storage"},
        {"storage answers HTML",
         "POST",
         "/storage",
         {200, "text/html", "<html>fine</html>"},
         {},
         ConvertFailure::UploadFailed,
         "POST /storage"},
        {"storage without object",
         "POST",
         "/storage",
         {200, "application/json", R"({"nothing":1})"},
         {},
         ConvertFailure::NoObject,
         "GET " + kApi + "dispatchTask/getNonceStr"},
        {"convert refused",
         "POST",
         kApi + "dispatchTask/convert",
         {200, "application/json", R"({"successful":false})"},
         {},
         ConvertFailure::ConvertRefused,
         "POST " + kApi + "dispatchTask/convert"},
        {"status 3", "", "", {}, {0, 3}, ConvertFailure::TaskFailed, "GET " + kApi + "dispatchTask/info"},
        {"status 4", "", "", {}, {1, 4}, ConvertFailure::TaskRejected, "GET " + kApi + "dispatchTask/info"},
        {"status 7 for ever", "", "", {}, {7}, ConvertFailure::TimedOut, "GET " + kApi + "dispatchTask/info"},
        {"poll refused",
         "GET",
         kApi + "dispatchTask/info",
         {200, "application/json", R"({"successful":false})"},
         {},
         ConvertFailure::TaskFailed,
         "GET " + kApi + "dispatchTask/info"},
        {"result 404",
         "GET",
         "/results/*",
         {404, "text/plain", "gone"},
         {},
         ConvertFailure::DownloadFailed,
         "GET /results/task-3"},
        {"result cut",
         "GET",
         "/results/*",
         {200, "application/octet-stream", std::string(100000, 'x'), testservers::Fault::CutMidBody},
         {},
         ConvertFailure::DownloadFailed,
         "GET /results/task-3"},
        {"result of another scheme",
         "GET",
         kApi + "dispatchTask/info",
         {200, "application/json", finishedAt + R"("file:///etc/passwd"}})"},
         {},
         ConvertFailure::DownloadFailed,
         "GET " + kApi + "dispatchTask/info"},
        {"policy stalls",
         "GET",
         kApi + "oss/clientToken",
         stalled,
         {},
         ConvertFailure::PolicyRefused,
         "GET " + kApi + "oss/clientToken"},
        {"storage stalls", "POST", "/storage", stalled, {}, ConvertFailure::UploadFailed, "POST /storage"},
        {"convert stalls",
         "POST",
         kApi + "dispatchTask/convert",
         stalled,
         {},
         ConvertFailure::ConvertRefused,
         "POST " + kApi + "dispatchTask/convert"},
        {"poll stalls",
         "GET",
         kApi + "dispatchTask/info",
         stalled,
         {},
         ConvertFailure::TaskFailed,
         "GET " + kApi + "dispatchTask/info"},
        {"result stalls", "GET", "/results/*", stalled, {}, ConvertFailure::DownloadFailed, "GET /results/task-3"},
        {"source deleted", "", "", {}, {}, ConvertFailure::SourceMissing, "", true},
    };
    for (const Case& c : cases) {
        // The trace adds the row's name to a failed expectation, which would otherwise give only a
        // line shared by the whole table.
        SCOPED_TRACE(c.what);
        // Only the reply the server holds counts as stalled after two seconds; every request meant
        // to succeed keeps its own limits, however long a loaded machine starves the server.
        SetHttpTimeoutsForTesting(c.reply.gate ? HttpTimeouts{0, 2000, 0} : HttpTimeouts{}, c.path);
        // Only the row that waits for the overall limit gets a short one. With a pause of 50 ms,
        // 3000 ms leaves room for about 60 polls; the other rows must fail for their own reason
        // long before 240 s.
        SetConvertTimingForTesting(50, c.failure == ConvertFailure::TimedOut ? 3000 : kNoLimitMs);
        // A new server for each row means that scripts, task codes and the request log do not
        // carry over, so the log read below belongs to this row alone.
        testservers::CloudTestServer server;
        // Copying the reply copies a shared pointer, so the stalled rows would all hold the same
        // gate. Once the first of them had opened it, the later replies would no longer be held.
        ScriptedReply reply = c.reply;
        if (reply.gate)
            reply.gate = std::make_shared<testservers::ReplyGate>(); // the case's own, opened once
        if (!c.path.empty())
            server.Http().Script(c.method, c.path, reply);
        if (!c.statuses.empty())
            server.SetTaskStatuses(c.statuses);
        // The endpoints have to point at this row's server before the dialog is opened, because
        // the worker starts sending requests from then on.
        SetTestEndpoints(server.Port(), false, {});
        // The bytes are read before the source may be removed, so that the file can be put back at
        // the end of the row.
        const QByteArray sourceBytes = ReadFileBytes(source);
        if (c.removeSource)
            QFile::remove(source);

        auto dlg = OpenDialog(1);
        ASSERT_TRUE(WaitForEnd(*dlg));
        // The gate is opened only after the dialog has ended, which proves that the client's own
        // limit caused the failure and not a late answer.
        if (reply.gate)
            reply.gate->Open();
        EXPECT_EQ(dlg->GetFace(), CBrxEdt_OCRProgressDlg::kFailed);
        EXPECT_EQ(dlg->GetFailureText(), ConvertFailureText(c.failure));
        EXPECT_TRUE(dlg->GetDlgItemText(IDC_OCR_PROGRESS_STATUS).contains(ConvertFailureText(c.failure)));
        EXPECT_FALSE(dlg->GetDlgItem(IDC_OCR_PROGRESS_OPEN_FOLDER)->IsWindowEnabled());
        EXPECT_EQ(dlg->m_bDone, 0) << "no completion";
        EXPECT_TRUE(dlg->m_strOutputPath.isEmpty());
        EXPECT_TRUE(dlg->isVisible()) << "the dialog waits for the user";

        // The list is built in name order, as FolderFiles() returns it. With the source removed,
        // the user's .docx must be the only file left.
        QStringList expected{"report.final.docx"};
        if (!c.removeSource)
            expected << "report.final.pdf";
        EXPECT_EQ(FolderFiles(), expected) << "no output, no temporary file";
        EXPECT_EQ(ReadFileBytes(existing()), "the user's own document");
        const auto seen = Paths(server);
        if (c.lastRequest.empty())
            EXPECT_TRUE(seen.empty());
        else
            EXPECT_EQ(seen.empty() ? std::string() : seen.back(), c.lastRequest);
        if (c.failure == ConvertFailure::TimedOut) {
            // The upper bound is 3000 / 50 + 2 = 62: sixty pauses, the first poll, which needs no
            // pause before it, and one to spare at the limit. The lower bound is only 5, so a slow
            // machine still passes.
            const auto polls = std::count(seen.begin(), seen.end(), "GET " + kApi + "dispatchTask/info");
            EXPECT_GE(polls, 5);
            EXPECT_LE(polls, 3000 / 50 + 2) << "every poll at least the interval after the one before";
        }
        // The dialog is destroyed before the source is written back, so the restored file cannot
        // be picked up by this row's work.
        dlg.reset();
        if (c.removeSource)
            WriteFileBytes(source, sourceBytes);
    }
}

TEST_F(ConvertDialogsTest, WordResultShowsItsPathAndOpenFolderShowsIt)
{
    // The result is ten marker bytes and no real document, so the test checks that the downloaded
    // bytes reach the disk unchanged, whatever they contain.
    cloud.SetResultBytes("DOCX bytes");
    auto dlg = OpenDialog(1);
    EXPECT_EQ(dlg->GetCaption(), "PDF to Microsoft Word");
    std::vector<int> seen;
    QObject::connect(dlg->Task(), &CloudConvertTask::progressChanged, [&](int p) { seen.push_back(p); });
    ASSERT_TRUE(WaitForEnd(*dlg));
    // WaitForEnd() also returns true for a failure, so the face is asserted before the output is
    // looked at, and the failure text goes into the message.
    ASSERT_EQ(dlg->GetFace(), CBrxEdt_OCRProgressDlg::kDone) << dlg->GetFailureText().toStdString();
    // Only the last extension is replaced, and the number goes before the new one:
    // report.final.pdf would become report.final.docx, which is taken, so it becomes
    // report.final1.docx.
    const QString output = dir.filePath("a.b/report.final1.docx");
    EXPECT_EQ(dlg->m_strOutputPath, output) << "a numbered name beside the user's own .docx";
    EXPECT_EQ(ReadFileBytes(output), "DOCX bytes");
    EXPECT_EQ(ReadFileBytes(existing()), "the user's own document");
    // The size shown is that of the source, not that of the ten-byte result.
    EXPECT_EQ(dlg->m_nFileSize, quint64(QFileInfo(source).size()));
    EXPECT_EQ(dlg->GetProgress(), 100);
    // is_sorted accepts repeated values, so progress may stand still between reports but must not
    // go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_OCR_PROGRESS_PATH), output);
    EXPECT_TRUE(dlg->GetDlgItem(IDC_OCR_PROGRESS_PATH)->isVisible());
    EXPECT_FALSE(dlg->GetDlgItem(IDC_OCR_PROGRESS)->isVisible());

    // The path shows the file and leaves the dialog; Open Folder shows it and ends the dialog.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OCR_PROGRESS_PATH, BN_CLICKED), 0);
    EXPECT_EQ(shown, QStringList{"show " + output});
    EXPECT_TRUE(dlg->isVisible());
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OCR_PROGRESS_OPEN_FOLDER, BN_CLICKED), 0);
    // The count includes the earlier click on the path: one entry from there and one from Open
    // Folder.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(ConvertDialogsTest, OcrSendsTheChosenLanguagesAndWritesTheRecognisedPdf)
{
    // Type 0 is text recognition. The language string keeps its trailing comma, the form the
    // language dialog produces, and has to arrive in the request's options unchanged.
    auto dlg = OpenDialog(0, "ChinesePRC,English,");
    EXPECT_EQ(dlg->GetCaption(), "Recognize Text");
    ASSERT_TRUE(WaitForEnd(*dlg));
    ASSERT_EQ(dlg->GetFace(), CBrxEdt_OCRProgressDlg::kDone) << dlg->GetFailureText().toStdString();
    EXPECT_EQ(dlg->m_strOutputPath, dir.filePath("a.b/report.final_OCR.pdf"));
    // at(0) throws when no convert request was logged, so the test fails cleanly where operator[]
    // would read past the end.
    const auto convert = Requests("dispatchTask/convert").at(0);
    EXPECT_NE(convert.body.find(R"("options":"ChinesePRC,English,","pageRange":"0")"), std::string::npos)
        << convert.body;
    EXPECT_NE(convert.body.find(R"("operateType":"pdf-to-ocr")"), std::string::npos);
    // The external tool pdfinfo must be able to open the output and count the three pages of the
    // source. The expected text includes the tool's column spacing, so the blanks matter.
    const vtest::ProcessResult pdfinfo = vtest::RunTool("pdfinfo", {dlg->m_strOutputPath});
    ASSERT_EQ(pdfinfo.exitCode, 0) << pdfinfo.err.toStdString();
    EXPECT_TRUE(pdfinfo.out.contains("Pages:           3"));
}

TEST_F(ConvertDialogsTest, SignedInTheStorageNeverSeesTheAccountToken)
{
    // Signing in comes before the dialog is opened, so that the session has a token that could
    // leak into the upload.
    ASSERT_EQ(session.LoginWithPassword("ab@cd.ef", "p;w"), 1);
    const std::string token = session.GetAccessToken();
    ASSERT_FALSE(token.empty());
    auto dlg = OpenDialog(9);
    ASSERT_TRUE(WaitForEnd(*dlg));
    ASSERT_EQ(dlg->GetFace(), CBrxEdt_OCRProgressDlg::kDone);
    // The counter keeps the loop from passing without a check: had no request reached /storage,
    // none of the expectations inside would have run.
    int storage = 0;
    for (const auto& r : cloud.Http().Requests()) {
        if (r.path != "/storage")
            continue;
        ++storage;
        EXPECT_FALSE(r.Has("Authorization"));
        EXPECT_EQ(r.body.find("Authorization"), std::string::npos);
        // Header values are searched for the token under whatever name they were sent, so passing
        // it on in some other header fails as well.
        for (const auto& [name, value] : r.headers)
            EXPECT_EQ(value.find(token), std::string::npos) << name;
        EXPECT_EQ(r.body.find(token), std::string::npos);
    }
    EXPECT_EQ(storage, 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a.b/report.final.txt")));
}

TEST_F(ConvertDialogsTest, CancelInThePollPauseClosesAtOnceAndNothingFollows)
{
    // A pause longer than the test's own time-out: a cancel that waited it out would hang the
    // test until ctest ends it.
    SetConvertTimingForTesting(3600000, 7200000);
    // Code 1 never finishes the task, so after the first poll the worker sits in the hour-long
    // pause, which is where Cancel has to reach it.
    cloud.SetTaskStatuses({1});
    auto dlg = OpenDialog(1);
    ASSERT_TRUE(WaitUntil([&] { return Count("dispatchTask/info") >= 1; }));
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->m_bCancelled, 1);
    dlg.reset(); // the dialog goes while its worker may still be winding down
    const size_t requests = cloud.Http().Requests().size();
    // The condition is never true, so this simply lets 1.5 s pass. The count was taken just after
    // the dialog went, and any request sent in this time would raise it.
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(cloud.Http().Requests().size(), requests) << "no request after Cancel";
    EXPECT_EQ(FolderFiles(), (QStringList{"report.final.docx", "report.final.pdf"}));
}

TEST_F(ConvertDialogsTest, ClosingDuringARequestDoesNotWaitForIt)
{
    // The service holds its answer until the dialog has gone; the client alone would wait longer.
    SetHttpTimeoutsForTesting({5000, 60000});
    testservers::ScriptedReply held{200, "application/json", R"({"successful":true,"data":"t"})"};
    held.gate = std::make_shared<testservers::ReplyGate>();
    cloud.Http().Script("POST", kApi + "dispatchTask/convert", held);
    auto dlg = OpenDialog(1);
    ASSERT_TRUE(WaitUntil([&] { return Count("dispatchTask/convert") >= 1; }));
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    dlg.reset();
    // This is checked before the gate is opened. Had the destructor waited for the answer, nothing
    // could have opened the gate meanwhile and its own time limit would have run out.
    EXPECT_FALSE(held.gate->TimedOut()) << "closing waited for the request";
    held.gate->Open();
    WaitUntil([] { return false; }, 1500);
    // The released answer is a successful one, yet no poll may follow it: a reply that arrives
    // after closing must not carry the conversion on.
    EXPECT_EQ(Count("dispatchTask/info"), 0u);
    EXPECT_EQ(FolderFiles(), (QStringList{"report.final.docx", "report.final.pdf"}));
}

TEST_F(ConvertDialogsTest, TaskReportsOnItsOwnThreadAndFinishesOnce)
{
    ConvertJob job;
    job.sourcePath = source;
    job.sourceSize = QFileInfo(source).size();
    job.type = 3;
    // The task lives on the stack, so it must not be handed to Release(), which ends in the task's
    // deletion. The test waits for it to finish before leaving the scope.
    CloudConvertTask task(job);
    std::vector<int> percents;
    std::vector<unsigned> statuses;
    int finished = 0;
    bool offThread = false;
    QString output;
    // Receivers with a context on the task's thread, as a dialog's slots are.
    QObject::connect(&task, &CloudConvertTask::progressChanged, &task, [&](int p) {
        offThread |= QThread::currentThread() != qApp->thread();
        percents.push_back(p);
    });
    QObject::connect(&task, &CloudConvertTask::statusChanged, &task, [&](unsigned id) { statuses.push_back(id); });
    QObject::connect(&task, &CloudConvertTask::finished, &task, [&](ConvertFailure f, const QString& path) {
        offThread |= QThread::currentThread() != qApp->thread();
        EXPECT_EQ(f, ConvertFailure::None);
        output = path;
        ++finished;
    });
    ASSERT_TRUE(task.Start());
    // A second Start() on a running task is refused, so one task object cannot run its job twice.
    EXPECT_FALSE(task.Start());
    ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));
    // The extra 200 ms give a second finished signal the time to arrive; checking at once would
    // count only the first.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(offThread) << "receivers run on the task's thread";
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(statuses, (std::vector<unsigned>{IDS_CONVERT_ANALYZING, IDS_CONVERT_CONVERTING, IDS_CONVERT_SAVING}));
    EXPECT_EQ(output, dir.filePath("a.b/report.final.xlsx"));
}

TEST_F(ConvertDialogsTest, ReleasedTaskReportsToNobodyAndGoesAway)
{
    cloud.SetTaskStatuses({1});
    ConvertJob job;
    job.sourcePath = source;
    job.type = 1;
    // QPointer turns null when the object is deleted, so the test can watch the task go without
    // touching freed memory.
    QPointer<CloudConvertTask> task = new CloudConvertTask(job);
    int reports = 0;
    QObject::connect(task, &CloudConvertTask::finished, [&] { ++reports; });
    task->Start();
    ASSERT_TRUE(WaitUntil([&] { return Count("dispatchTask/info") >= 1; }));
    // Release() comes while the task is still polling. Code 1 would keep it doing so, which means
    // that the deletion below follows from the release and not from a normal end.
    task->Release();
    EXPECT_TRUE(WaitUntil([&] { return task.isNull(); })) << "deleted once its worker ended";
    EXPECT_EQ(reports, 0);
}

TEST_F(ConvertDialogsTest, AnUnknownTypeFailsWithoutAskingTheService)
{
    // No conversion has type 12, so the dialog must fail before the first request: the service
    // name stays empty and the fixture's server logs nothing.
    auto dlg = OpenDialog(12);
    ASSERT_TRUE(WaitForEnd(*dlg));
    EXPECT_EQ(dlg->GetFace(), CBrxEdt_OCRProgressDlg::kFailed);
    EXPECT_TRUE(dlg->m_strServiceName.isEmpty());
    EXPECT_TRUE(cloud.Http().Requests().empty());
}

class SelectLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName("VorelPDF");
        // The dialog checks the languages of the stored choice when it opens, so a value left by
        // an earlier test or run would change the starting state.
        CRegProfile().DeleteValue(CSelectLanDlg::kSettingSection, CSelectLanDlg::kSettingName);
    }
    // Opens the dialog, checks the rows with these names, presses OK or Cancel; the result text.
    static QString Choose(const QStringList& names, bool ok, QStringList* checkedAtStart = nullptr)
    {
        CSelectLanDlg dlg;
        dlg.Create();
        QListWidget* list = dlg.GetList();
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // QString, hence the expectation and the explicit return.
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        for (int i = 0; i < list->count(); ++i) {
            // The state is read before the row may be checked, so the list holds only what the
            // dialog had restored. Rows are only ever checked here, not cleared, so empty names
            // with OK confirm the restored choice.
            if (checkedAtStart && list->item(i)->checkState() == Qt::Checked)
                *checkedAtStart << list->item(i)->text();
            if (names.contains(list->item(i)->text()))
                list->item(i)->setCheckState(Qt::Checked);
        }
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        return dlg.m_strLanguages;
    }
};

TEST_F(SelectLanguageTest, ListsTheLanguagesInServiceOrderAndSendsTheirKeys)
{
    CSelectLanDlg dlg;
    dlg.Create();
    ASSERT_NE(dlg.GetList(), nullptr);
    ASSERT_EQ(dlg.GetList()->count(), 29);
    const char* some[][2] = {{"0", "Chinese-Simplified"},
                             {"2", "English"},
                             {"7", "Portuguese"},
                             {"8", "Spanish"},
                             {"9", "Czech"},
                             {"28", "Turkish"}};
    for (auto& [row, name] : some)
        EXPECT_EQ(dlg.GetList()->item(QString(row).toInt())->text(), name);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(dlg.GetList()->item(i)->checkState(), Qt::Unchecked) << "nothing chosen yet";

    // result is what the dialog hands back and sent is what the service would get. Keys come in
    // list order, not in the order of choosing, and differ from the names shown: English and
    // Chinese-Simplified give "ChinesePRC,English,". An empty choice falls back to "English",
    // without a comma.
    struct Case {
        QStringList names;
        bool ok;
        const char* result;
        const char* sent;
    } cases[] = {
        {{"English", "Chinese-Simplified"}, true, "ChinesePRC,English,", "ChinesePRC,English,"},
        {{"Turkish", "Portuguese"}, true, "PortugueseStandard,Turkish,", "PortugueseStandard,Turkish,"},
        {{}, true, "", "English"},
        {{"German"}, false, "", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // OK stores the choice, so without this the second row would open with Chinese and English
        // already checked.
        CRegProfile().DeleteValue(CSelectLanDlg::kSettingSection, CSelectLanDlg::kSettingName);
        const QString result = Choose(c.names, c.ok);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(OcrLanguagesOrDefault(result), c.sent);
    }
}

TEST_F(SelectLanguageTest, TheLastChoiceIsCheckedAgain)
{
    EXPECT_EQ(Choose({"Japanese", "Korean"}, true), "Japanese,Korean,");
    QStringList again;
    EXPECT_EQ(Choose({}, false, &again), "") << "Cancel keeps the earlier choice";
    EXPECT_EQ(again, (QStringList{"Japanese", "Korean"}));
    // Choose() appends to the list it is given, so the list must be emptied between calls.
    again.clear();
    Choose({}, true, &again);
    EXPECT_EQ(again, (QStringList{"Japanese", "Korean"}));
    // A hand-edited setting checks only languages the service knows.
    CRegProfile().SetString(CSelectLanDlg::kSettingSection, CSelectLanDlg::kSettingName, "Klingon,Thai,,English");
    again.clear();
    Choose({}, true, &again);
    // From "Klingon,Thai,,English" the unknown name and the empty entry are dropped, and the rest
    // appears in the order of the list, with English before Thai.
    EXPECT_EQ(again, (QStringList{"English", "Thai"}));
}
