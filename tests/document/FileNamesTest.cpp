#include "document/FileStamp.h"
#include "document/NewDocumentName.h"
#include "document/PendingSecurity.h"
#include "document/SafeFileReplace.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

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

// The file's XXH3-128 from the reference tool, 16 bytes as it prints them; empty when it fails.
QByteArray Xxh128(const QString& path)
{
    if (!vtest::HaveTool("xxhsum"))
        return {};
    const vtest::ProcessResult r = vtest::RunTool("xxhsum", {"-H2", path});
    return r.exitCode == 0 ? QByteArray::fromHex(r.out.section(QLatin1Char(' '), 0, 0).toLatin1()) : QByteArray();
}

QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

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
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString seenTemp;
    WriteResult r = WriteBesideThenReplace(target, [&](const QString& temp) {
        seenTemp = temp;
        // In a work folder of its own beside the target: the same file system, so one rename.
        EXPECT_EQ(QFileInfo(QFileInfo(temp).absolutePath()).absolutePath(), QFileInfo(target).absolutePath());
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

// A new file gets the mode the user's umask gives any new file; the writer's temporary file does
// not lend it its own.
TEST(SafeFileReplace, ANewFileGetsTheModeOfTheUsersNewFiles)
{
    QTemporaryDir dir;
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}, {077, 0600}};
    for (const auto& c : cases) {
        const mode_t old = ::umask(c.umask);
        const QString target = dir.filePath(QStringLiteral("new%1.pdf").arg(c.umask, 3, 8, QLatin1Char('0')));
        const WriteResult r = WriteBesideThenReplace(target, [&](const QString& temp) {
            QFile f(temp);
            f.open(QIODevice::WriteOnly);
            f.write("content");
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // as a temporary file is made
            return WriteOutcome::Written;
        });
        ::umask(old);
        EXPECT_EQ(r.outcome, WriteOutcome::Written);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode) << "umask " << std::oct << c.umask;
    }
}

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
    QFile probe(ro + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user (root) may write into a read-only folder";
    }
    bool writerRan = false;
    const WriteResult r = WriteBesideThenReplace(ro + "/doc.pdf", [&](const QString&) {
        writerRan = true;
        return WriteOutcome::Written;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::FolderNotWritable);
    EXPECT_FALSE(writerRan);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The writing half of the killed-save test, run as a child process by the test below: writes a
// large file the way the engine does (a save file of its own, in chunks) and says when it began.
TEST(KilledSave, DISABLED_WriterChild)
{
    const QString target = qEnvironmentVariable("VOREL_KILLED_SAVE_TARGET");
    ASSERT_FALSE(target.isEmpty());
    // The parent's data folder, where it looks for the records of saves (the test main gave this
    // process a private one).
    if (qEnvironmentVariableIsSet("VOREL_KILLED_SAVE_DATA"))
        qputenv("XDG_DATA_HOME", qgetenv("VOREL_KILLED_SAVE_DATA"));
    const WriteResult r = WriteBesideThenReplace(target, [](const QString& temp) {
        if (qEnvironmentVariableIsSet("VOREL_KILLED_SAVE_WAIT"))
            QThread::sleep(120); // killed before it writes a byte
        QSaveFile out(temp);
        if (!out.open(QIODevice::WriteOnly))
            return WriteOutcome::Failed;
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        const QByteArray chunk(64 * 1024, 'n');
        for (int i = 0; i < 256; ++i) { // 16 MB
            out.write(chunk);
            out.flush();
        }
        return out.commit() ? WriteOutcome::Written : WriteOutcome::Failed;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::Written);
}

// The writer child's environment: its temporary files, the private home its start makes among
// them, go in tmp, which the test removes; a killed child never removes its own.
QProcessEnvironment WriterChildEnvironment(const QTemporaryDir& tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    return env;
}

// A save killed at any moment leaves the original whole; what it left beside the file is gone
// after the next open (which removes stale saves of the file) and never mistaken for a live one.
TEST(KilledSave, OriginalSurvivesAndTheNextOpenLeavesNoStrayFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.pdf");
    Touch(target, "the original content");
    const QByteArray original = Sha(target);
    const int killAfterMs[] = {0, 1, 3, 8, 15, 30, 60};
    int killedMidway = 0;
    QTemporaryDir childTemp;
    for (int delay : killAfterMs) {
        QProcess child;
        QProcessEnvironment env = WriterChildEnvironment(childTemp);
        env.insert("VOREL_KILLED_SAVE_TARGET", target);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=KilledSave.DISABLED_WriterChild", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray said;
        while (!said.contains("writing") && child.state() == QProcess::Running) {
            child.waitForReadyRead(10000);
            said += child.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("writing")) << delay;
        QThread::msleep(delay);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        if (child.exitStatus() == QProcess::CrashExit) {
            // Killed before the rename: the original; after it: the whole new file. Never a mix.
            const bool replaced = QFileInfo(target).size() == 16 * 1024 * 1024;
            killedMidway += replaced ? 0 : 1;
            if (!replaced) {
                EXPECT_EQ(Sha(target), original) << "killed after " << delay << " ms";
            }
        }
        // The next open of the file removes what the killed save left.
        RemoveStaleWrites(target);
        EXPECT_EQ(Leftovers(dir.path()), QStringList{"doc.pdf"}) << "killed after " << delay << " ms";
        Touch(target, "the original content"); // a save that finished replaced it: start again
    }
    EXPECT_GT(killedMidway, 0) << "no run was killed while it wrote";
}

// A save killed at the first moment its work folder exists (the file in no recent list, its folder
// nowhere the program looks): the next start finds the folder through the save's record and
// removes it; a save still running keeps its folder and its record.
TEST(KilledSave, KilledAtTheFirstMomentOfItsWorkFolderIsGoneAfterTheNextStart)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("anywhere");
    const QString data = dir.filePath("data");
    QDir().mkpath(folder);
    const QString target = folder + "/doc.pdf";
    Touch(target, "the original content");
    const QByteArray original = Sha(target);
    const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString records = SaveRecordFolder();
    ASSERT_TRUE(records.startsWith(data)) << records.toStdString();

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);
    QProcess child;
    QTemporaryDir childTemp;
    QProcessEnvironment env = WriterChildEnvironment(childTemp);
    env.insert("VOREL_KILLED_SAVE_TARGET", target);
    env.insert("VOREL_KILLED_SAVE_WAIT", "1");
    env.insert("VOREL_KILLED_SAVE_DATA", data);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KilledSave.DISABLED_WriterChild", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Killed as soon as the work folder appears.
    bool seen = false;
    alignas(inotify_event) char events[4096];
    while (!seen) {
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the save never made its work folder";
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_ISDIR) && event->len && QByteArray(event->name).startsWith(".~$"))
                seen = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ::close(watch);
    ASSERT_EQ(Leftovers(folder).size(), 2);
    EXPECT_EQ(QDir(records).entryList(QDir::Files).size(), 1);

    // A save running meanwhile keeps its folder; the killed one's goes, with its record.
    const QString other = dir.filePath("other.pdf");
    Touch(other, "other");
    bool running = false;
    const WriteResult r = WriteBesideThenReplace(other, [&](const QString& temp) {
        Touch(temp, "new");
        EXPECT_EQ(RemoveUnfinishedSaves(), 1);
        running = QFileInfo::exists(temp);
        EXPECT_EQ(QDir(records).entryList(QDir::Files).size(), 1); // its own
        return WriteOutcome::Written;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::Written);
    EXPECT_TRUE(running);
    EXPECT_EQ(Leftovers(folder), QStringList{"doc.pdf"});
    EXPECT_EQ(Sha(target), original);
    EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty());
    if (dataBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataBefore);
}

// A work folder whose save is still running is left alone; earlier versions' stray files go.
TEST(KilledSave, RunningSavesAreLeftAloneAndOldStrayFilesGo)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.pdf");
    Touch(target, "keep");
    Touch(dir.filePath(".~$doc.pdf.AbC123"), "old temporary file");
    Touch(dir.filePath(".~$doc.pdf.AbC123.XyZ789"), "old inner file");
    Touch(dir.filePath(".~$doc.pdf.notes"), "not ours: the wrong shape");
    Touch(dir.filePath(".~$other.pdf.AbC123"), "another file's");
    bool sawRunning = false;
    const WriteResult r = WriteBesideThenReplace(target, [&](const QString& temp) {
        Touch(temp, "new");
        // The old stray files went before this save began; its own folder stays while it runs.
        EXPECT_EQ(RemoveStaleWrites(target), 0);
        sawRunning = QFileInfo::exists(temp);
        return WriteOutcome::Written;
    });
    EXPECT_EQ(r.outcome, WriteOutcome::Written);
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(Leftovers(dir.path()), (QStringList{".~$doc.pdf.notes", ".~$other.pdf.AbC123", "doc.pdf"}));
}

// What killed saves left in a folder goes at the next start, for every file of the folder and for
// names cut to fit; a save still running there keeps its folder.
TEST(KilledSave, LeftoversInRecentFoldersGoAtTheNextStart)
{
    QTemporaryDir dir;
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".pdf");
    Touch(dir.filePath("a.pdf"));
    Touch(dir.filePath(longName));
    QStringList left;
    // A save of each, killed: its work folder (with a whole copy in it) stays behind.
    for (const QString& name : {QStringLiteral("a.pdf"), longName}) {
        QString work;
        WriteBesideThenReplace(dir.filePath(name), [&](const QString& temp) {
            work = QFileInfo(temp).absolutePath();
            Touch(temp, "a whole copy");
            return WriteOutcome::Written;
        });
        EXPECT_LE(QFileInfo(work).fileName().toUtf8().size(), 255);
        ASSERT_TRUE(QDir().mkpath(work)); // as if the process died before cleaning up
        Touch(work + "/document.pdf", "a whole copy");
        left << QFileInfo(work).fileName();
    }
    ASSERT_EQ(Leftovers(dir.path()).size(), 4);
    bool running = false;
    WriteBesideThenReplace(dir.filePath("a.pdf"), [&](const QString& temp) {
        Touch(temp, "new");
        // The next start, while this save runs: the killed ones go, this one stays.
        EXPECT_EQ(RemoveStaleWritesIn({dir.path(), dir.path() + "/"}), 1); // a.pdf's went when this save began
        running = QFileInfo::exists(temp);
        const QStringList during = Leftovers(dir.path());
        EXPECT_EQ(during.size(), 3) << during.join(", ").toStdString();
        return WriteOutcome::Written;
    });
    EXPECT_TRUE(running);
    EXPECT_EQ(Leftovers(dir.path()), (QStringList{"a.pdf", longName}));
}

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

// The digest of what a document read: the whole file when it is opened, whatever its size, so a
// later change of its time or its bytes leaves the digest of what was read.
namespace {

// Overwrites the bytes in place and puts the time back: only the content tells.
void RewriteKeepingStamp(const QString& path)
{
    const FileStamp before = FileStamp::Of(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(QByteArray(before.size, 'y')), before.size);
    f.close();
    const struct timespec back[2] = {{before.modifiedNs / 1000000000LL, before.modifiedNs % 1000000000LL},
                                     {before.modifiedNs / 1000000000LL, before.modifiedNs % 1000000000LL}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), back, 0), 0);
    ASSERT_TRUE(before.Unchanged(FileStamp::Of(path)));
}

void TouchTime(const QString& path) { ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), nullptr), 0); }

TEST(FileDigest, TheWholeFileIsReadWhenItIsOpenedWhateverItsSize)
{
    struct Case {
        const char* name;
        qint64 size;
        std::function<void(const QString&)> afterOpen;
    } cases[] = {
        {"small, unchanged", 100 << 10, nullptr},
        {"small, touched after the open", 100 << 10, TouchTime},
        {"small, rewritten after the open", 100 << 10, RewriteKeepingStamp},
        {"large, unchanged", 3 << 20, nullptr},
        {"large, touched after the open", 3 << 20, TouchTime},
        {"large, rewritten after the open", 3 << 20, RewriteKeepingStamp},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::number(n++));
        Touch(path, QByteArray(c.size, 'x'));
        const QByteArray opened = Xxh128(path);
        const QByteArray digest = DigestOfStampedFile(path, FileStamp::Of(path));
        if (c.afterOpen)
            c.afterOpen(path);
        EXPECT_EQ(digest, opened);
    }
    // A stamp the file no longer has: the bytes read are not the ones it stood for.
    const QString path = dir.filePath("changed");
    Touch(path, QByteArray(3 << 20, 'x'));
    const FileStamp old = FileStamp::Of(path);
    const struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), later), 0);
    EXPECT_TRUE(DigestOfStampedFile(path, old).isEmpty());
    EXPECT_TRUE(DigestOfStampedFile(dir.filePath("missing"), FileStamp::Of(dir.filePath("missing"))).isEmpty());
}

// The digest taken at the open and the one taken again before a save are the file's XXH3-128 as
// an independent tool computes it, on both sides of the size read at once and at the edges of the
// reading's blocks.
TEST(FileDigest, IsTheFilesXxh128WhateverItsSize)
{
    QTemporaryDir dir;
    for (const qint64 size :
         {qint64(0), qint64(1), (qint64(1) << 20) - 1, qint64(1) << 20, (qint64(1) << 20) + 1, (qint64(5) << 20) + 7}) {
        SCOPED_TRACE(size);
        QByteArray content(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            content[i] = char((i * 2654435761u) >> 13);
        const QString path = dir.filePath(QString::number(size));
        Touch(path, content);
        const QByteArray expected = Xxh128(path);
        ASSERT_EQ(expected.size(), 16);
        CFileDigest opened;
        opened.Start(path, FileStamp::Of(path));
        EXPECT_EQ(opened.Result(), expected);
        EXPECT_EQ(DigestOfFile(path, size), expected);
    }
}

} // namespace
