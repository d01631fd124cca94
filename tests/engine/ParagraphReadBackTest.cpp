// A paragraph written into the page is read back (the library's structured text of what was
// written) before it is kept. The judge on a table of readings, each of one fault or none; and a
// page whose producer wrote its font's widths narrower than the glyphs it embeds: every keystroke
// that would draw a glyph over its neighbour is refused with the font named, the page left as it
// was and the run's undo record as it was before the keystroke.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/para/MuParaReadBack.h"
#include "tests/common/PdfWords.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>

using namespace etest;

namespace {

// A paragraph of 10 pt text laid out as `lines` (a space ends every line but the last), each
// letter 5 points wide and each space 3, baselines 12 points apart; every character typed (none
// read from the page), so that each is judged.
struct Laid {
    mupara::State st;
    mupara::Layout lay;
};

Laid LayOutLines(const std::vector<std::u32string>& lines, float width = 40)
{
    Laid l;
    l.st.styles.push_back(mupara::Style{});
    l.st.styles.back().size = 10;
    l.lay.width = width;
    for (size_t k = 0; k < lines.size(); ++k) {
        mupara::Line ln;
        ln.start = int(l.st.chars.size());
        ln.baseline = -8 - 12 * float(k);
        ln.ascent = 8;
        ln.descent = 2;
        float x = 0;
        std::u32string text = lines[k] + (k + 1 < lines.size() ? U" " : U"");
        for (const char32_t c : text) {
            mupara::Char ch;
            ch.ch = c;
            l.st.chars.push_back(ch);
            mupara::Placed p;
            p.x = x;
            p.w = c == U' ' ? 3 : 5;
            p.line = int(k);
            l.lay.chars.push_back(p);
            x += p.w;
        }
        ln.end = int(l.st.chars.size());
        ln.x0 = 0;
        ln.x1 = x;
        l.lay.lines.push_back(ln);
    }
    l.lay.height = 12 * float(lines.size());
    return l;
}

// Each drawn character read where the layout put it, as wide as laid out.
std::vector<mupara::ReadGlyph> ReadAsLaid(const Laid& l)
{
    std::vector<mupara::ReadGlyph> out;
    for (size_t i = 0; i < l.st.chars.size(); ++i) {
        if (l.st.chars[i].ch == U' ')
            continue;
        const mupara::Placed& p = l.lay.chars[i];
        const float y = l.lay.lines[size_t(p.line)].baseline;
        out.push_back(mupara::ReadGlyph{std::u32string(1, l.st.chars[i].ch), fz_make_point(p.x, y),
                                        fz_make_point(p.x + p.w, y), 10});
    }
    return out;
}

mupara::ReadGlyph* Glyph(std::vector<mupara::ReadGlyph>& read, char32_t c)
{
    for (mupara::ReadGlyph& g : read)
        if (g.text == std::u32string(1, c))
            return &g;
    return nullptr;
}

} // namespace

// What the written objects read as, against the paragraph as laid out: one reading per fault the
// judge names, and readings of sound writes (a word gap that moved to a line end, another
// paragraph's glyph where it stood) that it lets pass.
TEST(ParagraphReadBackJudge, NamesEachFaultOfTheReadingAndPassesSoundOnes)
{
    struct Case {
        const char* name;
        std::function<void(Laid&, std::vector<mupara::ReadGlyph>& read, std::vector<mupara::ReadGlyph>& kept)> spoil;
        const char* fault; // null: sound
    };
    const Case cases[] = {
        {"read as laid out", [](Laid&, auto&, auto&) {}, nullptr},
        {"a letter missing", [](Laid&, auto& read, auto&) { read.pop_back(); }, "a character is missing"},
        {"a letter read as another", [](Laid&, auto& read, auto&) { Glyph(read, U'c')->text = U"x"; },
         "a character is drawn otherwise"},
        {"nothing read", [](Laid&, auto& read, auto&) { read.clear(); },
         "the paragraph is not found where it was written"},
        {"a glyph moved by a width read otherwise",
         [](Laid&, auto& read, auto&) {
             Glyph(read, U'd')->origin.x += 2;
             Glyph(read, U'd')->end.x += 2;
         },
         "a glyph is drawn away from where it was laid out"},
        {"a glyph wider than laid out", [](Laid&, auto& read, auto&) { Glyph(read, U'a')->end.x += 3; },
         "a glyph is drawn over its neighbour"},
        {"two words laid out with no gap",
         [](Laid& l, auto& read, auto&) {
             // "ab cd": c and d laid (and read) right after b.
             for (int i : {3, 4})
                 l.lay.chars[size_t(i)].x -= 3;
             read = ReadAsLaid(l);
         },
         "a word gap is lost"},
        {"a glyph outside the box",
         [](Laid&, auto& read, auto&) {
             read.push_back(mupara::ReadGlyph{U"z", fz_make_point(90, -8), fz_make_point(95, -8), 10});
         },
         "a glyph is drawn outside the paragraph's box"},
        {"more drawn than the paragraph holds",
         [](Laid&, auto& read, auto&) {
             read.push_back(mupara::ReadGlyph{U"z", fz_make_point(30, -20), fz_make_point(35, -20), 10});
         },
         "more is drawn than the paragraph holds"},
        {"another paragraph's glyph where it stood",
         [](Laid&, auto& read, auto& kept) {
             const mupara::ReadGlyph other{U"q", fz_make_point(20, -20), fz_make_point(25, -20), 10};
             read.push_back(other);
             kept.push_back(other);
         },
         nullptr},
        {"a line end that is no word gap",
         [](Laid& l, auto& read, auto&) {
             l = LayOutLines({U"ab", U"cd"});
             l.st.chars.erase(l.st.chars.begin() + 2);
             l.lay.chars.erase(l.lay.chars.begin() + 2);
             l.lay.chars[2].line = l.lay.chars[3].line = 1;
             l.lay.lines[0].end = 2;
             l.lay.lines[1].start = 2;
             l.lay.lines[1].end = 4;
             read = ReadAsLaid(l);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Laid l = LayOutLines({U"ab cd", U"ef"});
        std::vector<mupara::ReadGlyph> read = ReadAsLaid(l), kept;
        c.spoil(l, read, kept);
        const mupara::ReadBackFault fault = mupara::JudgeReadBack(l.st, l.lay, kept, read);
        EXPECT_EQ(fault.found, c.fault != nullptr) << fault.what;
        if (c.fault) {
            EXPECT_STREQ(fault.what, c.fault);
        }
    }
}

namespace {

class ParagraphReadBackTest : public EngineTest {
protected:
    // A page `mutool create` makes from `description`, its objects written out plainly, changed by
    // `patch`, and written anew (the offsets moved); empty when a step fails.
    QString Patched(const QByteArray& description, const std::function<QString(QString)>& patch)
    {
        const QString made = Path(QStringLiteral("made.pdf")), plain = Path(QStringLiteral("plain.pdf"));
        if (!vtest::MakeMutoolPdf(made, {description}) ||
            vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("clean"), QStringLiteral("-d"), made, plain})
                    .exitCode != 0)
            return {};
        QFile f(plain);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString pdf = patch(QString::fromLatin1(f.readAll()));
        const QString raw = vtest::WriteTestFile(Path(QStringLiteral("patched-raw.pdf")), pdf.toLatin1());
        const QString out = Path(QStringLiteral("patched.pdf"));
        return !pdf.isEmpty() && !raw.isEmpty() &&
                       vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("clean"), raw, out}).exitCode == 0
                   ? out
                   : QString();
    }
    // A page of two lines of prose in DejaVu Sans, embedded, whose /Widths its producer wrote at
    // 60 % of the glyphs' own advances: the page draws its letters over each other, and every
    // glyph a layout sets by those widths beside another is drawn over it.
    QString NarrowWidthsPage()
    {
        return Patched("%%MediaBox 0 0 300 200\n"
                       "%%Font F1 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
                       "BT /F1 12 Tf 20 150 Td (Plain words stand here side by side) Tj ET\n"
                       "BT /F1 12 Tf 20 135 Td (and a second line of the same prose) Tj ET\n",
                       [](QString pdf) {
                           const QRegularExpressionMatch m =
                               QRegularExpression(QStringLiteral("/Widths\\s*\\[([^\\]]*)\\]")).match(pdf);
                           if (!m.hasMatch())
                               return QString();
                           QStringList narrow;
                           for (const QString& w :
                                m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                               narrow << QString::number(w.toInt() * 6 / 10);
                           return pdf.replace(m.capturedStart(1), m.capturedLength(1), narrow.join(QLatin1Char(' ')));
                       });
    }
    // The page's text as pdftotext reads it in content order, lines joined.
    static QString Text(const QString& pdf)
    {
        const auto r = vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        return QString(r.out).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    }
};

} // namespace

// Typing at every caret place of the first line: each keystroke whose glyph would stand over its
// neighbour is refused with the font named (every place, as the page's widths are all too narrow),
// the paragraph keeps its text and is not left changed, and the saved page draws as the original.
// A deletion that reads back as meant goes in; a refused keystroke after it in the same undo run
// leaves the run's record as the deletion left it: undo gives the original page, redo the deletion.
TEST_F(ParagraphReadBackTest, AWriteTheReaderDrawsOtherwiseIsRefusedAndLeavesThePage)
{
    AllowMessages("repairing");
    const QString pdf = NarrowWidthsPage();
    ASSERT_FALSE(pdf.isEmpty());
    const QImage original = MutoolRender(pdf);
    AnalysedPage a = OpenAnalysed(pdf);
    ASSERT_TRUE(a.analyser);
    IPdfEngineParagraph* p = Starting(a.analyser.get(), QStringLiteral("Plain words"));
    ASSERT_TRUE(p);
    const unsigned id = p->GetId();
    const QString text = p->GetText(0, -1);
    int refused = 0;
    for (int at = 0; at <= p->GetLineEnd(0); ++at) {
        SCOPED_TRACE(at);
        p = a.analyser->GetParagraphById(id);
        ASSERT_TRUE(p);
        Ptr<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(at, nullptr, 0, 0, U"Zq", -1, -1, -1, record.get()), 2);
        if (p->Commit()) {
            record->Undo(a.analyser.get());
            continue;
        }
        ++refused;
        EXPECT_EQ(p->GetRefusal(), int(kPdfParaRefusedNotKept));
        EXPECT_EQ(p->GetRefusalReason(),
                  QStringLiteral("The page's text in the font DejaVuSans could not be kept as it was."));
        EXPECT_EQ(p->GetText(0, -1), text);
        EXPECT_FALSE(p->IsModified());
    }
    EXPECT_GT(refused, 10);
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("refused.pdf"));
    EXPECT_EQ(MutoolRender(saved), original) << "a refused keystroke changed the page";

    // One run: a deletion that reads back, then a keystroke that does not.
    p = a.analyser->GetParagraphById(id);
    ASSERT_TRUE(p);
    Ptr<IPdfEngineParaUndo> run(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
    ASSERT_EQ(p->DeleteRange(text.size() - 1, text.size(), run.get()), 1);
    ASSERT_EQ(p->Commit(), 1) << p->GetRefusalReason().toStdString();
    const QString deleted = SaveChecked(a.doc.get(), QStringLiteral("deleted.pdf"));
    p = a.analyser->GetParagraphById(id);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->InsertText(3, nullptr, 0, 0, U"Zq", -1, -1, -1, run.get()), 2);
    ASSERT_EQ(p->Commit(), 0);
    EXPECT_EQ(MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("after-refusal.pdf"))), MutoolRender(deleted));
    ASSERT_EQ(run->Undo(a.analyser.get()), 1);
    EXPECT_EQ(MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("undone.pdf"))), original);
    ASSERT_EQ(run->Redo(a.analyser.get()), 1);
    EXPECT_EQ(MutoolRender(SaveChecked(a.doc.get(), QStringLiteral("redone.pdf"))), MutoolRender(deleted));
}

// Korean CID fonts not embedded, with widths that name the collection's half-width CIDs (the
// space, digits and Latin letters) as ReportLab writes them, under CMaps where a code is not its
// CID: the predefined UniKS-UTF16-H (as the library writes its own), a CMap the file embeds (over
// that one), and two such fonts on one line. Digits typed at every caret place of "지난 2023년 가을
// 모임에는" go in, and the saved page reads as before with them (its word gaps kept), with no glyph
// drawn over another that was not so before.
TEST_F(ParagraphReadBackTest, TypingKeepsTheWordGapsOfFontsUnderOtherCMaps)
{
    AllowMessages();
    auto hexOf = [](const std::u16string& text) {
        QByteArray hex;
        for (const char16_t u : text)
            hex += QByteArray::number(0x10000 + u, 16).mid(1);
        return hex;
    };
    // The half-width CIDs of Adobe-Korea1 (1-95) half an em wide, the space (CID 1, code 0x0020)
    // a quarter, in the first CID font.
    auto halfWidths = [](QString objects) {
        const QString subtype = QStringLiteral("/CIDFontType0");
        const int at = objects.indexOf(subtype);
        return at < 0 ? QString() : objects.insert(at + subtype.size(), QStringLiteral(" /W [1 [250] 2 95 500]"));
    };
    const QByteArray oneFont = "%%MediaBox 0 0 300 100\n%%CJKFont K1 ko H serif\nBT /K1 12 Tf 20 50 Td <" +
                               hexOf(u"\uC9C0\uB09C 2023\uB144 \uAC00\uC744 \uBAA8\uC784\uC5D0\uB294") + "> Tj ET\n";
    struct Case {
        const char* name;
        QByteArray description;
        std::function<QString(QString)> patch;
    };
    const Case cases[] = {
        {"UniKS-UTF16-H", oneFont, halfWidths},
        {"a CMap the file embeds, using UniKS-UTF16-H", oneFont,
         [&](QString objects) {
             objects = halfWidths(objects);
             const QString cmap =
                 QStringLiteral("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> def\n"
                                "/CMapName /Vorel-KS-H def /CMapType 1 def\n/UniKS-UTF16-H usecmap\n"
                                "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                "1 begincidrange <0030> <0039> 17 endcidrange\n"
                                "endcmap CMapName currentdict /CMap defineresource pop end end\n");
             const int xref = objects.lastIndexOf(QStringLiteral("\nxref"));
             if (xref < 0 || !objects.contains(QStringLiteral("/Encoding /UniKS-UTF16-H")))
                 return QString();
             objects.insert(xref + 1,
                            QStringLiteral("99 0 obj\n<< /Type /CMap /CMapName /Vorel-KS-H /UseCMap "
                                           "/UniKS-UTF16-H /CIDSystemInfo << /Registry (Adobe) /Ordering "
                                           "(Korea1) /Supplement 2 >> /Length %1 >>\nstream\n%2\nendstream\nendobj\n")
                                .arg(cmap.size())
                                .arg(cmap));
             return objects.replace(QStringLiteral("/Encoding /UniKS-UTF16-H"), QStringLiteral("/Encoding 99 0 R"));
         }},
        {"two fonts on one line",
         "%%MediaBox 0 0 300 100\n%%CJKFont K1 ko H serif\n%%CJKFont K2 ko H sans\nBT /K1 12 Tf 20 50 Td <" +
             hexOf(u"\uC9C0\uB09C 2023") + "> Tj /K2 12 Tf <" + hexOf(u"\uB144 \uAC00\uC744 \uBAA8\uC784\uC5D0\uB294") +
             "> Tj ET\n",
         halfWidths},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = Patched(c.description, c.patch);
        ASSERT_FALSE(pdf.isEmpty());
        const QString original = Text(pdf);
        ASSERT_TRUE(original.startsWith(QString::fromUtf8("\uC9C0\uB09C 2023"))) << original.toStdString();
        const std::vector<vtest::PdfGlyph> before = vtest::PdfGlyphs(pdf, 1);
        int typed = 0;
        for (int at = 1;; ++at) {
            AnalysedPage a = OpenAnalysed(pdf);
            IPdfEngineParagraph* p = Starting(a.analyser.get(), QString::fromUtf8("\uC9C0\uB09C"));
            ASSERT_TRUE(p);
            const QString text = p->GetText(0, -1);
            if (at > text.size())
                break;
            SCOPED_TRACE(text.left(at).toStdString() + "|");
            ASSERT_EQ(p->InsertText(at, nullptr, 0, 0, U"36", -1, -1, -1, nullptr), 2) << p->GetRefusal();
            ASSERT_EQ(p->Commit(), 1) << p->GetRefusalReason().toStdString();
            ++typed;
            const QString saved = SaveChecked(a.doc.get(), QStringLiteral("typed-%1.pdf").arg(at));
            EXPECT_EQ(Text(saved), QString(original).insert(at, QStringLiteral("36")));
            EXPECT_EQ(vtest::NewOverlapFault(before, vtest::PdfGlyphs(saved, 1)), "");
        }
        EXPECT_GT(typed, 15);
    }
}
