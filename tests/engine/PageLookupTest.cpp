// Page lookups by index and by page through inserts, deletes, moves and their undoing, on a real
// file and on a page tree three levels deep. The document answers them from a page-number map
// walked once; after each step every page must still be where the tree has it, judged in process
// by each page's text and index and, on the saved copy, by qpdf, mutool and pdftotext.

#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfPageOrganizer.h"
#include "engine/PdfTextPage.h"
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace etest;

namespace {

class PageLookupTest : public EngineTest {
protected:
    // 18 pages "N1".."N18" under a root of 3 nodes, each of 2 nodes of 3 pages; the font is
    // inherited from the root.
    QString MakeDeepTree()
    {
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
        QByteArray rootKids;
        int page = 0;
        auto add = [&](const QByteArray& object) {
            objects.append(object);
            return int(objects.size());
        };
        for (int a = 0; a < 3; ++a) {
            const int middle = add({});
            rootKids += QByteArray::number(middle) + " 0 R ";
            QByteArray middleKids;
            for (int b = 0; b < 2; ++b) {
                const int leafNode = add({});
                middleKids += QByteArray::number(leafNode) + " 0 R ";
                QByteArray leafKids;
                for (int c = 0; c < 3; ++c) {
                    const QByteArray text = "BT /F1 24 Tf 20 150 Td (N" + QByteArray::number(++page) + ") Tj ET";
                    const int content =
                        add("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
                    const int pageNum = add("<< /Type /Page /Parent " + QByteArray::number(leafNode) +
                                            " 0 R /Contents " + QByteArray::number(content) + " 0 R >>");
                    leafKids += QByteArray::number(pageNum) + " 0 R ";
                }
                objects[leafNode - 1] = "<< /Type /Pages /Parent " + QByteArray::number(middle) + " 0 R /Kids [" +
                                        leafKids + "] /Count 3 >>";
            }
            objects[middle - 1] = "<< /Type /Pages /Parent 2 0 R /Kids [" + middleKids + "] /Count 6 >>";
        }
        objects[1] = "<< /Type /Pages /Kids [" + rootKids +
                     "] /Count 18 /MediaBox [0 0 200 300] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                     "/BaseFont /Helvetica >> >> >> >>";
        const QString path = Path("deep.pdf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildPdf(objects));
        return path;
    }

    // The engine's text of a page, blanks as one.
    static QString EngineText(IPdfEnginePage* page)
    {
        Ptr<IPdfEngineTextPage> text(page ? page->GetTextPage() : nullptr);
        if (!text)
            return {};
        text->Prepare();
        return text->GetText(0, text->GetCharCount()).simplified();
    }

    // Every page is found at its index showing the expected text, and knows that index.
    void ExpectPagesInOrder(IPdfEngineDocument* doc, const QStringList& expected)
    {
        ASSERT_EQ(doc->GetPageCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            ASSERT_TRUE(page) << "page " << i;
            EXPECT_EQ(page->GetIndex(), i);
            EXPECT_EQ(EngineText(page.get()), expected[i]) << "page " << i;
        }
    }

    // The saved copy, read by the independent tools: page count by qpdf and mutool, each page's
    // text by pdftotext against the source pages' texts in `order`.
    void ExpectSavedOrder(IPdfEngineDocument* doc, const QStringList& order, const QMap<QString, QString>& toolTexts,
                          const QString& name)
    {
        const QString out = SaveChecked(doc, name);
        EXPECT_EQ(vtest::RunTool("qpdf", {"--show-npages", out}).out.trimmed().toInt(), order.size());
        const QString pages = vtest::RunTool("mutool", {"pages", out}).out;
        EXPECT_EQ(pages.count(QRegularExpression("<page pagenum=")), order.size());
        QStringList want;
        for (const QString& key : order)
            want << toolTexts.value(key);
        EXPECT_EQ(PageTexts(out), want);
    }

    // Runs the same edits and their undoing on `path`: a page moved and moved back, a page deleted
    // and put back (from a copy taken first, as the undo does) and deleted again, copies of the
    // document's own pages inserted and taken out, several pages moved at once.
    void RunEdits(const QString& path)
    {
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        const int count = doc->GetPageCount();
        ASSERT_GE(count, 3);
        QStringList order; // the engine's text of the source pages, in the document's current order
        for (int i = 0; i < count; ++i) {
            Ptr<IPdfEnginePage> page(doc->GetPage(i));
            order << EngineText(page.get());
        }
        ASSERT_EQ(std::set<QString>(order.begin(), order.end()).size(), size_t(count)) << "pages must differ";
        const QStringList toolList = PageTexts(path);
        ASSERT_EQ(toolList.size(), count);
        QMap<QString, QString> toolTexts;
        for (int i = 0; i < count; ++i)
            toolTexts[order[i]] = toolList[i];
        Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
        ASSERT_TRUE(org);
        ExpectPagesInOrder(doc.get(), order);

        // One page to the front and back to where it was.
        const int last = count - 1;
        const int moveLast[] = {last};
        ASSERT_EQ(org->MovePages(0, moveLast, 1), 1);
        order.move(last, 0);
        ExpectPagesInOrder(doc.get(), order);
        const int moveFirst[] = {0};
        ASSERT_EQ(org->MovePages(count, moveFirst, 1), 1);
        order.move(0, last);
        ExpectPagesInOrder(doc.get(), order);
        // Redone.
        ASSERT_EQ(org->MovePages(0, moveLast, 1), 1);
        order.move(last, 0);
        ExpectPagesInOrder(doc.get(), order);
        ExpectSavedOrder(doc.get(), order, toolTexts, "moved.pdf");

        // A page deleted, put back, deleted again.
        DocPtr held(PDSDK_NewDocument());
        ASSERT_EQ(held->CreateNew(100, 100, 0), 1);
        const int second[] = {1};
        ASSERT_EQ(org->ExtractPages(second, 1, held.get()), 1);
        const QString deleted = order[1];
        ASSERT_EQ(org->DeletePages(1, 1), 1);
        order.removeAt(1);
        ExpectPagesInOrder(doc.get(), order);
        const int heldPage[] = {0};
        ASSERT_EQ(org->InsertPages(1, held.get(), heldPage, 1), 1);
        order.insert(1, deleted);
        ExpectPagesInOrder(doc.get(), order);
        ASSERT_EQ(org->DeletePages(1, 1), 1);
        order.removeAt(1);
        ExpectPagesInOrder(doc.get(), order);

        // Copies of the document's own pages in the middle, then taken out again.
        const int copies[] = {0, int(order.size()) - 1};
        const int at = int(order.size()) / 2;
        ASSERT_EQ(org->InsertPages(at, doc.get(), copies, 2), 1);
        const QString firstCopy = order[0], secondCopy = order.last();
        order.insert(at, secondCopy);
        order.insert(at, firstCopy);
        ExpectPagesInOrder(doc.get(), order);
        ASSERT_EQ(org->DeletePages(at, 2), 1);
        order.remove(at, 2);
        ExpectPagesInOrder(doc.get(), order);

        // Several pages at once, in the list's order, in front of the first page that stays.
        const int several[] = {int(order.size()) - 1, 0};
        ASSERT_EQ(org->MovePages(1, several, 2), 1);
        const QString a = order.last(), b = order.first();
        const QString anchor = order.size() > 2 ? order[1] : QString(); // none stays: to the end
        order.removeLast();
        order.removeFirst();
        const int to = anchor.isEmpty() ? int(order.size()) : int(order.indexOf(anchor));
        order.insert(to, b);
        order.insert(to, a);
        ExpectPagesInOrder(doc.get(), order);
        ExpectSavedOrder(doc.get(), order, toolTexts, "edited.pdf");
    }
};

TEST_F(PageLookupTest, EditsOnARealFileKeepEveryPageFindable)
{
    const vtest::RealFile file = vtest::RealCorpusFile("shared-mime-info/mime-info.pdf");
    ASSERT_FALSE(file.path.isEmpty());
    RunEdits(file.path);
}

TEST_F(PageLookupTest, EditsOnADeepTreeKeepEveryPageFindable)
{
    const QString path = MakeDeepTree();
    EXPECT_EQ(PageTexts(path).value(17), "N18");
    RunEdits(path);
}

// A page handle taken before a move names the same page afterwards, and the page now at its old
// index is another one: a lookup answered from the order before the move would say otherwise.
TEST_F(PageLookupTest, HandlesFollowTheirPagesAcrossMoves)
{
    DocPtr doc = Open(MakeDeepTree());
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> fifth(doc->GetPage(4));
    Ptr<IPdfEnginePage> sixth(doc->GetPage(5));
    ASSERT_TRUE(fifth && sixth);
    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    const int list[] = {4};
    ASSERT_EQ(org->MovePages(18, list, 1), 1);
    EXPECT_EQ(fifth->GetIndex(), 17);
    EXPECT_EQ(sixth->GetIndex(), 4);
    Ptr<IPdfEnginePage> atFour(doc->GetPage(4));
    Ptr<IPdfEnginePage> atEnd(doc->GetPage(17));
    EXPECT_EQ(atFour->GetHandle(), sixth->GetHandle());
    EXPECT_EQ(atEnd->GetHandle(), fifth->GetHandle());
    EXPECT_EQ(EngineText(atEnd.get()), "N5");
}

// A worker takes pages by number, as a view's recording does, while the window thread moves and
// deletes pages. Each page it is handed stood at that number at some moment of its call: in the
// order before a change that was under way or after it, never a page a change had half moved.
TEST_F(PageLookupTest, AWorkerTakingPagesByNumberDuringMovesAndDeletesGetsPagesThatStoodThere)
{
    DocPtr doc = Open(MakeDeepTree());
    ASSERT_TRUE(doc);
    std::map<PdfPageHandle, QString> labels;
    QStringList order;
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        Ptr<IPdfEnginePage> page(doc->GetPage(i));
        order << EngineText(page.get());
        labels[page->GetHandle()] = order.last();
    }
    std::mutex guard;
    std::vector<QStringList> orders{order}; // orders[k]: after k changes
    std::atomic<int> begun{0}, changes{0};  // changes begun, and those done with their order noted
    std::atomic<bool> end{false};
    std::vector<std::string> wrong;
    std::atomic<int> taken{0};

    std::thread worker([&] {
        std::mt19937 pick(7);
        while (!end) {
            const int before = changes.load();
            const int index = int(pick() % 18);
            Ptr<IPdfEnginePage> page(doc->GetPage(index));
            const int after = begun.load();
            while (changes.load() < after) // the order after the change is noted a moment later
                std::this_thread::yield();
            if (!page)
                continue;
            std::lock_guard lock(guard);
            ++taken;
            bool stood = false;
            for (int k = before; k <= after && !stood; ++k)
                stood = index < int(orders[size_t(k)].size()) && orders[size_t(k)][index] == labels[page->GetHandle()];
            if (!stood)
                wrong.push_back("page " + std::to_string(index) + " gave " + labels[page->GetHandle()].toStdString() +
                                " between changes " + std::to_string(before) + " and " + std::to_string(after));
        }
    });

    Ptr<IPdfEnginePageOrganizer> org(doc->GetPageOrganizer());
    std::mt19937 pick(11);
    bool ok = true;
    for (int step = 0; step < 300 && order.size() > 2 && ok; ++step) {
        const int count = int(order.size());
        // Every change meets the worker's lookups: the next waits for one more.
        const int seen = taken.load();
        if (!vtest::WaitUntil([&] { return taken.load() > seen; }))
            break;
        begun = step + 1;
        if (step % 25 == 24) {
            const int at = int(pick() % unsigned(count - 1));
            ok = org->DeletePages(at, 1) == 1;
            order.removeAt(at);
        } else {
            const int from = int(pick() % unsigned(count)), to = int(pick() % unsigned(count + 1));
            const int list[] = {from};
            ok = org->MovePages(to, list, 1) == 1;
            const QString moved = order[from];
            order.insert(to, moved);
            order.removeAt(to <= from ? from + 1 : from);
        }
        {
            std::lock_guard lock(guard);
            orders.push_back(order);
        }
        changes = step + 1;
    }
    end = true;
    worker.join();
    ASSERT_TRUE(ok) << "a page change failed";
    ExpectPagesInOrder(doc.get(), order);
    EXPECT_GT(taken, 0);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pages out of place, first: " << wrong.front();
}

} // namespace
