// The attachments pane over a real document: adding, describing, deleting with undo, saving as,
// and opening safely; the saved file judged by qpdf.
#include "navpanes/attachments/AttachmentDescDlg.h"
#include "navpanes/attachments/AttachmentFiles.h"
#include "navpanes/attachments/NavAttachmentView.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfAttachments.h"
#include "engine/PdfEngine.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/navpanes/NavTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace navtest;

// The fixture opens a generated document in a temporary folder, builds the pane on it without a
// main window, and puts hooks in place of the message box and the external opener. A test drives
// the pane and then reads what the hooks recorded: messages holds the box texts in order, and
// opened holds each launch as "kind:target". What reached the file is judged by saving under a new
// name and letting qpdf list it.
class AttachmentsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        MakeLabelledPdf(dir.filePath("two.pdf"), 2);
        doc = std::make_unique<CVorelPDFDoc>();
        // The document takes ownership of the prompts on the next line. This raw pointer is kept
        // so that SaveAs can change the target later, and it must not be used once doc is gone.
        prompts = new SaveToPrompts(QString());
        doc->SetPrompts(std::unique_ptr<SaveToPrompts>(prompts));
        ASSERT_TRUE(doc->OnOpenDocument(dir.filePath("two.pdf")));
        pane = std::make_unique<CBrxEdt_NavAttachmentView>(nullptr, doc.get(), nullptr);
        pane->resize(260, 400);
        // answer is read when the box is shown, not when the hook is set, so a test can change the
        // reply between two calls.
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return answer;
        });
        // Returning true tells the pane that the launch worked, though nothing is started. The
        // kind stands before the first colon, so a target with colons of its own can still be
        // split off whole.
        SetExternalOpenHook([this](ExternalOpenKind kind, const QString& target) {
            opened << QString::number(int(kind)) + ":" + target;
            return true;
        });
    }
    // Both hooks capture this, so they are cleared before the fixture is destroyed; otherwise a
    // later box or launch would call into a dead object.
    void TearDown() override
    {
        SetMessageBoxResponder({});
        SetExternalOpenHook({});
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        return vtest::WriteTestFile(dir.filePath(name), bytes);
    }
    // Saves under a new name and re-reads the pane, as the document window does after a save.
    bool SaveAs(const QString& name)
    {
        // The document gets its file name from the prompts, so the target has to be set before
        // SaveAs runs. The pane is re-read even when the save failed.
        prompts->SetTarget(dir.filePath(name));
        const bool saved = doc->SaveAs();
        pane->Reload();
        return saved;
    }
    static QStringList Listed(const QString& path) { return vtest::QpdfAttachmentNames(path); }
    // Members are destroyed in reverse order: the pane goes before the document it points to, and
    // both go before the application object their widgets need. Keep this order when adding
    // members.
    TestApp app;
    QTemporaryDir dir;
    std::unique_ptr<CVorelPDFDoc> doc;
    SaveToPrompts* prompts = nullptr;
    std::unique_ptr<CBrxEdt_NavAttachmentView> pane;
    QStringList messages, opened;
    int answer = IDYES;
};

TEST_F(AttachmentsPaneTest, AddDescribeDeleteUndoAndSaveReachTheFile)
{
    // Two files exist and the third was never created. The batch is not all or nothing: the
    // readable files become rows and the missing one costs a single message.
    pane->AddFiles({Write("a.txt", "alpha"), Write("b.bin", QByteArray(1500, 'x')), dir.filePath("gone.txt")});
    EXPECT_EQ(pane->GetRowCount(), 2);
    ASSERT_EQ(messages.size(), 1); // the unreadable file is named
    EXPECT_TRUE(messages[0].contains("gone.txt"));
    EXPECT_TRUE(doc->IsModified());
    // Rows are found by name, so the test does not depend on how the list is ordered.
    const int a = pane->FindRow("a.txt"), b = pane->FindRow("b.bin");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(pane->Editor().Manager()->GetSize(b), 1500);

    EXPECT_TRUE(pane->Editor().SetDescription(a, "first file"));
    // The refused edit is checked again further down, where the saved file must still hold "first
    // file".
    EXPECT_FALSE(pane->Editor().SetDescription(a, "")); // an emptied text keeps the old one
    pane->Select(pane->FindRow("b.bin"));
    pane->DeleteAttachment();
    EXPECT_EQ(pane->GetRowCount(), 1);
    // Deleting leaves no row selected, so the remaining row does not slip into the selection.
    EXPECT_EQ(pane->GetSelected(), -1);

    ASSERT_TRUE(SaveAs("out.pdf"));
    EXPECT_EQ(Listed(dir.filePath("out.pdf")), QStringList({"a.txt"}));
    const auto json = vtest::RunTool("qpdf", {"--json", dir.filePath("out.pdf")});
    EXPECT_TRUE(json.out.contains("first file"));

    // The save re-read the document; undo still brings b.bin back, in the list and in the file.
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(pane->FindRow("b.bin") >= 0, true);
    EXPECT_TRUE(doc->IsModified());
    // The undone deletion is saved to a second file, which leaves out.pdf as the record of the
    // state without b.bin.
    ASSERT_TRUE(SaveAs("out2.pdf"));
    QStringList names = Listed(dir.filePath("out2.pdf"));
    // Only the set of names matters here, not the order in which qpdf lists them.
    names.sort();
    EXPECT_EQ(names, QStringList({"a.txt", "b.bin"}));
}

TEST_F(AttachmentsPaneTest, TheDescriptionDialogShowsItsTitleAboveItsControls)
{
    CAttachmentDescDlg dlg(pane.get());
    // The text is set before Create, which carries it into the edit control.
    dlg.m_strDescription = "About part A";
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetCaption(), "Attachment");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_ATTACHMENT_DESCRIPTION), "About part A");
    // Nothing of the body lies under the caption bar.
    for (int id : {IDC_ATTACHMENT_DESC_LABEL, IDC_ATTACHMENT_DESCRIPTION, IDOK, IDCANCEL}) {
        // This must be an ASSERT, because the next line dereferences the control.
        ASSERT_TRUE(dlg.GetDlgItem(id)) << id;
        EXPECT_GE(dlg.GetDlgItem(id)->geometry().top(), dlg.CaptionBarHeight()) << id;
    }
}

TEST_F(AttachmentsPaneTest, SizeTexts)
{
    // Sizes are divided by 1024 and cut, not rounded: 1500 / 1024 is 1.46 and gives "1 KB", while
    // 1000 gives "0 KB". 3145728 is 3 * 1024 * 1024, hence "3 MB". Megabytes are the largest unit,
    // so 1073741824 reads "1024 MB", and a negative size counts as zero.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{1500, "1 KB"}, {1000, "0 KB"}, {3145728, "3 MB"}, {-5, "0 KB"}, {1073741824, "1024 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(CBrxEdt_NavAttachmentView::SizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(AttachmentsPaneTest, NamesAreReducedToSafeBaseNames)
{
    // Both kinds of slash end a folder part, so "a\b\c.txt" keeps just "c.txt". Leading dots,
    // control characters and colons are dropped, which turns "C:report.pdf" into "Creport.pdf".
    // Where nothing is left, as with "..", the name becomes "attachment".
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"../../evil.sh", "evil.sh"}, {"/etc/passwd", "passwd"},       {"", "attachment"},
        {"..", "attachment"},         {"a\\b\\c.txt", "c.txt"},        {"x\ny\tz.txt", "xyz.txt"},
        {"..hidden", "hidden"},       {"C:report.pdf", "Creport.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeAttachmentName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST_F(AttachmentsPaneTest, ProgramsAndScriptsAreRecognised)
{
    // Either the name or the first bytes are enough: "run.exe" counts although its data is "xx",
    // and "notes.txt" counts when it starts with "#!" or the ELF mark. The ELF literal is split in
    // two because E is a hex digit and would otherwise be read as part of the \x7f escape.
    const struct {
        const char* name;
        QByteArray data;
        bool program;
    } cases[] = {
        {"evil.sh", "echo hi", true},
        {"run.exe", "xx", true},
        {"notes.txt", "#!/bin/sh\nrm -rf ~", true},
        {"notes.txt",
         "\x7f"
         "ELF\x02",
         true},
        {"tool.py", "print(1)", true},
        {"letter.txt", "Dear ...", false},
        {"photo.png", "\x89PNG\r\n", false},
        {"doc.pdf", "%PDF-1.7", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramOrScript(c.name, c.data), c.program) << c.name;
}

TEST_F(AttachmentsPaneTest, OpeningWritesAPrivateCopyAndAsksFirst)
{
    pane->AddFiles({Write("note.txt", "plain words")});
    pane->Select(0);
    answer = IDNO;
    pane->OpenAttachment();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("note.txt")); // the question names the file
    EXPECT_TRUE(opened.isEmpty());

    answer = IDYES;
    pane->OpenAttachment();
    ASSERT_EQ(opened.size(), 1);
    // Taking everything after the first colon strips the kind and keeps the path whole.
    const QString path = opened[0].section(':', 1);
    EXPECT_TRUE(opened[0].startsWith(QString::number(int(ExternalOpenKind::File)) + ":"));
    EXPECT_EQ(QFileInfo(path).fileName(), "note.txt");
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "plain words");
    // The mask has to come out as zero: neither group nor others may read the copy, and others may
    // not write it.
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    // The copy lies in a folder of its own. The check goes one level further up, to the folder
    // that holds it, which others may neither list nor enter.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_EQ(QFileInfo(folder.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
}

// The PDF is given as raw objects, numbered by their place in the list, so "4 0 R" is the file
// specification and "5 0 R" the embedded stream. The stream's length of 22 is 10 bytes for the
// first line with its newline and 12 for the second; it has to change with the script text.
TEST_F(AttachmentsPaneTest, AHostileScriptIsNeitherWrittenNorLaunched)
{
    // A file whose embedded name climbs out of any folder and which is a script.
    const QByteArray pdf = vtest::RawPdf({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(../../evil.sh) 4 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Filespec /F (../../evil.sh) /UF (../../evil.sh) /EF << /F 5 0 R >> >>",
        "<< /Type /EmbeddedFile /Length 22 >>\nstream\n#!/bin/sh\ntouch /tmp/x\nendstream",
    });
    QFile f(dir.filePath("evil.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    auto evil = std::make_unique<CVorelPDFDoc>();
    evil->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
    ASSERT_TRUE(evil->OnOpenDocument(dir.filePath("evil.pdf")));
    CBrxEdt_NavAttachmentView view(nullptr, evil.get(), nullptr);
    ASSERT_EQ(view.GetRowCount(), 1);
    view.Select(0);
    // Where an opened attachment would be written: the process's own folder, which nothing else
    // writes into (the shared temporary folder changes under every other program running).
    const QString openFolder = NewPrivateOpenFolder();
    ASSERT_FALSE(openFolder.isEmpty());
    const QString openRoot = QFileInfo(openFolder).absolutePath();
    // The run's folder keeps what earlier opens in this process wrote until the program ends.
    const auto tree = [&openRoot] {
        QStringList entries;
        for (QDirIterator it(openRoot, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            entries << it.next();
        // The directory iterator promises no order, so the list is sorted to make two walks
        // comparable.
        entries.sort();
        return entries;
    };
    const QStringList before = tree();
    // This shows that the walk really sees the folder; without it, two equal lists would prove
    // nothing.
    ASSERT_TRUE(before.contains(openFolder));
    view.OpenAttachment();
    // answer is still IDYES, so the empty list means that the pane itself refused, not that the
    // user said no.
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("evil.sh"));
    EXPECT_TRUE(messages[0].contains("save as", Qt::CaseInsensitive)); // says what to do instead
    EXPECT_EQ(tree(), before) << "nothing written beside what was there";
    EXPECT_TRUE(QDir(openFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The last two paths lie above openRoot, where the tree comparison does not look.
    for (const QString& climbed : {openFolder + "/../evil.sh", openRoot + "/../evil.sh", openRoot + "/../../evil.sh"})
        EXPECT_FALSE(QFileInfo::exists(climbed)) << climbed.toStdString();

    // Save As still writes it where the user says, and shows it in its folder.
    EXPECT_TRUE(view.WriteAttachmentTo(dir.filePath("kept.sh")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("kept.sh")));
    // Nothing had been opened before, so this one entry comes from the save.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("/kept.sh"));
}

TEST_F(AttachmentsPaneTest, AFailedSaveAsSaysSoAndShowsNothing)
{
    pane->AddFiles({Write("a.txt", "alpha")});
    pane->Select(0);
    // The parent folders do not exist, so the write fails: the call returns false, one message
    // appears and no folder is shown.
    EXPECT_FALSE(pane->WriteAttachmentTo(dir.filePath("no/such/folder/a.txt")));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
