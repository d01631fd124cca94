// The batch dialog as a user meets it: the mode lists, Add Files with the password probe, Start's
// checks, a run to its end and Cancel while the worker is busy.
#include "batch/MultiplDlg.h"
#include "app/RegProfile.h"
#include "batchrun/BatchTasks.h"
#include "home/FileListView.h"
#include "online/Endpoints.h"
#include "online/SelectLanDlg.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/batch/BatchFeatureSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/servers/CloudTestServer.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ControlClasses.h"

#include <QCoreApplication>
#include <json/json.h>

using namespace batchtest;

namespace {

// The batch dialog with its password prompt replaced by scripted answers, and with OnOK and
// OnCancel made public so that a test can press either button by a direct call.
class TestBatchDlg : public CMultiplDlg {
public:
    QStringList passwordAnswers; // "" stands for Cancel
    int prompts = 0;
    using CMultiplDlg::OnCancel;
    using CMultiplDlg::OnOK;

protected:
    bool PromptPassword(const QString&, QString* password) override
    {
        ++prompts;
        // An empty answer is not taken off the list, so it refuses this prompt and each later one
        // until the test sets new answers. An exhausted list refuses as well.
        if (passwordAnswers.isEmpty() || passwordAnswers.first().isEmpty())
            return false;
        *password = passwordAnswers.takeFirst();
        return true;
    }
};

class MultiplDlgTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        RegisterSkinnedControlClasses();
        // Answers message boxes with OK and keeps their text, so a refused Start can be checked
        // without a user. The responder captures this fixture, which is why TearDown has to clear
        // it.
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            m_messages << text;
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        BatchTest::TearDown();
    }
    // Mode and operation are set before Create, and the tests then find the matching row already
    // selected. The folder box gets the test's output folder, so Start passes the folder check
    // unless a test changes the box.
    std::unique_ptr<TestBatchDlg> Make(int mode, const QString& operation)
    {
        auto dlg = std::make_unique<TestBatchDlg>();
        dlg->m_nMode = mode;
        dlg->m_strOperation = operation;
        dlg->m_strTitle = "Batch";
        EXPECT_TRUE(dlg->Create(IDD_BATCH, nullptr));
        dlg->SetDlgItemText(IDC_BATCH_FOLDER, Out());
        return dlg;
    }
    // Gives an empty string when no row is selected.
    static QString Selected(CMultiplDlg& dlg)
    {
        QString text;
        if (dlg.GetModeList()->GetCurSel() >= 0)
            dlg.GetModeList()->GetItemText(dlg.GetModeList()->GetCurSel(), text);
        return text;
    }
    // Selects the row as a user would and lets pending events run, so the dialog has reacted
    // before the caller checks its fields.
    static void Choose(CMultiplDlg& dlg, int index)
    {
        dlg.GetModeList()->SelectItem(dlg.GetModeList()->GetItem(index));
        vtest::ProcessEvents();
    }
    QStringList m_messages;
};

} // namespace

TEST_F(MultiplDlgTest, ModeListsPreselectAndSetTheTask)
{
    auto convert = Make(kBatchConvert, "pdf-to-word");
    EXPECT_EQ(Selected(*convert), "Word (.docx)");
    EXPECT_EQ(convert->GetModeList()->GetCount(), 6);
    Choose(*convert, 4);
    EXPECT_EQ(convert->m_strOperation, "pdf-to-png");
    EXPECT_EQ(convert->m_strOutputExt, ".png");

    auto split = Make(kBatchSplit, "split");
    EXPECT_TRUE(split->GetDlgItem(IDC_BATCH_NUMBER)->isVisibleTo(split.get()));
    Choose(*split, 2);
    EXPECT_EQ(split->m_nSplitMode, 2);
    EXPECT_EQ(split->GetDlgItemText(IDC_BATCH_NUMBER_LABEL), "Max size:");
    // Row 1 splits by bookmarks, which takes no number, so the number box is hidden.
    Choose(*split, 1);
    EXPECT_FALSE(split->GetDlgItem(IDC_BATCH_NUMBER)->isVisibleTo(split.get()));
    Choose(*split, 0);
    EXPECT_EQ(split->GetDlgItemText(IDC_BATCH_NUMBER_LABEL), "Max pages:");

    auto design = Make(kBatchBates, "update-bates");
    EXPECT_EQ(Selected(*design), "Update bates");
    EXPECT_EQ(design->m_nDesignAction, 1);

    auto compress = Make(kBatchCompress, "compress");
    EXPECT_EQ(Selected(*compress), "High");
    EXPECT_EQ(compress->m_nCompressLevel, 2);
    // The row is not the level: the preselected "High" is level 2, while row 3 gives level 0.
    Choose(*compress, 3);
    EXPECT_EQ(compress->m_nCompressLevel, 0);
    // Four files, the third at 50 %: the whole run is at 62 %.
    const QString f = MakePdf(In("f.pdf"), 1);
    // The same path is added four times and each entry counts. With index 2 current, two files are
    // complete, so the total is (2 + 0.5) / 4 = 62.5 %, shown without its fraction.
    compress->AddFiles({f, f, f, f});
    compress->m_nCurrentFile = 2;
    compress->SetProgress(50);
    EXPECT_EQ(compress->GetProgressText(), "62%");

    auto create = Make(kBatchCreate, QString());
    auto* same = create->GetDlgItemAs<CBrxEdtCheckBox>(IDC_BATCH_SAME_FOLDER);
    // Checked first, so that the zero expected below can only come from choosing row 1.
    same->SetCheck(1);
    Choose(*create, 1);
    EXPECT_EQ(create->m_bAllInOne, 1);
    EXPECT_EQ(same->GetCheck(), 0) << "the combined file goes to the folder in the box";
}

TEST_F(MultiplDlgTest, AddFilesAsksAProtectedFileForItsPasswordThreeTimesAtMost)
{
    ASSERT_TRUE(vtest::EncryptPdf(MakePdf(In("p.pdf"), 1), In("locked.pdf"), "pw", "own", 256));
    auto dlg = Make(kBatchCombine, "combin");
    EXPECT_FALSE(dlg->GetDlgItem(IDOK)->isEnabled());
    // Three wrong answers use up the three prompts; the correct fourth is never asked for, and no
    // password is stored.
    dlg->passwordAnswers = {"a", "b", "c", "pw"};
    dlg->AddFiles({In("locked.pdf")});
    EXPECT_EQ(dlg->prompts, 3);
    EXPECT_TRUE(dlg->m_mapPasswords.isEmpty());
    // Replaces the answers left over from the first call. That call still left its entry in the
    // list, so the two files added next make three, with p.pdf at index 2.
    dlg->passwordAnswers = {"x", "pw"};
    dlg->AddFiles({In("locked.pdf"), In("p.")});
    EXPECT_EQ(dlg->m_mapPasswords.value(In("locked.pdf")), "pw");
    EXPECT_EQ(dlg->GetFileList()->GetItemCount(), 3) << "also the unlocked entry and p. as p.pdf";
    EXPECT_EQ(dlg->GetFileList()->GetItemPath(2), In("p.pdf"));
    EXPECT_TRUE(dlg->GetDlgItem(IDOK)->isEnabled());
}

TEST_F(MultiplDlgTest, StartRefusesAMissingFolderAndABadNumber)
{
    auto dlg = Make(kBatchSplit, "split");
    dlg->AddFiles({MakePdf(In("report.pdf"), 3)});
    // The folder is still valid here, so the only message comes from the number.
    dlg->SetDlgItemText(IDC_BATCH_NUMBER, "0");
    dlg->OnOK();
    EXPECT_EQ(m_messages, QStringList({"Please enter a maximum value."}));
    // With the number now valid, the second message can only come from the empty folder box.
    dlg->SetDlgItemText(IDC_BATCH_NUMBER, "2");
    dlg->SetDlgItemText(IDC_BATCH_FOLDER, "");
    dlg->OnOK();
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_TRUE(Tree(Out()).isEmpty());
}

TEST_F(MultiplDlgTest, ACombineRunEndsWithItsStatusesAndTheSuccessPicture)
{
    auto dlg = Make(kBatchCombine, "combin");
    dlg->AddFiles({MakePdf(In("a.pdf"), 2), MakeDamaged(In("c.pdf")), MakePdf(In("b.pdf"), 1)});
    // OnOK returns while the batch is still running; the results may be read only after the wait
    // below sees IsFinished.
    dlg->OnOK();
    EXPECT_TRUE(dlg->IsRunning());
    ASSERT_TRUE(vtest::WaitUntil([&] { return dlg->IsFinished(); }));
    EXPECT_EQ(dlg->GetSummary().done, 2);
    EXPECT_EQ(dlg->GetSummary().failed, 1);
    // Status 0 marks a file that is done and 2 one that failed. The damaged file sits in the
    // middle, and the pages of the other two still combine: 2 + 1 = 3.
    EXPECT_EQ(dlg->GetFileList()->GetItem(0)->GetStatus(), 0);
    EXPECT_EQ(dlg->GetFileList()->GetItem(1)->GetStatus(), 2);
    EXPECT_FALSE(dlg->GetFileList()->GetItem(1)->GetTooltip().isEmpty());
    EXPECT_TRUE(dlg->ShowsSuccess());
    EXPECT_EQ(dlg->GetDlgItemText(IDCANCEL), "Finish");
    EXPECT_TRUE(dlg->GetDlgItem(IDC_BATCH_OPEN)->isVisibleTo(dlg.get()));
    EXPECT_EQ(QDir::fromNativeSeparators(dlg->GetDlgItemText(IDC_BATCH_LINK)), Out("a_Combine.pdf"));
    EXPECT_EQ(Pages(Out("a_Combine.pdf")), 3);
    EXPECT_FALSE(dlg->GetDlgItem(IDOK)->isEnabled()) << "one batch per dialog";
}

TEST_F(MultiplDlgTest, CancelDuringAPendingConversionEndsTheRunAndTheDialog)
{
    // Declared before the dialog, so it is destroyed after it and the worker never outlives the
    // server it polls.
    testservers::CloudTestServer cloud;
    cloud.SetTaskStatuses({1}); // the task never ends
    online::SetTestEndpoints(cloud.Port(), false, {});
    auto dlg = Make(kBatchConvert, "pdf-to-word");
    dlg->m_nPollIntervalMs = 20;
    dlg->AddFiles({MakePdf(In("one.pdf"), 1), MakePdf(In("two.pdf"), 1)});
    dlg->OnOK();
    // More than six requests show that the worker is busy polling its first task, so Cancel lands
    // in the middle of a conversion.
    ASSERT_TRUE(vtest::WaitUntil([&] { return cloud.Http().Requests().size() > 6; }));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BATCH_COUNTER), "1 / 2");
    dlg->OnCancel();
    online::SetTestEndpoints(0, false, {});
    EXPECT_FALSE(dlg->IsFinished());
    // Counted after OnCancel has returned: a worker still polling could add requests while the
    // events run.
    const size_t requests = cloud.Http().Requests().size();
    vtest::ProcessEvents();
    EXPECT_EQ(cloud.Http().Requests().size(), requests) << "the worker has ended";
    EXPECT_TRUE(Tree(Out()).isEmpty());
}

TEST_F(MultiplDlgTest, OcrSendsTheLanguagesLastChosenInTheLanguageDialog)
{
    // The remembered list is sent as it stands, trailing comma included; an empty one is sent as
    // "English,".
    const struct {
        QString remembered;
        std::string sent;
    } cases[] = {{"German,French,", "German,French,"}, {"", "English,"}};
    // Set only when there is no name yet, so one chosen elsewhere in the test program is kept.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName("VorelPDFTest");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        CRegProfile().SetString(CSelectLanDlg::kSettingSection, CSelectLanDlg::kSettingName, c.remembered);
        testservers::CloudTestServer cloud;
        cloud.SetTaskStatuses({1}); // the task stays pending: only the request matters here
        online::SetTestEndpoints(cloud.Port(), false, {});
        auto dlg = Make(kBatchOcr, "pdf-to-ocr");
        dlg->m_nPollIntervalMs = 20;
        dlg->AddFiles({MakePdf(In("scan.pdf"), 1)});
        dlg->OnOK();
        std::string body;
        // The result of the wait is not checked here: if no convert request arrives, body stays
        // empty and the parse below fails the test.
        vtest::WaitUntil([&] {
            for (const auto& r : cloud.Http().Requests())
                if (r.path == "/vorel-api/api/dispatchTask/convert")
                    body = r.body;
            return !body.empty();
        });
        // Cancel and the endpoint reset come before the ASSERT, because a failed ASSERT leaves the
        // test at once and would skip them.
        dlg->OnCancel();
        online::SetTestEndpoints(0, false, {});
        Json::Value request;
        ASSERT_TRUE(Json::Reader().parse(body, request));
        EXPECT_EQ(request["fileInfoList"][0]["options"].asString(), c.sent);
    }
    // Removes the stored languages so that they do not carry over into later tests.
    CRegProfile().DeleteValue(CSelectLanDlg::kSettingSection, CSelectLanDlg::kSettingName);
}
