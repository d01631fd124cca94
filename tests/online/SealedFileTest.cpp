// The sealed, owner-only file the account session falls back to when no keyring answers.
#include "online/SealedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace online;

TEST(SealedFile, OpensOnlyUnderItsKeyAndUnaltered)
{
    const QByteArray key = NewSessionKey();
    ASSERT_EQ(key.size(), kSessionKeyBytes);
    EXPECT_NE(NewSessionKey(), key);
    const QByteArray plain = R"({"accessToken":"T1","refreshToken":"R1"})";
    const QByteArray sealed = SealBytes(key, plain);
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_EQ(sealed.indexOf("T1"), -1);
    EXPECT_NE(SealBytes(key, plain), sealed); // a fresh nonce every time

    QByteArray out;
    ASSERT_TRUE(OpenSealedBytes(key, sealed, out));
    EXPECT_EQ(out, plain);
    // Every flipped byte, nonce, text and tag alike, is caught.
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray flipped = sealed;
        flipped[i] = char(flipped[i] ^ 0x01);
        EXPECT_FALSE(OpenSealedBytes(key, flipped, out)) << "byte " << i;
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_FALSE(OpenSealedBytes(NewSessionKey(), sealed, out));
    EXPECT_FALSE(OpenSealedBytes(key, sealed.left(sealed.size() - 1), out));
    EXPECT_FALSE(OpenSealedBytes(key, QByteArray(), out));
    EXPECT_FALSE(OpenSealedBytes(key.left(16), sealed, out));
    EXPECT_TRUE(SealBytes(key.left(16), plain).isEmpty());
}

TEST(SealedFile, WrittenOwnerOnlyAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("license");
    ASSERT_TRUE(WriteOwnerOnlyFile(path, "first"));
    ASSERT_TRUE(WriteOwnerOnlyFile(path, "second"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QByteArray bytes;
    ASSERT_TRUE(ReadOwnerOnlyFile(path, bytes));
    EXPECT_EQ(bytes, "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"license"});

    // A file others may read, a link, a folder or nothing at all is not taken.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_FALSE(ReadOwnerOnlyFile(path, bytes));
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path, dir.filePath("link")));
    EXPECT_FALSE(ReadOwnerOnlyFile(dir.filePath("link"), bytes));
    EXPECT_FALSE(ReadOwnerOnlyFile(dir.path(), bytes));
    EXPECT_FALSE(ReadOwnerOnlyFile(dir.filePath("missing"), bytes));
    // A folder that cannot be written leaves the old file as it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString locked = dir.filePath("locked/license");
    ASSERT_TRUE(WriteOwnerOnlyFile(locked, "kept"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0500), 0);
    if (::access(QFile::encodeName(dir.filePath("locked")).constData(), W_OK) != 0) { // not as root
        EXPECT_FALSE(WriteOwnerOnlyFile(locked, "lost"));
        ASSERT_TRUE(ReadOwnerOnlyFile(locked, bytes));
        EXPECT_EQ(bytes, "kept");
    }
    ::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0700);
}
