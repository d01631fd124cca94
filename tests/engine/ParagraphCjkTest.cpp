// Paragraphs of Chinese and Japanese text (written without word spaces) on pages made by
// `mutool create` with its CJK fonts: a line end between two such characters is no gap, a line
// set anew breaks between any two of them but keeps closing punctuation, small kana and the
// prolonged sound mark off a line's start and opening brackets off its end, Latin words inside keep
// their gaps, and vertical text is refused; Korean words stay whole where a line end or a spread
// line cannot tell a gap. Judged by pdftotext and qpdf on the saved files.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QRegularExpression>

using namespace etest;

namespace {

// Ideographs, kana and CJK punctuation, as a reader of those scripts sees them.
const char* const kCjk = "[\\x{3000}-\\x{9FFF}\\x{FF01}-\\x{FF60}]";

class ParagraphCjkTest : public EngineTest {
protected:
    // A page of lines set 15 points apart in a 12-point Mincho (or the font `lang` names) with a
    // vertical or horizontal CMap, each line shown as the UTF-16 codes the font's CMap takes (as a
    // typesetter draws them), with `spacing` points of character spacing.
    QString LinesPage(const QString& name, const QStringList& lines, int wmode = 0, const char* lang = "ja",
                      double spacing = 0)
    {
        QString content;
        for (int i = 0; i < lines.size(); ++i) {
            QString hex;
            for (const QChar c : lines[i])
                hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            const QString at =
                wmode ? QStringLiteral("%1 280").arg(200 - 15 * i) : QStringLiteral("20 %1").arg(260 - 15 * i);
            content += QStringLiteral("BT /F1 12 Tf %1 Tc %2 Td <%3> Tj ET\n").arg(spacing).arg(at, hex);
        }
        const QString pdf = MakePdfFromContents(name, {content}, 300, 300,
                                                QStringLiteral("%%CJKFont F1 %1 0 serif\n").arg(QLatin1String(lang)));
        if (wmode) {
            // mutool writes the horizontal CMap whatever it is told: the vertical one has a name
            // as long, so the cross-reference table stays right.
            QFile f(pdf);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            f.close();
            EXPECT_TRUE(bytes.contains("/UniJIS-UTF16-H"));
            bytes.replace("/UniJIS-UTF16-H", "/UniJIS-UTF16-V");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        return pdf;
    }
    // The one paragraph of the page.
    static IPdfEngineParagraph* Only(const AnalysedPage& a)
    {
        EXPECT_EQ(a.analyser->GetParagraphCount(), 1);
        return a.analyser->GetParagraphCount() == 1 ? a.analyser->GetParagraph(0) : nullptr;
    }
    // The page's lines as pdftotext reads them in content order.
    static QStringList Lines(const QString& pdf)
    {
        const auto r = vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeAll(QStringLiteral("\f")); // the page's end
        return lines;
    }
    // What a saved page shows wrong for CJK text: a blank between two CJK characters, or a line
    // that starts with a character no line may start with, but for lines the page read `as` showed
    // so (pdftotext parts a line where punctuation is drawn back over the glyph before it); empty:
    // nothing.
    static QString Fault(const QStringList& lines, const QStringList& as = {})
    {
        const QRegularExpression blank(QStringLiteral("%1 +%1").arg(QLatin1String(kCjk)));
        const QString noStart = QString::fromUtf8("，。、）」』ーっゃゅょァィッャュョ");
        for (const QString& line : lines) {
            if (as.contains(line))
                continue;
            if (line.contains(blank))
                return QStringLiteral("a blank: ") + line;
            if (!line.isEmpty() && noStart.contains(line[0]))
                return QStringLiteral("a line starts with ") + line;
        }
        return {};
    }
};

} // namespace

// A line end between two CJK characters is no gap: the paragraph reads without one, Backspace at
// the next line's start takes the last character above and Delete at a line's end the first one
// below, each exactly one character, and the saved page reads so, with no blank anywhere.
TEST_F(ParagraphCjkTest, LineEndsBetweenIdeographsAreNoGaps)
{
    const QString first = QString::fromUtf8("川の東に古い水車小屋が"), second = QString::fromUtf8("あります。");
    const QString pdf = LinesPage(QStringLiteral("lines.pdf"), {first, second});
    {
        AnalysedPage a = OpenAnalysed(pdf);
        IPdfEngineParagraph* p = Only(a);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->GetEditability(), 1);
        EXPECT_EQ(p->GetText(0, -1), first + second);
        EXPECT_EQ(p->GetLineEnd(0), first.size());
        EXPECT_EQ(p->GetLineStart(int(first.size()) + 1), first.size());
        ASSERT_EQ(p->DeleteBackward(int(first.size()), nullptr), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("backspace.pdf"));
        EXPECT_EQ(Lines(saved).join(QString()), first.chopped(1) + second);
        EXPECT_EQ(Fault(Lines(saved)), QString());
    }
    {
        AnalysedPage a = OpenAnalysed(pdf);
        IPdfEngineParagraph* p = Only(a);
        ASSERT_TRUE(p);
        const int end = p->GetLineEnd(0);
        ASSERT_EQ(p->DeleteRange(end, end + 1, nullptr), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("delete.pdf"));
        EXPECT_EQ(Lines(saved).join(QString()), first + second.mid(1));
        EXPECT_EQ(Fault(Lines(saved)), QString());
    }
}

// Where a line ends between two CJK characters its end and the next line's start are one index:
// a click after the first line's last character puts the caret at that line's end (drawn there),
// End and Home keep to that line, and a character typed there joins the first line's text; a
// click before the second line's first character stands at that line's start, and End goes to
// the paragraph's end. Backspace at the paragraph's start is refused with its reason.
TEST_F(ParagraphCjkTest, TheCaretAtALineEndStaysOnTheLineItWasPlacedOn)
{
    const QString first = QString::fromUtf8("川の東に古い水車小屋が"), second = QString::fromUtf8("あります。");
    const QString pdf = LinesPage(QStringLiteral("caret.pdf"), {first, second});
    AnalysedPage a = OpenAnalysed(pdf);
    IPdfEngineParagraph* p = Only(a);
    ASSERT_TRUE(p);
    const int joint = int(first.size());
    // The first line's baseline is at 260, the second's at 245; each character is 12 points wide.
    const float lineEndX = 20 + 12 * float(joint) + 3;
    struct Click {
        const char* where;
        float x, y;
        int atLineEnd;     // what the click reports
        float caretBottom; // the baseline of the line the caret is drawn on
        int home, end;     // where Home and End go from there
    };
    const Click clicks[] = {
        {"after the first line's last character", lineEndX, 262, 1, 260, 0, joint},
        {"before the second line's first character", 19, 247, 0, 245, joint, joint + int(second.size())},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.where);
        int atLineEnd = -1;
        ASSERT_EQ(p->GetCharIndexAt(c.x, c.y, &atLineEnd), joint);
        EXPECT_EQ(atLineEnd, c.atLineEnd);
        PdfPointF top, bottom;
        ASSERT_EQ(p->GetCaretLine(joint, &top, &bottom, atLineEnd), 1);
        EXPECT_NEAR(bottom.y, c.caretBottom, 4.f);
        EXPECT_NEAR(top.x, atLineEnd ? lineEndX - 3 : 20.f, 0.5f);
        EXPECT_EQ(p->GetLineStart(joint, atLineEnd), c.home);
        EXPECT_EQ(p->GetLineEnd(joint, atLineEnd), c.end);
        // End from inside the first line stops at its end.
        if (c.atLineEnd) {
            EXPECT_EQ(p->GetLineEnd(3, 0), joint);
        }
    }
    // Backspace at the paragraph's start joins nothing and says why; the paragraph is unchanged.
    EXPECT_EQ(p->DeleteBackward(0, nullptr), 0);
    EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedParagraphStart));
    EXPECT_EQ(p->IsModified(), 0);
    EXPECT_EQ(p->GetText(0, -1), first + second);
    // A character typed at the first line's end reads after its last character.
    ASSERT_EQ(p->InsertText(joint, nullptr, 0, 0, U"水", -1, -1, -1, nullptr), 1);
    ASSERT_EQ(p->Commit(), 1);
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("caret-typed.pdf"));
    EXPECT_EQ(Lines(saved).join(QString()), first + QString::fromUtf8("水") + second);
    EXPECT_EQ(Fault(Lines(saved)), QString());
}

// Text typed into a full first line breaks it anew between two characters, never before closing
// punctuation, a full-width comma or stop, a small kana or the prolonged sound mark, nor after an
// opening bracket: the character before is carried down with it. Read again from the saved page,
// the paragraph holds exactly what was typed, without a gap at its new line end.
TEST_F(ParagraphCjkTest, ALineSetAnewKeepsTheLineStartAndEndRules)
{
    struct Case {
        const char* name;
        const char* first;  // a full line of ten characters
        const char* second; // the paragraph's last line
        const char* starts; // what the second line starts with once "水" went in after the third
    };
    const Case cases[] = {
        {"a full-width comma", "一二三四五六七八九，", "十一二三", "九，"},
        {"a full-width stop", "一二三四五六七八九。", "十一二三", "九。"},
        {"a closing bracket", "一二三四五六七「八」", "十一二三", "「八」"},
        {"an opening bracket", "一二三四五六七八「九", "」十一二", "「九"},
        {"a small kana", "あいうえおかきくけっ", "こさしす", "けっ"},
        {"the prolonged sound mark", "コーヒーとデータベー", "スです", "ベー"},
        {"any two ideographs", "一二三四五六七八九十", "百千万", "十"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = QString::fromUtf8(c.first), second = QString::fromUtf8(c.second);
        ASSERT_EQ(first.size(), 10);
        const QString pdf = LinesPage(QStringLiteral("rules-%1.pdf").arg(n), {first, second});
        AnalysedPage a = OpenAnalysed(pdf);
        IPdfEngineParagraph* p = Only(a);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->InsertText(3, nullptr, 0, 0, U"水", -1, -1, -1, nullptr), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("rules-%1-typed.pdf").arg(n++));
        const QStringList lines = Lines(saved);
        ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(c.starts))) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Fault(lines), QString());
        const QString want = QString(first).insert(3, QString::fromUtf8("水")) + second;
        EXPECT_EQ(lines.join(QString()), want);
        AnalysedPage again = OpenAnalysed(saved);
        IPdfEngineParagraph* q = Only(again);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->GetText(0, -1), want);
    }
}

// Latin words inside a CJK paragraph keep their gaps, and so does a line that ends with one (the
// line end after it is a gap); a full-width space is a character of its own, kept as it is.
TEST_F(ParagraphCjkTest, LatinWordsAndTheFullWidthSpaceKeepTheirGaps)
{
    const QString first = QString::fromUtf8("\u3000学生が PDF を"), second = QString::fromUtf8("作り LuaLaTeX"),
                  third = QString::fromUtf8("で組んだ。");
    const QString pdf = LinesPage(QStringLiteral("mixed.pdf"), {first, second, third});
    AnalysedPage a = OpenAnalysed(pdf);
    IPdfEngineParagraph* p = Only(a);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetEditability(), 1);
    EXPECT_EQ(p->GetText(0, -1), first + second + QLatin1Char(' ') + third);
    // Typed after the full-width space: the line is set anew from there on.
    ASSERT_EQ(p->InsertText(1, nullptr, 0, 0, U"水曜", -1, -1, -1, nullptr), 2);
    ASSERT_EQ(p->Commit(), 1);
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("mixed-typed.pdf"));
    const QString read = Lines(saved).join(QLatin1Char('\n'));
    // (pdftotext drops the full-width space that starts the line: the paragraph read again holds it.)
    EXPECT_TRUE(read.startsWith(QString::fromUtf8("水曜学生が PDF"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("LuaLaTeX"))) << read.toStdString();
    EXPECT_EQ(Fault(Lines(saved)), QString());
    AnalysedPage again = OpenAnalysed(saved);
    IPdfEngineParagraph* q = Only(again);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->GetText(0, -1),
              QString(first).insert(1, QString::fromUtf8("水曜")) + second + QLatin1Char(' ') + third);
}

// Vertical CJK text is refused with its reason, and a key there changes nothing.
TEST_F(ParagraphCjkTest, VerticalTextIsRefusedWithItsReason)
{
    const QString pdf = LinesPage(QStringLiteral("vertical.pdf"),
                                  {QString::fromUtf8("縦に組んだ文字"), QString::fromUtf8("二行目です")}, 1);
    AnalysedPage a = OpenAnalysed(pdf);
    ASSERT_GT(a.analyser->GetParagraphCount(), 0);
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        QString reason;
        EXPECT_EQ(p->GetEditability(&reason), 0);
        EXPECT_TRUE(reason.contains(QLatin1String("Vertical"))) << reason.toStdString();
        EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"水", -1, -1, -1, nullptr), 0);
        EXPECT_EQ(p->IsModified(), 0);
    }
}

// An ideograph the page's font subset lacks comes from an installed face that has it (Droid Sans
// Fallback here), as a letter a Latin subset lacks does: the saved page draws and reads it, with
// the one font added.
TEST_F(ParagraphCjkTest, AnIdeographTheSubsetLacksComesFromAFaceThatHasIt)
{
    const QString page = vtest::RealCorpusFile(QStringLiteral("cjk-prose/chinese-xecjk.pdf")).path;
    AnalysedPage a = OpenAnalysed(page);
    IPdfEngineParagraph* p = nullptr;
    for (int i = 0; i < a.analyser->GetParagraphCount() && !p; ++i)
        if (a.analyser->GetParagraph(i)->GetText(0, -1).startsWith(QString::fromUtf8("河水从山上")))
            p = a.analyser->GetParagraph(i);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetEditability(), 1);
    Ptr<IPdfEngineFont> font(p->GetFontAt(1));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->HasGlyph(U'\u6C34'), 1); // 水: in the subset
    EXPECT_EQ(font->HasGlyph(U'\u8F66'), 0); // 车: not
    ASSERT_EQ(p->InsertText(2, nullptr, 0, 0, U"水车", -1, -1, -1, nullptr), 2) << p->GetRefusal();
    ASSERT_EQ(p->Commit(), 1);
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("lacking.pdf"));
    EXPECT_TRUE(Lines(saved).join(QString()).contains(QString::fromUtf8("河水水车从山上")));
    const auto fonts = vtest::RunTool(QStringLiteral("pdffonts"), {saved});
    EXPECT_TRUE(fonts.out.contains(QLatin1String("DroidSansFallback"))) << fonts.out.toStdString();
    EXPECT_EQ(Fault(Lines(saved), Lines(page)), QString()) << Lines(saved).join(QLatin1Char('|')).toStdString();
}

// Latin letters typed into a Chinese paragraph whose font subset lacks them take the style of the
// paragraph's own Latin words (DejaVu Serif on this page, from the installed face where the subset
// lacks a letter) and keep their gap; in a paragraph without Latin text nothing installed has the
// look of the Chinese face's Latin letters, and the keystroke is refused with that reason.
TEST_F(ParagraphCjkTest, LatinLettersTypedBesideChineseTakeTheParagraphsLatinFace)
{
    const QString page = vtest::RealCorpusFile(QStringLiteral("cjk-prose/chinese-xecjk.pdf")).path;
    struct Case {
        const char* starts; // the paragraph's first characters
        bool typed;
    };
    const Case cases[] = {{"去年秋天", true}, {"河水从山上", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        AnalysedPage a = OpenAnalysed(page);
        IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromUtf8(c.starts));
        ASSERT_TRUE(p);
        // After the paragraph's fourth character: "去年秋天 Zqx，一个" / "河水从山 Zqx上".
        const int typed = p->InsertText(4, nullptr, 0, 0, U" Zqx", -1, -1, -1, nullptr);
        if (!c.typed) {
            EXPECT_EQ(typed, 0);
            EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedNoFace));
            EXPECT_EQ(p->IsModified(), 0);
            continue;
        }
        ASSERT_EQ(typed, 4) << p->GetRefusal();
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("latin-%1.pdf").arg(n++));
        EXPECT_TRUE(Lines(saved).join(QString()).contains(QString::fromUtf8("去年秋天 Zqx，一个学生用 Debian 12")))
            << Lines(saved).join(QLatin1Char('|')).toStdString();
        const auto fonts = vtest::RunTool(QStringLiteral("pdffonts"), {saved});
        EXPECT_EQ(fonts.out.count(QLatin1String("DejaVuSerif")), 2) << fonts.out.toStdString();
        EXPECT_EQ(Fault(Lines(saved), Lines(page)), QString());
    }
}

// A justified CJK line broken anew spreads the room it leaves only while no two characters part
// so far that a reader sees a blank between them (a tenth of an em); a line that needs more stays
// short of the margin, and the page reads with no blank between two characters.
TEST_F(ParagraphCjkTest, AJustifiedLineSetAnewNeverSpreadsIntoBlanks)
{
    const QString pdf =
        LinesPage(QStringLiteral("justified.pdf"), {QString::fromUtf8("一二三四五六。"),
                                                    QString::fromUtf8("十一二三四五六"), QString::fromUtf8("百千")});
    AnalysedPage a = OpenAnalysed(pdf);
    IPdfEngineParagraph* p = Only(a);
    ASSERT_TRUE(p);
    // "六。" cannot part, so both go down and the first line is one character short of the margin:
    // a fifth of an em between each two of its characters would reach it.
    ASSERT_EQ(p->InsertText(3, nullptr, 0, 0, U"水", -1, -1, -1, nullptr), 1);
    ASSERT_EQ(p->Commit(), 1);
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("justified-typed.pdf"));
    const QStringList lines = Lines(saved);
    EXPECT_EQ(Fault(lines), QString()) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.join(QString()), QString::fromUtf8("一二三水四五六。十一二三四五六百千"));
}

namespace {

// A Korean page's text as a reader knows it: `read` is the saved page's lines joined by line ends;
// it reads as `want` when each line end stands for a word gap or for nothing, and no blank within
// a line is added or lost.
bool ReadsAs(const QStringList& read, const QString& want)
{
    QStringList parts;
    for (const QString& line : read)
        parts << QRegularExpression::escape(line);
    return QRegularExpression(QStringLiteral("^") + parts.join(QStringLiteral(" ?")) + QStringLiteral("$"))
        .match(want)
        .hasMatch();
}

} // namespace

// Korean parts its words with spaces, yet a typesetter may also end a line between two syllables of
// a word, and may write no space at a line end: there the page cannot tell a word gap, and the line
// end stays a line end when the paragraph is set anew. A Hanja is typed into the widest first line
// (no face the tests see holds Hangul; the page writes its word gaps). In a paragraph that breaks
// inside words a full line would push its last syllables over the end kept below it: the key is
// refused for room and the paragraph stays as read. Elsewhere the saved page reads as the
// paragraph did plus what was typed: no blank appears inside a word or goes from between two, no
// line starts with a full stop, and a line breaks inside a word only in a paragraph that did so
// (one whose lines end at written spaces breaks only at spaces). Hanja join as ideographs do; a
// Latin word ending a line keeps its gap.
TEST_F(ParagraphCjkTest, KoreanWordsStayWholeWhereThePageCannotTellAGap)
{
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        const char* text; // the paragraph as read: '\n' for a line end that tells nothing
        const char* want; // the text a reader knows, after "水" was typed at its start
        bool syllables;   // whether a line set anew may end inside a word
        bool refused;     // the first line, full, would push its end over the line end kept below it
    };
    const Case cases[] = {
        {"a line end inside a word",
         {"한국어 문장을 시민들", "이 읽었다."},
         "한국어 문장을 시민들\n이 읽었다.",
         "水한국어 문장을 시민들이 읽었다.",
         true,
         true},
        {"a line end at a gap not written",
         {"자체 파일 형식은 압축", "도구입니다."},
         "자체 파일 형식은 압축\n도구입니다.",
         "水자체 파일 형식은 압축 도구입니다.",
         true,
         true},
        {"a full stop after a syllable",
         {"한국어 시민들이 말을 들었다.", "그래서 우리 모두 시민", "들이었다고 한다."},
         "한국어 시민들이 말을 들었다.\n그래서 우리 모두 시민\n들이었다고 한다.",
         "水한국어 시민들이 말을 들었다. 그래서 우리 모두 시민들이었다고 한다.",
         true,
         false},
        {"lines ending at written spaces",
         {"한국어 문장을 시민들이 ", "읽었다."},
         "한국어 문장을 시민들이 읽었다.",
         "水한국어 문장을 시민들이 읽었다.",
         false,
         false},
        {"Hanja and Latin words",
         {"이 漢字語는 PDF 파일의 漢", "字를 읽는다."},
         "이 漢字語는 PDF 파일의 漢字를 읽는다.",
         "水이 漢字語는 PDF 파일의 漢字를 읽는다.",
         false,
         false},
        {"a line ending in a Latin word",
         {"압축 파일의 형식은 xz", "형식이다."},
         "압축 파일의 형식은 xz\n형식이다.",
         "水압축 파일의 형식은 xz 형식이다.",
         false,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (const char* l : c.lines)
            lines << QString::fromUtf8(l);
        const QString pdf = LinesPage(QStringLiteral("korean-%1.pdf").arg(n), lines, 0, "ko");
        AnalysedPage a = OpenAnalysed(pdf);
        IPdfEngineParagraph* p = Only(a);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->GetEditability(), 1);
        EXPECT_EQ(p->GetText(0, -1), QString::fromUtf8(c.text));
        if (c.refused) {
            EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"水", -1, -1, -1, nullptr), 0);
            EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedNoRoom));
            EXPECT_EQ(p->GetText(0, -1), QString::fromUtf8(c.text));
            EXPECT_FALSE(p->IsModified());
            continue;
        }
        ASSERT_EQ(p->InsertText(0, nullptr, 0, 0, U"水", -1, -1, -1, nullptr), 1) << p->GetRefusal();
        ASSERT_EQ(p->Commit(), 1);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("korean-%1-typed.pdf").arg(n++));
        const QStringList read = Lines(saved);
        const QString want = QString::fromUtf8(c.want);
        EXPECT_TRUE(ReadsAs(read, want)) << read.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(read.size() > lines.size() || read[1] != lines[1]) << "the first line was not set anew";
        for (const QString& line : read)
            EXPECT_FALSE(line.startsWith(QLatin1Char('.'))) << read.join(QLatin1Char('|')).toStdString();
        if (!c.syllables) {
            EXPECT_EQ(read.join(QLatin1Char(' ')), want) << read.join(QLatin1Char('|')).toStdString();
        }
        // Read again, the paragraph reads so too (a line kept short before a line end kept as read
        // may part it in two there).
        AnalysedPage again = OpenAnalysed(saved);
        QStringList reread;
        for (int i = 0; i < again.analyser->GetParagraphCount(); ++i)
            reread << again.analyser->GetParagraph(i)->GetText(0, -1).split(QLatin1Char('\n'));
        EXPECT_TRUE(ReadsAs(reread, want)) << reread.join(QLatin1Char('|')).toStdString();
    }
}

// A justified line spread between its syllables (as some office suites set Korean) reads without
// blanks on a page that writes its word gaps as spaces; on one that writes none (a TeX page), a
// distance that wide is a word gap.
TEST_F(ParagraphCjkTest, KoreanSpreadBetweenSyllablesIsNoGapWhereThePageWritesItsGaps)
{
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {{"한국어 문장을 읽었다.", "한국어 문장을 읽었다."}, {"한국어", "한 국 어"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString pdf =
            LinesPage(QStringLiteral("spread-%1.pdf").arg(n++), {QString::fromUtf8(c.line)}, 0, "ko", 3);
        AnalysedPage a = OpenAnalysed(pdf);
        IPdfEngineParagraph* p = Only(a);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetText(0, -1), QString::fromUtf8(c.text));
    }
}
