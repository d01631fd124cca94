// View history: most recent first, one entry per exact path, 20 stored, damaged entries skipped.
#include "app/ViewHistory.h"
#include "app/RegProfile.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class ViewHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("VorelPDFTest");
        // A new random name for each test gives it settings of its own, so history stored by an
        // earlier test is not loaded.
        QCoreApplication::setApplicationName(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override { QCoreApplication::setOrganizationName(QString()); }
};

// Sets just the path, page and scale; the other fields keep the defaults of ViewHistoryEntry.
ViewHistoryEntry Entry(const QString& path, int page, float scale = 100)
{
    ViewHistoryEntry e;
    e.FilePath = path;
    e.Page = page;
    e.Scale = scale;
    return e;
}

TEST_F(ViewHistoryTest, ClosingAgainMovesTheEntryToTheFrontWithNewValues)
{
    CViewHistory h;
    h.Add(Entry("/a.pdf", 1));
    h.Add(Entry("/b.pdf", 2));
    h.Add(Entry("/A.pdf", 3));
    // The path is already stored, so its entry moves from the back to the front with page 9 and no
    // fourth one appears. The order is then /a.pdf, /A.pdf, /b.pdf.
    h.Add(Entry("/a.pdf", 9));
    ASSERT_EQ(h.GetCount(), 3) << "paths differing in case are different files";
    EXPECT_EQ(h.GetAt(0).FilePath, QString("/a.pdf"));
    EXPECT_EQ(h.GetAt(0).Page, 9);
    EXPECT_EQ(h.Find("/A.pdf")->Page, 3);
    EXPECT_EQ(h.Find("/c.pdf"), nullptr);
}

TEST_F(ViewHistoryTest, SaveKeepsTheTwentyMostRecentAndLoadReadsThemBack)
{
    CViewHistory h;
    // Adds /f0.pdf to /f24.pdf, the newest in front. Saving keeps 20, so index 0 is /f24.pdf and
    // index 19 is /f5.pdf (24 - 19); the five oldest are dropped.
    for (int i = 0; i < 25; ++i)
        h.Add(Entry(QString("/f%1.pdf").arg(i), i, 1.5f));
    h.Save();
    CRegProfile p;
    EXPECT_EQ(p.GetSubKeyCount("History"), 20);
    // The scale is stored as text with six decimals, and loading must turn it back into 1.5.
    EXPECT_EQ(p.GetString("History\\1", "Scale", ""), QString("1.500000"));

    CViewHistory loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetCount(), 20);
    EXPECT_EQ(loaded.GetAt(0).FilePath, QString("/f24.pdf"));
    EXPECT_EQ(loaded.GetAt(19).FilePath, QString("/f5.pdf"));
    EXPECT_FLOAT_EQ(loaded.GetAt(0).Scale, 1.5f);
    EXPECT_EQ(loaded.GetAt(0).Facing, 1);

    // A second save of a shorter history leaves no stale entries behind.
    CViewHistory small;
    small.Add(Entry("/only.pdf", 0));
    small.Save();
    // Saving must remove the old keys 2 to 20, or a later load would bring them back.
    EXPECT_EQ(p.GetSubKeyCount("History"), 1);
}

TEST_F(ViewHistoryTest, EntriesWithoutPathAreSkippedAndMissingValuesTakeDefaults)
{
    CRegProfile p;
    p.SetString("History\\1", "FilePath", "/one.pdf");
    p.SetInt("History\\2", "Page", 4); // no FilePath
    p.SetString("History\\3", "FilePath", "/three.pdf");
    // Text that is not a number must give the default of 100, not 0.
    p.SetString("History\\3", "Scale", "garbage");
    CViewHistory h;
    h.Load();
    ASSERT_EQ(h.GetCount(), 2);
    // Key 2 has no path and is skipped without ending the load, so key 3 lands at index 1.
    EXPECT_EQ(h.GetAt(1).FilePath, QString("/three.pdf"));
    // A page that was never stored reads as -1, which differs from a stored page 0.
    EXPECT_EQ(h.GetAt(0).Page, -1);
    EXPECT_EQ(h.GetAt(0).ShowMode, 0);
    EXPECT_FLOAT_EQ(h.GetAt(1).Scale, 100.f);
}

} // namespace
