// Paragraph edits on pages nobody here made (TeX manuals shipped by Debian, see
// tests/fixtures/engine/real-pages/README.md), judged by pdftotext, mutool renders and qpdf:
// - every paragraph reads as pdftotext reads the page, word gaps included, in fonts without a
//   space glyph;
// - typing changes pixels only inside the paragraph's old and new boxes, and the paragraph then
//   reads with its words, spaces and the typed word;
// - undo, after any number of edits, gives the page back pixel for pixel at 72 and 150 dpi, and
//   the saved file too.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfRender.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <queue>
#include <thread>

using namespace etest;

namespace {

const char* const kPages[] = {"tex-justified.pdf", "tex-ragged.pdf"};

// Text with its white space collapsed and without hyphens (pdftotext joins words hyphenated at a
// line end; the paragraph keeps the hyphen, which is drawn).
QString Flat(QString t)
{
    t.replace(QRegularExpression(QStringLiteral("-\\s+")), QString());
    t.remove(QLatin1Char('-'));
    return t.simplified();
}

// Text with its white space collapsed and without the hyphens between two letters (one that broke
// a word at a line end, a compound's that a new break brings to a line's end or away from it);
// every other hyphen stays (a dash written as two hyphens).
QString FlatKeepingDashes(QString t)
{
    t.replace(QRegularExpression(QStringLiteral("(\\p{L})-\\s*(?=\\p{L})")), QStringLiteral("\\1"));
    return t.simplified();
}

// A paragraph's lines as pdftotext finds them on the first page: the words inside a box (page
// points, y up), grouped into lines by their height on the page, each line's words left to right.
struct TextLine {
    std::vector<vtest::PdfWord> words;
    double Left() const { return words.front().xMin; }
    double Right() const { return words.back().xMax; }
    // The gaps between the line's words, without the one after a hanging label and those before
    // and after a raised footnote mark (a word of its own that sits on no word gap).
    std::vector<double> Gaps(bool skipFirst) const { return vtest::PdfWordGaps(words, skipFirst); }
};

std::vector<TextLine> LinesIn(const QString& pdf, const PdfRectF& box, float pageHeight)
{
    vtest::PdfWordsOptions first;
    first.lastPage = 1;
    std::vector<vtest::PdfWord> inside;
    for (const vtest::PdfWord& w : vtest::PdfWords(pdf, first)) {
        const double cx = (w.xMin + w.xMax) / 2, cy = pageHeight - (w.yMin + w.yMax) / 2;
        if (cx >= box.left - 1 && cx <= box.right + 1 && cy >= box.bottom - 1 && cy <= box.top + 1)
            inside.push_back(w);
    }
    std::vector<TextLine> lines;
    for (std::vector<vtest::PdfWord>& words : vtest::PdfLines(inside))
        lines.push_back({std::move(words)});
    return lines;
}

// The geometry of a justified paragraph as read: its right margin (the lines before the last
// reach it), where its lines start, and the range of its word gaps (the widest on a line that
// reaches the margin: the last line's gaps are as narrow as any, never wider).
struct Justified {
    double margin = 0, gapMin = 1e9, gapMax = 0;
    bool hanging = false; // the first line starts left of the others: a label before the body
};

std::optional<Justified> JustifiedAsRead(const std::vector<TextLine>& lines)
{
    if (lines.size() < 3)
        return std::nullopt;
    Justified j;
    for (const TextLine& l : lines)
        j.margin = std::max(j.margin, l.Right());
    int full = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        full += std::fabs(lines[i].Right() - j.margin) < 1.0 ? 1 : 0;
    // Continuation lines start together; the first may be indented or carry a label.
    for (size_t i = 2; i < lines.size(); ++i)
        if (std::fabs(lines[i].Left() - lines[1].Left()) > 0.5)
            return std::nullopt;
    if (full < 2 || full * 2 < int(lines.size() - 1))
        return std::nullopt;
    j.hanging = lines[0].Left() < lines[1].Left() - 1;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const double g : lines[i].Gaps(i == 0 && j.hanging)) {
            j.gapMin = std::min(j.gapMin, g);
            if (i + 1 < lines.size() && std::fabs(lines[i].Right() - j.margin) < 1.0)
                j.gapMax = std::max(j.gapMax, g);
        }
    return j;
}

// The paragraph's longest word of letters (all of them drawn with the page's fonts already).
QString LongestWord(const QString& text)
{
    QString best;
    for (const QString& w : text.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts))
        if (w.size() > best.size())
            best = w;
    return best;
}

// The name column of pdffonts' rows (as wide as the first run of dashes under the header).
QStringList FontRows(const QString& listing)
{
    const QStringList lines = listing.split(QLatin1Char('\n'));
    QStringList names;
    if (lines.size() < 2)
        return names;
    const int width = int(lines[1].indexOf(QLatin1Char(' ')));
    for (const QString& row : lines.mid(2))
        if (!row.trimmed().isEmpty())
            names << row.left(width).trimmed();
    return names;
}

// The fonts pdffonts lists in `after` and not in `before`, one entry per row.
QStringList AddedFonts(const QString& before, const QString& after)
{
    QStringList added = FontRows(vtest::RunTool(QStringLiteral("pdffonts"), {after}).out);
    for (const QString& name : FontRows(vtest::RunTool(QStringLiteral("pdffonts"), {before}).out))
        added.removeOne(name);
    return added;
}

// The boxes (pixels at 72 dpi, y down) of what page `index` of `pdf`, drawn as `page`, shows apart
// from its words: its figures. Ink outside every word pdftotext finds, pieces within a few pixels
// of each other taken together, and parts inside another's box with it; specks smaller than a
// letter are left out.
std::vector<QRect> FigureBoxes(const QImage& page, const QString& pdf, int index)
{
    vtest::PdfWordsOptions one;
    one.firstPage = one.lastPage = index + 1;
    std::vector<QRect> words;
    for (const vtest::PdfWord& w : vtest::PdfWords(pdf, one))
        words.push_back(QRect(QPoint(int(w.xMin) - 1, int(w.yMin) - 1), QPoint(int(w.xMax) + 1, int(w.yMax) + 1)));
    const int w = page.width(), h = page.height();
    std::vector<char> ink(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink[size_t(y) * size_t(w) + size_t(x)] =
                qGray(page.pixel(x, y)) < 224 &&
                std::none_of(words.begin(), words.end(), [&](const QRect& r) { return r.contains(x, y); });
    constexpr int kReach = 3, kSmallest = 12;
    std::vector<QRect> boxes;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!ink[size_t(y0) * size_t(w) + size_t(x0)])
                continue;
            QRect box(x0, y0, 1, 1);
            std::queue<QPoint> todo;
            todo.push({x0, y0});
            ink[size_t(y0) * size_t(w) + size_t(x0)] = 0;
            while (!todo.empty()) {
                const QPoint q = todo.front();
                todo.pop();
                box |= QRect(q, QSize(1, 1));
                for (int y = std::max(0, q.y() - kReach); y <= std::min(h - 1, q.y() + kReach); ++y)
                    for (int x = std::max(0, q.x() - kReach); x <= std::min(w - 1, q.x() + kReach); ++x)
                        if (ink[size_t(y) * size_t(w) + size_t(x)]) {
                            ink[size_t(y) * size_t(w) + size_t(x)] = 0;
                            todo.push({x, y});
                        }
            }
            if (box.width() >= kSmallest && box.height() >= kSmallest)
                boxes.push_back(box);
        }
    // A drawing's parts inside its frame are one figure.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].intersects(boxes[j])) {
                boxes[i] |= boxes[j];
                boxes.erase(boxes.begin() + long(j));
                j = i;
            }
    return boxes;
}

class ParagraphRealPagesTest : public EngineTest {
protected:
    using Analysed = AnalysedPage;
    Analysed Load(const QString& pdf) { return OpenAnalysed(pdf); }
    static QString Real(const char* name)
    {
        return vtest::Fixture(QStringLiteral("engine/real-pages/") + QString::fromLatin1(name));
    }
    QImage Render(const QString& pdf, int dpi) { return MutoolRender(pdf, 1, dpi); }
    static QString Text(const QString& pdf)
    {
        return vtest::RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out;
    }
    // Every pixel of the band each refused paragraph stands in, across the page, is as it was.
    static void ExpectBandsKept(const QImage& original, const QImage& after, const std::vector<PdfRectF>& refused,
                                IPdfEnginePage* page)
    {
        for (const PdfRectF& box : refused) {
            const std::vector<PdfRectF> elsewhere{PdfRectF{0, 0, 10000, box.bottom - 1},
                                                  PdfRectF{0, box.top + 1, 10000, 10000}};
            EXPECT_EQ(DiffOutside(original, after, elsewhere, page), 0) << "a refused paragraph changed";
        }
    }
    // Types `typed` at `at`, saves (checked by qpdf) and expects the saved text to hold each of
    // `reads` and the refused paragraphs' bands to stand as they were; undo then gives back every
    // pixel. `name` names the saved files.
    void ExpectTypedBesideRefused(const AnalysedPage& a, IPdfEngineParagraph* p, int at, const std::u32string& typed,
                                  const QStringList& reads, const QImage& original,
                                  const std::vector<PdfRectF>& refusedBoxes, const QString& name)
    {
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(at, nullptr, 0, 0, typed, -1, -1, -1, undo.get()), int(typed.size()))
            << p->GetRefusal();
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), name + QStringLiteral("-typed.pdf"));
        const QString read = Text(saved).simplified();
        for (const QString& expected : reads)
            EXPECT_TRUE(read.contains(expected)) << read.toStdString();
        ExpectBandsKept(original, Render(saved, 72), refusedBoxes, a.page.get());
        ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Diff(original, Render(SaveChecked(a.doc.get(), name + QStringLiteral("-undone.pdf")), 72)), 0);
    }
    // Pixels that differ, outside the given rectangles of the page (page points, y up).
    static int DiffOutside(const QImage& a, const QImage& b, const std::vector<PdfRectF>& allowed,
                           const IPdfEnginePage* page)
    {
        return PixelsChangedOutside(a, b, allowed, page);
    }
    static int Diff(const QImage& a, const QImage& b) { return PixelsChangedOutside(a, b, {}, nullptr); }
    static PdfRectF Box(IPdfEngineParagraph* p) { return ParagraphBox(p); }
    // Paragraphs worth typing into: editable, with at least `lines` lines of words.
    static std::vector<IPdfEngineParagraph*> Candidates(IPdfEngineStructAnalyser* a, int words)
    {
        std::vector<IPdfEngineParagraph*> out;
        for (int i = 0; i < a->GetParagraphCount(); ++i) {
            IPdfEngineParagraph* p = a->GetParagraph(i);
            if (p->GetEditability() && p->GetText(0, -1).split(QLatin1Char(' ')).size() >= words)
                out.push_back(p);
        }
        return out;
    }
    // Where a word can be typed: after the first space past a third of the text.
    static int WordStart(IPdfEngineParagraph* p)
    {
        const QString t = p->GetText(0, -1);
        const int at = t.indexOf(QLatin1Char(' '), t.size() / 3);
        return at < 0 ? 0 : at + 1;
    }
    int m_renders = 0;
};

// Every paragraph reads as pdftotext reads the page: its words in order, with the gaps between
// them, whether or not the font has a space glyph.
TEST_F(ParagraphRealPagesTest, ParagraphsReadWithTheirWordGaps)
{
    for (const char* name : kPages) {
        SCOPED_TRACE(name);
        auto a = Load(Real(name));
        const QString page = Flat(Text(Real(name)));
        int checked = 0;
        for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
            const QString para = Flat(a.analyser->GetParagraph(i)->GetText(0, -1));
            if (para.count(QLatin1Char(' ')) < 3)
                continue;
            EXPECT_TRUE(page.contains(para)) << para.toStdString();
            ++checked;
        }
        EXPECT_GE(checked, 5);
    }
}

// Lines a reader sees as separate stay separate paragraphs: a heading, a paragraph's last line
// and the next one's indented first line, and each item of a bullet list with its hanging label.
TEST_F(ParagraphRealPagesTest, SeparateLinesAreNotMerged)
{
    auto a = Load(Real("tex-justified.pdf"));
    QStringList texts;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i)
        texts << Flat(a.analyser->GetParagraph(i)->GetText(0, -1));
    auto starting = [&](const QString& start) {
        for (const QString& t : texts)
            if (t.startsWith(start))
                return t;
        return QString();
    };
    EXPECT_EQ(starting(QStringLiteral("1 Introduction")), QStringLiteral("1 Introduction"));
    EXPECT_TRUE(starting(QStringLiteral("This document describes")).endsWith(QStringLiteral("and decoding functions.")))
        << starting(QStringLiteral("This document describes")).toStdString();
    EXPECT_EQ(starting(QStringLiteral("The main features")), QStringLiteral("The main features of this library are:"));
    const QString free = starting(QStringLiteral("• It’s Free Software."));
    EXPECT_TRUE(free.endsWith(QStringLiteral("License version 3.0 or later."))) << free.toStdString();
    EXPECT_EQ(starting(QStringLiteral("• Distinguished Encoding Rules")),
              QStringLiteral("• Distinguished Encoding Rules (DER) encoding support."));
}

// Typing a word into paragraphs of real pages: the paragraph reads with every word and gap and the
// typed word, nothing outside its boxes changes; undo after several edits gives back the page,
// also in the saved file.
TEST_F(ParagraphRealPagesTest, TypingKeepsTheParagraphAndUndoGivesThePageBack)
{
    for (const char* name : kPages) {
        SCOPED_TRACE(name);
        const QString src = Real(name);
        const QImage before72 = Render(src, 72), before150 = Render(src, 150);
        const QString textBefore = Text(src);
        auto a = Load(src);
        const std::vector<IPdfEngineParagraph*> candidates = Candidates(a.analyser.get(), 12);
        ASSERT_GE(candidates.size(), 2u);
        std::vector<Ptr<IPdfEngineParaUndo>> undos;
        std::vector<PdfRectF> boxes;
        QString lastEdit;
        // Three edits in two paragraphs, each one undo record.
        const std::vector<unsigned> ids{candidates[0]->GetId(), candidates[1]->GetId(), candidates[0]->GetId()};
        for (size_t e = 0; e < ids.size(); ++e) {
            SCOPED_TRACE(e);
            IPdfEngineParagraph* p = a.analyser->GetParagraphById(ids[e]);
            ASSERT_NE(p, nullptr);
            boxes.push_back(Box(p));
            const int at = WordStart(p);
            undos.emplace_back(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
            ASSERT_EQ(p->InsertText(at, nullptr, 0, 0, U"new ", -1, -1, -1, undos.back().get()), 4);
            const QString want = Flat(p->GetText(0, -1));
            ASSERT_EQ(p->Commit(), 1);
            p = a.analyser->GetParagraphById(ids[e]);
            ASSERT_NE(p, nullptr) << "the edited paragraph keeps its id";
            boxes.push_back(Box(p));
            EXPECT_EQ(Flat(p->GetText(0, -1)), want);
            const QString out = SaveChecked(a.doc.get(), QStringLiteral("edit%1.pdf").arg(e));
            lastEdit = out;
            const QString text = Flat(Text(out));
            EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n---\n" << text.toStdString();
            EXPECT_EQ(DiffOutside(before72, Render(out, 72), boxes, a.page.get()), 0);
        }
        for (size_t e = undos.size(); e-- > 0;)
            ASSERT_EQ(undos[e]->Undo(a.analyser.get()), 1);
        const QString undone = SaveChecked(a.doc.get(), QStringLiteral("undone.pdf"));
        EXPECT_EQ(Diff(before72, Render(undone, 72)), 0);
        EXPECT_EQ(Diff(before150, Render(undone, 150)), 0);
        EXPECT_EQ(Text(undone), textBefore);
        // Redo gives the edits back exactly as they were made.
        for (auto& u : undos)
            ASSERT_EQ(u->Redo(a.analyser.get()), 1);
        const QString redone = SaveChecked(a.doc.get(), QStringLiteral("redone.pdf"));
        EXPECT_EQ(Diff(Render(lastEdit, 72), Render(redone, 72)), 0);
        EXPECT_EQ(Flat(Text(redone)).count(QStringLiteral("new ")), Flat(textBefore).count(QStringLiteral("new ")) + 3);
    }
}

// A line break typed into a justified paragraph: the paragraph stays one (found by its id with the
// break; the space before the break is not drawn, so not read back), both parts read with their
// word gaps, and undo gives the page back.
TEST_F(ParagraphRealPagesTest, ATypedLineBreakKeepsOneParagraph)
{
    const QString src = Real("tex-justified.pdf");
    const QImage before = Render(src, 72);
    auto a = Load(src);
    IPdfEngineParagraph* p = Candidates(a.analyser.get(), 12).front();
    const unsigned id = p->GetId();
    const QString text = p->GetText(0, -1);
    const int at = WordStart(p);
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoLineBreak));
    ASSERT_EQ(p->InsertLineBreak(at, undo.get()), 1);
    ASSERT_EQ(p->Commit(), 1);
    p = a.analyser->GetParagraphById(id);
    ASSERT_NE(p, nullptr);
    // Lines broken anew drop the hyphens of words the page broke at its line ends (the word is
    // whole again inside a line); every other character stays.
    const QRegularExpression wordHyphen(QStringLiteral("(?<=\\p{L})-(?=\\p{L})"));
    EXPECT_EQ(p->GetText(0, -1).remove(wordHyphen).toStdString(),
              QString(text.left(at).trimmed() + QLatin1Char('\n') + text.mid(at)).remove(wordHyphen).toStdString());
    const QString out = SaveChecked(a.doc.get(), QStringLiteral("break.pdf"));
    // Read without hyphens on both sides: pdftotext joins a word hyphenated at a line end.
    const QString read = Flat(Text(out));
    EXPECT_TRUE(read.contains(Flat(text.left(at)))) << read.toStdString();
    EXPECT_TRUE(read.contains(Flat(text.mid(at)))) << read.toStdString();
    ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    EXPECT_EQ(Diff(before, Render(SaveChecked(a.doc.get(), QStringLiteral("break-undone.pdf")), 72)), 0);
}

// End puts the caret after the last glyph of the line the user sees: before the word gap that joins
// it to the next line, after a hyphen that ends it (a character like any other). A space typed
// there stays a word gap after the paragraph is written and read again, and the next keystroke
// goes after it.
TEST_F(ParagraphRealPagesTest, EndStopsAfterTheLinesLastGlyphAndTypingGoesThere)
{
    auto a = Load(Real("tex-justified.pdf"));
    int hyphens = 0, gaps = 0;
    for (IPdfEngineParagraph* p : Candidates(a.analyser.get(), 12)) {
        const QString text = p->GetText(0, -1);
        for (int i = 0; i < p->GetCharCount(); i = p->GetLineEnd(i) + 1) {
            const int end = p->GetLineEnd(i);
            if (end >= p->GetCharCount() || end <= 0)
                break;
            SCOPED_TRACE(text.mid(std::max(0, end - 10), 20).toStdString());
            EXPECT_NE(text[end - 1], QLatin1Char(' ')) << "End stopped after a gap";
            if (text[end - 1] == QLatin1Char('-'))
                ++hyphens; // after the hyphen; the next line follows without a gap
            else if (text[end] == QLatin1Char(' '))
                ++gaps;
            else
                ADD_FAILURE() << "End stopped inside a word";
        }
    }
    EXPECT_GT(hyphens, 0) << "the page has words hyphenated at a line's end";
    EXPECT_GT(gaps, 0);

    // End, Space, a word, each keystroke written: the word stands between the line's last word
    // and the next line's first, each parted by a gap.
    IPdfEngineParagraph* p = Candidates(a.analyser.get(), 12).front();
    const unsigned id = p->GetId();
    const QString text = p->GetText(0, -1);
    const int end = p->GetLineEnd(0);
    ASSERT_EQ(text[end], QLatin1Char(' '));
    int caret = end;
    for (const char32_t c : std::u32string(U" Zqx")) {
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        if (p->InsertText(caret, nullptr, 0, 0, std::u32string(1, c), -1, -1, -1, nullptr) == 0) {
            EXPECT_NE(p->GetRefusal(), kPdfParaRefusedNone);
            return;
        }
        ASSERT_EQ(p->Commit(), 1);
        caret = a.analyser->GetParagraphById(id)->GetCaretIndex();
    }
    p = a.analyser->GetParagraphById(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Flat(p->GetText(0, -1)).toStdString(),
              Flat(text.left(end) + QStringLiteral(" Zqx") + text.mid(end)).toStdString());
    const QString read = Flat(Text(SaveChecked(a.doc.get(), QStringLiteral("line-end.pdf"))));
    EXPECT_TRUE(read.contains(Flat(text.left(end)).section(QLatin1Char(' '), -2) + QStringLiteral(" Zqx ") +
                              Flat(text.mid(end)).section(QLatin1Char(' '), 0, 1)))
        << read.toStdString();
}

// Characters the page's subset fonts lack come from an installed face embedded for them (never a
// missing glyph): pdffonts lists the new font as embedded, pdftotext reads the characters.
TEST_F(ParagraphRealPagesTest, CharactersMissingFromASubsetComeFromAnInstalledFace)
{
    auto a = Load(Real("tex-justified.pdf"));
    IPdfEngineParagraph* p = Candidates(a.analyser.get(), 12).front();
    const unsigned id = p->GetId();
    const int at = WordStart(p);
    ASSERT_EQ(p->InsertText(at, nullptr, 0, 0, U"Øre€ ", -1, -1, -1, nullptr), 5);
    ASSERT_EQ(p->Commit(), 1);
    const QString out = SaveChecked(a.doc.get(), QStringLiteral("euro.pdf"));
    EXPECT_TRUE(Flat(Text(out)).contains(Flat(a.analyser->GetParagraphById(id)->GetText(0, -1))));
    EXPECT_TRUE(Text(out).contains(QStringLiteral("Øre€ ")));
    const QString fonts = vtest::RunTool(QStringLiteral("pdffonts"), {out}).out;
    const QStringList rows = fonts.split(QLatin1Char('\n')).mid(2);
    int added = 0;
    for (const QString& row : rows) {
        if (row.trimmed().isEmpty())
            continue;
        const QStringList cols = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Every font is embedded: none of them is drawn from what the reader happens to have.
        EXPECT_TRUE(cols.contains(QStringLiteral("yes"))) << row.toStdString();
        added += row.contains(QStringLiteral("Identity-H")) ? 1 : 0;
    }
    EXPECT_GE(added, 1) << fonts.toStdString();
}

// A page whose content is damaged is refused with its reason, and nothing on it changes.
TEST_F(ParagraphRealPagesTest, DamagedContentIsRefusedWithItsReason)
{
    AllowMessages();
    const QString src =
        MakePdfFromContents(QStringLiteral("damaged.pdf"),
                            {QStringLiteral("BT /F1 12 Tf 20 250 Td (Text before the damage) Tj ET\n/Missing Do\n"
                                            "BT /F1 12 Tf 20 150 Td (Text after it) Tj ET\n")},
                            300, 300, QStringLiteral("%%Font F1 Helvetica\n"));
    auto a = Load(src);
    ASSERT_GE(a.analyser->GetParagraphCount(), 2);
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        QString reason;
        EXPECT_EQ(p->GetEditability(&reason), 0);
        EXPECT_TRUE(reason.contains(QStringLiteral("damaged"))) << reason.toStdString();
        EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"X", -1, -1, -1, nullptr), 0);
        EXPECT_EQ(p->Commit(), 0);
    }
}

// A page pango lays out and cairo writes (as GTK programs print), every paragraph in one text
// object with an empty one-space replacement-text span at each line end: the Latin paragraphs are
// edited like any other, the Hebrew and Arabic ones are refused for their direction. A word typed
// at a Latin line's end reads there, the right-to-left paragraphs keep every pixel, and undo gives
// the page back.
TEST_F(ParagraphRealPagesTest, CairoParagraphsAreEditedAndRightToLeftOnesRefusedForTheirDirection)
{
    const QString src = vtest::RealCorpusFile(QStringLiteral("pango-paragraphs/pango-view.pdf")).path;
    ASSERT_FALSE(src.isEmpty());
    auto a = Load(src);
    const QImage original = Render(src, 72);
    // The Latin paragraphs are read whole; the right-to-left text, placed glyph by glyph, may be
    // read in pieces, its spaces and punctuation among them: every piece is refused for its direction.
    const QStringList latinStarts{QStringLiteral("The mill stood"), QStringLiteral("The miller kept"),
                                  QStringLiteral("In the last week")};
    int latin = 0, rightToLeft = 0;
    std::vector<PdfRectF> refusedBoxes;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        const QString text = p->GetText(0, -1);
        SCOPED_TRACE(text.left(30).toStdString());
        QString reason;
        if (std::any_of(latinStarts.begin(), latinStarts.end(), [&](const QString& s) { return text.startsWith(s); })) {
            EXPECT_EQ(p->GetEditability(&reason), 1) << reason.toStdString();
            ++latin;
            continue;
        }
        EXPECT_EQ(p->GetEditability(&reason), 0);
        EXPECT_EQ(reason, QStringLiteral("Right-to-left text cannot be edited."));
        rightToLeft += std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        });
        refusedBoxes.push_back(Box(p));
    }
    EXPECT_EQ(latin, 3);
    EXPECT_GT(rightToLeft, 0);
    IPdfEngineParagraph* p = Starting(a.analyser.get(), QStringLiteral("The miller kept"));
    ASSERT_NE(p, nullptr);
    const QString text = p->GetText(0, -1);
    const int end = p->GetLineEnd(0);
    ASSERT_TRUE(text.left(end).endsWith(QStringLiteral("came down the"))) << text.left(end).toStdString();
    ExpectTypedBesideRefused(a, p, end, U" slowly", {QStringLiteral("came down the slowly lane")}, original,
                             refusedBoxes, QStringLiteral("pango"));
}

// A pango layout with f-ligatures (cairo writes each inside a span of its letters) and a Hebrew
// paragraph, all in one text object: the Latin paragraphs read their ligatures as letters and are
// edited, inside a ligature's word too; the Hebrew one keeps its refusal for its direction and
// every pixel; undo gives the page back.
TEST_F(ParagraphRealPagesTest, PangoLigaturesAreReadAsLettersBesideARightToLeftParagraph)
{
    const QString src = vtest::RealCorpusFile(QStringLiteral("pango-paragraphs/pango-ligatures.pdf")).path;
    ASSERT_FALSE(src.isEmpty());
    auto a = Load(src);
    const QImage original = Render(src, 72);
    // Every paragraph without Hebrew letters (pango's first line of the first paragraph is read
    // as a line of its own) is edited; the Hebrew text, placed glyph by glyph, may be read in
    // pieces, its spaces and punctuation among them: every piece is refused for its direction.
    const QRegularExpression hebrew(QStringLiteral("[\\x{0590}-\\x{05FF}]"));
    QString latin;
    std::vector<PdfRectF> refusedBoxes;
    bool hebrewRead = false;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        const QString text = p->GetText(0, -1);
        SCOPED_TRACE(text.left(30).toStdString());
        QString reason;
        hebrewRead |= text.contains(hebrew);
        if (text.size() > 20 && !text.contains(hebrew)) {
            EXPECT_EQ(p->GetEditability(&reason), 1) << reason.toStdString();
            latin += text + QLatin1Char(' ');
            continue;
        }
        EXPECT_EQ(p->GetEditability(&reason), 0);
        EXPECT_EQ(reason, QStringLiteral("Right-to-left text cannot be edited."));
        refusedBoxes.push_back(Box(p));
    }
    for (const char* word : {"offer", "modified", "modification"})
        EXPECT_TRUE(latin.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(hebrewRead);
    EXPECT_FALSE(refusedBoxes.empty());
    IPdfEngineParagraph* p = Starting(a.analyser.get(), QStringLiteral("For the developers"));
    ASSERT_NE(p, nullptr);
    const int modified = p->GetText(0, -1).indexOf(QStringLiteral("modified"));
    ASSERT_GT(modified, 0);
    ExpectTypedBesideRefused(a, p, modified + 5, U"x",
                             {QStringLiteral("that modifxied versions"), QStringLiteral("offer you this License")},
                             original, refusedBoxes, QStringLiteral("ligatures"));
}

// A pango layout of Latin, Thai and Devanagari paragraphs in one text object, cairo writing each
// cluster whose glyphs are not its characters inside a span of its characters: the Thai and
// Devanagari paragraphs are refused (a rewrite would lose those spans), the Latin ones are edited
// around them. A letter typed at every caret place of a Latin paragraph reads there in content
// order, the rest of the page reads as before and keeps every pixel outside the paragraph, and
// undo gives the page back; so does a Latin paragraph deleted whole.
TEST_F(ParagraphRealPagesTest, ClusterSpansRefuseOnlyTheirOwnParagraph)
{
    const QString src = vtest::RealCorpusFile(QStringLiteral("pango-paragraphs/pango-clusters.pdf")).path;
    ASSERT_FALSE(src.isEmpty());
    auto a = Load(src);
    const QImage original = Render(src, 72);
    const auto rawText = [](const QString& pdf) {
        return vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
            .out.simplified();
    };
    const QString textBefore = rawText(src);
    const QRegularExpression clustered(QStringLiteral("[\\x{0900}-\\x{097F}\\x{0E00}-\\x{0E7F}]"));
    int latin = 0;
    QSet<QString> scripts;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        const QString text = p->GetText(0, -1);
        SCOPED_TRACE(text.left(30).toStdString());
        QString reason;
        if (!text.contains(clustered)) {
            EXPECT_EQ(p->GetEditability(&reason), 1) << reason.toStdString();
            latin += text.startsWith(QStringLiteral("The mill")) ? 1 : 0;
            continue;
        }
        scripts.insert(text.contains(QRegularExpression(QStringLiteral("[\\x{0900}-\\x{097F}]")))
                           ? QStringLiteral("deva")
                           : QStringLiteral("thai"));
        EXPECT_EQ(p->GetEditability(&reason), 0);
        EXPECT_FALSE(reason.isEmpty());
        Ptr<IPdfEngineParaUndo> refused(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"x", -1, -1, -1, refused.get()), 0);
    }
    EXPECT_EQ(latin, 2);
    EXPECT_EQ(scripts.size(), 2);

    IPdfEngineParagraph* p = Starting(a.analyser.get(), QStringLiteral("The miller kept"));
    ASSERT_NE(p, nullptr);
    const unsigned id = p->GetId();
    const QString paragraph = p->GetText(0, -1);
    ASSERT_EQ(textBefore.count(paragraph.simplified()), 1) << textBefore.toStdString();
    const PdfRectF oldBox = Box(p);
    for (int at = 0; at <= paragraph.size(); ++at) {
        SCOPED_TRACE(at);
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(at, nullptr, 0, 0, U"x", -1, -1, -1, undo.get()), 1) << p->GetRefusal();
        ASSERT_EQ(p->Commit(), 1) << p->GetRefusal();
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        const QString typed = SaveChecked(a.doc.get(), QStringLiteral("clusters-typed.pdf"));
        const QString want =
            QString(textBefore).replace(paragraph.simplified(), QString(paragraph).insert(at, u'x').simplified());
        EXPECT_EQ(rawText(typed), want);
        EXPECT_EQ(DiffOutside(original, Render(typed, 72), {oldBox, Box(p)}, a.page.get()), 0);
        ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Diff(original, Render(SaveChecked(a.doc.get(), QStringLiteral("clusters-undone.pdf")), 72)), 0);
    }
    p = a.analyser->GetParagraphById(id);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetText(0, -1), paragraph);
    Ptr<IPdfEngineParaUndo> removal(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
    const int count = p->GetCharCount();
    ASSERT_EQ(p->DeleteRange(0, count, removal.get()), count);
    ASSERT_EQ(p->Commit(), 1);
    const QString removed = SaveChecked(a.doc.get(), QStringLiteral("clusters-removed.pdf"));
    EXPECT_EQ(rawText(removed), QString(textBefore).remove(paragraph.simplified()).simplified());
    EXPECT_EQ(DiffOutside(original, Render(removed, 72), {oldBox}, a.page.get()), 0);
    ASSERT_EQ(removal->Undo(a.analyser.get()), 1);
    const QString undone = SaveChecked(a.doc.get(), QStringLiteral("clusters-undone.pdf"));
    EXPECT_EQ(Diff(original, Render(undone, 72)), 0);
    EXPECT_EQ(rawText(undone), textBefore);
}

// Ruby readings (LuaTeX-ja's furigana) stay with their words: a line and the readings over it are
// one paragraph's, refused with that reason, and the paragraph without readings is edited.
TEST_F(ParagraphRealPagesTest, RubyReadingsStayWithTheirWords)
{
    const QString src = vtest::RealCorpusFile(QStringLiteral("cjk-prose/japanese-ruby.pdf")).path;
    ASSERT_FALSE(src.isEmpty());
    auto a = Load(src);
    int ruby = 0, plain = 0;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        const QString text = p->GetText(0, -1);
        SCOPED_TRACE(text.toStdString());
        QString reason;
        const bool editable = p->GetEditability(&reason) == 1;
        // No paragraph is a reading by itself: none is in hiragana only and shorter than a word.
        EXPECT_FALSE(text.size() <= 4 && text.contains(QRegularExpression(QStringLiteral("^[\\x{3041}-\\x{309F}]+$"))));
        if (text.startsWith(QString::fromUtf8("この段落には"))) {
            EXPECT_TRUE(editable) << reason.toStdString();
            ++plain;
            continue;
        }
        EXPECT_FALSE(editable);
        EXPECT_TRUE(reason.contains(QStringLiteral("ruby"))) << reason.toStdString();
        ++ruby;
    }
    EXPECT_EQ(plain, 1);
    // The title and the two paragraphs with readings.
    EXPECT_EQ(ruby, 3);
    IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromUtf8("この段落には"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->InsertText(3, nullptr, 0, 0, U"\u6C34", -1, -1, -1, nullptr), 1) << p->GetRefusal();
    ASSERT_EQ(p->Commit(), 1);
    const QString typed = SaveChecked(a.doc.get(), QStringLiteral("ruby-typed.pdf"));
    EXPECT_TRUE(
        Text(typed).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QString::fromUtf8("この段水落には")));
}

// Typing while the document is being saved: each commit either lands or is refused and kept for
// the next one; every saved file is sound and the text typed is all there in the end.
TEST_F(ParagraphRealPagesTest, TypingWhileSavingLosesNothing)
{
    auto a = Load(Real("tex-ragged.pdf"));
    const unsigned id = Candidates(a.analyser.get(), 12).front()->GetId();
    int typed = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString out = Path(QStringLiteral("saving%1.pdf").arg(round));
        std::atomic<int> saved{-1};
        std::thread saver([&] { saved = Save(a.doc.get(), out); });
        IPdfEngineParagraph* p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->InsertText(0, nullptr, 0, 0, U"A", -1, -1, -1, nullptr), 1);
        ++typed;
        const int committed = p->Commit();
        saver.join();
        EXPECT_EQ(saved.load(), 1);
        EXPECT_EQ(vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
        if (!committed) {
            EXPECT_EQ(p->IsModified(), 1); // kept for the next try
            ASSERT_EQ(p->Commit(), 1);
        }
    }
    const QString out = SaveChecked(a.doc.get(), QStringLiteral("saving-end.pdf"));
    EXPECT_TRUE(Flat(Text(out)).contains(QString(typed, QLatin1Char('A')) + QStringLiteral("The key words")))
        << Text(out).toStdString();
}

// Over the real-world corpus (first page of each file, one test per file): each paragraph is
// editable or refused with its reason; a word typed into the first editable paragraph changes
// pixels only inside its boxes and reads with its spaces wherever pdftotext read the paragraph so
// before; undo gives back every pixel. The editable and refused shares are printed.
class ParagraphRealCorpus : public ParagraphRealPagesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ParagraphRealCorpus, EditsKeepThePageAndUndoGivesItBack)
{
    AllowMessages(); // damaged and repaired files say so
    const vtest::RealFile f = vtest::RealCorpusFile(QString::fromStdString(GetParam()));
    ASSERT_FALSE(f.path.isEmpty());
    DocPtr doc = Open(f.path);
    if (!doc)
        GTEST_SKIP() << "does not open without a password";
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(analyser->Analyse(page.get()), 1);
    int editable = 0, refused = 0;
    std::map<QString, int> reasons;
    IPdfEngineParagraph* target = nullptr;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = analyser->GetParagraph(i);
        QString reason;
        if (p->GetEditability(&reason)) {
            ++editable;
            if (!target && p->GetText(0, -1).split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 4)
                target = p;
        } else {
            ++refused;
            ++reasons[reason];
        }
    }
    std::cout << f.producer.toStdString() << ", first page: " << editable << " paragraphs editable, " << refused
              << " refused\n";
    for (const auto& [reason, n] : reasons)
        std::cout << "  " << n << " x " << reason.toStdString() << "\n";
    if (!target)
        return;
    // Files the library cannot write even untouched are not the editor's to judge.
    if (!Save(doc.get(), Path(QStringLiteral("untouched.pdf"))))
        GTEST_SKIP() << "not saved even untouched (not typed into)";
    const QImage before72 = Render(f.path, 72), before150 = Render(f.path, 150);
    const QString textBefore = vtest::RunTool(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-l"), QStringLiteral("1"), f.path, QStringLiteral("-")})
                                   .out;
    const bool readable = Flat(textBefore).contains(Flat(target->GetText(0, -1)));
    const unsigned id = target->GetId();
    const PdfRectF oldBox = Box(target);
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    const int inserted = target->InsertText(WordStart(target), nullptr, 0, 0, U"new ", -1, -1, -1, undo.get());
    if (inserted == 0) {
        // Refused with its reason (the paragraph has no room for a line more): a good answer.
        EXPECT_NE(target->GetRefusal(), kPdfParaRefusedNone);
        return;
    }
    ASSERT_EQ(inserted, 4);
    ASSERT_EQ(target->Commit(), 1);
    std::cout << "typed into: " << target->GetText(0, 40).toStdString() << "\n";
    IPdfEngineParagraph* edited = analyser->GetParagraphById(id);
    ASSERT_NE(edited, nullptr);
    const QString out = SaveChecked(doc.get(), QStringLiteral("typed.pdf"));
    const QString read = vtest::RunTool(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-l"), QStringLiteral("1"), out, QStringLiteral("-")})
                             .out;
    if (readable) {
        EXPECT_TRUE(Flat(read).contains(Flat(edited->GetText(0, -1)))) << edited->GetText(0, -1).toStdString();
        // The page reads in the same order, with the typed word where it went in.
        QStringList now = Flat(read).split(QLatin1Char(' ')), was = Flat(textBefore).split(QLatin1Char(' '));
        int first = 0;
        while (first < now.size() && first < was.size() && now[first] == was[first])
            ++first;
        if (first < now.size() && now[first] == QStringLiteral("new"))
            now.removeAt(first);
        EXPECT_EQ(now.join(QLatin1Char(' ')).toStdString(), was.join(QLatin1Char(' ')).toStdString());
    }
    EXPECT_EQ(DiffOutside(before72, Render(out, 72), {oldBox, Box(edited)}, page.get()), 0);
    ASSERT_EQ(undo->Undo(analyser.get()), 1);
    const QString undone = SaveChecked(doc.get(), QStringLiteral("undone.pdf"));
    EXPECT_EQ(Diff(before72, Render(undone, 72)), 0);
    EXPECT_EQ(Diff(before150, Render(undone, 150)), 0);
    EXPECT_EQ(vtest::RunTool(QStringLiteral("pdftotext"),
                             {QStringLiteral("-l"), QStringLiteral("1"), undone, QStringLiteral("-")})
                  .out,
              textBefore);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ParagraphRealCorpus);
INSTANTIATE_TEST_SUITE_P(Real, ParagraphRealCorpus, ::testing::ValuesIn(vtest::RealCorpusNames()),
                         vtest::RealCorpusParamName());

// A word typed into the first line of a justified paragraph, on real pages from several producers
// (one test per page), breaks the paragraph anew. Judged by pdftotext's word boxes of the saved
// page: every line but the last still ends at the margin, its word gaps within the range the
// paragraph showed (wider, and even, only where the line cannot be filled within it: see
// vtest::JustifiedLineFault), the first line keeps its indent or hanging label and the others their start;
// the page reads the paragraph with the word, and undo gives back every pixel.
struct JustifiedPage {
    const char* name; // under tests/fixtures/engine/real-pages/, or own-sources/ of the real corpus
    bool corpus;      // a file of the real corpus
    int typedAtLeast; // paragraphs typed into (up to three): two or three on nearly every page
};

void PrintTo(const JustifiedPage& page, std::ostream* out) { *out << page.name; }

class JustifiedRealPages : public ParagraphRealPagesTest, public ::testing::WithParamInterface<JustifiedPage> {};

TEST_P(JustifiedRealPages, ARebrokenParagraphKeepsJustificationIndentsAndLabels)
{
    QString src = Real(GetParam().name);
    if (GetParam().corpus) {
        const vtest::RealFile f =
            vtest::RealCorpusFile(QStringLiteral("own-sources/") + QLatin1String(GetParam().name));
        ASSERT_TRUE(f.Has(QStringLiteral("justified"))) << GetParam().name;
        src = f.path;
    }
    constexpr double kGap = 0.35;
    SCOPED_TRACE(src.toStdString());
    const QImage before = Render(src, 72);
    auto a = Load(src);
    const PdfRectF media = a.page->GetMediaBox();
    const float height = media.top - media.bottom;
    int tried = 0, hanging = 0, refused = 0;
    for (int i = 0; i < a.analyser->GetParagraphCount() && tried < 3; ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        if (!p->GetEditability())
            continue;
        const std::vector<TextLine> was = LinesIn(src, Box(p), height);
        const std::optional<Justified> just = JustifiedAsRead(was);
        const QString text = p->GetText(0, -1);
        const QString word = LongestWord(text);
        const int lineEnd = p->GetLineEnd(0);
        const int at = text.lastIndexOf(QLatin1Char(' '), lineEnd / 2) + 1;
        if (!just || word.size() < 5 || at <= 0 || at >= lineEnd)
            continue;
        SCOPED_TRACE(text.left(40).toStdString());
        const unsigned id = p->GetId();
        // The alignment buttons show the paragraph justified (a first line indented from the
        // others, its last line short, included), and Align Left sets it ragged.
        EXPECT_EQ(p->GetAlignmentAt(0), 3);
        {
            auto left = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoAlign));
            EXPECT_EQ(p->SetAlignment(0, -1, 0, left.get()), 1) << "Align Left did nothing";
            ASSERT_EQ(left->Undo(a.analyser.get()), 1);
            p = a.analyser->GetParagraphById(id);
            ASSERT_NE(p, nullptr);
        }
        auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        const std::u32string typed = (word + QLatin1Char(' ')).toStdU32String();
        const int inserted = p->InsertText(at, nullptr, 0, 0, typed, -1, -1, -1, undo.get());
        if (inserted == 0) {
            // No room for the line more it needs (a column below): refused with its reason.
            EXPECT_EQ(p->GetRefusal(), kPdfParaRefusedNoRoom);
            ++refused;
            continue;
        }
        ASSERT_EQ(inserted, int(typed.size()));
        ++tried;
        hanging += just->hanging ? 1 : 0;
        ASSERT_EQ(p->Commit(), 1);
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        const QString out = SaveChecked(a.doc.get(), QStringLiteral("justified-%1.pdf").arg(m_renders++));
        // pdftotext spells ligatures out.
        const auto plain = [](const QString& t) { return Flat(t.normalized(QString::NormalizationForm_KC)); };
        // (pdftotext sets a raised footnote number apart from the word it stands before.)
        QString paragraph = QRegularExpression::escape(plain(p->GetText(0, -1)));
        paragraph.replace(QRegularExpression(QStringLiteral("(\\d)(?=\\p{L})")), QStringLiteral("\\1 ?"));
        EXPECT_TRUE(plain(Text(out)).contains(QRegularExpression(paragraph))) << Text(out).toStdString();
        const std::vector<TextLine> now = LinesIn(out, Box(p), height);
        ASSERT_GE(now.size(), was.size());
        EXPECT_LE(now[0].words.size(), was[0].words.size()) << "the first line took the word without breaking anew";
        EXPECT_NEAR(now[0].Left(), was[0].Left(), 0.3) << "first line's indent or label";
        if (just->hanging) {
            EXPECT_NEAR(now[0].words[1].xMin, was[0].words[1].xMin, 0.3) << "the label's body";
        }
        for (size_t k = 0; k < now.size(); ++k) {
            SCOPED_TRACE(k);
            if (k > 0) {
                EXPECT_NEAR(now[k].Left(), was[1].Left(), 0.3);
            }
            if (k + 1 < now.size()) {
                EXPECT_EQ(vtest::JustifiedLineFault(now[k].words, now[k + 1].words, just->margin, just->gapMin,
                                                    just->gapMax, k == 0 && just->hanging),
                          "");
            } else {
                for (const double g : now[k].Gaps(k == 0 && just->hanging)) {
                    EXPECT_GE(g, just->gapMin - kGap);
                    EXPECT_LE(g, just->gapMax + kGap);
                }
            }
        }
        ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Diff(before, Render(SaveChecked(a.doc.get(), QStringLiteral("justified-undone.pdf")), 72)), 0);
    }
    // A page whose only candidate is refused for want of room (a neighbouring column within
    // reading distance) still had one to try.
    EXPECT_GE(tried + refused, 1) << "no justified paragraph found";
    std::cout << src.section(QLatin1Char('/'), -1).toStdString() << ": " << tried << " justified paragraphs, "
              << hanging << " with a hanging label; " << refused << " refused for want of room\n";
    EXPECT_GE(tried, GetParam().typedAtLeast);
}

// TeX through pdfTeX, LuaTeX, xdvipdfmx and Ghostscript; two browsers' print engines (the one
// justified paragraph of Chromium's page has a column beside it within reading distance).
INSTANTIATE_TEST_SUITE_P(
    Real, JustifiedRealPages,
    ::testing::Values(JustifiedPage{"tex-justified.pdf", false, 2}, JustifiedPage{"columns-luatex.pdf", true, 3},
                      JustifiedPage{"columns-xetex.pdf", true, 3}, JustifiedPage{"columns-dvips.pdf", true, 3},
                      JustifiedPage{"columns-chromium.pdf", true, 0}, JustifiedPage{"columns-weasyprint.pdf", true, 3}),
    [](const ::testing::TestParamInfo<JustifiedPage>& p) { return vtest::RealCorpusTestName(p.param.name); });

// Align Left on a justified TeX paragraph (its first line indented, its last line short; a word
// broken at a hyphen at a line end): the paragraph is set anew ragged within its width, a broken
// word that now stands inside a line reads whole (its hyphen neither drawn nor taking room), every
// word stays, and undo gives back every pixel.
TEST_F(ParagraphRealPagesTest, AlignLeftSetsAJustifiedParagraphRaggedWithItsWordsWhole)
{
    const QString src = Real("tex-justified.pdf");
    const QImage before = Render(src, 72);
    auto a = Load(src);
    const PdfRectF media = a.page->GetMediaBox();
    const float height = media.top - media.bottom;
    IPdfEngineParagraph* p = Starting(a.analyser.get(), QStringLiteral("This document describes"));
    ASSERT_NE(p, nullptr);
    const unsigned id = p->GetId();
    const PdfRectF box = Box(p);
    const std::vector<TextLine> was = LinesIn(src, box, height);
    ASSERT_GE(was.size(), 3u);
    const QString text = p->GetText(0, -1);
    ASSERT_TRUE(text.contains(QStringLiteral("man-agement"))) << text.toStdString();
    EXPECT_EQ(p->GetAlignmentAt(0), 3) << "read as justified";
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoAlign));
    ASSERT_EQ(p->SetAlignment(0, -1, 0, undo.get()), 1) << "Align Left did nothing";
    ASSERT_EQ(p->Commit(), 1);
    p = a.analyser->GetParagraphById(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAlignmentAt(0), 0);
    const QString out = SaveChecked(a.doc.get(), QStringLiteral("aligned-left.pdf"));
    const QString read = Text(out).simplified();
    for (const char* words : {"This document describes the Libtasn1 library", "parsing and structures management, and",
                              "encoding and decoding functions."})
        EXPECT_TRUE(read.contains(QLatin1String(words))) << words << " in " << read.toStdString();
    const std::vector<TextLine> now = LinesIn(out, Box(p), height);
    ASSERT_GE(now.size(), was.size());
    bool ragged = false;
    for (size_t k = 0; k < now.size(); ++k) {
        EXPECT_NEAR(now[k].Left(), was[1].Left(), 0.3) << "line " << k << " starts at the paragraph's left edge";
        EXPECT_LE(now[k].Right(), box.right + 0.5) << "line " << k << " runs past the paragraph's edge";
        ragged |= k + 1 < now.size() && now[k].Right() < box.right - 2;
    }
    EXPECT_TRUE(ragged) << "every line still ends at the margin";
    ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    EXPECT_EQ(Diff(before, Render(SaveChecked(a.doc.get(), QStringLiteral("aligned-undone.pdf")), 72)), 0);
}

// A letter the page's subset lacks, typed into real pages: it comes from an installed face of the
// font's own family where there is one (Computer Modern, Liberation, DejaVu, in the font's weight),
// else from a face of the same design (a serif for a serif); pdffonts names the one font added, by
// the face's PostScript name behind a subset tag, and pdftotext reads the word; read back from the
// saved file, that font is found again for the next letter of its face. A letter only faces of
// another design hold is refused, and the page is left as it was.
TEST_F(ParagraphRealPagesTest, ALetterTheSubsetLacksComesFromTheSameFamilyOrIsRefused)
{
    struct Case {
        QString file;
        const char* font;  // the paragraph's font, as its name says
        char32_t letter;   // 0: the first of kRare the subset lacks
        const char* added; // the added font's name matches this; empty: the keystroke is refused
    };
    const QString kRare = QStringLiteral("QZXJKVWYqzxjkvwy\u00D8\u00E6\u00DF");
    const std::vector<Case> cases = {
        {Real("tex-justified.pdf"), "CMR10", 0, "^[A-Z]{6}\\+(CMUSerif-Roman|LMRoman10-Regular)$"},
        {vtest::RealCorpusFile(QStringLiteral("libreoffice-common/letter-writer.pdf")).path, "LiberationSerif", 0,
         "^[A-Z]{6}\\+LiberationSerif$"},
        {vtest::RealCorpusFile(QStringLiteral("cups-filters/default-testpage.pdf")).path, "DejaVuSans-Bold", 0,
         "^[A-Z]{6}\\+DejaVuSans-Bold$"},
        // No Nimbus Roman No9 L here: a regular serif face of another family.
        {Real("tex-ragged.pdf"), "NimbusRomNo9L-Regu", 0,
         "^[A-Z]{6}\\+(?!.*Sans)\\w*(Serif|Roman)(-(Book|Regular|Roman))?$"},
        // A Latin letter only sans faces hold, in a serif paragraph.
        {Real("tex-justified.pdf"), "CMR10", U'\uA748', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + c.font);
        if (!*c.added) {
            const QString holders =
                vtest::RunTool(QStringLiteral("fc-list"),
                               {QStringLiteral(":charset=%1").arg(uint(c.letter), 0, 16), QStringLiteral("family")})
                    .out;
            ASSERT_FALSE(holders.contains(QRegularExpression(QStringLiteral("Serif(?! *Sans)|Roman"))))
                << "a serif face holds the letter here: " << holders.toStdString();
        }
        auto a = Load(c.file);
        IPdfEngineParagraph* p = nullptr;
        char32_t letter = c.letter;
        for (int i = 0; i < a.analyser->GetParagraphCount() && !p; ++i) {
            IPdfEngineParagraph* q = a.analyser->GetParagraph(i);
            Ptr<IPdfEngineFont> font(q->GetEditability() && q->GetCharCount() > 8 ? q->GetFontAt(1) : nullptr);
            if (!font || !font->GetName().endsWith(QLatin1Char('+') + QLatin1String(c.font)))
                continue;
            for (int k = 0; k < kRare.size() && !letter; ++k)
                if (!font->HasGlyph(kRare[k].unicode()))
                    letter = kRare[k].unicode();
            ASSERT_NE(letter, 0u) << "the subset holds every rare letter";
            EXPECT_EQ(font->HasGlyph(letter), 0);
            p = q;
        }
        ASSERT_NE(p, nullptr) << "no editable paragraph in " << c.font;
        const QString fontsBefore = vtest::RunTool(QStringLiteral("pdffonts"), {c.file}).out;
        // (Short enough to fit beside the test page's title: the logo stands a little way after it.)
        const QString word =
            QString::fromStdU32String(std::u32string(1, letter)) + LongestWord(p->GetText(0, -1)).left(4);
        const unsigned id = p->GetId();
        const int at = p->GetText(0, -1).indexOf(QLatin1Char(' ')) + 1;
        const int typed =
            p->InsertText(at, nullptr, 0, 0, (word + QLatin1Char(' ')).toStdU32String(), -1, -1, -1, nullptr);
        if (!*c.added) {
            EXPECT_EQ(typed, 0);
            EXPECT_EQ(p->GetRefusal(), kPdfParaRefusedNoFace);
            EXPECT_FALSE(p->IsModified());
            continue;
        }
        ASSERT_EQ(typed, word.size() + 1);
        ASSERT_EQ(a.analyser->GetParagraphById(id)->Commit(), 1);
        const QString out = SaveChecked(a.doc.get(), QStringLiteral("lacking-%1.pdf").arg(m_renders++));
        EXPECT_TRUE(Text(out).contains(word + QLatin1Char(' '))) << Text(out).toStdString();
        // One pdffonts row more than before, naming the face.
        const auto rows = FontRows;
        QStringList added = rows(vtest::RunTool(QStringLiteral("pdffonts"), {out}).out);
        for (const QString& name : rows(fontsBefore))
            added.removeOne(name);
        ASSERT_EQ(added.size(), 1) << added.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(added[0].contains(QRegularExpression(QString::fromLatin1(c.added)))) << added[0].toStdString();

        // The saved page read back: the typed letter's font is the added one, and a letter its cut
        // lacks, typed over it, comes from the same face (one more font of that name), not a refusal.
        auto back = Load(out);
        IPdfEngineParagraph* q = nullptr;
        int after = -1;
        for (int i = 0; i < back.analyser->GetParagraphCount() && !q; ++i)
            if (IPdfEngineParagraph* r = back.analyser->GetParagraph(i); r->GetEditability())
                if (const int k = int(r->GetText(0, -1).indexOf(word)); k >= 0) {
                    q = r;
                    after = k + 1;
                }
        ASSERT_NE(q, nullptr) << "the typed word is not in an editable paragraph of the saved page";
        Ptr<IPdfEngineFont> added0(q->GetFontAt(after)); // the letter before the caret
        ASSERT_TRUE(added0);
        EXPECT_EQ(added0->GetName(), added[0]);
        char32_t next = 0;
        for (int k = 0; k < kRare.size() && !next; ++k)
            if (kRare[k].unicode() != letter && !added0->HasGlyph(kRare[k].unicode()))
                next = kRare[k].unicode();
        ASSERT_NE(next, 0u);
        const unsigned backId = q->GetId();
        // In place of the typed letter, the rest of the typed word gone: the line has room.
        ASSERT_GT(q->DeleteRange(after, after + int(word.size()) - 1, nullptr), 0);
        q = back.analyser->GetParagraphById(backId);
        ASSERT_NE(q, nullptr);
        ASSERT_GT(q->ReplaceText(after - 1, after, std::u32string(1, next), nullptr), 0)
            << "refused: " << q->GetRefusal();
        ASSERT_EQ(back.analyser->GetParagraphById(backId)->Commit(), 1);
        const QString again = SaveChecked(back.doc.get(), QStringLiteral("lacking-%1.pdf").arg(m_renders++));
        QStringList addedAgain = rows(vtest::RunTool(QStringLiteral("pdffonts"), {again}).out);
        for (const QString& name : rows(vtest::RunTool(QStringLiteral("pdffonts"), {out}).out))
            addedAgain.removeOne(name);
        ASSERT_EQ(addedAgain.size(), 1) << addedAgain.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(addedAgain[0].section(QLatin1Char('+'), 1), added[0].section(QLatin1Char('+'), 1));
    }
}

// An installed face is a page's font only when it is that font: the same PostScript name (letter
// case included) and every character the font holds a glyph of the face as wide. LyX's "cmr10"
// and URW's Nimbus Roman (Times' widths under another name) are among the tests' fonts and are
// not the pages' CMR10 and Times-Roman.
TEST_F(ParagraphRealPagesTest, AnInstalledFaceIsThePagesFontOnlyWhenItIsThatFont)
{
    struct Case {
        QString file;
        const char* font;      // the paragraph's font, as its name ends
        const char* installed; // the installed family it is; empty: none
    };
    const std::vector<Case> cases = {
        {vtest::RealCorpusFile(QStringLiteral("libreoffice-common/letter-writer.pdf")).path, "+LiberationSerif",
         "Liberation Serif"},
        {vtest::RealCorpusFile(QStringLiteral("own-sources/columns-chromium.pdf")).path, "+DejaVuSerif",
         "DejaVu Serif"},
        {Real("tex-justified.pdf"), "+CMR10", ""},
        {vtest::RealCorpusFile(QStringLiteral("tar/tar-man-ghostscript.pdf")).path, "+Times-Roman", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        auto a = Load(c.file);
        bool found = false;
        for (int i = 0; i < a.analyser->GetParagraphCount() && !found; ++i) {
            IPdfEngineParagraph* q = a.analyser->GetParagraph(i);
            Ptr<IPdfEngineFont> font(q->GetEditability() && q->GetCharCount() > 8 ? q->GetFontAt(1) : nullptr);
            if (!font || !font->GetName().endsWith(QLatin1String(c.font)))
                continue;
            found = true;
            EXPECT_EQ(font->GetInstalledFamily().toStdString(), c.installed);
        }
        EXPECT_TRUE(found) << "no editable paragraph in " << c.font;
    }
}

// A letter the standard fonts' encoding lacks, typed into text in Times, Helvetica and Courier (not
// embedded): it comes from the Liberation face with that font's widths, not from a face of the
// same design with others.
TEST_F(ParagraphRealPagesTest, ALetterAStandardFontLacksComesFromTheFaceWithItsWidths)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Times-Roman", "LiberationSerif"}, {"Helvetica", "LiberationSans"}, {"Courier", "LiberationMono"}};
    for (const auto& [base, face] : cases) {
        SCOPED_TRACE(base);
        const QByteArray content = "BT /F1 12 Tf 72 700 Td (The quick brown fox jumps over the lazy dog and) Tj "
                                   "0 -14 Td (runs far away into the quiet green wood by the old) Tj "
                                   "0 -14 Td (river where nobody goes.) Tj ET";
        const QString src = Path(QStringLiteral("%1.pdf").arg(QLatin1String(base)));
        QFile file(src);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(vtest::RawPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
             ">> >> >>",
             "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
             "<< /Type /Font /Subtype /Type1 /BaseFont /" + QByteArray(base) + " /Encoding /WinAnsiEncoding >>"}));
        file.close();
        auto a = Load(src);
        std::vector<IPdfEngineParagraph*> paragraphs = Candidates(a.analyser.get(), 12);
        ASSERT_EQ(paragraphs.size(), 1u);
        IPdfEngineParagraph* p = paragraphs.front();
        const unsigned id = p->GetId();
        ASSERT_EQ(p->InsertText(WordStart(p), nullptr, 0, 0, U"\u0141\u0142 ", -1, -1, -1, nullptr), 3)
            << "refused: " << p->GetRefusal();
        ASSERT_EQ(a.analyser->GetParagraphById(id)->Commit(), 1);
        const QString out = SaveChecked(a.doc.get(), QStringLiteral("%1-typed.pdf").arg(QLatin1String(base)));
        EXPECT_TRUE(Flat(Text(out)).contains(QStringLiteral("\u0141\u0142 and"))) << Text(out).toStdString();
        const QStringList added = AddedFonts(src, out);
        ASSERT_EQ(added.size(), 1) << added.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(added[0].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+%1$").arg(QLatin1String(face)))))
            << added[0].toStdString();
    }
}

// Letters a Times subset lacks, typed one keystroke at a time into two paragraphs of a real page:
// they come from an installed face with Times' widths (Liberation Serif, TrueType, before a serif
// of other widths and before a CFF face of the same widths), and one font added to the page
// serves them all: pdffonts lists one font more than the original. Undo gives the page back pixel
// for pixel.
TEST_F(ParagraphRealPagesTest, LettersATimesSubsetLacksComeFromOneAddedFaceWithItsWidths)
{
    const QString src = vtest::RealCorpusFile(QStringLiteral("tar/tar-man-ghostscript.pdf")).path;
    ASSERT_FALSE(src.isEmpty());
    const QImage before72 = Render(src, 72), before150 = Render(src, 150);
    auto a = Load(src);
    const QString kRare = QStringLiteral("QZXJKVWYqzxjkvwy\u00D8\u00E6\u00DF\u0141");
    // Two body paragraphs in Times-Roman, and the letters their subset lacks.
    std::vector<unsigned> ids;
    QString letters;
    for (int i = 0; i < a.analyser->GetParagraphCount() && ids.size() < 2; ++i) {
        IPdfEngineParagraph* q = a.analyser->GetParagraph(i);
        Ptr<IPdfEngineFont> font(q->GetEditability() && q->GetCharCount() > 40 ? q->GetFontAt(1) : nullptr);
        if (!font || !font->GetName().endsWith(QStringLiteral("+Times-Roman")))
            continue;
        ids.push_back(q->GetId());
        for (const QChar c : kRare)
            if (!font->HasGlyph(c.unicode()) && !letters.contains(c) && letters.size() < 4)
                letters += c;
    }
    ASSERT_EQ(ids.size(), 2u) << "two Times-Roman paragraphs";
    ASSERT_GE(letters.size(), 3) << "the subset lacks too few letters";
    std::vector<Ptr<IPdfEngineParaUndo>> undos;
    for (unsigned id : ids) {
        IPdfEngineParagraph* p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        int at = WordStart(p);
        for (const QChar c : letters + QLatin1Char(' ')) {
            undos.emplace_back(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
            p = a.analyser->GetParagraphById(id);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(
                p->InsertText(at++, nullptr, 0, 0, std::u32string(1, c.unicode()), -1, -1, -1, undos.back().get()), 1)
                << "refused: " << p->GetRefusal();
            ASSERT_EQ(a.analyser->GetParagraphById(id)->Commit(), 1);
        }
    }
    const QString typed = SaveChecked(a.doc.get(), QStringLiteral("times-typed.pdf"));
    EXPECT_EQ(Flat(Text(typed)).count(letters + QLatin1Char(' ')),
              Flat(Text(src)).count(letters + QLatin1Char(' ')) + 2)
        << Text(typed).toStdString();
    const QStringList added = AddedFonts(src, typed);
    ASSERT_EQ(added.size(), 1) << added.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(added[0].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSerif$"))))
        << added[0].toStdString();
    for (size_t e = undos.size(); e-- > 0;)
        ASSERT_EQ(undos[e]->Undo(a.analyser.get()), 1) << e;
    const QString undone = SaveChecked(a.doc.get(), QStringLiteral("times-undone.pdf"));
    EXPECT_EQ(Diff(before72, Render(undone, 72)), 0);
    EXPECT_EQ(Diff(before150, Render(undone, 150)), 0);
    EXPECT_TRUE(AddedFonts(src, undone).isEmpty()) << AddedFonts(src, undone).join(QLatin1Char(' ')).toStdString();
}

} // namespace

// A contents page (dot leaders to page numbers): typing at a line's end is refused with its reason,
// and nothing on the page changes; a body paragraph of the same file still takes the word.
TEST_F(ParagraphRealPagesTest, ContentsLinesRefuseTypingWithTheirReason)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QStringLiteral("libtasn1-doc/libtasn1-manual.pdf")).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc);
    auto typeAtFirstLineEnd = [&](IPdfEngineStructAnalyser* a, IPdfEngineParagraph* p) {
        const unsigned id = p->GetId();
        int caret = p->GetLineEnd(0);
        for (const char32_t c : std::u32string(U" Zqx")) {
            p = a->GetParagraphById(id);
            if (!p || p->InsertText(caret, nullptr, 0, 0, std::u32string(1, c), -1, -1, -1, nullptr) <= 0)
                return p ? p->GetRefusal() : -1;
            if (p->Commit() != 1)
                return -1;
            caret = a->GetParagraphById(id)->GetCaretIndex();
        }
        return int(kPdfParaRefusedNone);
    };
    const QRegularExpression leader(QStringLiteral("(\\. ?){5}"));
    int contents = 0, body = 0;
    for (const int index : {2, 1}) { // the contents page, then a page of prose
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        Ptr<IPdfEngineStructAnalyser> a(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(a->Analyse(page.get()), 1);
        for (IPdfEngineParagraph* p : Candidates(a.get(), 8)) {
            const QString firstLine = p->GetText(0, p->GetLineEnd(0));
            SCOPED_TRACE(firstLine.toStdString());
            const bool dotted = firstLine.contains(leader);
            const int refusal = typeAtFirstLineEnd(a.get(), p);
            if (dotted) {
                EXPECT_EQ(refusal, kPdfParaRefusedLeader);
                ++contents;
            } else if (index == 1) {
                EXPECT_EQ(refusal, kPdfParaRefusedNone);
                ++body;
                break; // one body paragraph shows the refusal is the leaders' own
            }
            ASSERT_EQ(a->Analyse(page.get()), 1);
        }
    }
    EXPECT_GT(contents, 2);
    EXPECT_EQ(body, 1);
    // The refused lines left the page as it was: the saved copy reads as the original but for the
    // one word typed into the body paragraph.
    QString read = Flat(Text(SaveChecked(doc.get(), QStringLiteral("contents.pdf"))));
    EXPECT_EQ(read.count(QStringLiteral("Zqx")), 1);
    EXPECT_EQ(Flat(read.remove(QStringLiteral(" Zqx"))).toStdString(), Flat(Text(file)).toStdString());
}

// A table's row read as one paragraph with text of other paragraphs inside its box (a reference
// card: a command, then its description beside it): a keystroke that would carry words into the
// row below, or lengthen a line over the description beside it, is refused with its reason and
// leaves the page as it was; a line with room beside it still takes the word.
TEST_F(ParagraphRealPagesTest, ALineRebrokenOverAnotherParagraphIsRefused)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QStringLiteral("octave-doc/refcard-a4.pdf")).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc);
    Ptr<IPdfEnginePage> page(doc->GetPage(0));
    Ptr<IPdfEngineStructAnalyser> a(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(a->Analyse(page.get()), 1);
    const QString row = QStringLiteral("global var1 = val Declare variable global. Set initial value.");
    struct Case {
        const char* where;
        QString paragraph;
        int at; // caret index in the paragraph's text; -1: its end
        int refusal;
    } const cases[] = {
        {"inside a word of a full line: its last words would go over the next row", row,
         int(row.indexOf(QStringLiteral("bal."))), kPdfParaRefusedNoRoom},
        {"at the end of a line a little way before a description", row, -1, kPdfParaRefusedNoRoom},
        {"at the end of a description with room beside it", QStringLiteral("Declare variables global."), -1,
         kPdfParaRefusedNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        IPdfEngineParagraph* p = Starting(a.get(), c.paragraph);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetEditability(), 1);
        const int at = c.at < 0 ? p->GetCharCount() : c.at;
        const bool typed = p->InsertText(at, nullptr, 0, 0, U"Zqx", -1, -1, -1, nullptr) > 0;
        EXPECT_EQ(p->GetRefusal(), c.refusal);
        EXPECT_EQ(typed, c.refusal == kPdfParaRefusedNone);
        if (typed) {
            ASSERT_EQ(p->Commit(), 1);
        }
    }
    // The refused keystrokes left the page as it was: in the order its content draws it, it reads as
    // the original but for the one word typed into the description with room.
    auto inOrder = [](const QString& pdf) {
        return Flat(
            vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).out);
    };
    QString read = inOrder(SaveChecked(doc.get(), QStringLiteral("refcard.pdf")));
    EXPECT_EQ(read.count(QStringLiteral("Zqx")), 1);
    EXPECT_EQ(read.remove(QStringLiteral("Zqx")).toStdString(), inOrder(file).toStdString());
}

// A code block on a reference card: the body's lines stand indented right of the closing brace on
// the line below them. A keystroke that would grow the body by a line beside the brace (where the
// page would read the brace and the new line as one) is refused with its reason; one that fits the
// body's lines is typed.
TEST_F(ParagraphRealPagesTest, ALineGrownBesideOtherTextIsRefused)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QStringLiteral("asymptote-doc/asy-refcard.pdf")).path;
    const Analysed a = Load(file);
    ASSERT_TRUE(a.analyser);
    const QString body = QStringLiteral("statements return value;");
    IPdfEngineParagraph* p = Starting(a.analyser.get(), body);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetText(0, -1), body);
    const unsigned id = p->GetId();
    struct Case {
        const char* where;
        int at;
        const char32_t* typed;
        int refusal;
    } const cases[] = {
        {"at the end of the first line: the last word goes to a new line beside the brace", 10, U" Zqx",
         kPdfParaRefusedNoRoom},
        {"at the paragraph's end: the word goes to a new line beside the brace", int(body.size()), U" Zqx",
         kPdfParaRefusedNoRoom},
        {"inside the first line's word: it still fits the line", 3, U"Zqx", kPdfParaRefusedNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        const bool typed = p->InsertText(c.at, nullptr, 0, 0, c.typed, -1, -1, -1, nullptr) > 0;
        EXPECT_EQ(p->GetRefusal(), c.refusal);
        EXPECT_EQ(typed, c.refusal == kPdfParaRefusedNone);
        if (typed) {
            ASSERT_EQ(p->Commit(), 1);
        }
    }
    // The page reads as the original but for the one word typed inside "statements".
    QString read = Flat(Text(SaveChecked(a.doc.get(), QStringLiteral("code-block.pdf"))));
    EXPECT_EQ(read.count(QStringLiteral("Zqx")), 1);
    EXPECT_EQ(read.replace(QStringLiteral("staZqxtements"), QStringLiteral("statements")).toStdString(),
              Flat(Text(file)).toStdString());
}

// A word typed into a list item in the left column of a two-column page sets the item's second line
// again, filled to the item's measure: it then reaches as far as the first line, and stands as near
// the right column as that line does, across the same gutter. It is typed; the page reads with the
// word and undo gives back every pixel.
TEST_F(ParagraphRealPagesTest, ALineFilledToTheMeasureBesideTheNextColumnIsTyped)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QStringLiteral("own-sources/columns-weasyprint.pdf")).path;
    const Analysed a = Load(file);
    ASSERT_TRUE(a.analyser);
    const QString start = QStringLiteral("Hyphenation happens automatically");
    IPdfEngineParagraph* p = Starting(a.analyser.get(), start);
    ASSERT_NE(p, nullptr);
    const QImage original = MutoolRender(file, 1, 72);
    Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    int refusal = kPdfParaRefusedNone;
    ASSERT_EQ(TypeAt(a.analyser.get(), p->GetId(), int(start.size()), QStringLiteral(" Zqx"), undo.get(), &refusal),
              Typed::Done)
        << "refused: " << refusal;
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("typed.pdf"));
    // (A word the lines set again hold whole loses the hyphen it was broken with.)
    const auto words = [](const QString& pdf) {
        return Flat(Text(pdf)).remove(QRegularExpression(QStringLiteral("(?<=\\p{L})\\x{2010} (?=\\p{L})")));
    };
    EXPECT_EQ(words(saved).toStdString(), words(file).replace(start, start + QStringLiteral(" Zqx")).toStdString());
    ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    EXPECT_EQ(Diff(original, MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("undone.pdf")), 1, 72)), 0);
}

// Prose wrapped around drawings, at a paragraph's start and in its middle, right and left of the
// text: the lines beside a drawing are shorter than the others. A word typed at every word start
// and paragraph end either fits the lines' own measures (the drawings keep every pixel, the saved
// page reads with the word and no word box reaches into a drawing) or is refused for want of room;
// undo gives the page back pixel for pixel.
TEST_F(ParagraphRealPagesTest, TypingBesideAFigureKeepsOffItOrIsRefused)
{
    AllowMessages();
    const QString file = vtest::RealCorpusFile(QStringLiteral("own-sources/wrapfig-pdftex.pdf")).path;
    DocPtr doc = Open(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetPageCount(), 2);
    int typed = 0, refused = 0;
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        Ptr<IPdfEnginePage> page(doc->GetPage(index));
        const int w = int(std::lround(page->GetWidth())), h = int(std::lround(page->GetHeight()));
        Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
        page->GetDisplayMatrix(m.get(), 0, 0, w, h, 0);
        auto draw = [&] { return PdfRenderPageToImage(page.get(), m.get(), QRect(0, 0, w, h)); };
        const QImage original = draw();
        const std::vector<QRect> figures = FigureBoxes(original, file, index);
        ASSERT_EQ(figures.size(), 2u);
        auto figureChanges = [&](const QImage& now) {
            int n = 0;
            for (const QRect& f : figures)
                for (int y = f.top(); y <= f.bottom(); ++y)
                    for (int x = f.left(); x <= f.right(); ++x)
                        n += now.pixel(x, y) != original.pixel(x, y) ? 1 : 0;
            return n;
        };
        auto pageText = [&](const QString& pdf) {
            const QString n = QString::number(index + 1);
            return Flat(vtest::RunTool(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
                            .out);
        };
        const QString before = pageText(file);
        Ptr<IPdfEngineStructAnalyser> a(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(a->Analyse(page.get()), 1);
        std::vector<unsigned> ids;
        for (int i = 0; i < a->GetParagraphCount(); ++i)
            if (a->GetParagraph(i)->GetEditability() && a->GetParagraph(i)->GetCharCount() > 40)
                ids.push_back(a->GetParagraph(i)->GetId());
        ASSERT_GE(ids.size(), 2u);
        bool judged = false; // one typed word per page is saved and read back
        for (const unsigned id : ids) {
            const QString text = a->GetParagraphById(id)->GetText(0, -1);
            for (int at = 0; at <= text.size(); ++at) {
                if (at > 0 && at < text.size() && text[at - 1] != QLatin1Char(' '))
                    continue;
                SCOPED_TRACE(QStringLiteral("at %1 of \"%2\"").arg(at).arg(text.left(30)).toStdString());
                IPdfEngineParagraph* p = a->GetParagraphById(id);
                ASSERT_NE(p, nullptr);
                Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
                const std::u32string word = at == text.size() ? U" Zqxj" : U"Zqxj ";
                if (p->InsertText(at, nullptr, 0, 0, word, -1, -1, -1, undo.get()) <= 0) {
                    EXPECT_EQ(p->GetRefusal(), kPdfParaRefusedNoRoom);
                    ++refused;
                    continue;
                }
                ASSERT_EQ(p->Commit(), 1);
                ++typed;
                EXPECT_EQ(figureChanges(draw()), 0) << "the typed text reaches into a drawing";
                if (!judged && at > 0 && at < text.size()) {
                    judged = true;
                    const QString out = SaveChecked(doc.get(), QStringLiteral("wrapped-%1.pdf").arg(index));
                    vtest::PdfWordsOptions one;
                    one.firstPage = one.lastPage = index + 1;
                    for (const vtest::PdfWord& wd : vtest::PdfWords(out, one))
                        for (const QRect& f : figures)
                            EXPECT_FALSE(QRectF(QPointF(wd.xMin, wd.yMin), QPointF(wd.xMax, wd.yMax))
                                             .intersects(QRectF(f).adjusted(1, 1, -1, -1)))
                                << wd.text.toStdString() << " stands in a drawing";
                    QString read = pageText(out);
                    EXPECT_EQ(read.count(QStringLiteral("Zqxj")), 1);
                    EXPECT_EQ(read.remove(QStringLiteral("Zqxj ")).toStdString(), before.toStdString());
                }
                ASSERT_EQ(undo->Undo(a.get()), 1);
                EXPECT_EQ(Diff(draw(), original), 0) << "undo did not give the page back";
            }
        }
    }
    // Both answers occur: lines with room take the word, those beside a drawing without it refuse.
    EXPECT_GT(typed, 0);
    EXPECT_GT(refused, 0);
}

// Backspace at a line's start and Delete at a line's end join two lines of a real paragraph: the
// paragraph holds its text with exactly that gap or letter gone, the saved page reads so (every
// other word whole and apart, nothing after the join lost), no line runs past the paragraph's
// right edge, and undo gives the page back pixel for pixel.
TEST_F(ParagraphRealPagesTest, JoiningTwoLinesRemovesOneGapAndKeepsEveryWord)
{
    AllowMessages();
    struct Case {
        const char* file;
        const char* where; // the text around the caret, '|' at the caret
        bool backspace;
        // Words around the join as the page reads them and as the saved page does (without the
        // hyphens between letters).
        const char* was;
        const char* now;
        // Refused for room: the joined word is wider than the lines, or the paragraph set again
        // needs a line more and the text below stands within a line of it.
        bool noRoom = false;
        int page = 0;
    } const cases[] = {
        // The paragraph's last line was stretched to the measure, one gap per word.
        {"licence-prose/tcpdf.pdf", "that you know |you can do", true, "that you know you can do these things.",
         "that you knowyou can do these things."},
        {"licence-prose/tcpdf.pdf", "that you know| you can do", false, "that you know you can do these things.",
         "that you knowyou can do these things."},
        // Set again from the join on, no line ends between the hyphens of "program--to".
        {"licence-prose/tcpdf.pdf", "guarantee your freedom| to share", false, "guarantee your freedom to share",
         "guarantee your freedomto share"},
        // The joined word is longer than the paragraph's lines: neither broken inside (it would read
        // as two words) nor set past the paragraph's edge, so the join is refused for room.
        {"asymptote-doc/asy-refcard.pdf", "statements| return", false, "statements return value;",
         "statementsreturn value;", true},
        {"libreoffice-common/cv-writer.pdf", "Education| 2010", false, "Education 2010 - present",
         "Education2010 - present", true},
        // A right-aligned label column: the line after the joined labels fits as it did.
        {"libreoffice-common/businesscard-writer.pdf", "GSM:| phone:", false,
         "GSM: phone: email:", "GSM:phone: email:", true},
        // A space glyph drawn inside "given" and moved back over: set again, it opens no gap.
        {"tar/tar-man-ghostscript.pdf", "also that |when more", true, "also that when more than one archive is given,",
         "also thatwhen more than one archive is given,", false, 1},
        // A code listing, each line's indent drawn: the joined lines keep the indent between them
        // and the lines below stand as they did (the words read as before).
        {"python-reportlab-doc/userguide-tables.pdf", "veTo(x1,y1) |    for (x,y", true, "", ""},
        // The line the paragraph grows by at the foot of the right column stands as near the left
        // column as the lines above it do: the gutter leaves it room.
        {"licence-prose/xetex-twocolumn.pdf", "should not| allow", false, "States should not allow patents",
         "States should notallow patents"},
        // The last line, longer now, meets the box of the footnote below it as it did where it ended:
        // that is the line below, not text beside it.
        {"own-sources/columns-abiword.pdf", "careless| editing", false, "where careless editing becomes",
         "where carelessediting becomes"},
        // Both lines of the paragraph were stretched to the measure: the joined line is set at the
        // font's own word gap, where the paragraph's two lines still hold every word.
        {"licence-prose/tcpdf.pdf", "free, copyleft| license", false, "free, copyleft license for",
         "free, copyleftlicense for"},
        {"licence-prose/tcpdf.pdf", "free, copyleft |license", true, "free, copyleft license for",
         "free, copyleftlicense for"},
        // Set again, the paragraph needs a line more and the next paragraph follows at the pitch.
        {"licence-prose/tcpdf.pdf", "other practical| works", false, "", "", true},
        // The line grown below would stand beside the next option's name, and be read as one with it.
        {"bash/bash-man-gropdf.pdf", "bashrc and the| standard", false, "", "", true, 1},
        // Cairo's empty one-space span marks the line end: the join removes that gap, and the span
        // goes with the line written anew.
        {"pango-paragraphs/pango-view.pdf", "the town, |and for", true, "the town, and for", "the town,and for"},
        {"pango-paragraphs/pango-view.pdf", "ledger now| says more", false, "ledger now says more",
         "ledger nowsays more"},
    };
    // Each case runs by itself: one that stops does not hide the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.where);
        [&] {
            const QString where = QString::fromUtf8(c.where);
            const QString file = vtest::RealCorpusFile(QString::fromLatin1(c.file)).path;
            DocPtr doc = Open(file);
            ASSERT_TRUE(doc);
            Ptr<IPdfEnginePage> page(doc->GetPage(c.page));
            Ptr<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
            ASSERT_EQ(analyser->Analyse(page.get()), 1);
            const Analysed a{std::move(doc), std::move(page), std::move(analyser)};
            const QImage original = MutoolRender(file, c.page + 1, 72);
            const QString around = QString(where).remove(QLatin1Char('|'));
            IPdfEngineParagraph* p = nullptr;
            int at = -1;
            for (int i = 0; i < a.analyser->GetParagraphCount() && !p; ++i) {
                const int found = a.analyser->GetParagraph(i)->GetText(0, -1).indexOf(around);
                if (found >= 0) {
                    p = a.analyser->GetParagraph(i);
                    at = found + int(where.indexOf(QLatin1Char('|')));
                }
            }
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->GetEditability(), 1);
            ASSERT_EQ(p->GetLineStart(c.backspace ? at : at + 1), c.backspace ? at : at + 1) << "not at a line's edge";
            const unsigned id = p->GetId();
            const QString text = p->GetText(0, -1);
            const PdfRectF box = Box(p);
            Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
            const int joined = c.backspace ? p->DeleteBackward(at, undo.get()) : p->DeleteRange(at, at + 1, undo.get());
            if (c.noRoom) {
                EXPECT_EQ(joined, 0);
                EXPECT_EQ(p->GetRefusal(), kPdfParaRefusedNoRoom);
                EXPECT_EQ(p->GetText(0, -1).toStdString(), text.toStdString());
                return;
            }
            ASSERT_EQ(joined, 1) << "refused: " << p->GetRefusal();
            ASSERT_EQ(p->Commit(), 1);
            p = a.analyser->GetParagraphById(id);
            ASSERT_NE(p, nullptr);
            const QString joinedText = QString(text).remove(c.backspace ? at - 1 : at, 1);
            EXPECT_TRUE(SameBarJoinedHyphens(p->GetText(0, -1), joinedText))
                << p->GetText(0, -1).toStdString() << "\nfor\n"
                << joinedText.toStdString();
            const QString saved = SaveChecked(a.doc.get(), QStringLiteral("joined.pdf"));
            const QString was = FlatKeepingDashes(Text(file));
            const QString want = QString(was).replace(QString::fromUtf8(c.was), QString::fromUtf8(c.now));
            ASSERT_TRUE(want != was || !*c.was) << "the page does not read \"" << c.was << "\"";
            EXPECT_EQ(FlatKeepingDashes(Text(saved)).toStdString(), want.toStdString());
            const PdfRectF now = Box(p);
            EXPECT_LE(now.right, box.right + 0.5f) << "a line runs past the paragraph's right edge";
            ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
            EXPECT_EQ(
                Diff(original, MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("undone.pdf")), c.page + 1, 72)),
                0);
        }();
    }
}

// The paragraphs a worker reads as a recording (the touch-up tool's frames, which a press then
// edits) are those the window would read, on every file of the real corpus: the same paragraphs in
// the same order, with their ids, texts, editability and boxes.
TEST_F(ParagraphRealPagesTest, ParagraphsReadAsideAreThoseReadOnTheWindow)
{
    auto describe = [](IPdfEngineStructAnalyser* a) {
        QStringList out;
        for (int i = 0; i < a->GetParagraphCount(); ++i) {
            IPdfEngineParagraph* p = a->GetParagraph(i);
            PdfPointF c[4];
            p->GetBounds(c);
            QString reason;
            out << QStringLiteral("%1 %2 %3 %4,%5 %6,%7")
                       .arg(p->GetId())
                       .arg(p->GetEditability(&reason) ? QStringLiteral("ok") : reason)
                       .arg(p->GetText(0, -1))
                       .arg(c[0].x)
                       .arg(c[0].y)
                       .arg(c[2].x)
                       .arg(c[2].y);
        }
        return out;
    };
    AllowMessages(); // the files' own damage and fonts are what the library warns of
    int compared = 0;
    for (const vtest::RealFile& file : vtest::RealCorpus()) {
        SCOPED_TRACE(file.name.toStdString());
        DocPtr doc = Open(file.path);
        Ptr<IPdfEnginePage> page(doc ? doc->GetPage(0) : nullptr);
        if (!page)
            continue; // a file that does not open is judged by the corpus's own tests
        Ptr<IPdfEngineStructAnalyser> aside(PDSDK_CreateLogicalStructAnalyser());
        std::atomic<int> stop{0};
        const int read = std::async(std::launch::async, [&] { return aside->AnalyseAside(page.get(), &stop); }).get();
        Ptr<IPdfEngineStructAnalyser> here(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(read, here->Analyse(page.get()));
        if (!read)
            continue;
        EXPECT_EQ(describe(aside.get()), describe(here.get()));
        ++compared;
    }
    EXPECT_GT(compared, 10);
}
