/*
 * Checks how a free document name is chosen, how a file is replaced through a temporary one beside
 * it, and how pending passwords are cleared. Each file test works in its own temporary folder. The
 * replacement tests pass in a writer callback that plays one outcome, then compare the reported
 * result with what is left on disk.
 */
#include "docview/NewDocumentName.h"
#include "docview/PendingSecurity.h"
#include "docview/SafeFileReplace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the file or truncates an existing one. The content is flushed when f goes out of scope,
// so callers may read it at once. A failed assertion leaves only this helper, not the calling
// test.
void Touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray Sha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden and system files are listed too, so a temporary file whose name starts with a dot still
// shows up.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The first free name comes back without an extension, the numbered ones with ".pdf". With
// Untitled.pdf and Untitled1.pdf present the answer is Untitled2.pdf, and an empty folder path
// gives an empty name.
TEST(NewDocumentName, FirstFreeUntitledName)
{
    QTemporaryDir dir;
    EXPECT_EQ(MakeUntitledName(dir.path(), "Untitled"), "Untitled");
    Touch(dir.filePath("Untitled.pdf"));
    EXPECT_EQ(MakeUntitledName(dir.path(), "Untitled"), "Untitled1.pdf");
    Touch(dir.filePath("Untitled1.pdf"));
    EXPECT_EQ(MakeUntitledName(dir.path(), "Untitled"), "Untitled2.pdf");
    EXPECT_EQ(MakeUntitledName(QString(), "Untitled"), QString());
}

TEST(SafeFileReplace, WrittenReplacesTheTargetAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.pdf");
    Touch(target, "old");
    // Narrowed to the owner so that the check below can tell whether the replacement opened the
    // file to group or others.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString seenTemp;
    WriteResult r = WriteBesideThenReplace(target, [&](const QString& temp) {
        seenTemp = temp;
        // Sharing the folder keeps both files on one file system, where a rename can swap them
        // without copying.
        EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(target).absolutePath());
        EXPECT_NE(temp, target);
        Touch(temp, "new content");
        return WriteOutcome::Written;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::Written);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new content");
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(Leftovers(dir.path()), QStringList{"doc.pdf"});
}

// Every case must keep the target's bytes and remove the temporary file, even one already half
// written. Only a failure has to carry an error text; a cancel needs none.
TEST(SafeFileReplace, CancelFailureAndEmptyOutputLeaveTheTargetUntouched)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.pdf");
    Touch(target, "precious");
    const QByteArray before = Sha(target);
    const struct {
        WriteOutcome writerSays;
        bool writesSomething;
        WriteOutcome expected;
    } cases[] = {
        {WriteOutcome::Cancelled, true, WriteOutcome::Cancelled},
        {WriteOutcome::Failed, true, WriteOutcome::Failed},
        {WriteOutcome::Written, false, WriteOutcome::Failed}, // a "success" that wrote nothing is a failure
    };
    for (const auto& c : cases) {
        WriteResult r = WriteBesideThenReplace(target, [&](const QString& temp) {
            if (c.writesSomething)
                Touch(temp, "half");
            return c.writerSays;
        });
        EXPECT_EQ(r.outcome, c.expected);
        if (c.expected == WriteOutcome::Failed) {
            EXPECT_FALSE(r.error.isEmpty());
        }
        EXPECT_EQ(Sha(target), before);
        EXPECT_EQ(Leftovers(dir.path()), QStringList{"doc.pdf"});
    }
}

TEST(SafeFileReplace, FolderRemovedOrMissingIsAFailureNotACrash)
{
    QTemporaryDir dir;
    // Folder removed while the writer runs: the rename cannot happen.
    const QString sub = dir.filePath("gone");
    QDir().mkpath(sub);
    WriteResult r = WriteBesideThenReplace(sub + "/doc.pdf", [&](const QString& temp) {
        Touch(temp, "data");
        // The temporary file goes with its folder, yet the writer still reports success, so the
        // failure has to be noticed after the callback returns.
        QDir(sub).removeRecursively();
        return WriteOutcome::Written;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());

    // Missing folder from the start.
    r = WriteBesideThenReplace(dir.filePath("none/doc.pdf"), [](const QString&) { return WriteOutcome::Written; });
    EXPECT_EQ(r.outcome, WriteOutcome::Failed);
}

TEST(SafeFileReplace, ReadOnlyFolderIsAFailureAndTheWriterNeverRuns)
{
    QTemporaryDir dir;
    const QString ro = dir.filePath("ro");
    QDir().mkpath(ro);
    Touch(ro + "/doc.pdf", "keep");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop root, so a real attempt to create a file decides whether the
    // test means anything for this user.
    QFile probe(ro + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        // Write access is given back before skipping, because the temporary folder could not
        // otherwise delete what lies inside.
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user (root) may write into a read-only folder";
    }
    bool writerRan = false;
    const WriteResult r = WriteBesideThenReplace(ro + "/doc.pdf", [&](const QString&) {
        writerRan = true;
        return WriteOutcome::Written;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::Failed);
    // The refusal must come before the callback, so no work is spent on output that cannot be
    // stored.
    EXPECT_FALSE(writerRan);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// QString copies share one buffer until one of them is changed. Clearing must therefore empty the
// object's own strings without altering characters that another copy still uses, which the last
// check confirms.
TEST(PendingSecurity, ClearForgetsPasswordsAndAction)
{
    CPendingSecurity s;
    s.Action = CPendingSecurity::ActionProtect;
    s.OpenPassword = "open-secret";
    s.PermPassword = "owner-secret";
    QString shared = s.OpenPassword; // a copy elsewhere keeps its own characters
    s.Clear();
    EXPECT_EQ(s.Action, 0);
    EXPECT_TRUE(s.OpenPassword.isEmpty());
    EXPECT_TRUE(s.PermPassword.isEmpty());
    EXPECT_EQ(shared, "open-secret");
}

} // namespace
