// What a line end read from a page stands for, kept through edits on pages of several producers
// (tests/fixtures/real/), judged by pdftotext, mutool renders and qpdf on the saved files:
// - a compound's hyphen ending a line stays when a new break joins its halves inside a line; only
//   a page that shows it hyphenates (TeX, a marked soft hyphen) loses its word-breaking hyphens;
// - a Korean line end the page wrote no space at, the only gap between two words, stays a gap
//   when a word is typed before it, and a page that breaks its lines at word gaps alone is set
//   anew so too; Delete there joins the two words, or, where the line would still end there, is
//   refused with its reason;
// - a ligature glyph is one caret place per letter: Backspace takes one letter of it.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/para/MuParaHyphens.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QRegularExpression>
#include <QSet>

using namespace etest;

namespace {

class ParagraphLineEndsTest : public EngineTest {
protected:
    static QString RawText(const QString& pdf)
    {
        return vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).out;
    }
    // Types each of `pieces` (a keystroke, or an input method's commit of a word) at `at` in the
    // paragraph starting with `start`, each written before the next as the touch-up tool does; the
    // saved file (checked by qpdf) and its undo record.
    QString TypeAndSave(AnalysedPage& a, const QString& start, int at, const QStringList& pieces,
                        Ptr<IPdfEngineParaUndo>& undo, const QString& name)
    {
        IPdfEngineParagraph* p = Starting(a.analyser.get(), start);
        EXPECT_NE(p, nullptr) << start.toStdString();
        if (!p)
            return {};
        const unsigned id = p->GetId();
        undo.reset(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        int caret = at;
        for (const QString& piece : pieces) {
            p = a.analyser->GetParagraphById(id);
            EXPECT_NE(p, nullptr);
            if (!p)
                return {};
            EXPECT_EQ(p->InsertText(caret, nullptr, 0, 0, piece.toStdU32String(), -1, -1, -1, undo.get()),
                      int(piece.toStdU32String().size()))
                << "refused: " << p->GetRefusal();
            EXPECT_EQ(p->Commit(), 1);
            caret = a.analyser->GetParagraphById(id)->GetCaretIndex();
        }
        return SaveChecked(a.doc.get(), name);
    }
    // Undo gives back every pixel of the page as `file` draws it.
    void ExpectUndoneAsRead(AnalysedPage& a, IPdfEngineParaUndo* undo, const QString& file, const QString& name)
    {
        const QImage original = MutoolRender(file, 1, 72);
        ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
        EXPECT_EQ(PixelsChangedOutside(original, MutoolRender(SaveChecked(a.doc.get(), name), 1, 72), {}, nullptr), 0);
    }
};

// Whether a line-end hyphen broke a word, by its kind and what follows it, on a page that hyphenates
// and on one that does not; TeX's fonts are known by name, with or without a subset prefix.
TEST(LineEndHyphenTest, OnlyAPageThatHyphenatesLosesItsHyphens)
{
    struct Case {
        char32_t hyphen, after;
        bool hyphenates, broke;
    } const cases[] = {
        {'-', 'e', false, false},    // "cost-" / "effective" from a word processor
        {'-', 'e', true, true},      // "deter-" / "mines" from TeX
        {'-', 'C', true, false},     // "pre-" / "Christmas": a capital goes on a compound
        {0x2010, 'n', false, true},  // a browser's hyphenation writes the Unicode hyphen
        {0x2010, 'G', false, false}, // ... never before a capital
        {0x00AD, 'e', false, true},  // a soft hyphen the producer marked
        {0x00AD, 'E', false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mupara::BrokeWord(c.hyphen, c.after, c.hyphenates), c.broke)
            << std::hex << unsigned(c.hyphen) << " before " << char(c.after) << " on a page that "
            << (c.hyphenates ? "hyphenates" : "does not");
    for (const char* name : {"CMR10", "PWNLKT+CMR10", "ECEDAZ+CMBX12", "LMRoman10-Regular", "SFRM1000"})
        EXPECT_TRUE(mupara::IsTexFont(QString::fromLatin1(name))) << name;
    for (const char* name : {"LiberationSerif", "BAAAAA+LiberationSerif", "Times-Roman", "CMYK-Font", "DejaVuSans"})
        EXPECT_FALSE(mupara::IsTexFont(QString::fromLatin1(name))) << name;
}

// Words typed at the start of a line whose paragraph a word processor ended with a compound's
// hyphen carry the compound's first half down to its second: the line set anew draws it whole with
// its hyphen ("follow-up", "pre-Christmas"), the paragraph holds it so, and undo gives every pixel
// back. On a TeX page the word a hyphen broke joins without it (the layout tests of justified TeX
// pages hold that).
TEST_F(ParagraphLineEndsTest, ACompoundsHyphenStaysWhenItsHalvesMeet)
{
    const QString file = vtest::RealCorpusFile(QStringLiteral("compound-hyphens/compound-hyphens.pdf")).path;
    const QString before = RawText(file);
    struct Case {
        const char* paragraph;
        const char* line; // the start of the line typed at
        const char* whole;
    } const cases[] = {
        {"The older firm", "plan for upkeep", "follow-up"},
        {"Members who joined", "with shelves", "pre-Christmas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        const QString whole = QString::fromLatin1(c.whole);
        ASSERT_FALSE(before.contains(whole)) << "the page reads the compound at a line end";
        AnalysedPage a = OpenAnalysed(file);
        IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromLatin1(c.paragraph));
        ASSERT_NE(p, nullptr);
        const int at = int(p->GetText(0, -1).indexOf(QString::fromLatin1(c.line)));
        ASSERT_GT(at, 0);
        Ptr<IPdfEngineParaUndo> undo;
        const QString saved =
            TypeAndSave(a, QString::fromLatin1(c.paragraph), at,
                        QStringLiteral("Zqx ").split(QString(), Qt::SkipEmptyParts), undo, QStringLiteral("typed.pdf"));
        EXPECT_TRUE(Starting(a.analyser.get(), QString::fromLatin1(c.paragraph))->GetText(0, -1).contains(whole));
        const QString read = RawText(saved);
        EXPECT_TRUE(read.contains(whole)) << read.toStdString();
        EXPECT_TRUE(read.contains(QStringLiteral("Zqx ") + QString::fromLatin1(c.line))) << read.toStdString();
        ExpectUndoneAsRead(a, undo.get(), file, QStringLiteral("undone.pdf"));
    }
}

// Korean pages that write no space at a line end and break their lines only at word gaps
// (ReportLab with an embedded font and with its built-in CID font, wkhtmltopdf): a word typed after
// End and a blank at a line end between two words (a word of the page's syllables as an input
// method commits it, or Latin letters one key at a time, the word growing past the line's end and
// onto the next line) stays a word of its own on both sides (the line end after it is still the
// gap before the next line's first word); one typed at a paragraph's start sets its first line
// anew, breaking it at a gap, never inside a word the page kept whole. Undo gives every pixel back.
TEST_F(ParagraphLineEndsTest, KoreanWordsTypedAtLineEndsKeepEveryGapAndWord)
{
    struct Case {
        const char* file;
        const char* paragraph; // its first words
        const char* lineEnd;   // the words before the line end typed at (empty: the paragraph's start)
        const char* keys;      // what is typed, written piece by piece ('|' between pieces)
    } const cases[] = {
        {"korean-prose/korean-reportlab.pdf", "특히 이전", "엄청나게 늘어나는", " |압축"},
        {"korean-prose/korean-reportlab.pdf", "특히 이전", "엄청나게 늘어나는", " |Z|q|x"},
        {"korean-prose/korean-wkhtmltopdf.pdf", "특히 이전", "늘어나는 점에", " |압축"},
        {"korean-prose/korean-wkhtmltopdf.pdf", "특히 이전", "", "압축 "},
        {"reportlab-cid/korean-myeongjo.pdf", "이 명령은", "-T 플래그가", " |Z|q|x"},
        {"reportlab-cid/korean-myeongjo.pdf", "이 명령은", "추가 처리 후 볼 수", " |압축"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at \"" + c.lineEnd + "\" typing \"" + c.keys + "\"");
        const QString file = vtest::RealCorpusFile(QString::fromLatin1(c.file)).path;
        const QString paragraph = QString::fromUtf8(c.paragraph), lineEnd = QString::fromUtf8(c.lineEnd);
        const QStringList typed = QString::fromUtf8(c.keys).split(QLatin1Char('|'));
        const QString word = typed.join(QString()).trimmed();
        const QString before = RawText(file);
        ASSERT_TRUE(before.contains(lineEnd + QLatin1Char('\n'))) << "not a line end on the page";
        AnalysedPage a = OpenAnalysed(file);
        IPdfEngineParagraph* p = Starting(a.analyser.get(), paragraph);
        ASSERT_NE(p, nullptr);
        const QString text = p->GetText(0, -1);
        const int at = lineEnd.isEmpty() ? 0 : int(text.indexOf(lineEnd)) + int(lineEnd.size());
        ASSERT_GE(at, 0);
        const QString next = text.mid(at + 1).section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
        Ptr<IPdfEngineParaUndo> undo;
        const QString saved = TypeAndSave(a, paragraph, at, typed, undo, QStringLiteral("typed.pdf"));
        const QString read = RawText(saved);
        if (!lineEnd.isEmpty()) {
            EXPECT_FALSE(read.contains(word + next)) << "glued to the next line's word: " << read.toStdString();
            EXPECT_TRUE(read.simplified().contains(lineEnd + QLatin1Char(' ') + word + QLatin1Char(' ') + next))
                << read.toStdString();
        } else {
            EXPECT_TRUE(read.simplified().contains(word + QLatin1Char(' ') + paragraph)) << read.toStdString();
        }
        // Every word the page reads is one it read before, or the one typed: no line breaks a word.
        QSet<QString> words;
        for (const QString& w : before.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            words.insert(w);
        words.insert(word);
        for (const QString& w : read.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(w)) << "a word broken or glued: " << w.toStdString();
        ExpectUndoneAsRead(a, undo.get(), file, QStringLiteral("undone.pdf"));
    }
}

// Delete at a Korean line end the page wrote no space at. On a page that breaks its lines only at
// word gaps (ReportLab, embedded or built-in font) the line end is the gap between two words: the
// two become one word, set anew on the next line, and the saved page reads it so. On a page that
// breaks lines between the syllables of a word (kotex, WeasyPrint) the joined text would end the
// line at the same place, and the page would read as before: the key is refused with its reason,
// the paragraph and every pixel as they were; Backspace at the next line's start the same.
TEST_F(ParagraphLineEndsTest, DeleteAtAKoreanLineEndJoinsOrSaysWhyNot)
{
    struct Case {
        const char* file;
        const char* paragraph; // its first words
        const char* lineEnd;   // the words before the line end
        bool joins;
    } const cases[] = {
        {"reportlab-cid/korean-myeongjo.pdf", "이 명령은", "압축을 해제한 후", true},
        {"korean-prose/korean-reportlab.pdf", "특히 이전", "피하기 위해, xz에", true},
        {"korean-prose/korean-kotex.pdf", "xz는 gzip(1)", "지닌 범용 데이터 압축", false},
        {"korean-prose/korean-weasyprint.pdf", "xz는 gzip(1)", "지닌 범용 데이터 압", false},
    };
    for (const Case& c : cases) {
        for (const bool backspace : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (backspace ? " Backspace after \"" : " Delete at \"") + c.lineEnd +
                         "\"");
            const QString file = vtest::RealCorpusFile(QString::fromLatin1(c.file)).path;
            const QString lineEnd = QString::fromUtf8(c.lineEnd);
            const QString before = RawText(file);
            ASSERT_TRUE(before.contains(lineEnd + QLatin1Char('\n'))) << "not a line end on the page";
            AnalysedPage a = OpenAnalysed(file);
            IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromUtf8(c.paragraph));
            ASSERT_NE(p, nullptr);
            const QString text = p->GetText(0, -1);
            const int at = int(text.indexOf(lineEnd)) + int(lineEnd.size());
            ASSERT_GE(at, int(lineEnd.size()));
            ASSERT_EQ(text[at], QLatin1Char('\n')) << "the line end tells a gap";
            const QString last = lineEnd.section(QLatin1Char(' '), -1);
            const QString next = text.mid(at + 1).section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
            Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
            const int caret = p->GetCaretIndex();
            const int done = backspace ? p->DeleteBackward(at + 1, undo.get()) : p->DeleteRange(at, at + 1, undo.get());
            if (!c.joins) {
                EXPECT_EQ(done, 0);
                EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedLineEndStays));
                EXPECT_EQ(p->GetText(0, -1), text);
                EXPECT_EQ(p->GetCaretIndex(), caret);
                EXPECT_FALSE(p->IsModified());
                EXPECT_EQ(PixelsChangedOutside(
                              MutoolRender(file, 1, 72),
                              MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("kept.pdf")), 1, 72), {}, nullptr),
                          0);
                continue;
            }
            ASSERT_EQ(done, 1) << "refused: " << p->GetRefusal();
            ASSERT_EQ(p->Commit(), 1);
            const QString read = RawText(SaveChecked(a.doc.get(), QStringLiteral("joined.pdf")));
            EXPECT_TRUE(read.contains(last + next)) << read.toStdString();
            EXPECT_FALSE(read.contains(last + QLatin1Char('\n') + next)) << read.toStdString();
            ExpectUndoneAsRead(a, undo.get(), file, QStringLiteral("undone.pdf"));
        }
    }
}

// On a Korean page that breaks lines between the syllables of a word (kotex, WeasyPrint) every line
// end of a justified paragraph is kept where the page had it. A word typed anywhere on a full line
// would push the line's last syllables over its end, onto a short line of their own above the
// kept end, and every line after it would be set anew: the keystroke is refused for room, at each
// caret place of the line, with the paragraph, caret and page as they were. The paragraph's last
// line, which has room, takes the word, and undo gives every pixel back.
TEST_F(ParagraphLineEndsTest, AWordPushedOverAKeptKoreanLineEndIsRefusedForRoom)
{
    struct Case {
        const char* file;
        const char* lineEnd; // the words before the full line's end
    } const cases[] = {
        {"korean-prose/korean-kotex.pdf", "넣었습니다. 일부 운영"},
        {"korean-prose/korean-weasyprint.pdf", "넣었습니다. 일부 운"},
    };
    const QString paragraph = QStringLiteral("특히 이전");
    const std::u32string word = U"\uC555\uCD95";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = vtest::RealCorpusFile(QString::fromLatin1(c.file)).path;
        const QString lineEnd = QString::fromUtf8(c.lineEnd);
        ASSERT_TRUE(RawText(file).contains(lineEnd + QLatin1Char('\n'))) << "not a line end on the page";
        AnalysedPage a = OpenAnalysed(file);
        IPdfEngineParagraph* p = Starting(a.analyser.get(), paragraph);
        ASSERT_NE(p, nullptr);
        const QString text = p->GetText(0, -1);
        const int end = int(text.indexOf(lineEnd)) + int(lineEnd.size());
        ASSERT_GE(end, int(lineEnd.size()));
        ASSERT_EQ(text[end], QLatin1Char('\n')) << "the line end is not kept as read";
        const int start = p->GetLineStart(end - 1);
        ASSERT_LT(start, end - 10);
        const int caret = p->GetCaretIndex();
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        for (int at = start; at <= end; ++at) {
            SCOPED_TRACE("typed at \"" + text.mid(start, at - start).toStdString() + "|\"");
            EXPECT_EQ(p->InsertText(at, nullptr, 0, 0, word, -1, -1, -1, undo.get()), 0);
            EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedNoRoom));
            EXPECT_EQ(p->GetText(0, -1), text);
            EXPECT_EQ(p->GetCaretIndex(), caret);
            EXPECT_FALSE(p->IsModified());
        }
        EXPECT_EQ(PixelsChangedOutside(MutoolRender(file, 1, 72),
                                       MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("kept.pdf")), 1, 72), {},
                                       nullptr),
                  0);
        // The last line has room for the word.
        const int last = int(text.size());
        ASSERT_EQ(p->InsertText(last, nullptr, 0, 0, word, -1, -1, -1, undo.get()), 2)
            << "refused: " << p->GetRefusal();
        ASSERT_EQ(p->Commit(), 1);
        const QString read = RawText(SaveChecked(a.doc.get(), QStringLiteral("typed.pdf")));
        EXPECT_TRUE(read.contains(QStringLiteral("\uB9CC\uB4ED\uB2C8\uB2E4).\uC555\uCD95"))) << read.toStdString();
        ExpectUndoneAsRead(a, undo.get(), file, QStringLiteral("undone.pdf"));
    }
}

// A ligature glyph stands for each of its letters: Backspace after one takes that letter alone, on
// a page whose fonts name the glyph by its presentation form (dvips through Ghostscript, Type 1
// without a map to Unicode) as on one whose map gives the letters (pdfTeX). The saved page reads
// the word with that one letter gone and draws the letter left; undo gives every pixel back.
TEST_F(ParagraphLineEndsTest, BackspaceTakesOneLetterOfALigature)
{
    struct Case {
        QString file;
        const char* word;
        int after; // letters of the word before the caret (the ligature's second letter ends there)
        const char* left;
    } const cases[] = {
        {vtest::RealCorpusFile(QStringLiteral("own-sources/columns-dvips.pdf")).path, "final", 2, "fnal"},
        {vtest::Fixture(QStringLiteral("engine/real-pages/tex-justified.pdf")), "specified", 7, "specifed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const QString word = QString::fromLatin1(c.word);
        AnalysedPage a = OpenAnalysed(c.file);
        IPdfEngineParagraph* p = nullptr;
        for (int i = 0; i < a.analyser->GetParagraphCount() && !p; ++i)
            if (a.analyser->GetParagraph(i)->GetText(0, -1).contains(
                    QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))))
                p = a.analyser->GetParagraph(i);
        ASSERT_NE(p, nullptr) << "no paragraph reads the word with its letters";
        const QString text = p->GetText(0, -1);
        const int at = int(text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)))) + c.after;
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
        ASSERT_EQ(p->DeleteBackward(at, undo.get()), 1) << p->GetRefusal();
        EXPECT_EQ(p->GetText(0, -1).toStdString(), QString(text).remove(at - 1, 1).toStdString());
        ASSERT_EQ(p->Commit(), 1);
        const QString read = RawText(SaveChecked(a.doc.get(), QStringLiteral("deleted.pdf")));
        EXPECT_TRUE(read.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QString::fromLatin1(c.left)))))
            << read.toStdString();
        ExpectUndoneAsRead(a, undo.get(), c.file, QStringLiteral("undone.pdf"));
    }
}

// A paragraph inside a float's frame (tcolorbox draws it as one path around the paragraph, with
// blank room below it) takes no line more that would cross the frame's rule: typing at its end is
// refused for room once a line more is needed, and the page is as it was.
TEST_F(ParagraphLineEndsTest, AFramedParagraphIsRefusedBeforeItCrossesTheFrame)
{
    const QString file = vtest::RealCorpusFile(QStringLiteral("own-sources/framed-luatex.pdf")).path;
    AnalysedPage a = OpenAnalysed(file);
    const QString start = QStringLiteral("The framed note");
    IPdfEngineParagraph* p = Starting(a.analyser.get(), start);
    ASSERT_NE(p, nullptr);
    const unsigned id = p->GetId();
    Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    int refusal = kPdfParaRefusedNone;
    const Typed typed = TypeAt(a.analyser.get(), id, a.analyser->GetParagraphById(id)->GetCharCount(),
                               QStringLiteral(" and more words to fill the line and more"), undo.get(), &refusal);
    EXPECT_EQ(typed, Typed::Refused);
    EXPECT_EQ(refusal, int(kPdfParaRefusedNoRoom));
    const QString read = RawText(SaveChecked(a.doc.get(), QStringLiteral("typed.pdf")));
    // What went in before the refusal stands on the frame's lines; no line stands below them.
    const QStringList lines = read.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype at = lines.indexOf(QStringLiteral("Text after the float, another paragraph of the page."));
    ASSERT_GE(at, 1) << read.toStdString();
    EXPECT_TRUE(lines[at - 1].startsWith(QStringLiteral("inside a rule drawn all around it."))) << read.toStdString();
    ExpectUndoneAsRead(a, undo.get(), file, QStringLiteral("undone.pdf"));
}

} // namespace
