// An attachment of a protected document opened from the pane is written in the clear into the
// run's private folder: a program killed while it is there leaves the folder behind, and the next
// start removes it through the record the folder kept.
#include "document/SafeFileReplace.h"
#include "engine/EngineHandles.h"
#include "engine/PdfAttachments.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "navpanes/attachments/AttachmentFiles.h"
#include "tests/common/KilledChild.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The working half, run as a child process: opens the attachment of the protected file named in
// the environment as the pane does (its bytes into a new folder of the run's private folder) and
// waits to be killed.
TEST(KilledAttachment, DISABLED_Child)
{
    // The parent's data folder, where the next start looks for the records.
    qputenv("XDG_DATA_HOME", qgetenv("VOREL_KILLED_ATTACHMENT_DATA"));
    PDF_LoadSDK();
    EngineDocumentRef doc(PDSDK_NewDocument());
    doc->SetPassword(qgetenv("VOREL_KILLED_ATTACHMENT_PASSWORD"));
    ASSERT_EQ(doc->Load(qEnvironmentVariable("VOREL_KILLED_ATTACHMENT_SOURCE"), 0), kPdfLoadOk);
    EngineRef<IPdfEngineAttachmentMgr> attachments(PDSDK_CreateAttachmentMgr(doc.get()));
    ASSERT_TRUE(attachments);
    ASSERT_EQ(attachments->GetCount(0), 1);
    QByteArray bytes;
    ASSERT_TRUE(attachments->GetData(0, &bytes));
    const QString folder = NewPrivateOpenFolder();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(WriteAttachmentFile(QDir(folder).filePath(SafeAttachmentName(attachments->GetName(0))), bytes, true));
    vtest::ReadyToBeKilled();
}

// What the opened attachments left under the temporary folder (the test program's own files
// beside them aside).
QStringList Tree(const QString& root)
{
    QStringList entries;
    for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString entry = QDir(root).relativeFilePath(it.next());
        if (entry.startsWith("vorelpdf-"))
            entries << entry;
    }
    entries.sort();
    return entries;
}

TEST(KilledAttachment, TheOpenedAttachmentsFolderGoesAtTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tmp = dir.filePath("tmp"), data = dir.filePath("data");
    ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(data));
    const QString plain = dir.filePath("plain.pdf"), locked = dir.filePath("locked.pdf");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::RawPdf({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(secret.txt) 4 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Filespec /F (secret.txt) /UF (secret.txt) /EF << /F 5 0 R >> >>",
        "<< /Type /EmbeddedFile /Length 12 >>\nstream\nsecret words\nendstream",
    }));
    f.close();
    ASSERT_TRUE(vtest::EncryptPdf(plain, locked, "u256", "o256", 256, {"--extract=n", "--print=none"}));

    const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    QProcessEnvironment env;
    env.insert("TMPDIR", tmp);
    env.insert("VOREL_KILLED_ATTACHMENT_DATA", data);
    env.insert("VOREL_KILLED_ATTACHMENT_SOURCE", locked);
    env.insert("VOREL_KILLED_ATTACHMENT_PASSWORD", "u256");
    const QString failed = vtest::KillChildWhenReady("KilledAttachment.DISABLED_Child", env);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    // Killed: the decrypted attachment stays in its owner-only folder.
    const QStringList left = Tree(tmp);
    ASSERT_EQ(left.size(), 3) << left.join(", ").toStdString();
    EXPECT_TRUE(left[0].startsWith("vorelpdf-attach-")) << left[0].toStdString();
    EXPECT_EQ(left[2], left[0] + "/1/secret.txt");
    QFile secret(QDir(tmp).filePath(left[2]));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), "secret words");
    EXPECT_EQ(QFileInfo(QDir(tmp).filePath(left[0])).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              0);
    // The next start removes it, and its record.
    EXPECT_GE(RemoveUnfinishedSaves(), 1);
    EXPECT_EQ(Tree(tmp), QStringList());
    EXPECT_TRUE(QDir(SaveRecordFolder()).entryList(QDir::Files).isEmpty());
    dataBefore.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", dataBefore);
}

} // namespace
