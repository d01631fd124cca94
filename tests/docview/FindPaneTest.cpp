// The find pane: page-by-page search forwards and backwards, match case and whole word, the
// buttons at the ends of the document, and the hit shown on its page.
#include "FindStep.h"
#include "InputTestSupport.h"

#include "docview/FindPane.h"
#include "resources/ResourceIds.h"

#include <limits>

using namespace inputtest;

namespace {

class FindPane : public InputFixture {
protected:
    CFindTextDlg* Show()
    {
        SendCommand(host.get(), ID_EDIT_FIND);
        CFindTextDlg* pane = Input()->GetFindPane();
        EXPECT_NE(pane, nullptr);
        // These steps read every page one by one, however slow the machine: the hand-over to the
        // search threads has tests of its own.
        if (pane)
            pane->SetForegroundLimit(std::numeric_limits<qint64>::max());
        return pane;
    }
    bool Enabled(CFindTextDlg* pane, int id) { return pane->GetDlgItem(id)->IsWindowEnabled(); }
    // Steps forward from the first page until no match is left; the pages of the hits in order.
    QList<int> AllHits(CFindTextDlg* pane, const QString& text, bool matchCase, bool wholeWord)
    {
        pane->SetSearchPage(0);
        pane->SetSearchText(text);
        pane->SetOptions(matchCase, wholeWord);
        QList<int> pages;
        for (int guard = 0; guard < 50 && FindStep(pane, true); ++guard)
            pages << pane->GetSearchPage();
        return pages;
    }
};

TEST_F(FindPane, NeedleOnlyOnPageFiveIsShownThereAndNextStopsAtTheEnd)
{
    QList<QStringList> pages;
    for (int i = 0; i < 7; ++i)
        pages << QStringList{QStringLiteral("Filler text on page %1").arg(i + 1)};
    pages[4] << QStringLiteral("a needle in hay");
    Open(pages);
    CFindTextDlg* pane = Show();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    // Both buttons wait for a text.
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_NEXT));
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_PREVIOUS));
    pane->SetSearchText(QStringLiteral("needle"));
    EXPECT_TRUE(Enabled(pane, IDC_FIND_PANE_NEXT));
    EXPECT_TRUE(Enabled(pane, IDC_FIND_PANE_PREVIOUS));

    // Enter in the pane acts as Next.
    pane->GetDlgItem(IDC_FIND_PANE_EDIT)->setFocus();
    QSignalSpy finished(pane, &CFindTextDlg::StepFinished);
    QTest::keyClick(pane->GetDlgItem(IDC_FIND_PANE_EDIT), Qt::Key_Return);
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(30000));
    EXPECT_EQ(pane->GetSearchPage(), 4);
    Settle();
    EXPECT_EQ(view->GetCurrentPage(), 4);
    const PdfRectF hit = view->GetPage(4)->GetHighlightRect();
    EXPECT_FALSE(hit.IsEmpty());
    // The mark lies on the word's characters.
    IPdfEngineTextPage* text = view->GetPage(4)->GetTextPage();
    PdfRectF n;
    ASSERT_TRUE(text->GetCharBox(IndexOf(4, QStringLiteral("needle")), &n));
    EXPECT_NEAR(hit.left, n.left, 0.5);
    // The page is on screen.
    CRect device;
    view->GetPage(4)->GetDeviceRect(&device);
    EXPECT_TRUE(device.IntersectRect(device, view->ViewClientRect()));

    // No further match: Next is disabled, the last match stays shown, Previous stays enabled.
    EXPECT_FALSE(FindStep(pane, true));
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_NEXT));
    EXPECT_TRUE(Enabled(pane, IDC_FIND_PANE_PREVIOUS));
    EXPECT_FALSE(view->GetPage(4)->GetHighlightRect().IsEmpty());
    // Backwards from the end finds it again, and enables Next.
    EXPECT_TRUE(FindStep(pane, false));
    EXPECT_EQ(pane->GetSearchPage(), 4);
    EXPECT_TRUE(Enabled(pane, IDC_FIND_PANE_NEXT));
    EXPECT_FALSE(FindStep(pane, false));
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_PREVIOUS));
    EXPECT_EQ(pane->GetSearchPage(), 0);
}

TEST_F(FindPane, MatchCaseAndWholeWordNarrowTheMatches)
{
    Open({{QStringLiteral("Needle needles"), QStringLiteral("haystack")},
          {QStringLiteral("needle NEEDLE")},
          {QStringLiteral("pineneedle")}});
    CFindTextDlg* pane = Show();
    ASSERT_NE(pane, nullptr);
    struct Case {
        const char* text;
        bool matchCase, wholeWord;
        QList<int> pages;
    };
    const Case cases[] = {
        {"needle", false, false, {0, 0, 1, 1, 2}},
        {"needle", true, false, {0, 1, 2}},
        {"needle", false, true, {0, 1, 1}},
        {"needle", true, true, {1}},
        {"NEEDLE", true, true, {1}},
        {"needle needles", false, false, {0}}, // across a space
        {"haystack needle", false, false, {}}, // not across pages
        {"Needle needles haystack and more text than the page holds", false, false, {}},
        {"", false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllHits(pane, QString::fromLatin1(c.text), c.matchCase, c.wholeWord), c.pages)
            << c.text << " case " << c.matchCase << " whole " << c.wholeWord;
}

TEST_F(FindPane, AnOptionChangeRestartsOnTheCurrentPageAndReopeningStartsOnTheViewsPage)
{
    Open({{QStringLiteral("one needle, two needle")}, {QStringLiteral("needle")}, {QStringLiteral("needle")}});
    CFindTextDlg* pane = Show();
    ASSERT_NE(pane, nullptr);
    pane->SetSearchText(QStringLiteral("needle"));
    ASSERT_TRUE(FindStep(pane, true));
    ASSERT_TRUE(FindStep(pane, true));
    const PdfRectF second = view->GetPage(0)->GetHighlightRect();
    pane->SetOptions(true, false);
    ASSERT_TRUE(FindStep(pane, true));
    EXPECT_LT(view->GetPage(0)->GetHighlightRect().left, second.left); // the first match again

    SendCommand(view, ID_LAST_PAGE);
    Show();
    EXPECT_EQ(pane->GetSearchPage(), 2);
    ASSERT_TRUE(FindStep(pane, true));
    EXPECT_EQ(pane->GetSearchPage(), 2);
}

TEST_F(FindPane, ThePaneSitsAtTheTopRightAndTheCloseButtonHidesIt)
{
    Open({{QStringLiteral("text")}});
    CFindTextDlg* pane = Show();
    ASSERT_NE(pane, nullptr);
    const CRect client = view->ViewClientRect();
    EXPECT_EQ(pane->geometry().right() + 1, client.right - 20);
    EXPECT_EQ(pane->y(), client.top);
    QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, QPoint(pane->width() - 20, 20));
    EXPECT_FALSE(pane->isVisible());
}

} // namespace
