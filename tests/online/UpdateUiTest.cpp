// The update prompt's notes and the download dialog against a real HTTPS download host: Install
// only after a verified download, a wrong file deleted, closing mid-transfer ends the worker.
#include "online/UpdateUi.h"

#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "tests/servers/Digests.h"
#include "tests/servers/UpdateTestServer.h"

#include "tests/online/CloudFixture.h"
#include "tests/online/TlsFixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testservers::Fault;
using testservers::UpdateTestServer;

namespace {

// Tests the two update dialogs through their controls: the prompt with its headline, notes and
// skip link, and the download dialog with its Install button. The prompt tests need no network.
// The download tests start a local TLS host, build a record for some bytes, and let the dialog
// fetch and verify the file on a worker while WaitUntil polls for the end. Target folder and host
// replies must be set before Create, because the transfer starts from there.
TEST(UpdatePrompt, NotesSplitAtBars)
{
    // A bar at the very start leaves the text whole, two bars in a row keep an empty line between
    // them, and an empty text gives no lines rather than one empty line.
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a|b|c", {"a", "b", "c"}},
        {"one line", {"one line"}},
        {"|starts with a bar", {"|starts with a bar"}},
        {"a||b", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUpdatePromptDlg::SplitNotes(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(UpdatePrompt, HeadlineCarriesTheVersionAsGiven)
{
    CUpdatePromptDlg dlg;
    dlg.m_strVersion = QStringLiteral("2.1.1.0001");
    dlg.m_strDescription = QStringLiteral("a|b");
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_UPDATE_PROMPT_HEADLINE), QStringLiteral("New version 2.1.1.0001 is released!"));
    EXPECT_EQ(dlg.NoteLines(), (QStringList{"a", "b"}));
    // The skip link holds its text whole in the notes' font, and stays inside the dialog.
    CWnd* skip = dlg.GetDlgItem(IDC_UPDATE_PROMPT_SKIP);
    ASSERT_NE(skip, nullptr);
    // The width is measured with the font the notes use, so a link sized for a narrower font would
    // fail here.
    EXPECT_GE(skip->width(), QFontMetrics(dlg.NoteFont()).horizontalAdvance(skip->GetWindowText()));
    EXPECT_GE(skip->x(), 0);
}

// Sets no update host, since the dialog gets a complete installer address in its record and never
// asks for a description.
class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        ASSERT_FALSE(tls.caFile.empty());
        server = std::make_unique<UpdateTestServer>(tls);
        online::SetTestAuthority(QString::fromStdString(tls.caFile));
    }
    void TearDown() override
    {
        online::SetTestAuthority(QString());
        online::SetHttpTimeoutsForTesting({});
    }
    // Describes the bytes passed in, which need not be those the host serves; a test gets a
    // mismatch by passing different ones. The server must already be running, as the address comes
    // from it.
    UpdateInfoRecord Record(const std::string& bytes) const
    {
        UpdateInfoRecord r;
        r.fileUrl = QString::fromStdString(server->InstallerUrl());
        r.size = QString::number(bytes.size());
        r.sha256 = QString::fromStdString(testservers::Sha256Hex(bytes));
        return r;
    }
    QString Installer() const { return out.filePath(QStringLiteral("BrxPDF_Setup.exe")); }
    // IDOK is the Install button, and its enabled state is what lets the user go on.
    bool InstallEnabled(CDownloadUpdaterDlg& dlg) const { return dlg.GetDlgItem(IDOK)->IsWindowEnabled(); }

    QTemporaryDir out;
    const testservers::TlsFiles& tls = SharedTestTls();
    std::unique_ptr<UpdateTestServer> server;
};

TEST_F(UpdateDownloadTest, AVerifiedSmallDownloadEnablesInstallAtHundredPercent)
{
    // The installer is a script that would create the file "ran" if executed, so the absence of
    // that file at the end shows that downloading did not start it.
    const std::string bytes = "#!/bin/sh\ntouch '" + out.filePath("ran").toStdString() + "'\n";
    server->SetInstaller(bytes);
    CDownloadUpdaterDlg dlg(Record(bytes));
    dlg.m_strTargetFolder = out.path();
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(InstallEnabled(dlg));
    ASSERT_TRUE(WaitUntil([&] { return dlg.IsFinished(); }));
    EXPECT_TRUE(InstallEnabled(dlg));
    EXPECT_EQ(dlg.GetInstallerPath(), Installer());
    EXPECT_EQ(dlg.GetPercent(), 100);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_UPDATE_DOWNLOAD_PERCENT), QStringLiteral("100%"));
    EXPECT_TRUE(QFile::exists(Installer()));
    // The file is stored without execute permission, even after it has been verified.
    EXPECT_FALSE(QFileInfo(Installer()).isExecutable());
    EXPECT_FALSE(QFile::exists(out.filePath("ran")));
}

TEST_F(UpdateDownloadTest, AWrongFileIsDeletedAndSaysSo)
{
    // Served and announced bytes are both 5,000 long, so the size agrees and the digest alone
    // gives the mismatch away.
    server->SetInstaller(std::string(5000, 'a'));
    // An older file already sits under the installer's name. It must not survive the failed
    // download or be taken for its result.
    QFile old(Installer());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale download");
    old.close();
    CDownloadUpdaterDlg dlg(Record(std::string(5000, 'b'))); // announces other bytes
    dlg.m_strTargetFolder = out.path();
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(WaitUntil([&] { return dlg.IsFinished(); }));
    EXPECT_FALSE(InstallEnabled(dlg));
    EXPECT_TRUE(dlg.GetInstallerPath().isEmpty());
    EXPECT_TRUE(dlg.GetDlgItemText(IDC_UPDATE_DOWNLOAD_STATUS).contains(QStringLiteral("deleted")));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UpdateDownloadTest, ClosingMidTransferEndsTheWorkerAndKeepsNothing)
{
    const std::string bytes(300000, 'c');
    // The host holds the installer until the dialog has closed; the client alone would wait
    // longer than the host holds it.
    online::SetHttpTimeoutsForTesting({5000, 60000});
    testservers::ScriptedReply held{200, "application/octet-stream", bytes};
    // The gate is shared: the test keeps its own handle to the gate that holds the host's reply,
    // and can open it later.
    held.gate = std::make_shared<testservers::ReplyGate>();
    server->Http().Script("GET", testservers::UpdateTestServer::kInstallerPath, held);
    const auto asked = [&] {
        for (const auto& r : server->Http().Requests())
            if (r.path == testservers::UpdateTestServer::kInstallerPath)
                return true;
        return false;
    };
    {
        CDownloadUpdaterDlg dlg(Record(bytes));
        dlg.m_strTargetFolder = out.path();
        ASSERT_TRUE(dlg.Create());
        // Waits until the installer has been requested, so that the dialog closes during a
        // transfer and not before it began.
        ASSERT_TRUE(WaitUntil(asked, 30000));
    } // the destructor stops the transfer and joins the worker
    // If the destructor had waited for the reply, the gate would have reached its own time limit
    // first. This has to be checked before the gate is opened.
    EXPECT_FALSE(held.gate->TimedOut()) << "closing waited for the transfer";
    held.gate->Open();
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
