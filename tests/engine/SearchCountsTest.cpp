// Counting matches on worker threads: the counts agree with the text page's own search on every
// page, each wanted page is reported once, a clean file (encrypted too) is read without the open
// document's lock, and a document changed in memory or on disk is read as the window shows it.

#include "engine/PdfSearch.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/search/MuSearch.h"
#include "engine/mupdf/search/MuSearchContext.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

using namespace etest;

namespace {

// Collects the reports of one search, from whichever thread makes them.
class Reports {
public:
    PdfSearchPageReport Sink()
    {
        return [this](int page, int matches) {
            std::lock_guard lock(m_mutex);
            m_order.push_back(page);
            m_counts[page] = matches;
            ++m_calls;
            m_changed.notify_all();
        };
    }
    // Waits until `calls` reports came (bounded, for a broken search not to hang the suite).
    bool WaitFor(size_t calls)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_calls >= calls; });
    }
    std::map<int, int> Counts()
    {
        std::lock_guard lock(m_mutex);
        return m_counts;
    }
    std::vector<int> Order()
    {
        std::lock_guard lock(m_mutex);
        return m_order;
    }
    size_t Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, int> m_counts;
    std::vector<int> m_order;
    size_t m_calls = 0;
};

std::vector<int> AllPages(int count)
{
    std::vector<int> pages(size_t(count), 0);
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

class SearchCountsTest : public EngineTest {
protected:
    // Every page's count by the search, for the request (its pages default to all of them).
    std::map<int, int> Count(IPdfEngineDocument* doc, PdfSearchRequest request)
    {
        if (request.pages.empty())
            request.pages = AllPages(doc->GetPageCount());
        Reports reports;
        Ptr<IPdfEngineSearch> search(PDSDK_StartSearch(doc, request, reports.Sink()));
        EXPECT_TRUE(search);
        EXPECT_TRUE(reports.WaitFor(request.pages.size()));
        search.reset();
        EXPECT_EQ(reports.Calls(), request.pages.size()) << "a page was reported twice";
        return reports.Counts();
    }
    std::map<int, int> Count(IPdfEngineDocument* doc, const QString& text, int flags = 0)
    {
        PdfSearchRequest request;
        request.text = text;
        request.flags = flags;
        return Count(doc, request);
    }
    // The text page's own count on each page.
    std::map<int, int> TextPageCounts(IPdfEngineDocument* doc, const QString& text, int flags)
    {
        std::map<int, int> counts;
        for (int i = 0; i < doc->GetPageCount(); ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            Ptr<IPdfEngineTextPage> textPage(page ? page->GetTextPage() : nullptr);
            counts[i] = textPage && textPage->Prepare() ? textPage->FindFirst(text, flags, kPdfFindForward) : -1;
        }
        return counts;
    }
};

TEST_F(SearchCountsTest, CountsAgreeWithTheTextPageOnEveryPage)
{
    // Lines that break a phrase, case and word boundaries, text set outside the page box, a
    // rotated page, a page without text and a page whose content stream breaks off.
    const QString bt = "BT /F1 12 Tf ";
    const QString path = MakePdfFromContents(
        "mix.pdf",
        {bt + "20 250 Td (Needle needles) Tj 0 -16 Td (in the hay) Tj 0 -16 Td (stack) Tj ET",
         bt + "20 250 Td (the haystack NEEDLE) Tj 0 -16 Td (needle-point pineneedle) Tj ET",
         bt + "20 250 Td (needle on the page) Tj 400 0 Td (needle off the page) Tj ET", "0.5 g 10 10 50 50 re f",
         bt + "20 250 Td (needle before) Tj ET BT /F1 12 Tf 20 230 Td (needle after) Tj ) ] >> garbage",
         bt + "20 250 Td (in the hay stack needle) Tj ET"},
        200, 300, "%%Font F1 Helvetica\n");
    AllowMessages();
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    {
        Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
        ASSERT_EQ(org->SetRotation(5, 1), 1);
    }
    // The rotation is a change in memory; saving and reopening makes the file hold it.
    const QString saved = Path("mix-saved.pdf");
    ASSERT_EQ(Save(doc.get(), saved), 1);
    doc = Open(saved);
    ASSERT_TRUE(doc);

    struct Case {
        const char* text;
        int flags;
    };
    const Case cases[] = {
        {"needle", 0},
        {"needle", kPdfFindMatchCase},
        {"needle", kPdfFindWholeWord},
        {"NEEDLE", kPdfFindMatchCase | kPdfFindWholeWord},
        {"hay stack", 0}, // across a line break on page 1, on one line on page 6
        {"needles in", 0},
        {"off the page", 0},
        {"zzz", 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const std::map<int, int> expected = TextPageCounts(doc.get(), text, c.flags);
        EXPECT_EQ(Count(doc.get(), text, c.flags), expected) << c.text << " flags " << c.flags;
    }
    // The cases are not all trivial: the text page itself sees what the table expects.
    EXPECT_EQ(TextPageCounts(doc.get(), "hay stack", 0),
              (std::map<int, int>{{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}}));
    EXPECT_EQ(TextPageCounts(doc.get(), "off the page", 0)[2], 0);
}

// A long file's pages are read on the worker threads' own handles from the open document's page
// map: each page is the one the document shows, also where the open took a page on trust that the
// tree does not hold there (a node of one page among the pages, a page naming another parent).
TEST_F(SearchCountsTest, ALongFilesPagesAreReadAsTheDocumentHasThem)
{
    AllowMessages();
    constexpr int kPageCount = 600, kAt = 450;
    for (const LongTreeDamage damage :
         {LongTreeDamage::None, LongTreeDamage::NodeOfOnePage, LongTreeDamage::ParentNamesAnotherObject}) {
        SCOPED_TRACE(int(damage));
        DocPtr doc = Open(MakeLongTree(QString("long%1.pdf").arg(int(damage)), kPageCount, kAt, damage));
        ASSERT_TRUE(doc);
        for (const int page : {kAt, kAt + 1, kPageCount - 1}) {
            std::map<int, int> expected;
            for (int i = 0; i < kPageCount; ++i)
                expected[i] = i == page ? 1 : 0;
            EXPECT_EQ(Count(doc.get(), QString("P%1").arg(page + 1), kPdfFindWholeWord | kPdfFindMatchCase), expected)
                << "P" << page + 1;
        }
        // From a page on, as Next asks for the pages after the one shown.
        PdfSearchRequest request;
        request.text = QString("P%1").arg(kAt + 1);
        request.flags = kPdfFindWholeWord | kPdfFindMatchCase;
        for (int i = kAt - 2; i < kPageCount; ++i)
            request.pages.push_back(i);
        std::map<int, int> expected;
        for (int i = kAt - 2; i < kPageCount; ++i)
            expected[i] = i == kAt ? 1 : 0;
        EXPECT_EQ(Count(doc.get(), request), expected);
    }
}

TEST_F(SearchCountsTest, EveryWantedPageIsReportedOnceInTheOrderGivenToOneThread)
{
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << (i % 7 == 3 ? QString("needle %1").arg(i) : QString("page %1").arg(i));
    DocPtr doc = Open(MakePdf("forty.pdf", texts));
    ASSERT_TRUE(doc);

    PdfSearchRequest request;
    request.text = "needle";
    request.pages = {30, 29, 31, 28, 32, 3};
    request.threads = 1;
    Reports reports;
    Ptr<IPdfEngineSearch> search(PDSDK_StartSearch(doc.get(), request, reports.Sink()));
    ASSERT_TRUE(search);
    ASSERT_TRUE(reports.WaitFor(request.pages.size()));
    search.reset();
    EXPECT_EQ(reports.Order(), request.pages);
    EXPECT_EQ(reports.Counts(), (std::map<int, int>{{3, 1}, {28, 0}, {29, 0}, {30, 0}, {31, 1}, {32, 0}}));

    // Many threads: each page once, the same counts.
    for (int threads : {2, 8}) {
        request.threads = threads;
        request.pages = AllPages(40);
        const std::map<int, int> counts = Count(doc.get(), request);
        ASSERT_EQ(counts.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(counts.at(i), i % 7 == 3 ? 1 : 0) << "page " << i << " threads " << threads;
    }

    // Nothing to do, or no document: no search.
    EXPECT_EQ(PDSDK_StartSearch(doc.get(), PdfSearchRequest{}, reports.Sink()), nullptr);
    request.pages = {0};
    EXPECT_EQ(PDSDK_StartSearch(nullptr, request, reports.Sink()), nullptr);
}

TEST_F(SearchCountsTest, AnUnchangedFileIsReadWithoutTheOpenDocumentsLock)
{
    const QString plain = MakePdf("plain.pdf", {"one", "two needle", "three", "needle four needle"}, 400);
    const QString locked = Path("locked.pdf");
    const auto qpdf = vtest::RunTool("qpdf", {"--encrypt", "user pw", "owner pw", "256", "--", plain, locked});
    ASSERT_EQ(qpdf.exitCode, 0) << qpdf.err.toStdString();

    struct Case {
        QString path;
        QByteArray password;
    };
    for (const Case& c : {Case{plain, {}}, Case{locked, "user pw"}}) {
        DocPtr doc = Open(c.path, c.password);
        ASSERT_TRUE(doc) << c.path.toStdString();
        auto* mu = dynamic_cast<MuDocument*>(doc.get());
        ASSERT_NE(mu, nullptr);
        // The window holds the document (as while it draws a long page): the threads, on their
        // own handles of the file, still get through every page.
        DocLock windowBusy(mu->Mutex());
        PdfSearchRequest request;
        request.text = "needle";
        request.pages = AllPages(4);
        Reports reports;
        Ptr<IPdfEngineSearch> search(PDSDK_StartSearch(doc.get(), request, reports.Sink()));
        ASSERT_TRUE(search);
        ASSERT_TRUE(reports.WaitFor(4)) << c.path.toStdString();
        EXPECT_EQ(reports.Counts(), (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}, {3, 2}}));
    }
}

TEST_F(SearchCountsTest, PagesChangedInMemoryOrOnDiskAreReadAsTheOpenDocumentHasThem)
{
    const QString path = MakePdf("doc.pdf", {"alpha", "beta", "gamma needle", "delta"});
    {
        // Two pages deleted in memory: page 0 is now "gamma needle".
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
        ASSERT_EQ(org->DeletePages(0, 2), 1);
        ASSERT_EQ(doc->GetPageCount(), 2);
        EXPECT_EQ(Count(doc.get(), "needle"), (std::map<int, int>{{0, 1}, {1, 0}}));
    }
    {
        // A page moved in memory: the same page count as the file, the needle one page earlier.
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
        const int first = 0;
        ASSERT_EQ(org->MovePages(4, &first, 1), 1);
        EXPECT_EQ(Count(doc.get(), "needle"), (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}, {3, 0}}));
    }
    {
        // Another program rewrote the file after it was opened: same page count, the needle
        // moved. The open document still shows it on page 2.
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        const QString other = MakePdf("other.pdf", {"needle here now", "and", "not", "here"});
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(other, path));
        EXPECT_EQ(Count(doc.get(), "needle"), (std::map<int, int>{{0, 0}, {1, 0}, {2, 1}, {3, 0}}));
    }
    {
        // The file's table misplaces a content stream, and its page tree is defined again later:
        // a handle of the file's own would have the library rebuild the table and read the later
        // tree's five pages. The open placed the stream; the search reads the twelve pages it shows.
        AllowMessages();
        DocPtr doc = Open(vtest::Fixture("docview/twelve-then-five.pdf"));
        ASSERT_TRUE(doc);
        std::map<int, int> want;
        for (int i = 0; i < 12; ++i)
            want[i] = i == 4 ? 1 : 0;
        EXPECT_EQ(Count(doc.get(), "A5"), want);
    }
    {
        // A document made in memory has no file at all.
        DocPtr doc(PDSDK_NewDocument());
        ASSERT_EQ(doc->CreateNew(200, 300, 3), 1);
        EXPECT_EQ(Count(doc.get(), "needle"), (std::map<int, int>{{0, 0}, {1, 0}, {2, 0}}));
    }
}

// A search thread's context has its own store, font library and allocation lock, and takes the
// base context's font library lock (behind which the JPEG 2000 decoder keeps process-wide state)
// until it is told the document holds no such image.
TEST_F(SearchCountsTest, SearchThreadsShareOnlyTheFontLibraryLockUntilTheFileIsKnownFreeOfJpx)
{
    fz_context* base = mu::BaseContext();
    ASSERT_NE(base, nullptr);
    // Whether a thread of the base context can take the font library's lock while the search
    // context holds its own: waits for the other thread's answer (bounded, not to hang the suite).
    auto otherThreadGetsTheLock = [](fz_context* held, std::chrono::milliseconds wait) {
        std::atomic<bool> got(false);
        fz_lock(held, FZ_LOCK_FREETYPE);
        std::thread other([&] {
            fz_context* ctx = mu::Ctx();
            fz_lock(ctx, FZ_LOCK_FREETYPE);
            got = true;
            fz_unlock(ctx, FZ_LOCK_FREETYPE);
        });
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!got && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool answer = got;
        fz_unlock(held, FZ_LOCK_FREETYPE);
        other.join();
        return answer;
    };
    std::thread worker([&] {
        MuSearchContext context;
        fz_context* ctx = context.Get();
        ASSERT_NE(ctx, nullptr);
        EXPECT_NE(ctx->store, base->store);
        EXPECT_NE(ctx->font, base->font);
        EXPECT_NE(ctx->locks.user, base->locks.user);
        // Held by the search context, the shared lock keeps the other thread out (it gets it at
        // the unlock, which the join proves).
        EXPECT_FALSE(otherThreadGetsTheLock(ctx, std::chrono::milliseconds(300)));
        context.SetOwnFontLock(true);
        EXPECT_TRUE(otherThreadGetsTheLock(ctx, std::chrono::seconds(60)));
    });
    worker.join();
}

// Only a file read whole without repair and without a JPX-coded stream lets the threads take a font
// library lock of their own; files with such images, and files that needed repairing, keep the
// shared one. Either way the threads count right.
TEST_F(SearchCountsTest, FilesWithJpegTwoThousandImagesOrRepairsCountRight)
{
    auto pageWith = [](const QByteArray& imageFilter) {
        const QByteArray content = "BT /F1 24 Tf 20 250 Td (a needle) Tj ET q 50 0 0 50 20 20 cm /Im1 Do Q";
        const QByteArray image = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                 "/ColorSpace /DeviceGray " +
                                 imageFilter + " /Length 4 >>\nstream\nabcd\nendstream";
        return QList<QByteArray>{"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 300] >>",
                                 "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
                                 "/XObject << /Im1 6 0 R >> >> >>",
                                 "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                                     "\nendstream",
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                 image};
    };
    struct Case {
        const char* name;
        QByteArray pdf;
        bool mayDecode;
    };
    QByteArray damaged = BuildPdf(pageWith(""));
    damaged.insert(damaged.indexOf("1 0 obj"), "% every offset of the table is now wrong\n");
    const Case cases[] = {
        {"plain", BuildPdf(pageWith("")), false},
        {"jpx", BuildPdf(pageWith("/Filter /JPXDecode")), true},
        {"jpx in a chain", BuildPdf(pageWith("/Filter [/ASCIIHexDecode /JPXDecode]")), true},
        {"repaired", damaged, true},
    };
    AllowMessages();
    fz_context* ctx = mu::Ctx();
    const std::atomic<bool> notCancelled(false);
    const std::atomic<bool> cancelled(true);
    for (const Case& c : cases) {
        const QString path = Path(QString::fromLatin1(c.name) + ".pdf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.pdf);
        file.close();
        pdf_document* raw = nullptr;
        ASSERT_TRUE(mu::TryCall(ctx, [&] { raw = pdf_open_document(ctx, QFile::encodeName(path).constData()); }))
            << c.name;
        EXPECT_EQ(MuMayDecodeJpx(ctx, raw, notCancelled), c.mayDecode) << c.name;
        // A cancelled check vouches for nothing.
        EXPECT_TRUE(MuMayDecodeJpx(ctx, raw, cancelled)) << c.name;
        pdf_drop_document(ctx, raw);

        DocPtr doc = Open(path);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(Count(doc.get(), "needle"), TextPageCounts(doc.get(), "needle", 0)) << c.name;
        EXPECT_EQ(Count(doc.get(), "needle").at(0), 1) << c.name;
    }
}

TEST_F(SearchCountsTest, ReleasingMidwayStopsTheThreadsAndTheReports)
{
    QStringList texts;
    for (int i = 0; i < 300; ++i)
        texts << QString("needle %1").arg(i);
    DocPtr doc = Open(MakePdf("long.pdf", texts));
    ASSERT_TRUE(doc);
    PdfSearchRequest request;
    request.text = "needle";
    request.pages = AllPages(300);
    request.threads = 2;
    Reports reports;
    IPdfEngineSearch* search = PDSDK_StartSearch(doc.get(), request, reports.Sink());
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(reports.WaitFor(1));
    search->Release();
    const size_t calls = reports.Calls();
    // Whatever came is right; the threads are gone, so nothing more can come.
    for (const auto& [page, matches] : reports.Counts())
        EXPECT_EQ(matches, 1) << "page " << page;
    EXPECT_LE(calls, 300u);
    EXPECT_EQ(reports.Calls(), calls);
}

} // namespace
