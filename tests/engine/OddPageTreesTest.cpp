// Damaged page trees other readers walk: a page written as a direct object in /Kids, a /Pages
// node with a misspelt /Type, kids that lead back to the root or an ancestor, pages named twice,
// a /Count that lies. The engine finds, draws and saves their pages as mutool draws them.

#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ViewerTestSupport.h"

#include "engine/PdfPageOrganizer.h"
#include "engine/PdfRender.h"
#include "engine/PdfTextPage.h"
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <map>
#include <numeric>
#include <thread>
#include <vector>

using namespace etest;

namespace {

class OddPageTrees : public EngineTest {
protected:
    static QString EngineText(IPdfEngineDocument* doc, int index)
    {
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        Ptr<IPdfEngineTextPage> text(page ? page->GetTextPage() : nullptr);
        if (!text)
            return {};
        text->Prepare();
        return text->GetText(0, text->GetCharCount()).trimmed();
    }
    // The texts of the pages mutool draws, in order (a page it cannot find gives nothing).
    static QStringList MutoolTexts(const QString& path)
    {
        const auto run = vtest::RunTool("mutool", {"draw", "-F", "txt", "-o", "-", path});
        QStringList pages;
        for (const QString& page : run.out.split(QChar('\f')))
            if (!page.trimmed().isEmpty())
                pages << page.trimmed();
        return pages;
    }
    // Saves the document as `name` beside the test and expects a copy qpdf finds sound whose pages
    // poppler reads as `texts` and mutool draws as the texts that are not empty.
    void ExpectSavedCopyHolds(IPdfEngineDocument* doc, const QString& name, const QStringList& texts)
    {
        const QString out = Path(QString(name).replace(".pdf", "-out.pdf"));
        ASSERT_EQ(Save(doc, out), 1);
        const auto check = vtest::RunTool("qpdf", {"--check", out});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_EQ(PageTexts(out), texts);
        EXPECT_EQ(MutoolTexts(out), QStringList(texts).filter(QRegularExpression(".")));
    }
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList Labels(int first, int last)
    {
        QStringList labels;
        for (int i = first; i <= last; ++i)
            labels << QString("P%1").arg(i);
        return labels;
    }
    // Whether `part` appears in `whole` in the same order, perhaps with other entries between.
    static bool InOrderWithin(const QStringList& part, const QStringList& whole)
    {
        int at = 0;
        for (const QString& entry : part) {
            at = int(whole.indexOf(entry, at));
            if (at < 0)
                return false;
            ++at;
        }
        return true;
    }
};

TEST_F(OddPageTrees, PagesAreFoundDrawnAndSaved)
{
    AllowMessages(); // the library reports the damage it walks around
    QTemporaryDir shots;
    for (const char* name : {"docview/direct-kids.pdf", "docview/misspelt-pages.pdf"}) {
        SCOPED_TRACE(name);
        const QString source = vtest::Fixture(name);
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageCount(), 1);
        Ptr<IPdfEnginePage> page(doc->GetPage(0));
        ASSERT_TRUE(page) << "the page cannot be found by the engine";
        Ptr<IPdfEngineTextPage> text(page->GetTextPage());
        ASSERT_TRUE(text);
        text->Prepare();
        EXPECT_EQ(text->GetText(0, text->GetCharCount()).trimmed(), "Odd tree page");

        // Drawn as mutool draws the damaged file, pixel for pixel.
        const QImage want = vtest::viewer::MutoolRender(shots, source, 0, 72);
        const QImage got = PdfRenderFilePage(source, 0, want.width(), want.height());
        ASSERT_FALSE(want.isNull());
        const auto diff = vtest::viewer::CompareImages(want, got, 2);
        EXPECT_EQ(diff.overTolerance, 0.0) << diff.maxDiff;

        // Saved whole: a sound tree with the page and its text.
        const QString out = Path(QFileInfo(source).fileName());
        ASSERT_EQ(Save(doc.get(), out), 1);
        const auto check = vtest::RunTool("qpdf", {"--check", out});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_EQ(PageTexts(out), QStringList{"Odd tree page"});
        EXPECT_EQ(vtest::viewer::CompareImages(want, vtest::viewer::MutoolRender(shots, out, 0, 72), 2).overTolerance,
                  0.0);
    }
}

// Files of tests/fixtures/docview/make-looping-page-trees.py. A kid leading back to the root or an
// ancestor is dropped, a page or node named twice is copied, every /Count follows the pages: each
// page the tree reaches is shown once where the tree first reaches it, and the saved copy holds
// exactly those pages, sound for qpdf, read alike by mutool and poppler, with every page mutool
// drew from the source among them in the same order. The source stays as it was.
TEST_F(OddPageTrees, LoopsTwiceNamedKidsAndWrongCountsKeepEveryPageOnce)
{
    AllowMessages(); // the library reports the loops and the pages it cannot find
    const struct {
        const char* name;
        QStringList pages;
    } cases[] = {
        {"loop-to-root.pdf", Labels(1, 3)},
        {"root-kid-251.pdf", Labels(1, 300)},
        {"loop-three-levels.pdf", Labels(1, 6)},
        {"root-twice.pdf", Labels(1, 3)},
        {"duplicate-kids.pdf", {"P1", "P2", "P2", "P3", "P4", "P3", "P4", "P5"}},
        {"count-too-high.pdf", Labels(1, 4)},
        {"count-too-low.pdf", Labels(1, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = vtest::Fixture(QString("docview/") + c.name);
        const QByteArray before = FileBytes(source);
        const QStringList drawnBefore = MutoolTexts(source);
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageCount(), c.pages.size());
        for (int i : {0, int(c.pages.size()) / 2, int(c.pages.size()) - 1})
            EXPECT_EQ(EngineText(doc.get(), i), c.pages[i]) << "page " << i + 1;

        const QString out = Path(QString(c.name).replace(".pdf", "-out.pdf"));
        ASSERT_EQ(Save(doc.get(), out), 1);
        const auto check = vtest::RunTool("qpdf", {"--check", out});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed().toInt(), c.pages.size());
        EXPECT_EQ(PageTexts(out), c.pages);
        const QStringList drawn = MutoolTexts(out);
        EXPECT_EQ(drawn, c.pages);
        EXPECT_TRUE(InOrderWithin(drawnBefore, drawn)) << drawnBefore.join(' ').toStdString();
        EXPECT_EQ(FileBytes(source), before);
    }
}

// Files of tests/fixtures/docview/make-lazy-repair.py: the table misplaces page A2's content stream
// and the page tree is defined again later in the file. Reading that stream would make the library
// rebuild its table by a scan that takes the later tree; the engine places the stream at open, so
// every page read, the count and the saved copy stay the table's pages, as qpdf and poppler read
// the file, and page A2 draws its own text.
TEST_F(OddPageTrees, AnObjectTheTableMisplacesLeavesThePagesAsTheTableSays)
{
    AllowMessages();
    const struct {
        const char* name;
        int pages;
    } cases[] = {{"twelve-then-five.pdf", 12}, {"four-then-twelve.pdf", 4}, {"later-tree-empty.pdf", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = vtest::Fixture(QString("docview/") + c.name);
        const QStringList want = [&] {
            QStringList labels;
            for (int i = 1; i <= c.pages; ++i)
                labels << QString("A%1").arg(i);
            return labels;
        }();
        ASSERT_EQ(PageTexts(source), want) << "poppler reads the table's pages";
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageCount(), c.pages);
        QStringList shown;
        for (int i = 0; i < c.pages; ++i) {
            shown << EngineText(doc.get(), i);
            EXPECT_EQ(doc->GetPageCount(), c.pages) << "after page " << i + 1;
        }
        EXPECT_EQ(shown, want);
        EXPECT_EQ(doc->WasRepaired(), 0) << "the stream has one definition: nothing was chosen";
        ExpectSavedCopyHolds(doc.get(), c.name, want);
    }
}

// The rest of make-lazy-repair.py's files: the table misplaces an object defined more than once,
// or only inside another stream's data, or a /Prev chain loops. The object is read at its last
// definition outside stream data, as qpdf and poppler read it (and the library's own rebuild, but
// for the file whose root also sits in an object stream the table lists nowhere: the rebuild takes
// that one); a chain that loops before the sections holding the pages is read by a rebuild, as
// qpdf and poppler read it (mutool finds no pages), one that loops after them as it stands. The
// document says whether it was repaired, its pages stay as they are while read, and the saved copy
// holds them.
TEST_F(OddPageTrees, DamagedTablesAreReadAsOtherReadersReadThem)
{
    AllowMessages();
    const struct {
        const char* name;
        QStringList texts;
        bool asMutool;
        int repaired;
    } cases[] = {
        {"update-offset-flipped.pdf", {"Potato 0 new", "Page 2"}, true, 1},
        {"inside-own-older.pdf", {"Potato 0 new", "Page 2"}, true, 1},
        {"two-later-updates.pdf", {"Potato 2", "Page 2"}, true, 1},
        {"node-into-stream.pdf", Labels(1, 6), true, 1},
        {"only-in-stream.pdf", {"P1", "", "P3"}, true, 1},
        {"node-in-objstm.pdf", Labels(1, 3), false, 1},
        {"prev-names-itself.pdf", {"P1 new", "P2", "P3"}, false, 1},
        {"prev-loops-back.pdf", {"P1 new", "P2", "P3"}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = vtest::Fixture(QString("docview/") + c.name);
        ASSERT_EQ(PageTexts(source), c.texts) << "poppler's reading";
        if (c.asMutool) {
            EXPECT_EQ(MutoolTexts(source), QStringList(c.texts).filter(QRegularExpression(".")));
        }
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->WasRepaired(), c.repaired);
        ASSERT_EQ(doc->GetPageCount(), c.texts.size());
        QStringList shown;
        for (int i = 0; i < int(c.texts.size()); ++i) {
            shown << EngineText(doc.get(), i);
            EXPECT_EQ(doc->GetPageCount(), c.texts.size()) << "after page " << i + 1;
        }
        EXPECT_EQ(shown, c.texts);
        ExpectSavedCopyHolds(doc.get(), c.name, c.texts);
    }
}

// The scan for definitions reads the file in parts: a stream's keywords are recognised wherever a
// part ends, so an object's text spelt inside a later stream's data is never taken for its last
// definition, and the misplaced content stream reads "Real".
TEST_F(OddPageTrees, StreamDataIsPassedOverWhereverTheScanSplitsTheFile)
{
    AllowMessages();
    const auto object = [](int num, const QByteArray& body) {
        return QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    const auto stream = [](const QByteArray& data) {
        return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const QByteArray shown = "BT /F1 24 Tf 20 100 Td (Real) Tj ET";
    const QByteArray spelt = object(5, stream("BT /F1 24 Tf 20 100 Td (Spelt) Tj ET"));
    // The first part ends near 64 KiB: the padding before it moves the spelling stream across.
    for (int pad = 65536 - 660; pad < 65536 - 400; ++pad) {
        QByteArray file = "%PDF-1.7\n";
        std::map<int, qsizetype> at;
        const auto add = [&](int num, const QByteArray& body) {
            at[num] = file.size();
            file += object(num, body);
        };
        add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        add(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R "
               "/Resources << /Font << /F1 3 0 R >> >> >>");
        add(5, stream(shown));
        add(6, stream(QByteArray(pad, 'x')));
        add(7, stream(spelt));
        const qsizetype xref = file.size();
        file += "xref\n0 8\n0000000000 65535 f \n";
        for (int num = 1; num <= 7; ++num)
            file += QByteArray::number(num == 5 ? at[5] + 4 : at[num]).rightJustified(10, '0') + " 00000 n \n";
        file += "trailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        const QString path = Path(QString("split-%1.pdf").arg(pad));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc) << pad;
        ASSERT_EQ(EngineText(doc.get(), 0), "Real") << "padding " << pad;
        EXPECT_EQ(doc->WasRepaired(), 0) << "padding " << pad;
        QFile::remove(path);
    }
}

TEST_F(OddPageTrees, ASoundTreeIsLeftUntouched)
{
    const QString path = MakePdf("sound.pdf", {"One", "Two", "Three"});
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->IsDirty(), 0);
    EXPECT_TRUE(Messages().empty());
}

// A long document's pages are checked against its tree only as their sizes are read, or before a
// write: a damage the inner nodes do not show is still mended, whichever comes first, the page is
// measured as mended, and a sound tree stays untouched.
TEST_F(OddPageTrees, ALongTreeIsCheckedPageByPageBeforeItIsWritten)
{
    AllowMessages();
    // Longer than the trees the open checks whole before it shows their count.
    constexpr int kPages = 4200, kAt = 3900;
    QStringList expected;
    for (int i = 1; i <= kPages; ++i)
        expected << QString("P%1").arg(i);
    const struct {
        const char* name;
        LongTreeDamage damage;
    } cases[] = {
        {"sound", LongTreeDamage::None},
        {"parent", LongTreeDamage::ParentNamesAnotherObject},
        {"node of one page", LongTreeDamage::NodeOfOnePage},
    };
    enum class First { Sizes, PageRead, Save };
    for (const auto& c : cases) {
        for (const First first : {First::Sizes, First::PageRead, First::Save}) {
            const bool sizesFirst = first == First::Sizes;
            SCOPED_TRACE(std::string(c.name) + (sizesFirst                 ? ", sizes read first"
                                                : first == First::PageRead ? ", a page read first"
                                                                           : ", saved at once"));
            const QString source = MakeLongTree(QString("%1.pdf").arg(c.name), kPages, kAt, c.damage);
            DocPtr doc = Open(source);
            ASSERT_TRUE(doc);
            ASSERT_EQ(doc->GetPageCount(), kPages);
            if (sizesFirst) {
                std::vector<float> w(kPages), h(kPages);
                ASSERT_EQ(doc->GetPageSizeRange(0, kPages, w.data(), h.data()), kPages);
                EXPECT_EQ(w[kAt], 200);
                EXPECT_EQ(h[kAt], 300);
            }
            // A page handed out before its size was read (a jump to it, a stamp on every page) is
            // the page, not the node that was taken for it.
            if (first != First::Save) {
                EXPECT_EQ(EngineText(doc.get(), kAt), expected[kAt]);
            }
            const bool mended = c.damage == LongTreeDamage::ParentNamesAnotherObject;
            EXPECT_EQ(doc->IsDirty() != 0, mended && first != First::Save);
            const QString out = Path(QString("%1-%2-out.pdf").arg(c.name).arg(int(first)));
            ASSERT_EQ(Save(doc.get(), out), 1);
            EXPECT_EQ(doc->IsDirty() != 0, mended);
            const auto check = vtest::RunTool("qpdf", {"--check", out});
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
            EXPECT_EQ(PageTexts(out), expected);
            EXPECT_EQ(EngineText(doc.get(), kAt), expected[kAt]);
        }
    }
}

// Files of make-looping-page-trees.py: 300 pages (more than the open checks page by page as it
// reads the tree) of which some cannot be read: 40 in an object stream whose header is garbage, a
// first kid that names a free object, a kid that is an annotation. The count shown at once is that
// of the pages that can be read, it stays so while every page is read, the document says how many
// it left out, and the saved copy holds the pages mutool draws from the source.
TEST_F(OddPageTrees, ALongTreeWithUnreadablePagesShowsTheReadableOnesFromTheStart)
{
    AllowMessages();
    const struct {
        const char* name;
        int first, last, unreadable;
    } cases[] = {
        {"long-broken-objstm.pdf", 1, 260, 40},
        {"long-first-unreadable.pdf", 2, 300, 1},
        {"long-kid-not-page.pdf", 1, 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = vtest::Fixture(QString("docview/") + c.name);
        const QStringList want = Labels(c.first, c.last);
        ASSERT_EQ(MutoolTexts(source), want);
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageCount(), want.size());
        EXPECT_EQ(doc->GetUnreadablePageCount(), c.unreadable);
        std::vector<float> w(size_t(want.size())), h(size_t(want.size()));
        EXPECT_EQ(doc->GetPageSizeRange(0, int(want.size()), w.data(), h.data()), want.size());
        for (int i : {0, 1, int(want.size()) - 1})
            EXPECT_EQ(EngineText(doc.get(), i), want[i]) << "page " << i + 1;
        EXPECT_EQ(doc->GetPageCount(), want.size());
        ExpectSavedCopyHolds(doc.get(), c.name, want);
    }
}

// Files nobody here made open as they are: only the one damaged on purpose is told as repaired,
// and no page any of them names is left out, at the open or when checked whole.
TEST_F(OddPageTrees, RealFilesOpenWithoutBeingToldDamaged)
{
    AllowMessages();
    int opened = 0;
    for (const vtest::RealFile& file : vtest::RealCorpus()) {
        SCOPED_TRACE(file.name.toStdString());
        DocPtr doc = Open(file.path);
        if (!doc)
            continue; // protected by a password
        ++opened;
        EXPECT_EQ(doc->WasRepaired(), file.Has("damaged-xref") ? 1 : 0);
        EXPECT_EQ(doc->GetUnreadablePageCount(), 0);
        // Checked whole (as a command taking its pages does), each keeps every page.
        const int count = doc->GetPageCount();
        doc->CheckPages();
        EXPECT_EQ(doc->GetPageCount(), count);
        EXPECT_EQ(doc->GetPageTreeMend().afterLoad, 0);
    }
    EXPECT_GT(opened, 40);
}

} // namespace

namespace {

// Files of make-looping-page-trees.py longer than the open checks before it shows the count: 5,000
// pages, of which pages 4801-4900 sit in an object stream that cannot be read, or whose first kid
// names a free object. Each page is checked as it is first read: the first unreadable one mends
// the tree on the thread that read it (here a size pass on a worker, as the views' pass runs), the
// document tells it once, and its count, its pages by index and its saved copy are those of the
// pages that can be read.
class VeryLongTrees : public OddPageTrees {
protected:
    struct Case {
        const char* name;
        std::vector<int> unreadable; // indices as the file's tree counts them
    };
    static std::vector<Case> Cases()
    {
        std::vector<int> late(100);
        std::iota(late.begin(), late.end(), 4800);
        return {{"very-long-broken-late.pdf", late}, {"very-long-first-unreadable.pdf", {0}}};
    }
    static QStringList Readable(const Case& c)
    {
        QStringList labels = Labels(1, 5000);
        for (auto it = c.unreadable.rbegin(); it != c.unreadable.rend(); ++it)
            labels.removeAt(*it);
        return labels;
    }
    // Reads every page's size in parts on another thread, as the views' size pass does.
    static void ReadSizesOnAWorker(IPdfEngineDocument* doc, int count)
    {
        std::thread worker([doc, count] {
            std::vector<float> w(256), h(256);
            for (int at = 0; at < count; at += 256)
                doc->GetPageSizeRange(at, std::min(256, count - at), w.data(), h.data());
        });
        worker.join();
    }
};

TEST_F(VeryLongTrees, APageFoundUnreadableAfterTheOpenMendsTheTreeAndIsTold)
{
    AllowMessages();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QString source = vtest::Fixture(QString("docview/") + c.name);
        const QStringList want = Readable(c);
        ASSERT_EQ(MutoolTexts(source), want);
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPageCount(), 5000) << "a tree this long is shown before its pages are checked";
        EXPECT_EQ(doc->GetPageTreeMend().afterLoad, 0);
        std::atomic<int> told{0};
        std::thread::id toldOn;
        doc->SetPageTreeMendNotice([&] {
            ++told;
            toldOn = std::this_thread::get_id();
        });
        ReadSizesOnAWorker(doc.get(), 5000);
        EXPECT_EQ(told.load(), 1);
        EXPECT_NE(toldOn, std::this_thread::get_id());
        const PdfPageTreeMend mend = doc->GetPageTreeMend();
        EXPECT_EQ(mend.afterLoad, 1);
        EXPECT_EQ(mend.countBefore, 5000);
        EXPECT_FALSE(mend.renumbered);
        EXPECT_EQ(mend.removed, c.unreadable);
        ASSERT_EQ(doc->GetPageCount(), want.size());
        EXPECT_EQ(doc->GetUnreadablePageCount(), int(c.unreadable.size()));
        std::vector<float> w(size_t(want.size())), h(size_t(want.size()));
        EXPECT_EQ(doc->GetPageSizeRange(0, int(want.size()), w.data(), h.data()), want.size());
        EXPECT_EQ(w.front(), 300);
        EXPECT_EQ(h.back(), 200);
        for (int i : {0, 4799, 4800, int(want.size()) - 1})
            EXPECT_EQ(EngineText(doc.get(), i), want[i]) << "page " << i + 1;
        // Checked whole now: nothing is found again, and nobody is told again.
        doc->CheckPages();
        EXPECT_EQ(told.load(), 1);
        ExpectSavedCopyHolds(doc.get(), c.name, want);
        doc->SetPageTreeMendNotice({});
    }
}

// The first page handed out by its index (the first page drawn) finds a free first kid at once.
TEST_F(VeryLongTrees, AnUnreadableFirstPageIsLeftOutWhenItIsFirstAskedFor)
{
    AllowMessages();
    DocPtr doc = Open(vtest::Fixture("docview/very-long-first-unreadable.pdf"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(EngineText(doc.get(), 0), "P2");
    EXPECT_EQ(doc->GetPageCount(), 4999);
    EXPECT_EQ(doc->GetPageTreeMend().removed, std::vector<int>{0});
}

// A command given page indices counted before a mend does not apply them to the tree after it:
// they would name other pages. Refused, nothing changes; the same command counted afresh runs. A
// source whose pages are checked first (as a command opening one does) gives every readable page.
TEST_F(VeryLongTrees, PageIndicesCountedBeforeAMendAreRefusedAfterIt)
{
    AllowMessages();
    const QString source = vtest::Fixture("docview/very-long-broken-late.pdf");
    {
        SCOPED_TRACE("delete in the mended document");
        DocPtr doc = Open(source);
        ASSERT_TRUE(doc);
        Ptr<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
        ASSERT_TRUE(organizer);
        EXPECT_EQ(organizer->DeletePages(4850, 1), 0) << "page 4851 as counted before; 4951 stands there after";
        ASSERT_EQ(doc->GetPageCount(), 4900);
        EXPECT_EQ(EngineText(doc.get(), 4850), "P4951");
        EXPECT_EQ(EngineText(doc.get(), 4899), "P5000");
        EXPECT_EQ(organizer->DeletePages(4849, 1), 1);
        EXPECT_EQ(doc->GetPageCount(), 4899);
        EXPECT_EQ(EngineText(doc.get(), 4849), "P4951");
    }
    {
        SCOPED_TRACE("insert from the source");
        DocPtr target = Open(vtest::Fixture("input/needle.pdf"));
        ASSERT_TRUE(target);
        const int before = target->GetPageCount();
        DocPtr from = Open(source);
        ASSERT_TRUE(from);
        Ptr<IPdfEnginePageOrganizer> organizer(target->GetPageOrganizer());
        const int stale[] = {4799, 4800};
        EXPECT_EQ(organizer->InsertPages(0, from.get(), stale, 2), 0);
        EXPECT_EQ(target->GetPageCount(), before);
        from->CheckPages();
        ASSERT_EQ(from->GetPageCount(), 4900);
        const int counted[] = {4799, 4800};
        ASSERT_EQ(organizer->InsertPages(0, from.get(), counted, 2), 1);
        EXPECT_EQ(EngineText(target.get(), 0), "P4800");
        EXPECT_EQ(EngineText(target.get(), 1), "P4901");
    }
}

} // namespace
