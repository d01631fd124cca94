// The hit search on worker threads: every hit of a page with its rectangles, first character and
// context as the text page reports them, and the comments whose contents match by the same rules
// and options as page text, read from the document (also when it was changed in memory).

#include "engine/PdfAnnot.h"
#include "engine/PdfSearch.h"
#include "engine/PdfTextPage.h"
#include "tests/engine/EngineTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>

using namespace etest;

namespace {

// Runs a hit search over a whole document and gathers the pages its callback delivers into one
// map, which the tests then check in two ways: against a table of expected hit and comment numbers
// for each option, and hit by hit against a walk of the text page's own find. The gathering state
// is local to the helper, so the helper waits for the reports and releases the search before it
// hands the map back.
class SearchHitsTest : public EngineTest {
protected:
    // Every page's report, by page.
    std::map<int, PdfSearchPageHits> Search(IPdfEngineDocument* doc, const QString& text, int flags, bool comments)
    {
        PdfSearchRequest request;
        request.text = text;
        request.flags = flags;
        request.pages.resize(size_t(doc->GetPageCount()));
        std::iota(request.pages.begin(), request.pages.end(), 0);
        // The callback captures these locals by reference from other threads. They are declared
        // before the search, so they outlive it even if the function were left early.
        std::mutex mutex;
        std::condition_variable changed;
        std::map<int, PdfSearchPageHits> pages;
        size_t calls = 0;
        // A second report of the same page would overwrite its map entry without a trace, which is
        // why calls are counted separately from the map's size.
        Ptr<IPdfEngineSearch> search(PDSDK_StartHitSearch(doc, request, comments, [&](PdfSearchPageHits&& page) {
            std::lock_guard lock(mutex);
            pages[page.page] = std::move(page);
            ++calls;
            changed.notify_all();
        }));
        // The helper returns a value, so the fatal ASSERT macros cannot be used here; after a
        // failure it carries on and returns whatever was gathered.
        EXPECT_TRUE(search);
        {
            std::unique_lock lock(mutex);
            // The wait is bounded so that a lost report fails the test instead of hanging it, and
            // >= lets a surplus report end the wait too.
            EXPECT_TRUE(
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return calls >= request.pages.size(); }));
        }
        // Releasing comes before the reads below, which take no lock: they count on no callback
        // running any more, and a late duplicate has been counted by then.
        search.reset();
        EXPECT_EQ(calls, request.pages.size()) << "a page was reported twice";
        return pages;
    }
};

TEST_F(SearchHitsTest, OptionsApplyAlikeToPageTextAndComments)
{
    const QString path = MakePdfFromContents(
        "apple.pdf", {"BT /F1 12 Tf 20 250 Td (Apple apple APPLE pineapple) Tj ET"}, 300, 300, "%%Font F1 Helvetica\n");
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        Ptr<IPdfEngineAnnotList> list(page->GetAnnotList());
        IPdfEngineAnnot* note = list->Create(kPdfAnnotNote);
        ASSERT_TRUE(note);
        note->SetRect(PdfRectF{10, 10, 30, 30});
        note->SetContents(QStringLiteral("apple pie"));
        // Comments nobody sees on the page are not found either.
        const std::pair<int, int> unseen[] = {{kPdfAnnotSquare, kPdfAnnotFlagHidden | kPdfAnnotFlagPrint},
                                              {kPdfAnnotCircle, kPdfAnnotFlagNoView}};
        // Both contain "apple pie" in their contents, so if either were searched, the "apple" rows
        // below would count more than one comment.
        for (const auto& [type, flags] : unseen) {
            IPdfEngineAnnot* annot = list->Create(type);
            ASSERT_TRUE(annot);
            annot->SetRect(PdfRectF{50, 50, 90, 90});
            annot->SetContents(QStringLiteral("apple pie nobody sees"));
            annot->SetFlags(flags);
        }
    }
    // Read while the comment exists only in memory, then again from the saved file.
    const QString saved = Path("apple-saved.pdf");
    // The second round repeats the same table, so the numbers must not depend on where the comment
    // is held.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "changed in memory" : "saved file");
        if (round == 1) {
            ASSERT_EQ(Save(doc.get(), saved), 1);
            doc = Open(saved);
            ASSERT_TRUE(doc);
        }
        struct Case {
            const char* text;
            int flags;
            size_t hits, comments;
        };
        // The columns after the flags are hits in the page text, then matching comments. For
        // "apple" the page's four words all match; whole word drops "pineapple" and leaves 3,
        // match case drops "Apple" and "APPLE" and leaves 2, and both together leave 1.
        const Case cases[] = {
            {"apple", 0, 4, 1},
            {"apple", kPdfFindWholeWord, 3, 1},
            {"apple", kPdfFindMatchCase, 2, 1}, // "apple" and "pineapple"
            {"apple", kPdfFindMatchCase | kPdfFindWholeWord, 1, 1},
            {"Apple", kPdfFindMatchCase, 1, 0}, // the comment says "apple"
            {"apple pie", 0, 0, 1},
            {"pie", kPdfFindWholeWord, 0, 1},
            {"pi", kPdfFindWholeWord, 0, 0},
            {"pear", 0, 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 flags %2").arg(c.text).arg(c.flags).toStdString());
            auto pages = Search(doc.get(), QString::fromLatin1(c.text), c.flags, true);
            // Checked fatally before pages[0], since the map's operator[] would quietly insert an
            // empty page for a missing key.
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_TRUE(pages[0].readable);
            EXPECT_EQ(pages[0].hits.size(), c.hits);
            // Fatal because comments[0] is read next.
            ASSERT_EQ(pages[0].comments.size(), c.comments);
            if (c.comments) {
                EXPECT_EQ(pages[0].comments[0].contents, QStringLiteral("apple pie"));
                EXPECT_EQ(pages[0].comments[0].annotType, int(kPdfAnnotNote));
                EXPECT_GT(pages[0].comments[0].annotId, 0);
            }
            // Without comments asked for, none are read.
            EXPECT_TRUE(Search(doc.get(), QString::fromLatin1(c.text), c.flags, false)[0].comments.empty());
        }
    }
}

TEST_F(SearchHitsTest, HitsAreWhatTheTextPageFindsWithTheirRectanglesAndContext)
{
    const QString bt = "BT /F1 12 Tf ";
    const QString path = MakePdfFromContents(
        "lines.pdf",
        {bt + "20 250 Td (Needle needles) Tj 0 -16 Td (in the hay) Tj 0 -16 Td (stack needle) Tj ET",
         "0.5 g 10 10 50 50 re f", bt + "20 250 Td (a needle on a page) Tj ET"},
        200, 300, "%%Font F1 Helvetica\n");
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    for (const char* text : {"needle", "hay stack", "needles in the"}) {
        SCOPED_TRACE(text);
        auto pages = Search(doc.get(), QString::fromLatin1(text), 0, false);
        ASSERT_EQ(pages.size(), 3u);
        size_t total = 0;
        for (int i = 0; i < 3; ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            Ptr<IPdfEngineTextPage> textPage(page->GetTextPage());
            ASSERT_TRUE(textPage->Prepare());
            const auto& hits = pages[i].hits;
            size_t n = 0;
            // FindFirst gives the number of matches; the first FindNext then steps onto the first
            // hit, so the loop body sees each hit once, in the order the search must list them.
            if (textPage->FindFirst(QString::fromLatin1(text), 0, kPdfFindForward) > 0) {
                while (textPage->FindNext() > 0) {
                    // Stops before indexing past the end when the text page finds more hits than
                    // the search reported.
                    ASSERT_LT(n, hits.size());
                    EXPECT_EQ(hits[n].firstChar, textPage->GetHitCharIndex());
                    EXPECT_EQ(hits[n].context, textPage->GetTextAt(textPage->GetHitCharIndex(), 30));
                    // The text around the match: what comes before it, then the match itself.
                    const int before = std::min(hits[n].firstChar, 40);
                    // At most 40 characters precede the match. The second "needle" on page 0
                    // starts at character 7, so all 7 characters before it, "Needle ", are
                    // expected.
                    EXPECT_EQ(hits[n].around.left(hits[n].aroundHit),
                              textPage->GetTextAt(hits[n].firstChar - before, before));
                    // True when the leading text reaches back to the page's first character, which
                    // still holds for a hit at exactly 40.
                    EXPECT_EQ(hits[n].aroundFromStart, hits[n].firstChar <= 40);
                    const QString match = hits[n].around.mid(hits[n].aroundHit, hits[n].aroundLength);
                    // A match over a line break holds "\r\n" where the searched phrase has a
                    // space, and with no flags set its case may differ, so both are evened out
                    // before comparing.
                    EXPECT_EQ(QString(match).replace("\r\n", " ").toLower(), QString::fromLatin1(text).toLower());
                    EXPECT_TRUE(hits[n].around.mid(hits[n].aroundHit).startsWith(hits[n].context.left(25)));
                    // Fatal, because the loop below indexes the search's rectangles by the text
                    // page's count.
                    ASSERT_EQ(int(hits[n].rects.size()), textPage->GetHitRectCount());
                    for (int r = 0; r < textPage->GetHitRectCount(); ++r) {
                        PdfRectF expected;
                        textPage->GetHitRect(r, &expected);
                        EXPECT_FLOAT_EQ(hits[n].rects[size_t(r)].left, expected.left);
                        EXPECT_FLOAT_EQ(hits[n].rects[size_t(r)].top, expected.top);
                    }
                    ++n;
                }
            }
            // Catches the opposite mismatch: hits the search reported that the text page does not
            // find.
            EXPECT_EQ(n, hits.size());
            total += n;
        }
        // Without this, a phrase that neither side finds would pass with nothing compared.
        EXPECT_GT(total, 0u);
    }
    // A hit over a line break has a rectangle on each line.
    auto broken = Search(doc.get(), QStringLiteral("hay stack"), 0, false);
    ASSERT_EQ(broken[0].hits.size(), 1u);
    EXPECT_EQ(broken[0].hits[0].rects.size(), 2u);
}

} // namespace
