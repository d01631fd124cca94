// The find pane's steps that go on in the background: pages counted by the worker threads lead
// to the same matches as reading every page here, in both directions and to the ends, on a
// document changed in memory too; closing the pane or changing an option cancels a step under
// way.
#include "FindStep.h"
#include "InputTestSupport.h"

#include "docview/FindPane.h"
#include "resources/ResourceIds.h"

#include <QSignalSpy>

using namespace inputtest;

namespace {

class FindWorker : public InputFixture {
protected:
    // `count` pages of filler; the needle on the pages listed.
    void OpenWithNeedles(int count, const QList<int>& needlePages)
    {
        QList<QStringList> pages;
        for (int i = 0; i < count; ++i) {
            QStringList lines{QStringLiteral("Filler line one of page %1").arg(i + 1),
                              QStringLiteral("filler line two, nothing to see")};
            if (needlePages.contains(i))
                lines << QStringLiteral("a needle in the hay");
            pages << lines;
        }
        Open(pages);
    }
    CFindTextDlg* Pane(const QString& text)
    {
        SendCommand(host.get(), ID_EDIT_FIND);
        CFindTextDlg* pane = Input()->GetFindPane();
        if (pane) {
            // Every page after a step's first is left to the threads.
            pane->SetForegroundLimit(0);
            pane->SetSearchText(text);
        }
        return pane;
    }
    bool Enabled(CFindTextDlg* pane, int id) { return pane->GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(FindWorker, CountedPagesLeadToEveryMatchInBothDirections)
{
    OpenWithNeedles(60, {0, 23, 57});
    CFindTextDlg* pane = Pane(QStringLiteral("needle"));
    ASSERT_NE(pane, nullptr);
    QList<int> forward;
    while (FindStep(pane, true) && forward.size() < 10)
        forward << pane->GetSearchPage();
    EXPECT_EQ(forward, (QList<int>{0, 23, 57}));
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_NEXT));
    // The match shown is on its page and that page is on screen.
    EXPECT_FALSE(view->GetPage(57)->GetHighlightRect().IsEmpty());

    QList<int> backward;
    while (FindStep(pane, false) && backward.size() < 10)
        backward << pane->GetSearchPage();
    EXPECT_EQ(backward, (QList<int>{57, 23, 0})); // back from the last page, 57 first again
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_PREVIOUS));
    EXPECT_EQ(pane->GetSearchPage(), 0);

    // From past the last match: the step ends on the last page, Next disabled.
    pane->SetSearchPage(30);
    pane->SetSearchText(QStringLiteral("hay"));
    EXPECT_TRUE(FindStep(pane, true));
    EXPECT_EQ(pane->GetSearchPage(), 57);
    EXPECT_FALSE(FindStep(pane, true));
    EXPECT_EQ(pane->GetSearchPage(), 59);
    EXPECT_FALSE(Enabled(pane, IDC_FIND_PANE_NEXT));
}

TEST_F(FindWorker, PagesChangedInMemoryAreSearchedAsTheViewShowsThem)
{
    OpenWithNeedles(30, {20});
    CFindTextDlg* pane = Pane(QStringLiteral("needle"));
    ASSERT_NE(pane, nullptr);
    struct Case {
        const char* change;
        std::function<int()> apply;
        int pageCount;
        int needlePage;
    };
    // Unsaved changes: the file keeps the needle on page 21 throughout.
    const Case cases[] = {
        {"a page moved to the end", [&] { return doc->MovePages(30, {5}); }, 30, 19},
        {"two pages deleted", [&] { return doc->DeletePages(0, 2); }, 28, 17},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.apply(), 1) << c.change;
        Settle();
        ASSERT_EQ(view->GetPageCount(), c.pageCount) << c.change;
        ASSERT_GE(IndexOf(c.needlePage, QStringLiteral("needle")), 0) << c.change;
        pane->SetSearchPage(0);
        ASSERT_TRUE(FindStep(pane, true)) << c.change;
        EXPECT_EQ(pane->GetSearchPage(), c.needlePage) << c.change;
        EXPECT_FALSE(view->GetPage(c.needlePage)->GetHighlightRect().IsEmpty()) << c.change;
    }
}

TEST_F(FindWorker, EscOrChangingTheTextOrAnOptionCancelsAStepUnderWay)
{
    OpenWithNeedles(200, {199});
    CFindTextDlg* pane = Pane(QStringLiteral("needle"));
    ASSERT_NE(pane, nullptr);
    QSignalSpy finished(pane, &CFindTextDlg::StepFinished);

    struct Case {
        const char* how;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"option", [&] { pane->SetOptions(true, false); }},
        {"text", [&] { pane->SetSearchText(QStringLiteral("needles")); }},
        {"escape", [&] { QTest::keyClick(pane->GetDlgItem(IDC_FIND_PANE_EDIT), Qt::Key_Escape); }},
    };
    bool escaped = false;
    for (const Case& c : cases) {
        pane->show();
        pane->SetSearchPage(0);
        finished.clear();
        pane->FindNext();
        if (!pane->IsSearching())
            continue; // the threads counted every page before the step could wait: nothing to cancel
        c.cancel();
        escaped = escaped || QByteArray(c.how) == "escape";
        EXPECT_FALSE(pane->IsSearching()) << c.how;
        ASSERT_EQ(finished.size(), 1) << c.how;
        EXPECT_FALSE(finished.first().at(0).toBool()) << c.how;
        // Counts still arriving do not finish the abandoned step.
        vtest::ProcessEvents();
        EXPECT_EQ(finished.size(), 1) << c.how;
        EXPECT_TRUE(view->GetPage(199)->GetHighlightRect().IsEmpty()) << c.how;
    }
    if (escaped) {
        // Esc stopped the running search and left the pane open; the next Esc closes it.
        EXPECT_TRUE(pane->isVisible());
        QTest::keyClick(pane->GetDlgItem(IDC_FIND_PANE_EDIT), Qt::Key_Escape);
        EXPECT_FALSE(pane->isVisible());
    }
}

// The pane tells what a step found: nothing anywhere, nothing further, a search still running;
// and a new word after a step that ran out is searched from the page in view.
TEST_F(FindWorker, ThePaneSaysWhatAStepFoundAndANewWordSearchesAgain)
{
    OpenWithNeedles(120, {90});
    CFindTextDlg* pane = Pane(QStringLiteral("zzz"));
    ASSERT_NE(pane, nullptr);
    auto status = [&] { return pane->GetDlgItemText(IDC_FIND_PANE_STATUS); };
    pane->SetSearchPage(0);
    EXPECT_FALSE(FindStep(pane, true));
    EXPECT_EQ(status(), QString("No matches found."));
    EXPECT_EQ(pane->GetSearchPage(), 119);

    pane->SetSearchText(QStringLiteral("needle"));
    EXPECT_TRUE(status().isEmpty()) << "a new word clears the old answer";
    EXPECT_TRUE(FindStep(pane, true)) << "the new word is searched from the page in view, not the last page";
    EXPECT_EQ(pane->GetSearchPage(), 90);
    EXPECT_TRUE(status().isEmpty());
    EXPECT_FALSE(FindStep(pane, true));
    EXPECT_EQ(status(), QString("No further matches."));

    // From the middle, nothing before: the answer says how far it looked.
    pane->SetSearchText(QStringLiteral("hay needle"));
    pane->SetSearchPage(60);
    EXPECT_FALSE(FindStep(pane, false));
    EXPECT_EQ(status(), QString("No matches found back to the start of the document."));

    // A step still running after the delay says so; Esc stops it and the pane stays open.
    pane->SetSlowStepDelay(0);
    pane->SetSearchText(QStringLiteral("needle"));
    pane->SetSearchPage(0);
    QSignalSpy finished(pane, &CFindTextDlg::StepFinished);
    pane->FindNext();
    if (pane->IsSearching()) {
        QTest::qWait(1); // the delay runs out on the next turn of the event loop
        if (pane->IsSearching()) {
            EXPECT_EQ(status(), QString("Searching... Press Esc to stop."));
            QTest::keyClick(pane->GetDlgItem(IDC_FIND_PANE_EDIT), Qt::Key_Escape);
            EXPECT_FALSE(pane->IsSearching());
            EXPECT_TRUE(pane->isVisible());
            EXPECT_TRUE(status().isEmpty());
        }
    }
}

} // namespace
