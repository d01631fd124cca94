// The file records: the order rules of each section, hand-edited sections, group names as keys.
#include "home/FileRecordStore.h"
#include "app/RegProfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// The tests share this key and differ in the profile, a fresh UUID each time, so the records of
// one test never mix with those of another.
const QString kKey = QStringLiteral("VorelPDFTest");

// A section as "number:field=value;..." lines, sub-keys in the store's order, values sorted by
// name; a Stick shows as "Stick#n" so that an integer never passes for a text.
QStringList Dump(CRegProfile& p, const QString& section)
{
    QStringList out;
    for (int i = 0; i < p.GetSubKeyCount(section); ++i) {
        const QString sub = p.GetSubKeyName(section, i);
        // Sections and sub-keys are joined with a backslash, so record 1 of RecentFiles is read
        // from "RecentFiles\1".
        const QString key = section + "\\" + sub;
        QStringList fields;
        // The loop has no count to go by: it ends at the first empty value name, which marks the
        // end of the key's values.
        for (int v = 0;; ++v) {
            const QString name = p.GetKeyValueName(key, v);
            if (name.isEmpty())
                break;
            // The fallback -99 appears in no expected list, so a Stick that does not read as an
            // integer fails the comparison instead of passing for a real number.
            if (name == "Stick")
                fields << QString("Stick#%1").arg(p.GetInt(key, name, -99));
            else
                fields << name + "=" + p.GetString(key, name, "<not text>");
        }
        // A sub-key without values of its own still gives a line, its name and a bare colon. The
        // expected "Keep:" below depends on that.
        out << sub + ":" + fields.join(";");
    }
    return out;
}

// One row of the table: steps runs on an empty store, then section is dumped and must equal
// expected line for line, so both the order and the numbering of the records count.
struct RecordCase {
    const char* name;
    std::function<void(CFileRecordStore&)> steps;
    QString section;
    QStringList expected;
};

// Cases print by name: the listing of tests stays the same from build to build.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class FileRecordRules : public ::testing::TestWithParam<RecordCase> {};

// The steps go through the store, but the result is read back with a separate CRegProfile on the
// same key and profile. What is compared is therefore the stored section and not something the
// store object remembers.
TEST_P(FileRecordRules, LeaveTheSectionAsExpected)
{
    const QString profile = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner scope ends the store before the profile is opened for reading.
        CFileRecordStore store(kKey, profile);
        GetParam().steps(store);
    }
    CRegProfile p(kKey, profile);
    EXPECT_EQ(Dump(p, GetParam().section), GetParam().expected);
    // The check above is an EXPECT, not an ASSERT, so a failed comparison still reaches this line
    // and leaves no file behind.
    QFile::remove(p.GetStoreLocation());
}

// Leaves the list as c, b, a, because each new path goes to the front. Only /b.pdf has Stick 1,
// which shows whether a Stick travels with its record.
void Recent3(CFileRecordStore& s)
{
    s.AddRecentFile("/a.pdf", 0);
    s.AddRecentFile("/b.pdf", 1);
    s.AddRecentFile("/c.pdf", 0);
}

const RecordCase kRecordCases[] = {
    {"AddToEmptyCreatesOne",
     [](CFileRecordStore& s) { s.AddRecentFile("/a.pdf", 0); },
     "RecentFiles",
     {"1:File=/a.pdf;Stick#0"}},
    {"NewestFirst",
     Recent3,
     "RecentFiles",
     {"1:File=/c.pdf;Stick#0", "2:File=/b.pdf;Stick#1", "3:File=/a.pdf;Stick#0"}},
    {"ListedPathKeepsPlaceAndStick",
     [](CFileRecordStore& s) {
         // /b.pdf is already listed with Stick 1, so adding it again with 0 changes neither its
         // place nor its Stick.
         Recent3(s);
         s.AddRecentFile("/b.pdf", 0);
     },
     "RecentFiles",
     {"1:File=/c.pdf;Stick#0", "2:File=/b.pdf;Stick#1", "3:File=/a.pdf;Stick#0"}},
    {"CaseDiffersIsAnotherFile",
     [](CFileRecordStore& s) {
         // Paths are compared as plain text: neither the letter case nor a doubled slash is evened
         // out, so these are three records.
         s.AddRecentFile("/A.pdf", 0);
         s.AddRecentFile("/a.pdf", 0);
         s.AddRecentFile("//a.pdf", 0);
     },
     "RecentFiles",
     {"1:File=//a.pdf;Stick#0", "2:File=/a.pdf;Stick#0", "3:File=/A.pdf;Stick#0"}},
    {"RemoveFirstOfThree",
     [](CFileRecordStore& s) {
         Recent3(s);
         // Indexes count from 0 while the stored numbers count from 1: index 0 is record "1", here
         // /c.pdf. The two records behind it move up one number.
         s.RemoveRecentFileAt(0);
     },
     "RecentFiles",
     {"1:File=/b.pdf;Stick#1", "2:File=/a.pdf;Stick#0"}},
    {"RemoveLastByPath",
     [](CFileRecordStore& s) {
         Recent3(s);
         s.RemoveRecentFile("/a.pdf");
         // An unlisted path, an index past the end and a negative index must each leave the list
         // alone.
         s.RemoveRecentFile("/missing.pdf");
         s.RemoveRecentFileAt(7);
         s.RemoveRecentFileAt(-1);
     },
     "RecentFiles",
     {"1:File=/c.pdf;Stick#0", "2:File=/b.pdf;Stick#1"}},
    {"MoveToTopAndSwap",
     [](CFileRecordStore& s) {
         Recent3(s);
         s.MoveRecentToTop(2);        // a c b
         s.SwapRecentWithPrevious(2); // a b c
         // The first record has no previous one to swap with and is already on top, so this call
         // and the next change nothing.
         s.SwapRecentWithPrevious(0);
         s.MoveRecentToTop(0);
     },
     "RecentFiles",
     {"1:File=/a.pdf;Stick#0", "2:File=/b.pdf;Stick#1", "3:File=/c.pdf;Stick#0"}},
    {"RenameKeepsOrKeepsStick",
     [](CFileRecordStore& s) {
         Recent3(s);
         // A stick of -1 keeps the stored value, here 1, while another number such as 5 replaces
         // it. Renaming a path that is not listed adds no record.
         s.RenameRecentFile("/b.pdf", "/b2.pdf", -1);
         s.RenameRecentFile("/a.pdf", "/a2.pdf", 5);
         s.RenameRecentFile("/none.pdf", "/x.pdf", 5);
     },
     "RecentFiles",
     {"1:File=/c.pdf;Stick#0", "2:File=/b2.pdf;Stick#1", "3:File=/a2.pdf;Stick#5"}},
    {"ClearRecent",
     [](CFileRecordStore& s) {
         Recent3(s);
         s.ClearRecentFiles();
     },
     "RecentFiles",
     {}},
    {"StarsNewestFirstDuplicatesAllowed",
     [](CFileRecordStore& s) {
         // Empty texts are not stored: this record has a File value and nothing else. The same
         // path added again below becomes a second record, unlike in the recent list.
         s.AddStarFile("/s.pdf", "", "", "");
         s.AddStarFile("cloud.pdf", "id7", "03/07", "1.00 KB");
         s.AddStarFile("/s.pdf", "", "", "");
     },
     "StarFile",
     {"1:File=/s.pdf", "2:FID=id7;File=cloud.pdf;modDate=03/07;size=1.00 KB", "3:File=/s.pdf"}},
    {"EmptyModDateLeavesNoValueWhenMoved",
     [](CFileRecordStore& s) {
         // Each record lacks a value that the other has. When c1 moves into number 1, the modDate
         // 01/02 that c2 had there must go, and the same holds while /x.pdf pushes both down and
         // lets them up again.
         s.AddStarFile("c1", "id1", "", "2 KB");
         s.AddStarFile("c2", "id2", "01/02", "");
         s.MoveStarToTop(1); // c1 c2
         s.AddStarFile("/x.pdf", "", "", "");
         s.RemoveStarFile("/x.pdf");
     },
     "StarFile",
     {"1:FID=id1;File=c1;size=2 KB", "2:FID=id2;File=c2;modDate=01/02"}},
    {"RemoveStarByFidRenumbers",
     [](CFileRecordStore& s) {
         // Added in reverse, so the list reads id1, id2, id3. Removing the middle one turns number
         // 3 into 2, and an unknown id removes nothing.
         s.AddStarFile("c3", "id3", "", "");
         s.AddStarFile("c2", "id2", "", "");
         s.AddStarFile("c1", "id1", "", "");
         s.RemoveStarFileByFid("id2");
         s.RemoveStarFileByFid("nope");
     },
     "StarFile",
     {"1:FID=id1;File=c1", "2:FID=id3;File=c3"}},
    {"UpdateStarFindsByIdAfterFileChanged",
     [](CFileRecordStore& s) {
         s.AddStarFile("remote name.pdf", "id9", "01/01", "3 KB");
         s.AddStarFile("/local.pdf", "", "", "");
         // No record has the path /elsewhere.pdf. The id alone finds record 2, and its path, date
         // and size are all replaced.
         s.UpdateStarFile("/elsewhere.pdf", "/dl/remote.pdf", "id9", "02/02", "4 KB");
         // An id given never matches a record by File when the record has an id of its own.
         s.UpdateStarFile("/dl/remote.pdf", "/wrong.pdf", "other", "", "");
         // Without an id the File finds it.
         s.UpdateStarFile("/local.pdf", "/local2.pdf", "", "", "");
     },
     "StarFile",
     {"1:File=/local2.pdf", "2:FID=id9;File=/dl/remote.pdf;modDate=02/02;size=4 KB"}},
    {"CloudKnownIdRewritesPath",
     [](CFileRecordStore& s) {
         s.AddCloudFile("/c/one.pdf", "id1");
         s.AddCloudFile("/c/two.pdf", "id2");
         // id1 is known, so its record keeps number 1 and only the path changes. New cloud records
         // go to the end, not to the front.
         s.AddCloudFile("/c/one-new.pdf", "id1");
     },
     "CloudFile",
     {"1:FID=id1;File=/c/one-new.pdf", "2:FID=id2;File=/c/two.pdf"}},
    {"ClassicFilesAppendAndRenumber",
     [](CFileRecordStore& s) {
         // Files of a group are appended, so they keep the order in which they were added, and a
         // removal closes the gap in the numbers.
         s.AddClassicFile("Work", "/1.pdf");
         s.AddClassicFile("Work", "/2.pdf");
         s.AddClassicFile("Work", "/3.pdf");
         s.RemoveClassicFile("Work", "/1.pdf");
         s.RemoveClassicFile("Work", "/none.pdf");
     },
     "ClassicMgr\\Work",
     {"1:File=/2.pdf", "2:File=/3.pdf"}},
    {"EmptyGroupNameIsRefused",
     [](CFileRecordStore& s) {
         // Adding a file is enough to create its group. The group key then holds only the numbered
         // sub-key and no value, hence "Keep:" in the dump.
         s.AddClassicFile("Keep", "/k.pdf");
         s.AddClassicGroup("");
         s.AddClassicFile("", "/x.pdf");
         s.DeleteClassicGroup(""); // must not take the other groups along
     },
     "ClassicMgr",
     {"Keep:"}},
};

// GoogleTest appends these names to the test names, so a new row needs a unique name made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, FileRecordRules, ::testing::ValuesIn(kRecordCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

class FileRecordStoreTest : public ::testing::Test {
protected:
    void TearDown() override { QFile::remove(CRegProfile(kKey, m_profile).GetStoreLocation()); }
    // GoogleTest builds a new fixture object for each test, so each one gets its own profile, and
    // TearDown finds the stored file again by the same name.
    QString m_profile = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(FileRecordStoreTest, LookupsAndReadsOfAbsentValues)
{
    CFileRecordStore s(kKey, m_profile);
    // Starts as "x" to show that reading an absent record overwrites the path with an empty text
    // instead of leaving it as it was.
    QString path = "x";
    int stick = 0;
    s.GetRecentFile(0, path, stick);
    EXPECT_EQ(path, "");
    EXPECT_EQ(stick, 1) << "an absent Stick reads as 1";
    EXPECT_FALSE(s.IsStarredById(""));
    s.AddStarFile("cloud", "id1", "", "");
    EXPECT_FALSE(s.IsStarredById(""));
    EXPECT_TRUE(s.IsStarredById("id1"));
    s.AddStarFile("/local.pdf", "", "", "");
    EXPECT_TRUE(s.IsStarredById("")) << "a record without FID matches the empty id";
    EXPECT_TRUE(s.IsStarred("/local.pdf"));
    EXPECT_FALSE(s.IsStarred("/LOCAL.pdf"));

    // The record is kept although its path is empty: it counts in the total below, but it is no
    // local copy.
    s.AddCloudFile("", "idEmpty");
    s.AddCloudFile("/c.pdf", "idFull");
    EXPECT_FALSE(s.HasLocalCloudCopy("idEmpty"));
    EXPECT_TRUE(s.HasLocalCloudCopy("idFull"));
    EXPECT_FALSE(s.HasLocalCloudCopy("other"));
    EXPECT_EQ(s.GetCloudFileLocalPath("idFull"), "/c.pdf");
    EXPECT_TRUE(s.IsCloudFile("/c.pdf"));
    EXPECT_EQ(s.GetCloudFileCount(), 2);
}

// Names that would nest keys or climb out of the section come back exactly as given and make no
// extra groups in the stored file.
TEST_F(FileRecordStoreTest, GroupNamesRoundTripWithoutNesting)
{
    // "%41" and "%2F" are the percent forms of "A" and "/", so they would come back changed if
    // names were decoded without the percent sign itself being escaped. The last name tests
    // length, with 300 characters.
    const QStringList names = {
        "a/b", "a\\1", "..", "%41", " ", "%2F", "\u05e9\u05dc\u05d5\u05dd \u65e5\u672c", QString(300, QChar('g'))};
    {
        CFileRecordStore s(kKey, m_profile);
        for (const QString& n : names) {
            s.AddClassicGroup(n);
            s.AddClassicFile(n, "/f/" + n + ".pdf");
        }
        // An ASSERT, as the reads by index below depend on the count. The order of the groups is
        // not checked, only that each name comes back.
        ASSERT_EQ(s.GetClassicGroupCount(), names.size());
        QStringList back;
        for (int i = 0; i < s.GetClassicGroupCount(); ++i)
            back << s.GetClassicGroupName(i);
        for (const QString& n : names) {
            EXPECT_TRUE(back.contains(n)) << qPrintable(n);
            EXPECT_TRUE(s.ClassicGroupExists(n)) << qPrintable(n);
            EXPECT_EQ(s.GetClassicFileCount(n), 1) << qPrintable(n);
            EXPECT_EQ(s.GetClassicFile(n, 0), "/f/" + n + ".pdf");
        }
        // "a" would exist as a group if the slash in "a/b" had split the name into two levels. The
        // next line shows that letter case matters.
        EXPECT_FALSE(s.ClassicGroupExists("a"));
        EXPECT_FALSE(s.ClassicGroupExists("A/b"));
        s.DeleteClassicGroup("a/b");
        EXPECT_FALSE(s.ClassicGroupExists("a/b"));
        EXPECT_TRUE(s.ClassicGroupExists("a\\1"));
    }
    const QString location = CRegProfile(kKey, m_profile).GetStoreLocation();
    QFile f(location);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(location);
    // The file is one flat JSON object whose keys are whole paths joined with slashes, so nesting
    // shows in the number of parts of a key.
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // Every stored key below ClassicMgr is "<group>/<n>/File" or "<group>/Desc": one level of
    // groups, whatever the names.
    int groups = 0;
    for (const QString& key : root.keys()) {
        if (!key.startsWith("ClassicMgr/"))
            continue;
        // 11 is the length of "ClassicMgr/". What remains has two parts for a group's Desc and
        // three for a file record.
        const QStringList parts = key.mid(11).split('/');
        EXPECT_TRUE(parts.size() == 2 || (parts.size() == 3 && parts[2] == "File")) << qPrintable(key);
        groups += parts.size() == 2;
    }
    // Each group has one two-part key, its Desc, so counting those counts the groups: 8 names less
    // the deleted "a/b" leaves 7.
    EXPECT_EQ(groups, names.size() - 1);
}

// A section edited by hand: gaps, foreign sub-keys and a text where the Stick belongs.
TEST_F(FileRecordStoreTest, HandEditedSectionsLoseNothing)
{
    CRegProfile p(kKey, m_profile);
    p.SetString("RecentFiles\\1", "File", "/one.pdf");
    p.SetString("RecentFiles\\3", "File", "/three.pdf");
    p.SetString("RecentFiles\\3", "Stick", "not a number");
    p.SetString("RecentFiles\\7", "File", "/seven.pdf");
    p.SetString("RecentFiles\\extra", "File", "/extra.pdf");

    CFileRecordStore s(kKey, m_profile);
    // Read by number up to the sub-key count: the missing "2" reads as an empty record.
    ASSERT_EQ(s.GetRecentFileCount(), 4);
    QString path;
    int stick = 0;
    // Index 1 stands for number 2, which does not exist, and index 2 for number 3.
    s.GetRecentFile(1, path, stick);
    EXPECT_EQ(path, "");
    s.GetRecentFile(2, path, stick);
    EXPECT_EQ(path, "/three.pdf");
    EXPECT_EQ(stick, 1) << "a text Stick reads as the default";

    // Writing closes the gaps first: no record is overwritten. The foreign sub-key still counts,
    // so the new record lands past it and an empty one is left at the end.
    s.AddRecentFile("/new.pdf", 0);
    // /one.pdf had no Stick and /three.pdf had a text there. Both come out as the integer 1,
    // because a moved record is written with the value that was read for it.
    EXPECT_EQ(Dump(p, "RecentFiles"),
              QStringList({"1:File=/new.pdf;Stick#0", "2:File=/one.pdf;Stick#1", "3:File=/three.pdf;Stick#1",
                           "4:File=/seven.pdf;Stick#1", "5:File=;Stick#1", "extra:File=/extra.pdf"}));
    s.RemoveRecentFile("/three.pdf");
    EXPECT_TRUE(s.IsRecentFile("/seven.pdf"));
    EXPECT_TRUE(s.IsRecentFile("/one.pdf"));
    EXPECT_FALSE(s.IsRecentFile("/three.pdf"));
}

TEST_F(FileRecordStoreTest, ManyRecordsAndOddPaths)
{
    CFileRecordStore s(kKey, m_profile);
    QTemporaryDir dir; // the paths are only recorded, but they name no shared folder
    // The empty path is recorded like the others. The backslashes are harmless to the key
    // structure here, since they stand in a value and not in a key name.
    const QString odd[] = {dir.filePath("line\nbreak.pdf"), dir.filePath("\u00e9t\u00e9 \u6587\u4ef6.pdf"),
                           "C:\\dir\\f.pdf", ""};
    for (const QString& path : odd)
        s.AddRecentFile(path, 0);
    EXPECT_EQ(s.GetRecentFileCount(), 4);
    for (const QString& path : odd)
        EXPECT_TRUE(s.IsRecentFile(path)) << qPrintable(path);
    s.ClearRecentFiles();

    CRegProfile p(kKey, m_profile);
    // Written directly, with an id but no path. With 200 records the numbers have up to three
    // digits, and the lookup of id200 below must still reach the last one without adding a record.
    for (int i = 1; i <= 200; ++i)
        p.SetString(QString("CloudFile\\%1").arg(i), "FID", QString("id%1").arg(i));
    EXPECT_EQ(s.GetCloudFileCount(), 200);
    s.AddCloudFile("/last.pdf", "id200");
    EXPECT_EQ(s.GetCloudFileLocalPath("id200"), "/last.pdf");
    EXPECT_EQ(s.GetCloudFileCount(), 200);
}

// Transfer threads add cloud records while the interface adds and removes recent ones: each
// whole operation is atomic, so no record is lost or doubled.
TEST_F(FileRecordStoreTest, ConcurrentOperationsStayWhole)
{
    constexpr int kEach = 6;
    std::thread cloud([this] {
        // Each thread has a store object of its own. What they share is the stored profile, so the
        // operations have to exclude each other there and not inside one object.
        CFileRecordStore s(kKey, m_profile);
        for (int i = 0; i < kEach; ++i)
            s.AddCloudFile(QString("/c%1.pdf").arg(i), QString("id%1").arg(i % 3));
    });
    std::thread recent([this] {
        CFileRecordStore s(kKey, m_profile);
        for (int i = 0; i < kEach; ++i)
            s.AddRecentFile(QString("/r%1.pdf").arg(i), 0);
    });
    {
        CFileRecordStore s(kKey, m_profile);
        for (int i = 0; i < kEach; ++i)
            s.AddRecentFile(QString("/u%1.pdf").arg(i), 0);
        for (int i = 0; i < kEach; i += 2)
            s.RemoveRecentFile(QString("/u%1.pdf").arg(i));
    }
    // The counts hold only once both threads are done. A std::thread destroyed without a join
    // would also end the program.
    cloud.join();
    recent.join();
    CFileRecordStore s(kKey, m_profile);
    // The ids are i % 3, so six calls use only id0, id1 and id2, and the later three rewrite the
    // paths of known records.
    EXPECT_EQ(s.GetCloudFileCount(), 3);
    // Six /r files and six /u files, of which u0, u2 and u4 are removed again: 6 + 3 = 9.
    EXPECT_EQ(s.GetRecentFileCount(), kEach + kEach / 2);
    QStringList seen;
    for (int i = 0; i < s.GetRecentFileCount(); ++i) {
        QString path;
        int stick;
        s.GetRecentFile(i, path, stick);
        // An empty path would mean a record was lost while others were renumbered, and a repeated
        // one that it was written twice.
        EXPECT_FALSE(path.isEmpty());
        EXPECT_FALSE(seen.contains(path));
        seen << path;
    }
}

} // namespace
