// The records of work that leaves files behind: what a process that died left goes at the next
// clean-up, and nothing else does (running work, a link's target, a record others may change).
#include "platform/WriteRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
}

// Runs `work` in a child process that ends without cleaning up, as a killed one does.
void InAProcessThatDies(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(0); // no destructor runs: the records and temporaries stay, unlocked
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
}

// A folder of the test and a record folder in it.
class WriteRecords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(records)); }
    QTemporaryDir dir;
    const QString records = dir.filePath("records");
};

TEST_F(WriteRecords, WhatDeadWorkLeftGoesAndNothingElse)
{
    const QString outside = dir.filePath("outside.pdf");
    Touch(outside);
    const QString link = dir.filePath(".link");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString folder = dir.filePath(".folder");
    QDir().mkpath(folder + "/inner");
    Touch(folder + "/inner/a.pdf");
    const QString file = dir.filePath(".file.tmp");
    Touch(file);

    // Dead work naming a file, a folder with content, a link and a path that is gone.
    InAProcessThatDies([&] {
        auto* record = new WriteRecord(records); // never destroyed
        for (const QString& path : {file, folder, link, dir.filePath(".gone")})
            record->NameTemporary(path);
    });
    // Dead work whose record others may change: not trusted.
    const QString kept = dir.filePath(".kept.tmp");
    Touch(kept);
    InAProcessThatDies([&] { (new WriteRecord(records))->NameTemporary(kept); });
    QStringList recordFiles = QDir(records).entryList(QDir::Files);
    ASSERT_EQ(recordFiles.size(), 2);
    // The later record is the one to open up: find it by what it names.
    QString foreign;
    for (const QString& name : recordFiles) {
        QFile r(QDir(records).filePath(name));
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        if (r.readAll().contains(QFile::encodeName(kept).toBase64()))
            foreign = r.fileName();
    }
    ASSERT_FALSE(foreign.isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0666), 0);

    // Running work: its record is locked, its temporaries stay.
    RecordedTempFile running;
    ASSERT_TRUE(running.Create(dir.path(), ".running-", ".tmp"));
    RecordedTempFolder runningFolder(dir.path(), ".running-");
    ASSERT_TRUE(runningFolder.isValid());

    EXPECT_EQ(RemoveAbandonedWork(records, {}), 2); // the file and the folder
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(QDir(records).entryList(QDir::Files), QStringList{QFileInfo(foreign).fileName()});
    // The running work's own, in the program's record folder, are untouched by a clean-up there.
    EXPECT_EQ(RemoveAbandonedWork(QString(), {}), 0);
    EXPECT_TRUE(QFileInfo::exists(running.fileName()));
    EXPECT_TRUE(QFileInfo(runningFolder.path()).isDir());

    // Renamed into place, a temporary is forgotten: a later clean-up never removes the new file.
    const QString target = dir.filePath("target.pdf");
    ASSERT_TRUE(running.RenameOver(target));
    EXPECT_EQ(RemoveAbandonedWork(QString(), {}), 0);
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Saved files' lines are handed to the caller (the saves' work folders are found by their shape
// beside the file); temporaries of the same record are removed here.
TEST_F(WriteRecords, SavedFilesGoToTheCaller)
{
    const QString temp = dir.filePath(".t.tmp");
    Touch(temp);
    InAProcessThatDies([&] {
        auto* record = new WriteRecord(records);
        record->NameSavedFile(dir.filePath("doc.pdf"));
        record->NameTemporary(temp);
    });
    QStringList asked;
    EXPECT_EQ(RemoveAbandonedWork(records,
                                  [&](const QString& saved) {
                                      asked << saved;
                                      return 3;
                                  }),
              4);
    EXPECT_EQ(asked, QStringList{dir.filePath("doc.pdf")});
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty());
}

} // namespace
