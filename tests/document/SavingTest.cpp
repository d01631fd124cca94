// Saving: the file is replaced only by a complete new one; cancel and failure leave file and modified flag as
// they were; Save As re-binds the document; the pending security change reaches the file.
#include "DocTestSupport.h"

#include "app/Language.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfEngine.h"
#include "resources/ResourceIds.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace doctest;

namespace {

// What another program does to a file: only its time changes, or its bytes really do.
struct OnDiskChange {
    const char* name;
    std::function<void(const QString&)> change;
    bool reallyChanged;
};

class Saving : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!HaveQpdf())
            GTEST_SKIP() << "qpdf is needed to make and read the fixtures";
        path = dir.filePath("doc.pdf");
        MakePdf(path, 3);
        doc = Open(path);
        ASSERT_TRUE(doc);
    }

    std::unique_ptr<CVorelPDFDoc> Open(const QString& file, const QString& password = QString())
    {
        auto d = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<ScriptedPrompts>(record);
        prompts = p.get();
        if (!password.isEmpty())
            p->openPasswords = {password};
        d->SetPrompts(std::move(p));
        if (!d->OnOpenDocument(file))
            return nullptr;
        return d;
    }

    // Opens `file`, turns its second page, and lets another program make the change.
    std::unique_ptr<CVorelPDFDoc> OpenTurnedThenChanged(const QString& file, const OnDiskChange& c)
    {
        auto opened = Open(file);
        if (!opened || opened->RotatePage(1, 1) != 1)
            return nullptr;
        opened->SetModified(1);
        // A change comes after the document has read its file's digest, as a user's or a sync
        // client's does; the reading starts as the file opens, whatever its size.
        if (!vtest::WaitUntil([&] { return opened->IsFileDigestRead(); }))
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a time the file system tells apart
        c.change(file);
        return opened;
    }

    QStringList FolderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TestApp app;
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<ScriptedPrompts::Record> record = std::make_shared<ScriptedPrompts::Record>();
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<CVorelPDFDoc> doc;
};

TEST_F(Saving, CancelMidwayLeavesFileAndModifiedStateAsTheyWere)
{
    const QByteArray before = FileSha(path);
    ASSERT_EQ(doc->RotatePage(0, 1), 1);
    doc->SetModified(1);
    prompts->cancelProgressAt = 1;
    EXPECT_EQ(doc->Save(), 0);
    EXPECT_GE(record->progressReports, 1);
    EXPECT_EQ(FileSha(path), before);
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(record->saveFailures, 0); // a cancel is not an error
    EXPECT_EQ(FolderEntries(), QStringList{"doc.pdf"});

    // The document still works: the next save goes through.
    prompts->cancelProgressAt = 0;
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_EQ(doc->IsModified(), 0);
    EXPECT_EQ(QpdfPageRotations(path), (QList<int>{90, 0, 0}));
}

TEST_F(Saving, EventsPumpedDuringTheWriteMayWaitForOtherThreadsUsingTheDocument)
{
    // An event run while the progress popup pumps may wait for a thread that needs the document (a render worker
    // being joined, say). The window thread must not be holding the document for the writer meanwhile.
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    ASSERT_TRUE(engine);
    std::promise<int> counted;
    std::future<int> count = counted.get_future();
    std::thread other;
    bool finished = false;
    prompts->atFirstProgress = [&] {
        other = std::thread([&] { counted.set_value(engine->GetPageCount()); });
        finished = count.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    };
    doc->SetModified(1);
    EXPECT_EQ(doc->Save(), 1);
    if (other.joinable())
        other.join();
    EXPECT_GE(record->progressReports, 1);
    EXPECT_TRUE(finished) << "the other thread could not reach the document while the save pumped events";
    EXPECT_EQ(count.get(), 3);
    EXPECT_EQ(doc->IsModified(), 0);
}

TEST_F(Saving, AWriteThatFailsIsReportedAndKeepsTheDocumentModified)
{
    // The folder disappears while the engine writes: nothing may pass for a finished file.
    const QString sub = dir.filePath("sub");
    QDir().mkpath(sub);
    const QString target = sub + "/doc.pdf";
    QFile::copy(path, target);
    auto inSub = Open(target);
    ASSERT_TRUE(inSub);
    inSub->SetModified(1);
    // The writer may be making its work folder in there at this moment, which keeps a single removal from
    // taking the folder itself: remove until it is gone (nothing the save does makes it again).
    prompts->atFirstProgress = [&] {
        vtest::WaitUntil([&] { return QDir(sub).removeRecursively() || !QDir(sub).exists(); });
    };
    EXPECT_EQ(inSub->Save(), 0);
    EXPECT_EQ(record->saveFailures, 1);
    EXPECT_FALSE(record->lastFailure.isEmpty());
    EXPECT_EQ(inSub->IsModified(), 1);
    EXPECT_EQ(inSub->GetPageCount(), 3); // still bound to its content
}

TEST_F(Saving, ReadOnlyFolderIsReportedAndTheFileIsUntouched)
{
    const QString ro = dir.filePath("ro");
    QDir().mkpath(ro);
    const QString target = ro + "/doc.pdf";
    QFile::copy(path, target);
    auto locked = Open(target);
    ASSERT_TRUE(locked);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(ro + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    const QByteArray before = FileSha(target);
    locked->SetModified(1);
    EXPECT_EQ(locked->Save(), 0);
    EXPECT_EQ(record->folderNotWritableAsked, 1);
    EXPECT_EQ(FileSha(target), before);
    EXPECT_EQ(locked->IsModified(), 1);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A small file system of its own, mounted for the test (root only) and unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, const QString& size) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::geteuid() == 0 &&
                    vtest::RunTool("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}).exitCode == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            vtest::RunTool("umount", {"-l", m_folder});
    }
    bool Mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// A full disk is told as such, not as a write the program cancelled; nothing is left behind.
TEST_F(Saving, AFullDiskIsReportedAsFull)
{
    const QString big = dir.filePath("big.pdf");
    MakePdf(big, 400);
    ASSERT_GT(QFileInfo(big).size(), 64 * 1024);
    auto source = Open(big);
    ASSERT_TRUE(source);
    SmallDisk disk(dir.filePath("small"), "32k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    prompts->saveTargets = {dir.filePath("small/copy.pdf")};
    EXPECT_EQ(source->SaveAs(), 0);
    EXPECT_EQ(record->saveFailures, 1);
    EXPECT_TRUE(record->lastFailure.contains("disk is full")) << record->lastFailure.toStdString();
    EXPECT_FALSE(record->lastFailure.contains("canceled")) << record->lastFailure.toStdString();
    // It names what the user must change, the folder of the file asked for, never the work folder.
    EXPECT_TRUE(record->lastFailure.contains(
        LoadLangString(IDS_REASON_DISK_FULL).arg(QDir::toNativeSeparators(dir.filePath("small")), "copy.pdf")))
        << record->lastFailure.toStdString();
    EXPECT_FALSE(record->lastFailure.contains(".~$")) << record->lastFailure.toStdString();
    EXPECT_TRUE(
        QDir(dir.filePath("small")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Saving, SaveAsRebindsTheDocumentToTheNewFile)
{
    const QString copy = dir.filePath("copy.pdf");
    const QByteArray original = FileSha(path);
    ASSERT_EQ(doc->DeletePages(0, 1), 1);
    doc->SetModified(1);
    prompts->saveTargets = {copy};
    EXPECT_EQ(doc->SaveAs(), 1);
    EXPECT_TRUE(QpdfCheckOk(copy));
    EXPECT_EQ(QpdfPageWidths(copy), (QList<int>{210, 220}));
    EXPECT_EQ(FileSha(path), original); // the old file is left alone
    EXPECT_EQ(doc->GetPathName(), QFileInfo(copy).absoluteFilePath());
    EXPECT_EQ(doc->GetTitle(), "copy");
    EXPECT_EQ(doc->IsModified(), 0);

    // A later save writes the file the document is now bound to.
    ASSERT_EQ(doc->RotatePage(0, 2), 1);
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_EQ(QpdfPageRotations(copy), (QList<int>{180, 0}));
    EXPECT_EQ(FileSha(path), original);

    // Cancelling the file dialog writes nothing.
    EXPECT_EQ(doc->SaveAs(), 0);
}

TEST_F(Saving, BlankDocumentAsksForItsFileOnlyOnce)
{
    auto blank = std::make_unique<CVorelPDFDoc>();
    auto p = std::make_unique<ScriptedPrompts>(record);
    ScriptedPrompts* bp = p.get();
    blank->SetPrompts(std::move(p));
    IPdfEngineDocument* engine = PDSDK_NewDocument();
    ASSERT_TRUE(engine->CreateNew(595, 842, 2));
    ASSERT_EQ(blank->AttachEngineDocument(engine, "Untitled"), 1);

    EXPECT_EQ(blank->Save(), 0); // the file dialog was cancelled
    EXPECT_EQ(record->saveAsked, 1);

    const QString target = dir.filePath("new.pdf");
    bp->saveTargets = {target};
    EXPECT_EQ(blank->Save(), 1);
    EXPECT_TRUE(QpdfCheckOk(target));
    EXPECT_FALSE(blank->IsCreatedInMemory());
    EXPECT_EQ(blank->GetTitle(), "new");
    EXPECT_EQ(blank->GetPathName(), QFileInfo(target).absoluteFilePath());

    ASSERT_EQ(blank->RotatePage(1, 1), 1);
    EXPECT_EQ(blank->Save(), 1);
    EXPECT_EQ(record->saveAsked, 2); // not asked again
    EXPECT_EQ(QpdfPageRotations(target), (QList<int>{0, 90}));
}

TEST_F(Saving, PendingProtectionReachesTheFileAndSurvivesTheNextSave)
{
    CPendingSecurity* s = doc->GetPendingSecurity();
    s->Action = CPendingSecurity::ActionProtect;
    s->OpenPwdChanged = 1;
    s->PermPwdChanged = 1;
    s->OpenPassword = "open-1";
    s->PermPassword = "perm-1";
    s->Algorithm = CPendingSecurity::AlgAES_256;
    s->KeyLength = 32;
    s->Permissions = -4;
    s->EncryptMetadata = 1;
    ASSERT_EQ(doc->Save(), 1);
    auto enc = vtest::RunTool("qpdf", {"--show-encryption", "--password=open-1", path});
    EXPECT_NE(enc.out.indexOf("AESv3"), -1) << enc.out.toStdString();
    // The permission password wins when both change; the passwords are no longer held by the pending change.
    EXPECT_EQ(doc->GetPassword(), "perm-1");
    EXPECT_TRUE(s->OpenPassword.isEmpty());

    // A second save keeps the protection the file now has.
    ASSERT_EQ(doc->RotatePage(0, 1), 1);
    ASSERT_EQ(doc->Save(), 1);
    enc = vtest::RunTool("qpdf", {"--show-encryption", "--password=open-1", path});
    EXPECT_NE(enc.out.indexOf("AESv3"), -1) << enc.out.toStdString();
    EXPECT_NE(vtest::RunTool("qpdf", {"--check", "--password=perm-1", path}).exitCode, 2);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--requires-password", path}).exitCode, 0); // 0: a password is required

    // Removing security writes an open file.
    s->Action = CPendingSecurity::ActionRemove;
    ASSERT_EQ(doc->Save(), 1);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--is-encrypted", path}).exitCode, 2); // 2: not encrypted
    EXPECT_TRUE(doc->GetPassword().isEmpty());
}

TEST_F(Saving, EncryptedFileOpenedWithUserPasswordSavesAndStaysEncrypted)
{
    const QString locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(EncryptPdf(path, locked, "user-pw", "owner-pw", 256));
    auto enc = Open(locked, "user-pw");
    ASSERT_TRUE(enc);
    ASSERT_EQ(enc->RotatePage(2, 3), 1);
    ASSERT_EQ(enc->Save(), 1);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--requires-password", locked}).exitCode, 0);
    EXPECT_EQ(vtest::RunTool("qpdf", {"--check", "--password=user-pw", locked}).exitCode, 0);
    EXPECT_EQ(enc->GetPageCount(), 3); // re-bound with its password
}

} // namespace

namespace {

// The file is deleted behind the program's back: the document still holds its pages, and saving writes them all
// back to the same place.
TEST_F(Saving, FileDeletedOnDiskWhileOpenIsWrittenBackWhole)
{
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(doc->RotatePage(1, 1), 1);
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_TRUE(QpdfCheckOk(path));
    EXPECT_EQ(QpdfPageWidths(path), (QList<int>{200, 210, 220}));
    EXPECT_EQ(QpdfPageRotations(path), (QList<int>{0, 90, 0}));
}

} // namespace

namespace {

// The file is overwritten in place by another program while open: the engine would read the other
// document's objects, so neither Save nor Save As writes anything, and the user is told so.
TEST_F(Saving, FileOverwrittenInPlaceIsNeverWrittenUnderThisName)
{
    const QString other = dir.filePath("other.pdf");
    MakePdf(other, 1);
    ASSERT_EQ(doc->RotatePage(2, 1), 1);
    doc->SetModified(1);
    {
        // The same file, rewritten with another document's bytes (no new file, as an editor
        // saving in place does).
        QFile source(other);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(source.readAll());
    }
    const QByteArray theirs = FileSha(path);
    prompts->saveTargets = {dir.filePath("copy.pdf")};
    EXPECT_EQ(doc->Save(), 0);
    EXPECT_EQ(record->fileChangedAsked, 1);
    EXPECT_FALSE(record->fileChangedCopyOffered);
    EXPECT_EQ(doc->SaveAs(), 0);
    EXPECT_EQ(record->fileChangedAsked, 2);
    EXPECT_EQ(record->saveFailures, 0);
    EXPECT_EQ(FileSha(path), theirs);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.pdf")));
    EXPECT_EQ(doc->IsModified(), 1);
    EXPECT_EQ(FolderEntries(), (QStringList{"doc.pdf", "other.pdf"}));
}

// Replaced by a new file (renamed over it): the document still reads its own file, so a copy under
// another name is offered and holds this document; the other program's file stays.
TEST_F(Saving, FileReplacedOnDiskOffersACopyAndLeavesTheNewFile)
{
    ASSERT_EQ(doc->RotatePage(0, 1), 1);
    doc->SetModified(1);
    const QString other = dir.filePath("other.pdf");
    MakePdf(other, 1);
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    const QByteArray theirs = FileSha(path);

    EXPECT_EQ(doc->Save(), 0); // declined
    EXPECT_EQ(record->fileChangedAsked, 1);
    EXPECT_TRUE(record->fileChangedCopyOffered);
    EXPECT_EQ(FileSha(path), theirs);

    const QString copy = dir.filePath("mine.pdf");
    prompts->saveCopyOfChanged = true;
    prompts->saveTargets = {copy};
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_EQ(FileSha(path), theirs);
    EXPECT_TRUE(QpdfCheckOk(copy));
    EXPECT_EQ(QpdfPageRotations(copy), (QList<int>{90, 0, 0}));
    EXPECT_EQ(doc->GetPathName(), QFileInfo(copy).absoluteFilePath());
    EXPECT_EQ(doc->IsModified(), 0);
}

// Root writes any file and folder: a test of permissions runs itself again in a child process as
// the ordinary user "nobody" and passes when that run passes.
void RunAgainAsOrdinaryUser(const char* testName)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", "/tmp");
    env.insert("HOME", "/tmp");
    env.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(env);
    child.start("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups", "--", QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1").arg(testName)});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray said = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

// Save As of a new name into a folder that takes no new file: nothing is replaced, so nothing is
// offered; the message names the folder, and the document keeps its changes. Root may write any
// folder, so as root the test runs itself again as an ordinary user.
TEST_F(Saving, SaveAsANewNameIntoAFolderWithoutWriteAccessNamesTheFolder)
{
    if (::geteuid() == 0) {
        RunAgainAsOrdinaryUser("Saving.SaveAsANewNameIntoAFolderWithoutWriteAccessNamesTheFolder");
        return;
    }
    const QString ro = dir.filePath("ro");
    QDir().mkpath(ro);
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_EQ(doc->RotatePage(0, 1), 1);
    doc->SetModified(1);
    prompts->saveTargets = {ro + "/new.pdf"};
    EXPECT_EQ(doc->SaveAs(), 0);
    EXPECT_EQ(record->folderNotWritableAsked, 0);
    EXPECT_EQ(record->saveFailures, 1);
    EXPECT_EQ(record->lastFailure,
              LoadLangString(IDS_REASON_FOLDER_NOT_WRITABLE).arg(QDir::toNativeSeparators(QDir(ro).absolutePath())));
    EXPECT_TRUE(QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(doc->IsModified(), 1);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A file the user may not write is not replaced behind the permission: the user is asked for
// another name, and the file stays as it was. Root may write any file, so as root the test runs
// itself again as an ordinary user.
TEST_F(Saving, ReadOnlyFileAsksForAnotherName)
{
    if (::geteuid() == 0) {
        RunAgainAsOrdinaryUser("Saving.ReadOnlyFileAsksForAnotherName");
        return;
    }
    ASSERT_EQ(doc->RotatePage(0, 1), 1);
    doc->SetModified(1);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray before = FileSha(path);
    EXPECT_EQ(doc->Save(), 0); // declined
    EXPECT_EQ(record->readOnlyAsked, 1);
    EXPECT_EQ(record->saveFailures, 0);
    EXPECT_EQ(FileSha(path), before);
    EXPECT_EQ(doc->IsModified(), 1);
    const QString copy = dir.filePath("writable.pdf");
    prompts->saveCopyOfReadOnly = true;
    prompts->saveTargets = {copy};
    EXPECT_EQ(doc->Save(), 1);
    EXPECT_EQ(FileSha(path), before);
    EXPECT_EQ(QpdfPageRotations(copy), (QList<int>{90, 0, 0}));
    EXPECT_EQ(FolderEntries(), (QStringList{"doc.pdf", "writable.pdf"}));
}

// Whatever the user may write keeps its mode bits through a save, odd ones included (as root a
// read-only file too, which root may write).
TEST_F(Saving, ModesSurviveSaves)
{
    const bool root = ::geteuid() == 0;
    for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0660), mode_t(0600), mode_t(0444)}) {
        if (!root && !(mode & 0200))
            continue;
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(doc->RotatePage(1, 1), 1);
        doc->SetModified(1);
        EXPECT_EQ(doc->Save(), 1) << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << (st.st_mode & 07777) << " after " << mode;
    }
    EXPECT_EQ(record->readOnlyAsked, 0);
    EXPECT_EQ(QpdfPageRotations(path), (QList<int>{0, 90, 0}));
}

// Names up to the longest the file system takes save like any other (the work folder beside the
// file must not make its own name too long), and leave nothing beside them.
TEST_F(Saving, LongestFileNamesSave)
{
    const QString cjk = QString(82, QChar(0x6587)) + QStringLiteral(".pdf");       // 246 + 4 bytes
    const QString ascii = QString(251, QLatin1Char('n')) + QStringLiteral(".pdf"); // 255 bytes
    for (const QString& name : {cjk, ascii}) {
        SCOPED_TRACE(name.toUtf8().size());
        QTemporaryDir folder;
        const QString target = folder.filePath(name);
        ASSERT_TRUE(QFile::copy(path, target));
        auto longDoc = Open(target);
        ASSERT_TRUE(longDoc);
        ASSERT_EQ(longDoc->RotatePage(2, 3), 1);
        longDoc->SetModified(1);
        EXPECT_EQ(longDoc->Save(), 1) << record->lastFailure.toStdString();
        EXPECT_TRUE(QpdfCheckOk(target));
        EXPECT_EQ(QpdfPageRotations(target), (QList<int>{0, 0, 270}));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{name});
    }
}

} // namespace

namespace {

// Damaged files other tools read and write: bytes before the header, pages as direct objects, a
// misspelt page tree node. What the engine reads is saved, and the saved file draws as mutool
// draws the damaged one.
TEST_F(Saving, DamagedFilesTheEngineReadsAreSaved)
{
    // Bytes before the header of our own file and of a real one.
    QStringList files;
    int n = 0;
    for (const QString& source : {path, vtest::RealCorpusFile("cups-filters/form_english.pdf").path}) {
        QFile in(source);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << source.toStdString();
        const QString junk = dir.filePath(QStringLiteral("junk-%1.pdf").arg(n++));
        QFile out(junk);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("This line came first; the header follows.\n" + in.readAll());
        files << junk;
    }
    files << vtest::Fixture("docview/direct-kids.pdf") << vtest::Fixture("docview/misspelt-pages.pdf");
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString copy = dir.filePath("damaged-" + QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(file, copy));
        const QString reference = dir.filePath("reference.png");
        ASSERT_EQ(vtest::RunTool("mutool", {"draw", "-q", "-r", "36", "-o", reference, copy, "1"}).exitCode, 0);
        auto damaged = Open(copy);
        ASSERT_TRUE(damaged);
        damaged->SetModified(1);
        EXPECT_EQ(damaged->Save(), 1) << record->lastFailure.toStdString();
        EXPECT_TRUE(QpdfCheckOk(copy));
        const QString saved = dir.filePath("saved.png");
        ASSERT_EQ(vtest::RunTool("mutool", {"draw", "-q", "-r", "36", "-o", saved, copy, "1"}).exitCode, 0);
        EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_RGB32),
                  QImage(reference).convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace

namespace {

// Appends an incremental update to a classic file, as another program saving its change would: a
// new object and a cross-reference section for it after the bytes that were there.
void AppendIncrementalUpdate(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.lastIndexOf("startxref");
    ASSERT_GT(at, 0);
    const QByteArray previous = bytes.mid(at + 9).trimmed().split('\n').front().trimmed();
    const qsizetype rootAt = bytes.lastIndexOf("/Root");
    const QByteArray root = bytes.mid(rootAt + 5, 12).trimmed().split('R').front() + "R";
    const qsizetype sizeAt = bytes.lastIndexOf("/Size");
    const int size = bytes.mid(sizeAt + 5, 12).trimmed().split(' ').front().split('/').front().toInt();
    ASSERT_GT(size, 0);
    QByteArray update = "\n";
    const qsizetype objectAt = bytes.size() + update.size();
    update += QByteArray::number(size) + " 0 obj\n(appended by another program)\nendobj\n";
    const qsizetype xrefAt = bytes.size() + update.size();
    update += "xref\n" + QByteArray::number(size) + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') +
              " 00000 n \ntrailer\n<< /Size " + QByteArray::number(size + 1) + " /Root " + root + " /Prev " + previous +
              " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    f.write(update);
}

void TouchNow(const QString& f) { ASSERT_EQ(::utimes(QFile::encodeName(f).constData(), nullptr), 0); }

void TouchToAnOlderTime(const QString& f)
{
    const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(f).constData(), old), 0);
}

// The on-disk check compares content when size or time differ: what another program did to the
// file decides whether Save writes over it, and Save As to another file is never refused for it.
TEST_F(Saving, OnDiskChangesAreJudgedByContent)
{
    const QList<OnDiskChange> cases = {
        {"touched", TouchNow, false},
        {"touched to an older time", TouchToAnOlderTime, false},
        {"copied over with the same bytes",
         [this](const QString& f) {
             const QString twin = dir.filePath("twin.pdf");
             ASSERT_TRUE(QFile::copy(f, twin));
             ASSERT_EQ(std::rename(QFile::encodeName(twin).constData(), QFile::encodeName(f).constData()), 0);
         },
         false},
        {"an incremental update appended", [](const QString& f) { AppendIncrementalUpdate(f); }, true},
    };
    int n = 0;
    for (const OnDiskChange& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("case-%1.pdf").arg(n++));
        MakePdf(file, 3);
        auto opened = OpenTurnedThenChanged(file, c);
        ASSERT_TRUE(opened);
        auto* scripted = static_cast<ScriptedPrompts*>(opened->Prompts());
        const QByteArray theirs = FileSha(file);
        const int askedBefore = record->fileChangedAsked;

        // Save As to another file, whatever happened to this one.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere-%1.pdf").arg(n));
        scripted->saveTargets = {elsewhere};
        EXPECT_EQ(opened->SaveAs(), 1) << record->lastFailure.toStdString();
        EXPECT_EQ(record->fileChangedAsked, askedBefore);
        EXPECT_EQ(QpdfPageRotations(elsewhere), (QList<int>{0, 90, 0}));
        EXPECT_EQ(FileSha(file), theirs);
        EXPECT_TRUE(QFileInfo::exists(elsewhere));
        if (c.reallyChanged) {
            EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", file}).out.trimmed(), "3");
            continue;
        }

        // Saved back over the file: as usual, no question.
        auto again = Open(file);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->RotatePage(2, 1), 1);
        again->SetModified(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.change(file);
        EXPECT_EQ(again->Save(), 1) << record->lastFailure.toStdString();
        EXPECT_EQ(record->fileChangedAsked, askedBefore);
        EXPECT_EQ(QpdfPageRotations(file), (QList<int>{0, 0, 90}));
        // The next check starts from the file just written.
        ASSERT_EQ(again->RotatePage(0, 1), 1);
        EXPECT_EQ(again->Save(), 1);
        EXPECT_EQ(QpdfPageRotations(file), (QList<int>{90, 0, 90}));
    }

    // Really changed: Save asks; declined, their file stays; accepted, a copy under another name.
    const QString file = dir.filePath("appended.pdf");
    MakePdf(file, 3);
    auto opened = Open(file);
    ASSERT_TRUE(opened);
    auto* scripted = static_cast<ScriptedPrompts*>(opened->Prompts());
    ASSERT_EQ(opened->RotatePage(0, 1), 1);
    opened->SetModified(1);
    AppendIncrementalUpdate(file);
    const QByteArray theirs = FileSha(file);
    const int asked = record->fileChangedAsked;
    EXPECT_EQ(opened->Save(), 0);
    EXPECT_EQ(record->fileChangedAsked, asked + 1);
    EXPECT_TRUE(record->fileChangedCopyOffered);
    EXPECT_EQ(FileSha(file), theirs);
    scripted->saveCopyOfChanged = true;
    const QString mine = dir.filePath("mine.pdf");
    scripted->saveTargets = {mine};
    EXPECT_EQ(opened->Save(), 1);
    EXPECT_EQ(FileSha(file), theirs);
    EXPECT_EQ(QpdfPageRotations(mine), (QList<int>{90, 0, 0}));
    EXPECT_EQ(opened->GetPathName(), QFileInfo(mine).absoluteFilePath());
}

// A file over 1 MB is judged by the bytes the document read when it opened it, also when none of its
// pages was drawn yet (a tab not shown): touched, it saves over itself and under another name; its
// bytes changed in place by another program, it is not written over without a question.
TEST_F(Saving, LargeFileChangedBeforeItsPagesAreDrawn)
{
    const QString real = vtest::RealCorpusFile("libreoffice-common/debian-impress.pdf").path;
    ASSERT_FALSE(real.isEmpty());
    // Its pictures written out uncompressed: a real file over 1 MB.
    const QString large = dir.filePath("large.pdf");
    ASSERT_EQ(vtest::RunTool("qpdf", {"--stream-data=uncompress", "--object-streams=disable", real, large}).exitCode,
              0);
    ASSERT_GT(QFileInfo(large).size(), 1 << 20);
    const QList<OnDiskChange> cases = {
        {"touched", TouchNow, false},
        {"touched to an older time", TouchToAnOlderTime, false},
        {"a byte changed in place",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(file.size() / 2));
             const char byte = file.peek(1).at(0);
             ASSERT_EQ(file.write(QByteArray(1, char(byte ^ 0x5a))), 1);
         },
         true},
    };
    int n = 0;
    for (const OnDiskChange& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool saveAs : {false, true}) {
            SCOPED_TRACE(saveAs ? "Save As" : "Save");
            const QString file = dir.filePath(QStringLiteral("large-%1.pdf").arg(n++));
            ASSERT_TRUE(QFile::copy(large, file));
            auto opened = OpenTurnedThenChanged(file, c);
            ASSERT_TRUE(opened);
            auto* scripted = static_cast<ScriptedPrompts*>(opened->Prompts());
            const QByteArray theirs = FileSha(file);
            const int asked = record->fileChangedAsked;
            const QString elsewhere = dir.filePath(QStringLiteral("elsewhere-%1.pdf").arg(n));
            scripted->saveTargets = {elsewhere};
            const int saved = saveAs ? opened->SaveAs() : opened->Save();
            if (c.reallyChanged) {
                EXPECT_EQ(saved, 0);
                EXPECT_EQ(record->fileChangedAsked, asked + 1);
                EXPECT_EQ(FileSha(file), theirs);
                break;
            }
            EXPECT_EQ(saved, 1) << record->lastFailure.toStdString();
            EXPECT_EQ(record->fileChangedAsked, asked);
            const QString written = saveAs ? elsewhere : file;
            EXPECT_EQ(QpdfPageRotations(written), (QList<int>{0, 90}));
            EXPECT_TRUE(QpdfCheckOk(written));
            if (saveAs) {
                EXPECT_EQ(FileSha(file), theirs);
            }
        }
    }
}

// Saving through a symbolic link writes the file it leads to and keeps the link; a file with more
// names (hard links) is saved only when the user agrees, and then its other names keep the old
// content. Nothing is left beside either.
TEST_F(Saving, LinksAreKeptOrAskedFor)
{
    const QString real = dir.filePath("real");
    QDir().mkpath(real);
    const QString file = real + "/doc.pdf";
    MakePdf(file, 3);
    struct Case {
        const char* name;
        QString link;
        QString pointsTo;
    };
    const QList<Case> links = {
        {"absolute link", dir.filePath("abs.pdf"), file},
        {"relative link", dir.filePath("rel.pdf"), "real/doc.pdf"},
        {"link to a link", dir.filePath("chain.pdf"), dir.filePath("abs.pdf")},
    };
    int turn = 0;
    for (const Case& c : links) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::symlink(QFile::encodeName(c.pointsTo).constData(), QFile::encodeName(c.link).constData()), 0);
        auto linked = Open(c.link);
        ASSERT_TRUE(linked);
        ++turn;
        ASSERT_EQ(linked->RotatePage(0, turn % 4), 1);
        linked->SetModified(1);
        EXPECT_EQ(linked->Save(), 1) << record->lastFailure.toStdString();
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(vtest::RunTool("readlink", {c.link}).out.trimmed(), c.pointsTo);
        EXPECT_EQ(QpdfPageRotations(file), (QList<int>{90 * (turn % 4), 0, 0}));
        EXPECT_EQ(linked->GetPathName(), QFileInfo(c.link).absoluteFilePath());
        // The next save still goes through the link.
        ++turn;
        ASSERT_EQ(linked->RotatePage(0, turn % 4), 1);
        linked->SetModified(1);
        EXPECT_EQ(linked->Save(), 1);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(QpdfPageRotations(file), (QList<int>{90 * (turn % 4), 0, 0}));
    }
    EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"doc.pdf"});

    // Hard links: asked; declined, nothing changes; agreed, this name gets the new file.
    const QString other = dir.filePath("other-name.pdf");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    auto hard = Open(file);
    ASSERT_TRUE(hard);
    auto* scripted = static_cast<ScriptedPrompts*>(hard->Prompts());
    const QByteArray before = FileSha(file);
    ASSERT_EQ(hard->RotatePage(1, 1), 1);
    hard->SetModified(1);
    EXPECT_EQ(hard->Save(), 0);
    EXPECT_EQ(record->hardLinksAsked, 1);
    EXPECT_EQ(FileSha(file), before);
    EXPECT_EQ(hard->IsModified(), 1);
    scripted->saveOverHardLinks = true;
    EXPECT_EQ(hard->Save(), 1);
    EXPECT_EQ(record->hardLinksAsked, 2);
    EXPECT_EQ(FileSha(other), before);
    EXPECT_EQ(QpdfPageRotations(file)[1], 90);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// Every entry under `root`, not following links: a link by what it holds, a file by its digest,
// each with its inode, so that a file replaced or a link remade shows.
QMap<QString, QString> TreeEntries(const QString& root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString what;
        if (S_ISLNK(st.st_mode))
            what = "link " + vtest::RunTool("readlink", {path}).out.trimmed();
        else if (S_ISDIR(st.st_mode))
            what = "folder";
        else
            what = "file " + FileSha(path);
        entries.insert(QDir(root).relativeFilePath(path), what + " " + QString::number(st.st_ino));
    }
    return entries;
}

// A save through symbolic links writes the file the system reaches through them: a ".." after a
// linked folder leaves the folder the link leads to, a relative link is read in the folder it lies
// in. Every link stays as it was and no other file is touched; a last link that leads nowhere (the
// file would be made in whatever folder it names, which the user never chose) and links that go
// round are refused and nothing changes.
TEST_F(Saving, LinksLeadWhereTheSystemGoes)
{
    const QString manual = vtest::RealCorpusFile("libtasn1-doc/libtasn1-manual.pdf").path;
    ASSERT_FALSE(manual.isEmpty());
    struct Case {
        const char* name;
        QStringList files;                    // copies of the manual; folders on their way are made
        QList<QPair<QString, QString>> links; // name, what it holds ("@" the case's folder)
        QString through;                      // the name saved to
        QString reached;                      // the file written; empty: refused
        bool saveAs;                          // the name is given to Save As (it need not lead to a file yet)
    };
    const QList<Case> cases = {
        {"a link holding .. after a linked folder",
         {"A/doc.pdf", "B/doc.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "../B/deep"}, {"A/link.pdf", "sub/../doc.pdf"}},
         "A/link.pdf",
         "B/doc.pdf",
         false},
        {"a chain of relative links",
         {"B/doc.pdf", "A/doc.pdf"},
         {{"A/one.pdf", "two.pdf"}, {"A/two.pdf", "../B/doc.pdf"}},
         "A/one.pdf",
         "B/doc.pdf",
         false},
        {"an absolute link through a linked folder",
         {"A/doc.pdf", "B/doc.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "@/B/deep"}, {"A/abs.pdf", "@/A/sub/../doc.pdf"}},
         "A/abs.pdf",
         "B/doc.pdf",
         false},
        {"a link to a link in a linked folder",
         {"A/doc.pdf", "B/doc.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "../B/deep"}, {"B/deep/inner.pdf", "../doc.pdf"}, {"A/outer.pdf", "sub/inner.pdf"}},
         "A/outer.pdf",
         "B/doc.pdf",
         false},
        {"a last link that leads nowhere yet",
         {"A/fresh.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "../B/deep"}, {"A/new.pdf", "sub/../fresh.pdf"}},
         "A/new.pdf",
         "",
         true},
        {"a chain that leads nowhere yet",
         {"A/made.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "../B/deep"}, {"A/first.pdf", "second.pdf"}, {"A/second.pdf", "sub/../made.pdf"}},
         "A/first.pdf",
         "",
         true},
        {"a name holding .. after a linked folder",
         {"A/doc.pdf", "B/doc.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "../B/deep"}},
         "A/sub/../doc.pdf",
         "B/doc.pdf",
         false},
        {"a new name holding .. after a linked folder",
         {"A/new.pdf", "B/deep/keep.pdf"},
         {{"A/sub", "../B/deep"}},
         "A/sub/../new.pdf",
         "B/new.pdf",
         true},
        {"links that go round",
         {"A/doc.pdf"},
         {{"A/loop.pdf", "again.pdf"}, {"A/again.pdf", "loop.pdf"}},
         "A/loop.pdf",
         "",
         true},
        {"a folder link that goes round",
         {"A/doc.pdf"},
         {{"A/round", "round"}, {"A/in.pdf", "round/../doc.pdf"}},
         "A/in.pdf",
         "",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = dir.filePath(QStringLiteral("links-%1").arg(n++));
        for (const QString& file : c.files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(root + "/" + file).path()));
            ASSERT_TRUE(QFile::copy(manual, root + "/" + file));
        }
        for (const auto& [name, holds] : c.links) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(root + "/" + name).path()));
            const QByteArray text = QFile::encodeName(QString(holds).replace("@", root));
            ASSERT_EQ(::symlink(text.constData(), QFile::encodeName(root + "/" + name).constData()), 0);
        }
        const QString through = root + "/" + c.through;
        std::unique_ptr<CVorelPDFDoc> saving;
        if (c.saveAs) {
            const QString source = dir.filePath(QStringLiteral("source-%1.pdf").arg(n));
            ASSERT_TRUE(QFile::copy(manual, source));
            saving = Open(source);
        } else {
            saving = Open(through);
        }
        ASSERT_TRUE(saving);
        auto* scripted = static_cast<ScriptedPrompts*>(saving->Prompts());
        ASSERT_EQ(saving->RotatePage(0, 1), 1);
        saving->SetModified(1);
        const QMap<QString, QString> before = TreeEntries(root);
        record->lastFailure.clear();

        scripted->saveTargets = {through};
        const int saved = c.saveAs ? saving->SaveAs() : saving->Save();
        QMap<QString, QString> after = TreeEntries(root);
        if (c.reached.isEmpty()) {
            EXPECT_EQ(saved, 0);
            EXPECT_TRUE(record->lastFailure.contains(QDir::toNativeSeparators(through)))
                << record->lastFailure.toStdString();
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(saved, 1) << record->lastFailure.toStdString();
        const QString reached = root + "/" + c.reached;
        EXPECT_EQ(QpdfPageRotations(reached).value(0), 90);
        EXPECT_TRUE(after.value(c.reached).startsWith("file "));
        EXPECT_NE(after.take(c.reached), before.value(c.reached));
        QMap<QString, QString> untouched = before;
        untouched.remove(c.reached);
        EXPECT_EQ(after, untouched); // every link as it was, every other file too, nothing left beside
        EXPECT_EQ(vtest::RunTool("readlink", {"-f", through}).out.trimmed(), QFileInfo(reached).canonicalFilePath());
        EXPECT_EQ(vtest::RunTool("cmp", {through, reached}).exitCode, 0);
    }
}

// A writable file in a folder that takes no new file: nothing is written over it; the user is
// offered another name, and the copy holds the document. Root writes any folder, so as root the
// test runs itself again as an ordinary user.
TEST_F(Saving, FolderWithoutWriteAccessOffersAnotherName)
{
    if (::geteuid() == 0) {
        RunAgainAsOrdinaryUser("Saving.FolderWithoutWriteAccessOffersAnotherName");
        return;
    }
    const QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    const QString file = locked + "/doc.pdf";
    MakePdf(file, 3);
    auto opened = Open(file);
    ASSERT_TRUE(opened);
    auto* scripted = static_cast<ScriptedPrompts*>(opened->Prompts());
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFileInfo(file).isWritable());
    ASSERT_EQ(opened->RotatePage(0, 1), 1);
    opened->SetModified(1);
    const QByteArray before = FileSha(file);
    EXPECT_EQ(opened->Save(), 0);
    EXPECT_EQ(record->folderNotWritableAsked, 1);
    EXPECT_EQ(record->saveFailures, 0);
    EXPECT_EQ(FileSha(file), before);
    EXPECT_EQ(opened->IsModified(), 1);
    const QString copy = dir.filePath("copy.pdf");
    scripted->saveCopyOfFolderNotWritable = true;
    scripted->saveTargets = {copy};
    EXPECT_EQ(opened->Save(), 1);
    EXPECT_EQ(FileSha(file), before);
    EXPECT_EQ(QpdfPageRotations(copy), (QList<int>{90, 0, 0}));
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"doc.pdf"});
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

namespace {

// Two files of qpdf's own test suite that the program opens: bytes before the header of a
// linearized file with 128-bit RC4 and an empty open password, and an object stream whose object
// ends in a damaged token (an object nothing draws). Saved, qpdf and mutool read the copy as they
// read the original: the same encryption, pages, text and picture; the damaged object is null.
TEST_F(Saving, QpdfTestSuiteFilesSaveAsTheyRead)
{
    for (const QString& name : {QStringLiteral("leading-junk.pdf"), QStringLiteral("eof-reading-token.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString original = vtest::Fixture("docview/qpdf/" + name);
        const QString copy = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(original, copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto opened = Open(copy);
        ASSERT_TRUE(opened);
        opened->SetModified(1);
        EXPECT_EQ(opened->Save(), 1) << record->lastFailure.toStdString();
        EXPECT_EQ(vtest::RunTool("qpdf", {"--check", copy}).exitCode, 0)
            << vtest::RunTool("qpdf", {"--check", copy}).err.toStdString();
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", copy}).out,
                  vtest::RunTool("qpdf", {"--show-npages", original}).out);
        EXPECT_EQ(vtest::RunTool("pdftotext", {"-q", copy, "-"}).out,
                  vtest::RunTool("pdftotext", {"-q", original, "-"}).out);
        const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
        vtest::RunTool("mutool", {"draw", "-q", "-r", "36", "-o", a, original, "1"});
        vtest::RunTool("mutool", {"draw", "-q", "-r", "36", "-o", b, copy, "1"});
        EXPECT_EQ(QImage(a).convertToFormat(QImage::Format_RGB32), QImage(b).convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(vtest::QpdfEncryptionShown(copy, QString()), vtest::QpdfEncryptionShown(original, QString()));
    }
}

} // namespace
