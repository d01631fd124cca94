// The settings store: typed values, sections as paths, floats as "%4f" text.
#include "app/RegProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// A profile of its own per test, so tests never see each other's values.
CRegProfile Fresh() { return CRegProfile("VorelPDFTest", QUuid::createUuid().toString(QUuid::WithoutBraces)); }

TEST(RegProfile, IntsAndTextsKeepTheirTypes)
{
    // The first checks depend on the store being empty, and the read has to come before the write
    // to show that reading adds no subkey.
    CRegProfile p = Fresh();
    EXPECT_EQ(p.GetInt("Startup\\Record", "StartupTimes", 0), 0);
    EXPECT_EQ(p.GetSubKeyCount("Startup"), 0) << "reading creates nothing";
    EXPECT_TRUE(p.SetInt("Startup\\Record", "StartupTimes", 41));
    EXPECT_EQ(p.GetSubKeyCount("Startup"), 1) << "writing creates every missing level";
    EXPECT_EQ(p.GetSubKeyName("Startup", 0), QString("Record"));
    EXPECT_EQ(p.GetInt("Startup\\Record", "StartupTimes", 0), 41);

    // A value of the other type reads as the default, never as garbage.
    EXPECT_TRUE(p.SetString("CmnSettings\\Lan", "lang_id", "12"));
    // The stored text "12" would convert cleanly to a number, yet the type decides and the default
    // -5 comes back.
    EXPECT_EQ(p.GetInt("CmnSettings\\Lan", "lang_id", -5), -5);
    EXPECT_EQ(p.GetString("CmnSettings\\Lan", "lang_id", ""), QString("12"));
    EXPECT_EQ(p.GetString("Startup\\Record", "StartupTimes", "def"), QString("def"));
    EXPECT_TRUE(p.SetInt("Neg", "v", -7));
    EXPECT_EQ(p.GetInt("Neg", "v", 0), -7);

    // A null text deletes; an empty one is a value.
    EXPECT_TRUE(p.SetString("CmnSettings\\Lan", "lang_id", QString()));
    EXPECT_EQ(p.GetString("CmnSettings\\Lan", "lang_id", "gone"), QString("gone"));
    EXPECT_TRUE(p.SetString("CmnSettings\\Lan", "empty", QString("")));
    EXPECT_EQ(p.GetString("CmnSettings\\Lan", "empty", "x"), QString(""));
    p.DeleteValue("CmnSettings\\Lan", "empty");
    EXPECT_EQ(p.GetString("CmnSettings\\Lan", "empty", "x"), QString("x"));

    // The length is passed explicitly because the data starts with a zero byte, at which a plain C
    // string would end.
    EXPECT_TRUE(p.SetBinary("Bin", "b", QByteArray("\x00\x01\xff", 3)));
    EXPECT_EQ(p.GetBinary("Bin", "b"), QByteArray("\x00\x01\xff", 3));
}

TEST(RegProfile, ValuesPersistAcrossObjectsAndSectionsDeleteWithTheirChildren)
{
    // Both objects below share this one profile name; Fresh() would give the second one a store of
    // its own.
    const QString profile = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner scope destroys the writer before the second object is built, so the values
        // checked afterwards must come from the store.
        CRegProfile p("VorelPDFTest", profile);
        for (int i = 1; i <= 3; ++i)
            p.SetString(QString("History\\%1").arg(i), "FilePath", QString("/f%1.pdf").arg(i));
        p.SetInt("Other", "keep", 1);
    }
    CRegProfile p("VorelPDFTest", profile);
    EXPECT_EQ(p.GetSubKeyCount("History"), 3);
    EXPECT_EQ(p.GetString("History\\2", "FilePath", ""), QString("/f2.pdf"));
    p.DeleteSection("History");
    EXPECT_EQ(p.GetSubKeyCount("History"), 0);
    EXPECT_EQ(p.GetString("History\\2", "FilePath", "none"), QString("none"));
    // Deleting History has to leave its sibling section alone.
    EXPECT_EQ(p.GetInt("Other", "keep", 0), 1);
    // An index past the last subkey gives an empty name.
    EXPECT_TRUE(p.GetSubKeyName("History", 5).isEmpty());
}

TEST(RegProfile, FloatsAreStoredAsTextAndMalformedOnesFallBack)
{
    CRegProfile p = Fresh();
    struct Case {
        double value;
        const char* text;
    };
    // The four values are exact in binary and need no more than six decimals, so the text loses
    // nothing and reads back as the same double. A value with more decimals would be rounded on
    // the way.
    for (const Case& c :
         {Case{1.5, "1.500000"}, Case{1.0, "1.000000"}, Case{-0.25, "-0.250000"}, Case{100, "100.000000"}}) {
        EXPECT_EQ(CRegProfile::FormatFloat(c.value), QString(c.text));
        p.SetFloat("History\\1", "Scale", c.value);
        EXPECT_EQ(p.GetString("History\\1", "Scale", ""), QString(c.text));
        EXPECT_DOUBLE_EQ(p.GetFloat("History\\1", "Scale", 0), c.value);
    }
    // Text that is not wholly a finite number yields the default: "1.5x" is refused for its tail
    // instead of being read as 1.5, and "nan" and "inf" are refused as well. The same key is
    // overwritten in each round.
    for (const char* bad : {"", "abc", "1.5x", "nan", "inf"}) {
        p.SetString("History\\1", "PosX", bad);
        EXPECT_DOUBLE_EQ(p.GetFloat("History\\1", "PosX", 7.0), 7.0) << bad;
    }
    p.SetInt("History\\1", "PosY", 3);
    EXPECT_DOUBLE_EQ(p.GetFloat("History\\1", "PosY", 9.0), 9.0) << "an integer value is not a float text";
}

// A store that cannot be read is set aside under a dated name, a fresh one takes its place and
// the next write reports what happened to it.
TEST(RegProfile, UnreadableStoreIsSetAsideAndAFreshOneIsWritten)
{
    // The setAside field says whether a renamed copy is expected. An empty file holds nothing
    // worth keeping, so it simply counts as a store without values, while an array is refused
    // because the store must be a JSON object.
    const struct {
        const char* name;
        QByteArray content;
        bool setAside;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"truncated", QByteArray("{ \"A/x\": 1, \"B/y\": \"te"), true},
        {"binary", QByteArray("\x00\x01\xff\xfe%PDF\x00garbage", 18), true},
        {"not an object", QByteArray("[1, 2, 3]"), true},
    };
    for (const auto& c : cases) {
        CRegProfile p = Fresh();
        // This first write makes the store file exist, and its value 1 is what must no longer be
        // found once the content is replaced.
        ASSERT_TRUE(p.SetInt("A", "x", 1));
        const QString file = p.GetStoreLocation();
        {
            // The block closes the file, which flushes the damaged content to disk before the next
            // object reads it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        // The store file is named after its profile, so the base name is enough to open the same
        // store again.
        const QString profile = QFileInfo(file).completeBaseName();
        CRegProfile again("VorelPDFTest", profile);
        // Neither the old 1 nor a value rescued from the damaged text may appear. The truncated
        // row still has a complete "A/x" entry, but the store is rejected as a whole and the
        // default 99 is returned.
        EXPECT_EQ(again.GetInt("A", "x", 99), 99) << c.name;
        EXPECT_TRUE(again.SetInt("B", "y", 7)) << c.name << ": the write to the fresh store succeeds";
        // A third object reads the value from disk, which the memory of the one that wrote it
        // could not prove.
        CRegProfile reread("VorelPDFTest", profile);
        EXPECT_EQ(reread.GetInt("B", "y", 0), 7) << c.name;

        const QStringList aside =
            QFileInfo(file).dir().entryList({QFileInfo(file).fileName() + ".unreadable-*"}, QDir::Files);
        // Has to stop the test on a mismatch, since aside[0] is read next.
        ASSERT_EQ(aside.size(), c.setAside ? 1 : 0) << c.name;
        if (c.setAside) {
            QFile kept(QFileInfo(file).dir().filePath(aside[0]));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.content) << c.name << ": the unreadable store is kept as it was";
            kept.remove();
        }
        QFile::remove(file);
    }
}

TEST(RegProfile, StoreThatIsADirectoryReportsWritesAsFailed)
{
    CRegProfile p = Fresh();
    const QString file = p.GetStoreLocation();
    // Qt takes an empty directory path as the current directory, so going on with an empty
    // location would let removeRecursively at the end work on the wrong folder.
    ASSERT_FALSE(file.isEmpty());
    // Nothing has been written through p yet, so the path is still free and a directory can take
    // the place of the file.
    ASSERT_TRUE(QDir().mkpath(file));
    CRegProfile again("VorelPDFTest", QFileInfo(file).completeBaseName());
    EXPECT_FALSE(again.SetInt("A", "x", 1));
    // The refused value must not linger in memory either: the default 5 is returned, not 1.
    EXPECT_EQ(again.GetInt("A", "x", 5), 5);
    EXPECT_TRUE(QFileInfo(file).isDir()) << "a folder is never moved or replaced";
    QDir(file).removeRecursively();
}

TEST(RegProfile, DeferredWritesReachTheStoreTogetherAtFlush)
{
    const QString profile = QUuid::createUuid().toString(QUuid::WithoutBraces);
    CRegProfile writer("VorelPDFTest", profile);
    // Written before deferring starts, so the file already exists when the test opens it to look
    // for the held-back values.
    writer.SetInt("Other", "keep", 1);
    const QString file = writer.GetStoreLocation();
    writer.DeferWrites();
    // In deferred mode success means only that the value was accepted; whether it reaches the disk
    // is answered by Flush.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(writer.SetString(QString("History\\%1").arg(i), "FilePath", QString("/f%1.pdf").arg(i)));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("/f2.pdf")) << "written before Flush";
    stored.close();
    EXPECT_TRUE(writer.Flush());
    // A separate object sees only what is on disk, so it shows that Flush wrote the three records
    // and kept the earlier value.
    CRegProfile reader("VorelPDFTest", profile);
    EXPECT_EQ(reader.GetSubKeyCount("History"), 3);
    EXPECT_EQ(reader.GetString("History\\3", "FilePath", ""), QString("/f3.pdf"));
    EXPECT_EQ(reader.GetInt("Other", "keep", 0), 1);

    // Flush tells the truth about a store that cannot be written.
    QFile::remove(file);
    // The file was removed first because a directory cannot be created over it. With the directory
    // in place the store cannot be written.
    ASSERT_TRUE(QDir().mkpath(file));
    CRegProfile blocked("VorelPDFTest", profile);
    blocked.DeferWrites();
    blocked.SetInt("A", "x", 1);
    EXPECT_FALSE(blocked.Flush());
    QDir(file).removeRecursively();
}

// A batch writes its values out when it ends, and a batch inside another leaves that to the outer
// one: a renumbering of many records replaces the file once.
TEST(RegProfile, BatchesWriteOnceAtTheOutermostEnd)
{
    const QString profile = QUuid::createUuid().toString(QUuid::WithoutBraces);
    CRegProfile writer("VorelPDFTest", profile);
    writer.SetInt("Other", "keep", 1);
    const QString file = writer.GetStoreLocation();
    // Opens the file anew on each call, as a write may have put another file in its place. It also
    // returns false when the file cannot be opened, so the negative check below gains its weight
    // from the positive ones after the batch.
    const auto onDisk = [&file](const char* text) {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) && stored.readAll().contains(text);
    };
    {
        // The braces set when each batch ends: the destructor of inner runs first and must leave
        // writing deferred, then the destructor of outer writes both records.
        CRegProfileBatch outer(writer);
        writer.SetString("Recent\\1", "File", "/outer.pdf");
        {
            CRegProfileBatch inner(writer);
            writer.SetString("Recent\\2", "File", "/inner.pdf");
        }
        EXPECT_TRUE(writer.IsDeferred()) << "the inner batch ended the outer one";
        EXPECT_FALSE(onDisk("/inner.pdf")) << "written before the outer batch ended";
        EXPECT_EQ(writer.GetString("Recent\\2", "File", ""), QString("/inner.pdf")) << "the writer sees its values";
    }
    EXPECT_FALSE(writer.IsDeferred());
    EXPECT_TRUE(onDisk("/outer.pdf"));
    EXPECT_TRUE(onDisk("/inner.pdf"));
    CRegProfile reader("VorelPDFTest", profile);
    EXPECT_EQ(reader.GetSubKeyCount("Recent"), 2);
    EXPECT_EQ(reader.GetInt("Other", "keep", 0), 1);
    QFile::remove(file);
}

TEST(RegProfile, WritingTheValueAlreadyStoredLeavesTheFileAlone)
{
    CRegProfile p = Fresh();
    ASSERT_TRUE(p.SetInt("Nav", "Width", 200));
    ASSERT_TRUE(p.SetString("Nav", "Name", "a"));
    ASSERT_TRUE(p.SetBinary("Nav", "Bytes", QByteArray("\x01\x02", 2)));
    const QByteArray file = QFile::encodeName(p.GetStoreLocation());
    // A write replaces the store with a new file, so a changed inode number reveals one even when
    // the content would look the same. 0 stands for a failed stat.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    ASSERT_NE(before, ino_t(0));
    struct Case {
        const char* what;
        std::function<BOOL()> write;
        bool replaces;
    };
    // The order of the rows matters. The unchanged writes come first, while Width is still the
    // integer 200; the fourth row then turns it into the text "200", which counts as a change
    // because the type differs although the digits agree.
    const Case cases[] = {
        {"same int", [&] { return p.SetInt("Nav", "Width", 200); }, false},
        {"same text", [&] { return p.SetString("Nav", "Name", "a"); }, false},
        {"same bytes", [&] { return p.SetBinary("Nav", "Bytes", QByteArray("\x01\x02", 2)); }, false},
        {"text where an int is", [&] { return p.SetString("Nav", "Width", "200"); }, true},
        {"another int", [&] { return p.SetInt("Nav", "Other", 200); }, true},
    };
    ino_t last = before;
    for (const Case& c : cases) {
        EXPECT_TRUE(c.write()) << c.what;
        EXPECT_EQ(inode() != last, c.replaces) << c.what;
        // Moves the reference on after each row, so a replacement is charged only to the row that
        // caused it.
        last = inode();
    }
    // Reads through a new object to confirm that the change of type reached the file.
    EXPECT_EQ(CRegProfile("VorelPDFTest", QFileInfo(QFile::decodeName(file)).completeBaseName())
                  .GetString("Nav", "Width", ""),
              QString("200"));
}

TEST(RegProfile, WithoutNamesNothingIsWritten)
{
    CRegProfile unnamed("", "");
    // The expected refusal holds only while the application has no organization name of its own,
    // so with one set the test is skipped instead of failing.
    if (QCoreApplication::organizationName().isEmpty()) {
        EXPECT_FALSE(unnamed.SetInt("A", "x", 1));
        EXPECT_EQ(unnamed.GetInt("A", "x", 5), 5);
    } else {
        GTEST_SKIP() << "this test program names the application";
    }
}

} // namespace
