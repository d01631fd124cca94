// The drawn file entries' texts and the group's layouts: size and date texts, names shortened to
// a width in a fixed font, rows and tiles placed in the group, reordering at the ends.

#include "home/FileItem.h"
#include "home/FileItemGroup.h"
#include "home/FileItemText.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileItemText, SizesDatesAndNames)
{
    // Below 1024 bytes the text is "1 KB", even for an empty file; from there on it has two
    // decimals. The unit changes at exactly 1048576 bytes, so one byte less is 1023.999 KB and
    // rounds to "1024.00 KB". Megabytes are the largest unit expected: 5 GiB reads as 5120 MB.
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "1 KB"},
                 {1023, "1 KB"},
                 {1024, "1.00 KB"},
                 {1536, "1.50 KB"},
                 {1048575, "1024.00 KB"},
                 {1048576, "1.00 MB"},
                 {5LL * 1024 * 1024 * 1024, "5120.00 MB"}}; // past 4 GiB: no overflow
    for (const auto& s : sizes)
        EXPECT_EQ(fileitem::SizeText(s.bytes), QString(s.text)) << s.bytes;
    // Month and day are padded to two digits, and the year is left out.
    EXPECT_EQ(fileitem::DateText(QDateTime(QDate(2026, 3, 7), QTime(12, 0))), QString("03/07"));
    EXPECT_EQ(fileitem::DateText(QDateTime(QDate(2026, 12, 25), QTime(12, 0))), QString("12/25"));
    // Both kinds of slash end the folder part, but a backslash at the very start has nothing
    // before it and stays in the name.
    const struct {
        const char* path;
        const char* name;
    } names[] = {{"/home/u/report.pdf", "report.pdf"},
                 {"C:\\docs\\a.pdf", "a.pdf"},
                 {"\\lead.pdf", "\\lead.pdf"},
                 {"plain.pdf", "plain.pdf"}};
    for (const auto& n : names)
        EXPECT_EQ(fileitem::DisplayName(QString::fromUtf8(n.path)), QString::fromUtf8(n.name));
}

TEST(FileItemText, EllipsisKeepsTheLongestPrefixThatFits)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics m(font);
    // Qt silently substitutes another family when the font is missing. The expected cuts depend on
    // this font's glyph widths, so the test stops here rather than compare against another font.
    ASSERT_EQ(QFontInfo(font).family(), QString("DejaVu Sans"));
    const QString name = QStringLiteral("Very long report name");
    // The dots replace the last three characters of the prefix that fits. "Very long" has 9
    // characters, so 6 remain plus the dots. In the first case the longest prefix tried is 20 of
    // the 21 characters, which leaves 17 before the dots.
    const struct {
        int width;
        QString expected;
    } cases[] = {
        {m.horizontalAdvance(name) + 10, name.left(name.size() - 4) + "..."}, // the whole minus one fits
        {m.horizontalAdvance("Very long"), "Very l..."},
        {m.horizontalAdvance("Ver"), "Ver"}, // three characters or fewer: no dots
        {m.horizontalAdvance("V"), "V"},
        {1, name}, // nothing fits: left as it is
    };
    for (const auto& c : cases) {
        // The text is shortened in place, so each case needs a fresh copy of the full name.
        QString text = name;
        TruncateWithEllipsis(text, c.width, m);
        EXPECT_EQ(text, c.expected) << c.width;
    }
    // Starting from -1 shows that an empty text really writes zeros instead of leaving the results
    // untouched.
    int w = -1, h = -1;
    CWnd window;
    MeasureTextInWindow(QString(), font, &window, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));
    MeasureTextInWindow(name, font, &window, &w, &h);
    EXPECT_NEAR(w, m.horizontalAdvance(name), 2);
    EXPECT_GT(h, 0);
}

// Entries that only record where the group put them.
class Entry : public CDrawButton {
public:
    explicit Entry(int id) : m_tag(id) {}
    // Identifies the entry after moves, when its index no longer does.
    int m_tag;
};

// Gives the tags in list order. The unchecked cast holds only for groups filled with Entry objects
// alone.
std::vector<int> Tags(const CFileItemGroup& g)
{
    std::vector<int> tags;
    for (int i = 0; i < g.GetCount(); ++i)
        tags.push_back(static_cast<Entry*>(g.GetAt(i))->m_tag);
    return tags;
}

TEST(FileItemGroup, TilesWrapAtTheRightEdge)
{
    // Tiles 240 wide with gap 20 inside a padding of 4: two fit in 0..504, one in 0..503.
    const struct {
        // Two tiles need 4 + 240 + 20 + 240 = 504, so the padding is not counted again on the
        // right. A third adds 20 + 240, which makes 764. At 100 not even one tile fits, yet each
        // row still takes one.
        int right;
        int perRow;
    } cases[] = {{504, 2}, {503, 1}, {764, 3}, {244, 1}, {100, 1}};
    for (const auto& c : cases) {
        CFileItemGroup group(nullptr);
        group.SetLayoutMode(CFileItemGroup::kGrid, false);
        group.SetTileSize(240, 300);
        group.SetItemGap(20);
        for (int i = 0; i < 4; ++i)
            group.Add(new Entry(i));
        // The height of 10 is only a start value; Layout replaces the bottom with what the rows
        // need.
        group.SetRect(CRect(0, 0, c.right, 10), TRUE);
        group.Layout();
        int perRow = 0;
        // Tiles of the first row are those whose top is at the padding of 4.
        for (int i = 0; i < 4; ++i)
            perRow += group.GetAt(i)->GetRect().top == 4 ? 1 : 0;
        EXPECT_EQ(perRow, c.perRow) << c.right;
        EXPECT_EQ(group.GetAt(0)->GetRect(), CRect(4, 4, 244, 304));
        // Rounds up, so a last row that is partly filled counts: 4 tiles at 3 per row make 2 rows,
        // which end at 4 + 600 + 20 = 624.
        const int rows = (4 + c.perRow - 1) / c.perRow;
        EXPECT_EQ(group.GetRect().bottom, 4 + rows * 300 + (rows - 1) * 20) << c.right;
    }
}

TEST(FileItemGroup, RowsAndReorderingKeepTheEnds)
{
    CFileItemGroup group(nullptr);
    group.SetRowHeight(48);
    group.SetRowGap(8);
    for (int i = 0; i < 3; ++i)
        group.Add(new Entry(i));
    group.SetRect(CRect(10, 20, 310, 30), TRUE);
    group.Layout();
    // The second row starts at 20 + 4 + 48 + 8 = 80, and the padding of 4 narrows it on both
    // sides. Three rows and two gaps then end at 24 + 144 + 16 = 184.
    EXPECT_EQ(group.GetAt(1)->GetRect(), CRect(14, 80, 306, 128));
    EXPECT_EQ(group.GetRect().bottom, 184);

    // Pointers are kept because the indexes change with every move.
    CDrawButton* first = group.GetAt(0);
    CDrawButton* last = group.GetAt(2);
    group.MoveItemUp(first);
    group.MoveItemDown(last);
    EXPECT_EQ(Tags(group), (std::vector<int>{0, 1, 2})) << "the ends do not move";
    group.MoveItemDown(first);
    EXPECT_EQ(Tags(group), (std::vector<int>{1, 0, 2}));
    // No Layout call comes in between: the move itself has to update the rectangles.
    EXPECT_EQ(first->GetRect(), CRect(14, 80, 306, 128)) << "it takes the other's place";
    group.MoveItemUp(last);
    EXPECT_EQ(Tags(group), (std::vector<int>{1, 2, 0}));
    // This entry lives on the stack and was never added, so the group must neither take it in nor
    // delete it.
    Entry stranger(9);
    group.MoveItemUp(&stranger);
    group.RemoveItem(&stranger);
    EXPECT_EQ(group.GetCount(), 3) << "an entry of another list changes nothing";
    group.RemoveItem(group.GetAt(1));
    EXPECT_EQ(Tags(group), (std::vector<int>{1, 0}));
}

} // namespace

namespace {

// An entry takes its name, size and date from the file; the more button offers Star or Unstar as
// the entry is; hidden tools take no clicks.
TEST(FileItem, TextsFromTheFileAndItsButtons)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Report.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1024, 'x'));
    f.close();
    // The time is set in a second opening, after the written bytes are flushed, so that no later
    // write changes it. Append mode keeps the 1024 bytes that give "1.00 KB".
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0)), QFileDevice::FileModificationTime));
    f.close();
    CWnd host;
    host.resize(600, 100);
    CFileItem item;
    item.SetPlain(false);
    item.SetButtonTable(kFileItemButtonTable, 2);
    item.Create(&path, nullptr, CRect(), &host, &host, QString(), 0);
    EXPECT_EQ(item.GetName(), QString("Report.pdf"));
    EXPECT_EQ(item.GetSizeText(), QString("1.00 KB"));
    EXPECT_EQ(item.GetDateText(), QString("03/07"));
    // A file that is gone keeps the texts it had.
    item.SetFile(dir.filePath("gone.pdf"));
    // The name comes from the path alone, so it changes even when there is no file to read the
    // size and date from.
    EXPECT_EQ(item.GetName(), QString("gone.pdf"));
    EXPECT_EQ(item.GetSizeText(), QString("1.00 KB"));

    auto* more = dynamic_cast<CFileItemButton*>(item.GetButtons()->FindById(ID_HOME_ITEM_MORE));
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->GetOfferStar());
    item.SetStarred(true);
    EXPECT_FALSE(more->GetOfferStar()) << "a starred entry's menu offers Unstar";
    // The entry was created with an empty rectangle; its buttons get their places from this one.
    item.SetRect(CRect(0, 0, 600, 48));
    const CRect button = more->GetRect();
    ASSERT_FALSE(button.IsRectEmpty());
    EXPECT_TRUE(CRect(0, 0, 600, 48).PtInRect(button.CenterPoint())) << "buttons lie inside the row";
    EXPECT_EQ(item.HitTestButton(button.CenterPoint()), more);
    item.SetToolsVisible(false);
    EXPECT_EQ(item.HitTestButton(button.CenterPoint()), nullptr);
    // The name keeps clear of the buttons' area even now, while the tools are hidden.
    EXPECT_LT(item.GetNameRect().right, button.left) << "the name stops before the buttons";
}

} // namespace
