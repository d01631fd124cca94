// What typing keeps: raised and lowered marks set with a rise (footnote numbers, exponents, a
// formula's digits), spacing and scaling as read, and the order of a paragraph's lines in the
// content. Pages made here by `mutool create`; each write is judged from the saved file by mutool's
// own text extraction (glyph sizes and heights) and pdftotext's content order.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QRegularExpression>
#include <cmath>

using namespace etest;

namespace {

// Pages whose paragraph holds marks set with a rise. The body has no digit and every mark's digits
// are raised or lowered and differ from the others': the judge knows where the caret stands inside
// a mark and how the mark is drawn.
struct MarksCase {
    const char* name;
    const char* content;
    double body; // the size the extraction gives the body (mutool: the root of the glyph area's scale)
};

const MarksCase kMarksCases[] = {
    // As a report generator sets footnote marks and formulas: one text object, lines by T*, marks
    // by size and rise (up for a footnote, down for a chemical formula), a mark of two digits.
    {"rise-marks",
     "BT /F1 10.5 Tf 12.6 TL 1 0 0 1 30 250 Tm\n"
     "(Marks set in this paragraph stand raised) Tj /F1 6.5 Tf 4 Ts (12) Tj /F1 10.5 Tf 0 Ts ( or) Tj T*\n"
     "(lowered as in H) Tj /F1 6.5 Tf -2 Ts (5) Tj /F1 10.5 Tf 0 Ts (O and they keep their size) Tj T*\n"
     "(when words move) Tj /F1 6.5 Tf 4 Ts (3) Tj /F1 10.5 Tf 0 Ts ( past them.) Tj ET\n",
     10.5},
    // Drawn through a scaled text matrix (text space is two points), with character spacing and
    // horizontal scaling: spacing, scale and rise are in the scaled space.
    {"scaled-space",
     "BT /F1 5.25 Tf 0.2 Tc 95 Tz 6.3 TL 2 0 0 2 30 250 Tm\n"
     "(Spacing and scale read in a scaled) Tj /F1 3.25 Tf 2 Ts (4) Tj /F1 5.25 Tf 0 Ts ( space) Tj T*\n"
     "(are kept for every letter that moves) Tj /F1 3.25 Tf 2 Ts (5) Tj /F1 5.25 Tf 0 Ts T*\n"
     "(whichever line of the paragraph it goes to.) Tj ET\n",
     10.234134}, // 10.5 points at 95 per cent: the extraction gives the root of the area scale
    // A rise that changes inside a run of body-sized digits, and a line's first glyph a mark.
    {"mid-word",
     "BT /F1 10.5 Tf 12.6 TL 30 250 Td\n"
     "/F1 6.5 Tf 4 Ts (6) Tj /F1 10.5 Tf 0 Ts ( Footnote text whose first glyph is a mark) Tj T*\n"
     "(and a count whose figures ri) Tj 1.5 Ts (7) Tj 3 Ts (8) Tj 0 Ts (se step by step) Tj T*\n"
     "(to the end of the note.) Tj ET\n",
     10.5},
    // A footnote whose number a typesetter moved up (no rise) before the note's first word.
    {"moved-mark",
     "BT /F1 10.5 Tf 12.6 TL 30 253 Td\n"
     "/F1 6.5 Tf (9) Tj /F1 10.5 Tf 3.6 -3 Td (A footnote sits at the foot of the column and) Tj -3.6 -12.6 Td\n"
     "(subsequently set in a smaller size, with its own baselines.) Tj ET\n",
     10.5},
    // The same with a first line that fills the measure: each letter typed on it sends a word to the
    // next line, off the number's baseline, and back with the undo.
    {"moved-mark-full",
     "BT /F1 10.5 Tf 12.6 TL 30 253 Td\n"
     "/F1 6.5 Tf (9) Tj /F1 10.5 Tf 3.6 -3 Td (A footnote sits at the foot of the column and is set) Tj -3.6 -12.6 Td\n"
     "(subsequently in a smaller size, with its own baselines.) Tj ET\n",
     10.5},
    // Footnote numbers moved up without a rise after a sentence: one followed by a word gap inside
    // its line (the gap the page leaves there, no space glyph), one at a line's end.
    {"moved-mark-gap",
     "BT /F1 10.5 Tf 1 0 0 1 30 250 Tm (More than any history of the mill.) Tj\n"
     "/F1 6.5 Tf 1 0 0 1 181.73 253 Tm (1) Tj /F1 10.5 Tf 1 0 0 1 188.26 250 Tm (Its pages) Tj\n"
     "1 0 0 1 30 237.4 Tm (record a flow of water in a dry August,) Tj\n"
     "/F1 6.5 Tf 1 0 0 1 206.24 240.4 Tm (2) Tj\n"
     "/F1 10.5 Tf 1 0 0 1 30 224.8 Tm (and the water ran on through the night.) Tj ET\n",
     10.5},
};

class ParagraphMarks : public EngineTest, public ::testing::WithParamInterface<MarksCase> {};

// The typing format the touch-up tool loads at a caret: size and script as the engine gives them.
int TypeAsTheTool(IPdfEngineParagraph* p, int at, const std::u32string& text, IPdfEngineParaUndo* undo)
{
    const int script = p->IsSuperscriptAt(at) ? 1 : p->IsSubscriptAt(at) ? 2 : 0;
    return p->InsertText(at, nullptr, p->GetFontSizeAt(at), 0, text, -1, -1, script, undo);
}

// A letter typed at every caret place of the paragraph, saved and undone: every glyph the keystroke
// does not change keeps its face, size, height above its line and spacing within its word, whichever
// line it moves to; the typed letter takes the body's size on the baseline unless the caret stands
// inside a mark, where it takes the mark's size and rise.
TEST_P(ParagraphMarks, TypingKeepsEveryMarkAsDrawn)
{
    const MarksCase& c = GetParam();
    const QString src =
        MakePdfFromContents(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)), {QString::fromLatin1(c.content)}, 300,
                            300, QStringLiteral("%%Font F1 Helvetica\n"));
    const std::vector<vtest::PdfGlyph> before = vtest::PdfGlyphs(src, 1);
    ASSERT_FALSE(before.empty());
    AnalysedPage a = OpenAnalysed(src);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 1);
    const unsigned id = a.analyser->GetParagraph(0)->GetId();
    const QString text = a.analyser->GetParagraph(0)->GetText(0, -1);
    ASSERT_GT(a.analyser->GetParagraph(0)->GetLineStart(text.size()), 0) << "read as one line";
    auto glyphOf = [&](QChar digit) {
        for (const vtest::PdfGlyph& g : before)
            if (g.text == digit)
                return g;
        ADD_FAILURE() << "no glyph for " << digit.toLatin1();
        return vtest::PdfGlyph{};
    };
    for (int at = 0; at <= text.size(); ++at) {
        const bool inside = at > 0 && at < text.size() && text[at - 1].isDigit() && text[at].isDigit();
        // Inside a mark the typed letter takes the mark's format, beside one the body's.
        const vtest::PdfGlyph like = inside ? glyphOf(text[at - 1]) : vtest::PdfGlyph{{}, {}, c.body, 0, 0, 0};
        SCOPED_TRACE(QStringLiteral("\"%1|%2\"")
                         .arg(text.mid(std::max(0, at - 10), std::min(at, 10)), text.mid(at, 10))
                         .toStdString());
        IPdfEngineParagraph* p = a.analyser->GetParagraphById(id);
        ASSERT_TRUE(p);
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(TypeAsTheTool(p, at, U"Z", undo.get()), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString out = SaveChecked(a.doc.get(), QStringLiteral("typed.pdf"));
        std::vector<vtest::PdfGlyph> typed;
        EXPECT_EQ(vtest::GlyphsKeptFault(before, vtest::PdfGlyphs(out, 1), QStringLiteral("Z"), 0, &typed, true), "");
        ASSERT_EQ(typed.size(), 1u);
        EXPECT_NEAR(typed[0].size, like.size, 0.01);
        EXPECT_NEAR(typed[0].raise, like.raise, 0.02);
        undo->Undo(a.analyser.get());
    }
}

// Keystrokes one after another, each written before the next (every one lays the lines out anew
// from what the last one wrote): the marks stay as drawn however often they are written again.
TEST_P(ParagraphMarks, MarksStayAsDrawnThroughManyWrites)
{
    const MarksCase& c = GetParam();
    const QString src =
        MakePdfFromContents(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)), {QString::fromLatin1(c.content)}, 300,
                            300, QStringLiteral("%%Font F1 Helvetica\n"));
    std::vector<vtest::PdfGlyph> before = vtest::PdfGlyphs(src, 1);
    AnalysedPage a = OpenAnalysed(src);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 1);
    const unsigned id = a.analyser->GetParagraph(0)->GetId();
    QString out = src;
    for (int k = 0; k < 6; ++k) {
        IPdfEngineParagraph* p = a.analyser->GetParagraphById(id);
        ASSERT_TRUE(p);
        // A word start spread over the paragraph, then the paragraph's end.
        const QString text = p->GetText(0, -1);
        int at = k < 5 ? text.indexOf(QLatin1Char(' '), text.size() * k / 5) + 1 : text.size();
        ASSERT_GT(at, 0);
        ASSERT_EQ(TypeAsTheTool(p, at, U"Q", nullptr), 1);
        ASSERT_EQ(p->Commit(), 1);
        out = SaveChecked(a.doc.get(), QStringLiteral("typed-%1.pdf").arg(k));
        std::vector<vtest::PdfGlyph> typed;
        const std::vector<vtest::PdfGlyph> now = vtest::PdfGlyphs(out, 1);
        EXPECT_EQ(vtest::GlyphsKeptFault(before, now, QStringLiteral("Q"), 0, &typed, true), "") << "keystroke " << k;
        ASSERT_EQ(typed.size(), 1u);
        EXPECT_NEAR(typed[0].size, c.body, 0.01);
        before = now;
    }
}

std::string MarksCaseName(const ::testing::TestParamInfo<MarksCase>& param)
{
    return QString::fromLatin1(param.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ParagraphMarks, ::testing::ValuesIn(kMarksCases), MarksCaseName);

// Footnote numbers a typesetter moved up by position (no rise), on real pages: the mark at the
// start of the note and the one after the sentence it belongs to, at a paragraph's end or before a
// word gap. A letter typed before or after either (and after that gap) takes the body's size and
// stands on the body's baseline, and nothing else changes.
// (The note's mark may be read as a paragraph of its own, apart from the note: then only the
// sentence's mark is typed beside.)
struct MovedMarksPage {
    const char* name; // in the real corpus
    int places;       // caret places beside a mark the paragraphs show
};

void PrintTo(const MovedMarksPage& page, std::ostream* out) { *out << page.name; }

class ParagraphMovedMarks : public EngineTest, public ::testing::WithParamInterface<MovedMarksPage> {};

TEST_P(ParagraphMovedMarks, TypingBesideAMarkTakesTheBodysFormat)
{
    const QString src = vtest::RealCorpusFile(QLatin1String(GetParam().name)).path;
    ASSERT_FALSE(src.isEmpty());
    const std::vector<vtest::PdfGlyph> before = vtest::PdfGlyphs(src, 1);
    AnalysedPage a = OpenAnalysed(src);
    // (paragraph, caret, the body's first glyph beside the mark)
    struct Place {
        unsigned id;
        int at;
        QString body;
    };
    std::vector<Place> places;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        const QString text = p->GetText(0, -1);
        const int note = int(text.indexOf(QStringLiteral("A footnote")));
        if (note > 0 && text[note - 1] == QLatin1Char('1')) {
            places.push_back({p->GetId(), note - 1, QStringLiteral("A")});
            places.push_back({p->GetId(), note, QStringLiteral("A")});
        }
        // After a sentence's mark: at a paragraph's end, and where a word gap follows the mark,
        // before the gap and after it; after an exponent and a chemical index.
        struct Anchor {
            const char* text;
            int caret; // after this many of its characters
            const char* body;
        };
        for (const Anchor& anchor :
             {Anchor{"consistency.1", 13, "."}, Anchor{"spring.2", 8, "."}, Anchor{"mill.1 Its", 6, "."},
              Anchor{"mill.1 Its", 7, "I"}, Anchor{"it.3 The", 4, "."}, Anchor{"it.3 The", 5, "T"},
              Anchor{"m3/s", 2, "/"}, Anchor{"H2O", 2, "O"}}) {
            const int found = int(text.indexOf(QLatin1String(anchor.text)));
            if (found >= 0)
                places.push_back({p->GetId(), found + anchor.caret, QLatin1String(anchor.body)});
        }
    }
    ASSERT_EQ(int(places.size()), GetParam().places) << "the marks are found where the page shows them";
    for (const Place& place : places) {
        IPdfEngineParagraph* p = a.analyser->GetParagraphById(place.id);
        ASSERT_TRUE(p);
        const QString text = p->GetText(0, -1);
        SCOPED_TRACE(QStringLiteral("\"%1|%2\"")
                         .arg(text.mid(std::max(0, place.at - 10), std::min(place.at, 10)), text.mid(place.at, 10))
                         .toStdString());
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(TypeAsTheTool(p, place.at, U"Z", undo.get()), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString out = SaveChecked(a.doc.get(), QStringLiteral("typed.pdf"));
        const std::vector<vtest::PdfGlyph> after = vtest::PdfGlyphs(out, 1);
        std::vector<vtest::PdfGlyph> typed;
        EXPECT_EQ(vtest::GlyphsKeptFault(before, after, QStringLiteral("Z"), 0, &typed, false), "");
        ASSERT_EQ(typed.size(), 1u);
        // The body's glyph beside the typed letter, where the write left it (the glyph before the
        // mark stays on its line, the word after the gap goes with the letter where a break sends
        // it): the nearest one of that text.
        const vtest::PdfGlyph* body = nullptr;
        for (const vtest::PdfGlyph& g : after)
            if (g.text == place.body && (!body || std::hypot(g.x - typed[0].x, g.y - typed[0].y) <
                                                      std::hypot(body->x - typed[0].x, body->y - typed[0].y)))
                body = &g;
        ASSERT_TRUE(body);
        EXPECT_NEAR(typed[0].size, body->size, 0.01);
        EXPECT_NEAR(typed[0].y, body->y, 0.05) << "the typed letter stands on the body's baseline";
        ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Real, ParagraphMovedMarks,
                         ::testing::Values(MovedMarksPage{"own-sources/columns-dvips.pdf", 3},
                                           MovedMarksPage{"own-sources/columns-luatex.pdf", 1},
                                           MovedMarksPage{"reference-marks/groff-gropdf.pdf", 7}),
                         [](const ::testing::TestParamInfo<MovedMarksPage>& param) {
                             // Named as the corpus sweeps name their files.
                             return vtest::RealCorpusTestName(param.param.name);
                         });

QStringList SplitWords(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QStringList ContentOrderWords(const QString& pdf)
{
    const auto r = vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    return SplitWords(r.out);
}

// Pages whose paragraph's lines are text objects of their own, as word processors write them, with
// another paragraph after it: in content order top to bottom, bottom to top, and with one line's
// text split over three objects.
struct OrderCase {
    const char* name;
    const char* content;
};

const OrderCase kOrderCases[] = {
    {"line-per-object",
     "BT /F1 11 Tf 1 0 0 1 30 250 Tm [(Each line of this paragraph is written as)] TJ ET\n"
     "BT /F1 11 Tf 1 0 0 1 30 237 Tm [(independent text ob) 10 (jects with kerning in every)] TJ ET\n"
     "BT /F1 11 Tf 1 0 0 1 30 224 Tm [(show, as word processors write them, and a) -20 (s)] TJ ET\n"
     "BT /F1 11 Tf 1 0 0 1 30 211 Tm [(last line that ends short.)] TJ ET\n"
     "BT /F1 11 Tf 1 0 0 1 30 180 Tm (Another paragraph follows.) Tj ET\n"},
    {"bottom-to-top", "BT /F1 11 Tf 1 0 0 1 30 211 Tm (last line that ends short.) Tj ET\n"
                      "BT /F1 11 Tf 1 0 0 1 30 224 Tm (show, as word processors write them, and as) Tj ET\n"
                      "BT /F1 11 Tf 1 0 0 1 30 237 Tm (independent text objects with kerning in every) Tj ET\n"
                      "BT /F1 11 Tf 1 0 0 1 30 250 Tm (Each line of this paragraph is written as) Tj ET\n"
                      "BT /F1 11 Tf 1 0 0 1 30 180 Tm (Another paragraph follows.) Tj ET\n"},
    {"split-line", "BT /F1 11 Tf 1 0 0 1 30 250 Tm (Each line of this paragraph is written as) Tj ET\n"
                   "BT /F1 11 Tf 1 0 0 1 30 237 Tm (independent text ) Tj ET\n"
                   "BT /F1 11 Tf 1 0 0 1 114.502 237 Tm (objects with) Tj ET\n"
                   "BT /F1 11 Tf 1 0 0 1 171.856 237 Tm ( kerning in every) Tj ET\n"
                   "BT /F1 11 Tf 1 0 0 1 30 224 Tm (show, as word processors write them, and as) Tj ET\n"
                   "BT /F1 11 Tf 1 0 0 1 30 211 Tm (last line that ends short.) Tj ET\n"
                   "BT /F1 11 Tf 1 0 0 1 30 180 Tm (Another paragraph follows.) Tj ET\n"},
};

class ParagraphLineOrder : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

// Where `part` stands in `words` as a run of whole words (-1: nowhere).
int IndexOfRun(const QStringList& words, const QStringList& part)
{
    for (int i = 0; i + part.size() <= words.size(); ++i)
        if (words.mid(i, part.size()) == part)
            return i;
    return -1;
}

// A word typed at the end of each line of every paragraph (End, Space, word), saved and undone: in
// the content's order (pdftotext -raw) the page reads as it did with the word after the line's last
// word; lines keep the order they were written in, and what follows a paragraph stays after it.
TEST_P(ParagraphLineOrder, TypingKeepsTheLinesInTheirOrder)
{
    const OrderCase& c = GetParam();
    const QString src =
        MakePdfFromContents(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)), {QString::fromLatin1(c.content)}, 300,
                            300, QStringLiteral("%%Font F1 Helvetica\n"));
    const QStringList raw = ContentOrderWords(src);
    AnalysedPage a = OpenAnalysed(src);
    ASSERT_GE(a.analyser->GetParagraphCount(), 2);
    std::vector<unsigned> ids;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i)
        ids.push_back(a.analyser->GetParagraph(i)->GetId());
    int typed = 0;
    for (const unsigned id : ids) {
        std::vector<int> ends;
        IPdfEngineParagraph* para = a.analyser->GetParagraphById(id);
        ASSERT_TRUE(para);
        for (int i = 0; i < para->GetCharCount();) {
            ends.push_back(para->GetLineEnd(i));
            const int next = para->MoveCaret(para->GetLineStart(i), 2);
            if (para->GetLineStart(next) <= para->GetLineStart(i))
                break;
            i = para->GetLineStart(next);
        }
        for (const int end : ends) {
            IPdfEngineParagraph* p = a.analyser->GetParagraphById(id);
            ASSERT_TRUE(p);
            const QString text = p->GetText(0, -1);
            const QStringList upTo = SplitWords(text.left(end));
            SCOPED_TRACE("after \"" + upTo.constLast().toStdString() + "\"");
            const int from = IndexOfRun(raw, SplitWords(text));
            ASSERT_GE(from, 0) << "the paragraph's words are not read one after another";
            Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
            if (p->InsertText(end, nullptr, 0, 0, U" Zqxj", -1, -1, -1, undo.get()) != 5) {
                // A line that is a paragraph of its own may have no room to grow into: refused.
                EXPECT_NE(p->GetRefusal(), kPdfParaRefusedNone);
                continue;
            }
            ASSERT_EQ(p->Commit(), 1);
            const QString out = SaveChecked(a.doc.get(), QStringLiteral("typed.pdf"));
            QStringList want = raw;
            want.insert(from + int(upTo.size()), QStringLiteral("Zqxj"));
            EXPECT_EQ(ContentOrderWords(out).join(QLatin1Char(' ')).toStdString(),
                      want.join(QLatin1Char(' ')).toStdString());
            undo->Undo(a.analyser.get());
            ++typed;
        }
    }
    EXPECT_GE(typed, 2);
}

std::string OrderCaseName(const ::testing::TestParamInfo<OrderCase>& param)
{
    return QString::fromLatin1(param.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

// The pages whose paragraph is read whole (its lines written top to bottom).
class ParagraphKeptLines : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

// Two lines changed at once, the first and the last, the lines between kept as read (a word typed
// at the end of the first line, which has room for it, and one at the paragraph's end, written
// together): the content still reads the lines top to bottom.
TEST_P(ParagraphKeptLines, LinesKeptBetweenRewrittenOnesStayBetweenThem)
{
    const OrderCase& c = GetParam();
    const QString src =
        MakePdfFromContents(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)), {QString::fromLatin1(c.content)}, 300,
                            300, QStringLiteral("%%Font F1 Helvetica\n"));
    AnalysedPage a = OpenAnalysed(src);
    IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
    ASSERT_TRUE(p);
    ASSERT_GT(p->GetLineStart(p->GetCharCount()), 0) << "read as one line";
    const QString text = p->GetText(0, -1);
    const int end = p->GetLineEnd(0);
    QStringList want = ContentOrderWords(src);
    const int from = IndexOfRun(want, SplitWords(text));
    ASSERT_GE(from, 0);
    ASSERT_EQ(p->InsertText(p->GetCharCount(), nullptr, 0, 0, U" Zqxj", -1, -1, -1, nullptr), 5);
    ASSERT_EQ(p->InsertText(end, nullptr, 0, 0, U" Zq", -1, -1, -1, nullptr), 3);
    ASSERT_EQ(p->Commit(), 1);
    want.insert(from + int(SplitWords(text).size()), QStringLiteral("Zqxj"));
    want.insert(from + int(SplitWords(text.left(end)).size()), QStringLiteral("Zq"));
    EXPECT_EQ(
        ContentOrderWords(SaveChecked(a.doc.get(), QStringLiteral("typed.pdf"))).join(QLatin1Char(' ')).toStdString(),
        want.join(QLatin1Char(' ')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Pages, ParagraphLineOrder, ::testing::ValuesIn(kOrderCases), OrderCaseName);
INSTANTIATE_TEST_SUITE_P(Pages, ParagraphKeptLines, ::testing::Values(kOrderCases[0], kOrderCases[2]), OrderCaseName);

} // namespace
