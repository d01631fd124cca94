// The text page against independent readers: text and word boxes from pdftotext, search counts
// from a regular expression over pdftotext's text, and pages made by mutool and by Qt's PDF
// writer (right-to-left, CJK, rotated, empty).

#include "engine/PdfEngine.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using etest::DocPtr;
using PagePtr = etest::Ptr<IPdfEnginePage>;
using TextPtr = etest::Ptr<IPdfEngineTextPage>;

// Three lines of Helvetica on a 300 x 200 page.
const char* const kBody =
    "BT /F1 12 Tf 20 170 Td (The quick brown fox) Tj 0 -16 Td (jumps over the lazy dog. THE END) Tj "
    "0 -16 Td (of the theme; the other thing, then) Tj ET\n";

class TextPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PDF_LoadSDK();
        MuInstallTextAndAnnotMakers();
    }
    static void TearDownTestSuite() { PDF_UnLoadSDK(); }

    void SetUp() override
    {
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "mutool and pdftotext are needed";
        ASSERT_TRUE(m_dir.isValid());
    }

    // Writes a one-page PDF with mutool create from a content stream; `header` adds %% lines.
    QString MakePdf(const QString& name, const QString& content, const QString& header = {})
    {
        const QString src = m_dir.filePath(name + ".txt");
        const QString pdf = m_dir.filePath(name + ".pdf");
        QFile f(src);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("%%MediaBox 0 0 300 200\n%%Font F1 Helvetica\n" + header + content).toUtf8());
        f.close();
        const auto r = vtest::RunTool("mutool", {"create", "-o", pdf, src});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return pdf;
    }

    // Opens page 0 and its prepared text page. The document, page and text page live until the
    // test ends, released in that reverse order.
    IPdfEngineTextPage* Open(const QString& path)
    {
        Opened o;
        o.doc.reset(PDSDK_NewDocument());
        EXPECT_EQ(o.doc->Load(path, 0), kPdfLoadOk);
        o.page.reset(o.doc->GetPage(0));
        if (!o.page)
            return nullptr;
        o.text.reset(o.page->GetTextPage());
        EXPECT_TRUE(o.text);
        if (o.text) {
            EXPECT_EQ(o.text->Prepare(), 1);
        }
        m_open.push_back(std::move(o));
        return m_open.back().text.get();
    }

    static QString All(IPdfEngineTextPage* t) { return t->GetText(0, t->GetCharCount() - 1); }

    struct Opened {
        DocPtr doc;
        PagePtr page;
        TextPtr text;
    };
    QTemporaryDir m_dir;
    std::vector<Opened> m_open;
};

QString Pdftotext(const QString& pdf, const QStringList& extra = {})
{
    auto r = vtest::RunTool("pdftotext", extra + QStringList{pdf, "-"});
    return r.out;
}

TEST_F(TextPageTest, WholePageTextEqualsPdftotextLineForLine)
{
    const QString pdf = MakePdf("lines", kBody);
    IPdfEngineTextPage* text = Open(pdf);
    ASSERT_TRUE(text);
    QString ours = All(text);
    ours.replace("\r\n", "\n");
    const QString theirs = Pdftotext(pdf).remove('\f').trimmed();
    EXPECT_EQ(ours, theirs);
    // Each line break is one index that reads as CR LF.
    EXPECT_EQ(text->GetCharCount(), theirs.size());
}

TEST_F(TextPageTest, CharBoxesAgreeWithPdftotextWordBoxes)
{
    const QString pdf = MakePdf("boxes", kBody);
    IPdfEngineTextPage* text = Open(pdf);
    ASSERT_TRUE(text);
    int from = 0;
    int words = 0;
    const QString all = All(text);
    for (const vtest::PdfWord& w : vtest::PdfWords(pdf)) {
        const QString& word = w.text;
        const int at = all.indexOf(word, from);
        ASSERT_GE(at, 0) << word.toStdString();
        // Before `at`, every line break is one index but two UTF-16 units.
        const int index = at - all.left(at).count("\r\n");
        PdfRectF first, last;
        ASSERT_TRUE(text->GetCharBox(index, &first));
        ASSERT_TRUE(text->GetCharBox(index + int(word.size()) - 1, &last));
        const float xMin = float(w.xMin), yMin = float(w.yMin), xMax = float(w.xMax), yMax = float(w.yMax);
        EXPECT_NEAR(first.left, xMin, 0.6) << word.toStdString();
        EXPECT_NEAR(last.right, xMax, 0.6) << word.toStdString();
        // Page points grow upwards; pdftotext measures from the top and stops at the cap height,
        // where the selection box reaches the font's ascender: the box must cover its glyphs.
        EXPECT_GE(first.top, 200 - yMin - 0.5) << word.toStdString();
        EXPECT_LE(first.bottom, 200 - yMax + 0.5) << word.toStdString();
        EXPECT_LT(first.Height(), 12 * 1.5) << word.toStdString();
        from = at + int(word.size());
        ++words;
    }
    EXPECT_EQ(words, 18);
}

TEST_F(TextPageTest, RotatedPageKeepsBoxesInPageSpace)
{
    IPdfEngineTextPage* upright = Open(MakePdf("upright", kBody));
    ASSERT_TRUE(upright);
    std::vector<PdfRectF> expected;
    for (int i = 0; i < upright->GetCharCount(); ++i) {
        PdfRectF r;
        expected.push_back(upright->GetCharBox(i, &r) ? r : PdfRectF{});
    }
    for (int rotate : {90, 180, 270}) {
        IPdfEngineTextPage* turned =
            Open(MakePdf(QString("turned%1").arg(rotate), kBody, QString("%%Rotate %1\n").arg(rotate)));
        ASSERT_TRUE(turned);
        ASSERT_EQ(turned->GetCharCount(), int(expected.size())) << rotate;
        EXPECT_EQ(All(turned), All(upright));
        for (int i = 0; i < turned->GetCharCount(); ++i) {
            PdfRectF r;
            if (!turned->GetCharBox(i, &r))
                continue;
            EXPECT_NEAR(r.left, expected[i].left, 0.01) << rotate << " char " << i;
            EXPECT_NEAR(r.top, expected[i].top, 0.01) << rotate << " char " << i;
            const PdfPointF centre{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
            EXPECT_EQ(turned->GetCharIndexAtPos(centre, 0, 0), i) << rotate;
        }
    }
}

TEST_F(TextPageTest, SearchCountsMatchARegularExpressionOverPdftotext)
{
    const QString pdf = MakePdf("search", kBody);
    IPdfEngineTextPage* text = Open(pdf);
    ASSERT_TRUE(text);
    const QString reference = Pdftotext(pdf);
    struct Case {
        const char* needle;
        int flags;
    };
    const Case cases[] = {
        {"the", 0},
        {"the", kPdfFindMatchCase},
        {"the", kPdfFindWholeWord},
        {"the", kPdfFindMatchCase | kPdfFindWholeWord},
        {"THE", kPdfFindMatchCase},
        {"The", kPdfFindMatchCase | kPdfFindWholeWord},
        {"them", kPdfFindWholeWord},
        {"quick brown", 0},
        {"fox jumps", 0},  // across a line break
        {"fox  jumps", 0}, // runs of spaces match any whitespace run
        {"dog. the", kPdfFindWholeWord},
        {"o", 0},
        {"zebra", 0},
    };
    for (const Case& c : cases) {
        QString pattern = QRegularExpression::escape(QString::fromUtf8(c.needle));
        pattern.replace(QRegularExpression(R"((\\ )+)"), R"(\s+)");
        if (c.flags & kPdfFindWholeWord)
            pattern = R"(\b)" + pattern + R"(\b)";
        QRegularExpression re(pattern, (c.flags & kPdfFindMatchCase) ? QRegularExpression::NoPatternOption
                                                                     : QRegularExpression::CaseInsensitiveOption);
        int expected = 0;
        for (auto it = re.globalMatch(reference); it.hasNext(); it.next())
            ++expected;
        EXPECT_EQ(text->FindFirst(QString::fromUtf8(c.needle), c.flags, kPdfFindForward), expected)
            << c.needle << " flags " << c.flags;
    }
}

TEST_F(TextPageTest, FindStepsThroughHitsInBothDirections)
{
    IPdfEngineTextPage* text = Open(MakePdf("steps", kBody));
    ASSERT_TRUE(text);
    const int n = text->FindFirst("the", 0, kPdfFindForward);
    ASSERT_EQ(n, 8); // "other", "theme" and "then" hold it too
    // The cursor starts before the first hit: nothing is current yet.
    EXPECT_EQ(text->GetHitCharIndex(), -1);
    EXPECT_EQ(text->GetHitRectCount(), 0);
    std::vector<int> forward;
    while (text->FindNext() > 0) {
        forward.push_back(text->GetHitCharIndex());
        EXPECT_EQ(text->GetTextAt(text->GetHitCharIndex(), 3).toLower(), "the");
        ASSERT_EQ(text->GetHitRectCount(), 1);
        PdfRectF hit, box;
        ASSERT_TRUE(text->GetHitRect(0, &hit));
        ASSERT_TRUE(text->GetCharBox(text->GetHitCharIndex(), &box));
        EXPECT_FLOAT_EQ(hit.left, box.left);
    }
    ASSERT_EQ(int(forward.size()), n);
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));
    // Past the end FindNext keeps failing; FindPrev walks back from the last hit.
    EXPECT_EQ(text->FindNext(), 0);
    EXPECT_EQ(text->FindPrev(), 1);
    EXPECT_EQ(text->GetHitCharIndex(), forward.back());

    ASSERT_EQ(text->FindFirst("the", 0, kPdfFindBackward), n);
    EXPECT_EQ(text->FindNext(), 0);
    std::vector<int> backward;
    ASSERT_EQ(text->FindFirst("the", 0, kPdfFindBackward), n);
    while (text->FindPrev() > 0)
        backward.push_back(text->GetHitCharIndex());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);

    // A hit across a line break covers both lines.
    ASSERT_EQ(text->FindFirst("fox jumps", 0, kPdfFindForward), 1);
    ASSERT_EQ(text->FindNext(), 1);
    EXPECT_EQ(text->GetHitRectCount(), 2);
}

TEST_F(TextPageTest, DegenerateSearchesFindNothing)
{
    IPdfEngineTextPage* text = Open(MakePdf("degenerate", kBody));
    ASSERT_TRUE(text);
    const QString longer = All(text) + " and more";
    for (const QString& needle : {QString(), QString("   "), longer}) {
        const int n = text->FindFirst(needle, 0, kPdfFindForward);
        if (needle.trimmed().isEmpty() && !needle.isEmpty())
            EXPECT_GT(n, 0) << "whitespace matches the gaps between words";
        else
            EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(text->FindFirst("", 0, kPdfFindForward), 0);
    EXPECT_EQ(text->FindNext(), 0);
    EXPECT_EQ(text->FindPrev(), 0);
    EXPECT_EQ(text->GetHitCharIndex(), -1);
}

TEST_F(TextPageTest, SelectionGeometryWordsAndHitTesting)
{
    IPdfEngineTextPage* text = Open(MakePdf("select", kBody));
    ASSERT_TRUE(text);
    const QString all = All(text);
    const int q = int(all.indexOf("quick")) + 2; // the 'i'
    EXPECT_EQ(text->GetWordBoundary(q, -1), q - 2);
    EXPECT_EQ(text->GetWordBoundary(q, 1), q + 3);
    EXPECT_EQ(text->GetText(text->GetWordBoundary(q, -1), text->GetWordBoundary(q, 1) - 1), "quick");
    // A space is a word of its own; outside the page there is no word.
    EXPECT_EQ(text->GetWordBoundary(q + 3, -1), q + 3);
    EXPECT_EQ(text->GetWordBoundary(q + 3, 1), q + 4);
    EXPECT_EQ(text->GetWordBoundary(text->GetCharCount(), 1), -1);

    // From "brown" on line 1 to "over" on line 2: two line rectangles, whichever end comes first.
    const int from = int(all.indexOf("brown"));
    const int to = int(all.indexOf("over")) - 1 + 3; // index counting the line break as one
    EXPECT_EQ(text->GetText(from, to), "brown fox\r\njumps over");
    ASSERT_EQ(text->GetRangeRectCount(from, to), 2);
    PdfRectF line1, line2, b;
    ASSERT_TRUE(text->GetRangeRect(0, &line1));
    ASSERT_TRUE(text->GetRangeRect(1, &line2));
    ASSERT_TRUE(text->GetCharBox(from, &b));
    EXPECT_FLOAT_EQ(line1.left, b.left);
    EXPECT_GT(line1.bottom, line2.top - 1);
    EXPECT_EQ(text->GetRangeRectCount(to, from), 2);
    EXPECT_EQ(text->GetText(to, from), "brown fox\r\njumps over");
    EXPECT_EQ(text->GetRangeRectCount(-1, -1), 0);

    // Hit testing: inside a box, beside a line within and beyond the tolerance.
    PdfRectF lastOfLine;
    const int lastIndex = int(all.indexOf("fox")) + 2;
    ASSERT_TRUE(text->GetCharBox(lastIndex, &lastOfLine));
    const float midY = (lastOfLine.bottom + lastOfLine.top) / 2;
    EXPECT_EQ(text->GetCharIndexAtPos({lastOfLine.right + 3, midY}, 1, 1), -1);
    EXPECT_EQ(text->GetCharIndexAtPos({lastOfLine.right + 3, midY}, 4, 4), lastIndex);
    EXPECT_EQ(text->GetCharIndexAtPos({lastOfLine.right - 0.5f, midY}, 0, 0), lastIndex);
    EXPECT_EQ(text->GetCharIndexAtPos({290, 10}, 10, 10), -1);
    EXPECT_EQ(text->GetCharIndexAtPoint({lastOfLine.right + 3, midY}, 4, 0), lastIndex);
}

TEST_F(TextPageTest, EmptyPageAnswersWithoutText)
{
    IPdfEngineTextPage* text = Open(MakePdf("empty", ""));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->IsPrepared(), 1);
    EXPECT_EQ(text->GetCharCount(), 0);
    EXPECT_EQ(text->GetText(0, 10), "");
    EXPECT_EQ(text->GetTextAt(0, 30), "");
    EXPECT_EQ(text->GetRangeRectCount(0, 5), 0);
    EXPECT_EQ(text->GetCharIndexAtPos({150, 100}, 50, 50), -1);
    EXPECT_EQ(text->GetWordBoundary(0, 1), -1);
    EXPECT_EQ(text->FindFirst("a", 0, kPdfFindForward), 0);
    EXPECT_EQ(text->FindNext(), 0);
    PdfRectF r;
    EXPECT_EQ(text->GetCharBox(0, &r), 0);
}

TEST_F(TextPageTest, CjkIdeographsAreWordsOfTheirOwn)
{
    // UCS-2 codes through the CJK font's Unicode CMap: 中文 then "ab".
    const QString pdf = MakePdf("cjk", "BT /C1 14 Tf 20 100 Td <4E2D65870061> Tj ET\n", "%%CJKFont C1 zh-Hans H\n");
    IPdfEngineTextPage* text = Open(pdf);
    ASSERT_TRUE(text);
    EXPECT_EQ(All(text), QString::fromUtf8("中文a"));
    EXPECT_EQ(text->GetWordBoundary(0, -1), 0);
    EXPECT_EQ(text->GetWordBoundary(0, 1), 1);
    EXPECT_EQ(text->FindFirst(QString::fromUtf8("文"), kPdfFindWholeWord, kPdfFindForward), 1);
    EXPECT_EQ(text->FindFirst(QString::fromUtf8("中文"), 0, kPdfFindForward), 1);
    ASSERT_EQ(text->FindNext(), 1);
    EXPECT_EQ(text->GetHitRectCount(), 1);
}

TEST_F(TextPageTest, RightToLeftTextIsReadAndFound)
{
    // Qt's PDF writer shapes the Hebrew with a system font and writes a ToUnicode map.
    const QString pdf = m_dir.filePath("rtl.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont("DejaVu Sans", 14));
        painter.drawText(QPointF(40, 60), QString::fromUtf8("שלום עולם"));
        painter.drawText(QPointF(40, 100), QString::fromUtf8("abc שלום def"));
    }
    IPdfEngineTextPage* text = Open(pdf);
    ASSERT_TRUE(text);
    const QString all = All(text);
    // pdftotext reorders right-to-left runs into logical order and marks them with embedding
    // controls; compare the letters, not their order.
    QString reference = Pdftotext(pdf);
    auto letters = [](QString s) {
        s.remove(QRegularExpression(R"([\s\p{Cf}])"));
        std::sort(s.begin(), s.end());
        return s;
    };
    EXPECT_EQ(letters(all), letters(reference));
    const int hits = text->FindFirst(QString::fromUtf8("שלום"), kPdfFindWholeWord, kPdfFindForward);
    const int reversed = text->FindFirst(QString::fromUtf8("םולש"), kPdfFindWholeWord, kPdfFindForward);
    EXPECT_EQ(hits + reversed, 2) << all.toStdString();
    EXPECT_EQ(text->FindFirst("abc", kPdfFindWholeWord, kPdfFindForward), 1);
    for (int i = 0; i < text->GetCharCount(); ++i) {
        PdfRectF r;
        if (text->GetCharBox(i, &r)) {
            const PdfPointF c{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
            EXPECT_EQ(text->GetCharIndexAtPos(c, 0, 0), i);
        }
    }
}

TEST_F(TextPageTest, WorkersSearchOneDocumentAtOnce)
{
    // Eight pages, page i holding the word "needle" i times.
    QStringList inputs;
    for (int i = 0; i < 8; ++i) {
        QString content = "%%MediaBox 0 0 300 200\n%%Font F1 Helvetica\nBT /F1 10 Tf 12 TL 20 180 Td\n";
        for (int k = 0; k < i; ++k)
            content += "(a needle here) Tj T*\n";
        content += "(plain text) Tj ET\n";
        const QString src = m_dir.filePath(QString("w%1.txt").arg(i));
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.toLatin1());
        inputs << src;
    }
    const QString pdf = m_dir.filePath("workers.pdf");
    ASSERT_EQ(vtest::RunTool("mutool", QStringList{"create", "-o", pdf} + inputs).exitCode, 0);
    DocPtr doc(PDSDK_NewDocument());
    ASSERT_EQ(doc->Load(pdf, 0), kPdfLoadOk);

    // Each worker takes its own pages and text pages of the shared document, as the search
    // results pane does, and searches every page several times.
    std::vector<int> found(8 * 4, -1);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < 8; ++i) {
                    PagePtr page(doc->GetPage(i));
                    TextPtr text(page ? page->GetTextPage() : nullptr);
                    if (text && text->Prepare())
                        found[size_t(w * 8 + i)] = text->FindFirst("needle", kPdfFindWholeWord, kPdfFindForward);
                }
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(found[size_t(w * 8 + i)], i) << "worker " << w << " page " << i;
    }
}

// A page's text read aside, on a worker as the find pane reads it, is the text read on the spot:
// the same characters with the same boxes, on the first pages of every real file; a read whose
// stop was raised gives nothing and leaves the text page unread.
TEST_F(TextPageTest, TextReadAsideIsTheTextReadOnTheSpot)
{
    int compared = 0;
    for (const vtest::RealFile& file : vtest::RealCorpus()) {
        DocPtr doc(PDSDK_NewDocument());
        if (doc->Load(file.path, 0) != kPdfLoadOk)
            continue; // a protected or broken file has tests of its own
        for (int i = 0; i < std::min(doc->GetPageCount(), 2); ++i) {
            SCOPED_TRACE(file.name.toStdString() + " page " + std::to_string(i));
            PagePtr page(doc->GetPage(i));
            TextPtr here(page->GetTextPage()), aside(page->GetTextPage());
            ASSERT_EQ(here->Prepare(), 1);
            std::atomic<int> stop{0};
            std::thread worker([&] { EXPECT_EQ(aside->PrepareAside(&stop), 1); });
            worker.join();
            ASSERT_TRUE(aside->IsPrepared());
            ASSERT_EQ(aside->GetCharCount(), here->GetCharCount());
            EXPECT_EQ(All(aside.get()), All(here.get()));
            for (int c = 0; c < here->GetCharCount(); ++c) {
                PdfRectF a{}, b{};
                ASSERT_EQ(aside->GetCharBox(c, &a), here->GetCharBox(c, &b)) << c;
                EXPECT_TRUE(a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom) << c;
            }
            compared += here->GetCharCount() > 0 ? 1 : 0;
        }
    }
    EXPECT_GE(compared, 20) << "too few real pages with text were compared";
    DocPtr doc(PDSDK_NewDocument());
    ASSERT_EQ(doc->Load(vtest::RealCorpusFile("tar/tar-man-ghostscript.pdf").path, 0), kPdfLoadOk);
    PagePtr page(doc->GetPage(0));
    TextPtr stopped(page->GetTextPage());
    std::atomic<int> stop{1};
    EXPECT_EQ(stopped->PrepareAside(&stop), 0);
    EXPECT_FALSE(stopped->IsPrepared());
}

} // namespace
