// The search pane's results list over a real document: rows in page order from several threads,
// restarts that leave only the last search's rows, closing during a search, and the first line of
// a hit that a click shows.

#include "NavTestSupport.h"

#include "document/VorelPDFDoc.h"
#include "engine/PdfEngine.h"
#include "navpanes/search/FindResultView.h"
#include "navpanes/search/SearchReplaceDlg.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"

#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

class FindResultViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("labelled.pdf");
        MakeLabelledPdf(path, 24);
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<SaveToPrompts>(QString()));
        ASSERT_TRUE(doc->OnOpenDocument(path));
        view = std::make_unique<CBrxEdt_FindResultView>();
        view->SetDocument(doc.get());
        view->resize(240, 600);
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
    }
    bool WaitForEnd()
    {
        const bool ended = vtest::WaitUntil([&] { return !view->IsSearching(); });
        QCoreApplication::processEvents();
        return ended;
    }
    QList<int> Pages() const
    {
        QList<int> pages;
        for (int i = 0; i < view->GetRowCount(); ++i)
            pages << view->GetRow(i).page;
        return pages;
    }

    TestApp app;
    QTemporaryDir dir;
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CBrxEdt_FindResultView> view;
};

TEST_F(FindResultViewTest, RowsComeInPageOrderWithTheirHits)
{
    view->StartSearch(QStringLiteral("  P1 "), false, false, false);
    ASSERT_TRUE(WaitForEnd());
    // "P1" and "P10" .. "P19": pages 1 and 10 to 19, in page order whichever thread read them.
    EXPECT_EQ(Pages(), (QList<int>{0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    for (int i = 0; i < view->GetRowCount(); ++i) {
        EXPECT_TRUE(view->GetRow(i).text.startsWith(QStringLiteral("P1"))) << view->GetRow(i).text.toStdString();
        EXPECT_FALSE(view->GetRow(i).rects.empty());
    }
    view->StartSearch(QStringLiteral("P1"), false, true, false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Pages(), QList<int>{0});
}

TEST_F(FindResultViewTest, AnArrivingPageMeasuresOnlyItsOwnRows)
{
    QCoreApplication::processEvents();
    const int before = view->GetRowsLaidOut();
    // "P" is on every page: 24 pages arrive, each bringing rows that go between earlier ones.
    view->StartSearch(QStringLiteral("P"), false, false, false);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_GE(view->GetRowCount(), 24);
    EXPECT_EQ(view->GetRowsLaidOut() - before, view->GetRowCount());
    // Rows stacked in order without overlaps, as a full layout at the same width places them.
    std::vector<std::pair<int, int>> placed;
    for (int i = 0; i < view->GetRowCount(); ++i)
        placed.emplace_back(view->GetRow(i).top, view->GetRow(i).height);
    for (size_t i = 1; i < placed.size(); ++i)
        EXPECT_GT(placed[i].first, placed[i - 1].first + placed[i - 1].second);
    view->resize(241, 600);
    view->resize(240, 600);
    QCoreApplication::processEvents();
    for (int i = 0; i < view->GetRowCount(); ++i) {
        EXPECT_EQ(view->GetRow(i).top, placed[size_t(i)].first) << i;
        EXPECT_EQ(view->GetRow(i).height, placed[size_t(i)].second) << i;
    }
}

TEST(FindResultLines, BreakingMatchesMeasuringEveryCharacter)
{
    // The lines the list drew when it measured one more character at a time.
    const auto byCharacter = [](const QString& t, const QFontMetrics& fm, int lineWidth) {
        static const QString breaks = QStringLiteral(" ,.?:!;\uFF0C\u3002\uFF1F\uFF01\uFF1A");
        std::vector<std::pair<int, int>> lines;
        int start = 0;
        for (int i = 0; i < t.size(); ++i) {
            if (fm.horizontalAdvance(t.mid(start, i - start + 1)) < lineWidth)
                continue;
            int cut = -1;
            for (int j = i - 1; j > start; --j)
                if (breaks.contains(t[j])) {
                    cut = j;
                    break;
                }
            if (cut >= 0) {
                lines.emplace_back(start, cut);
                start = cut + 1;
            } else {
                lines.emplace_back(start, std::max(start, i - 1));
                start = std::max(start + 1, i);
            }
        }
        if (start < t.size() || lines.empty())
            lines.emplace_back(start, int(t.size()) - 1);
        return lines;
    };
    TestApp app;
    const QFontMetrics fm{QFont()};
    const QStringList texts{
        QString(),
        QStringLiteral("kestrel"),
        QStringLiteral("the kestrel hovers, then drops. A kestrel again: over the field; and again!"),
        QStringLiteral("nobreakcharactersinthiswholelongrowoftextatallsoitiscutatthewidth"),
        QStringLiteral("W W W W W W W W W W W W W W W W W W W W W W W W W W W W W W"),
        QStringLiteral("\u641C\u7D22\u7ED3\u679C\uFF0C\u7B2C\u4E00\u9875\u3002\u518D\u6B21\u51FA\u73B0"
                       "\uFF01\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D\u5341"),
    };
    for (const QString& text : texts)
        for (int width : {1, 8, 40, 90, 180, 1000}) {
            const auto lines = CBrxEdt_FindResultView::BreakLines(text, fm, width);
            EXPECT_EQ(lines, byCharacter(text, fm, width)) << text.toStdString() << " at " << width;
        }
}

TEST_F(FindResultViewTest, TheScrollBarReachesTheLastRow)
{
    view->show();
    view->StartSearch(QStringLiteral("P"), false, false, false);
    ASSERT_TRUE(WaitForEnd());
    auto* bar = view->findChild<QScrollBar*>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    const auto shows = [this](int row) {
        for (int y = 0; y < view->height(); y += 2)
            if (view->RowAt(CPoint(view->width() / 2, y)) == row)
                return true;
        return false;
    };
    EXPECT_TRUE(shows(0));
    bar->setValue(bar->maximum());
    EXPECT_TRUE(shows(view->GetRowCount() - 1));
    EXPECT_FALSE(shows(0));
    // A list that fits has no bar.
    view->StartSearch(QStringLiteral("P23"), false, false, false);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(shows(0));
}

TEST_F(FindResultViewTest, RestartsLeaveOnlyTheRowsOfTheLastSearch)
{
    // Reports of the earlier searches may still be queued when the next one starts.
    for (int round = 0; round < 20; ++round) {
        view->StartSearch(round % 2 ? QStringLiteral("P2") : QStringLiteral("P1"), false, false, false);
        QCoreApplication::processEvents(QEventLoop::AllEvents, round % 3);
    }
    view->StartSearch(QStringLiteral("P23"), false, false, false);
    ASSERT_TRUE(WaitForEnd());
    QCoreApplication::processEvents();
    EXPECT_EQ(Pages(), QList<int>{22});
    view->StartSearch(QString(), false, false, false);
    EXPECT_FALSE(view->IsSearching());
    EXPECT_EQ(view->GetRowCount(), 0);
}

TEST_F(FindResultViewTest, ClosingDuringASearchEndsItsThreadsFirst)
{
    for (int round = 0; round < 5; ++round) {
        view->StartSearch(QStringLiteral("P"), false, false, false);
        view.reset(); // the threads are joined before the view goes
        QCoreApplication::processEvents();
        view = std::make_unique<CBrxEdt_FindResultView>();
        view->SetDocument(doc.get());
    }
}

TEST_F(FindResultViewTest, ReplacingWaitsForBothTextsAndTheStepsNeedAText)
{
    CSearchReplaceDlg form(nullptr, doc.get(), nullptr);
    ASSERT_TRUE(form.Create());
    const auto enabled = [&form](int id) { return form.GetDlgItem(id) && form.GetDlgItem(id)->isEnabled(); };
    EXPECT_FALSE(enabled(1649));
    EXPECT_FALSE(enabled(1648));
    form.GetDlgItemAs<CEdit>(IDC_REPLACE_FIND_TEXT)->SetWindowText(QStringLiteral("P1"));
    form.SendMessage(WM_COMMAND, MAKEWPARAM(1645, EN_CHANGE), 0);
    EXPECT_TRUE(enabled(1649));
    EXPECT_TRUE(enabled(1646));
    form.GetDlgItemAs<CEdit>(IDC_REPLACE_WITH_TEXT)->SetWindowText(QStringLiteral("Q1"));
    form.SendMessage(WM_COMMAND, MAKEWPARAM(1646, EN_CHANGE), 0);
    // Both texts given: Replace (which finds a hit first when none is shown) and Replace all.
    EXPECT_TRUE(enabled(1652));
    EXPECT_TRUE(enabled(1653));
    form.GetDlgItemAs<CEdit>(IDC_REPLACE_FIND_TEXT)->SetWindowText(QString());
    form.SendMessage(WM_COMMAND, MAKEWPARAM(1645, EN_CHANGE), 0);
    EXPECT_FALSE(enabled(1652));
    EXPECT_FALSE(enabled(1653));
    // Without a page view a step does nothing and keeps no position.
    form.FindNext();
    EXPECT_EQ(form.GetPosition(), -1);
}

TEST(FindResultFirstLine, TheFirstLineOfAHitIsItsFirstRectangleWidenedAlongItsLine)
{
    // Rectangles in page points (y up): a hit over two lines shows its first line only.
    const std::vector<PdfRectF> twoLines{{100, 700, 200, 712}, {20, 684, 60, 696}};
    const PdfRectF first = CBrxEdt_FindResultView::FirstLineOf(twoLines);
    EXPECT_FLOAT_EQ(first.left, 100);
    EXPECT_FLOAT_EQ(first.right, 200);
    const std::vector<PdfRectF> oneLine{{100, 700, 150, 712}, {152, 699, 200, 713}};
    const PdfRectF joined = CBrxEdt_FindResultView::FirstLineOf(oneLine);
    EXPECT_FLOAT_EQ(joined.right, 200);
    EXPECT_FLOAT_EQ(joined.top, 713);
    EXPECT_TRUE(CBrxEdt_FindResultView::FirstLineOf({}).IsEmpty());
}

} // namespace
