// The built-in strings' compact table: what the build compiles in against the numbered string
// files it is made of, and the reading of damaged tables.
#include "platform/StringTable.h"
#include "platform/Resources.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The table in the program holds every text of the numbered string files as the XML reader reads
// them (entities, line breaks, leading blanks, non-Latin texts), and the program's lookup gives it.
TEST(StringTable, TheCompiledTableHoldsTheStringFilesTexts)
{
    const QDir numbered(vtest::BuildDir() + "/resources/numbered/strings");
    const QStringList files = numbered.entryList({"*.xml"}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 5) << numbered.path().toStdString();
    StringTableMap fromFiles;
    for (const QString& name : files) {
        QString error;
        ASSERT_TRUE(ReadStringsXml(ReadAll(numbered.filePath(name)), fromFiles, &error))
            << name.toStdString() << ": " << error.toStdString();
    }
    StringTableMap compiled;
    ASSERT_TRUE(ReadStringTable(ReadAll(":/res/strings/builtin.table"), compiled));
    ASSERT_GT(compiled.size(), 800u);
    EXPECT_TRUE(compiled == fromFiles) << compiled.size() << " texts in the table, " << fromFiles.size()
                                       << " in the files";
    int multiLine = 0, nonLatin = 0;
    for (const auto& [id, text] : fromFiles) {
        QString looked = QStringLiteral("unset");
        ASSERT_TRUE(FindResString(id, &looked)) << id;
        ASSERT_EQ(looked, text) << id;
        multiLine += text.contains('\n');
        nonLatin += std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; });
    }
    // The comparison covers the texts that a careless writer would mangle.
    EXPECT_GT(multiLine, 0);
    EXPECT_GT(nonLatin, 0);
    EXPECT_EQ(LoadResString(AFX_IDS_APP_TITLE), QString("Kestrionex"));
    EXPECT_TRUE(LoadResString(0xfffffu).isEmpty());
}

TEST(StringTable, ReadsBackWhatWasWrittenAndAddsToTheTextsGiven)
{
    const StringTableMap written = {{0, ""},
                                    {7, "One & two <three>"},
                                    {130, "\nPDF\nPDF Files(*.pdf)\n"},
                                    {4000000000u, QString::fromUtf8("日本語 \xf0\x9f\x93\x84 Türkçe")}};
    StringTableMap read = {{7, "replaced by the table"}, {8, "kept"}};
    ASSERT_TRUE(ReadStringTable(WriteStringTable(written), read));
    StringTableMap expected = written;
    expected[8] = "kept";
    EXPECT_TRUE(read == expected);

    StringTableMap empty;
    EXPECT_TRUE(ReadStringTable(WriteStringTable({}), empty));
    EXPECT_TRUE(empty.empty());
}

// A table cut short anywhere, with bytes after its end, another mark or a count beyond its size
// is refused whole: the texts given stay as they were.
TEST(StringTable, RefusesDamagedTablesAndKeepsTheTextsGiven)
{
    const QByteArray table = WriteStringTable({{1, "first"}, {2, "second text"}, {3, ""}});
    const StringTableMap before = {{1, "as before"}, {9, "other"}};
    std::vector<std::pair<std::string, QByteArray>> damaged;
    for (int n = 0; n < table.size(); ++n)
        damaged.emplace_back("cut to " + std::to_string(n), table.left(n));
    damaged.emplace_back("a byte after its end", table + 'x');
    QByteArray otherMark = table;
    otherMark[0] = 'W';
    damaged.emplace_back("another mark", otherMark);
    QByteArray hugeCount = table;
    hugeCount[7] = char(0x7f);
    damaged.emplace_back("a count beyond its size", hugeCount);
    for (const auto& [what, bytes] : damaged) {
        StringTableMap texts = before;
        EXPECT_FALSE(ReadStringTable(bytes, texts)) << what;
        EXPECT_TRUE(texts == before) << what;
    }
}

TEST(StringTable, StringFilesThatAreNotWellFormedAreRefused)
{
    StringTableMap texts;
    QString error;
    EXPECT_FALSE(ReadStringsXml("<strings><s id=\"5\">open", texts, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(ReadStringsXml("<strings><s id=\"5\">a &amp; b</s><s id=\"x\">no id</s><s>none</s></strings>", texts));
    EXPECT_TRUE(texts == (StringTableMap{{5, "a & b"}}));
}
