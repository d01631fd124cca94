// Paragraphs of page text: found from the page's text objects, edited, written back and undone,
// judged by real tools (pdftotext, mutool renders, pdffonts, qpdf) on small files made here.

#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/PdfRender.h"
#include "tests/common/PdfWords.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace etest;

namespace {

// Three paragraphs: two lines, one line, two lines (Helvetica 12, baselines 14 apart).
const char* kThree = "BT /F1 12 Tf 20 260 Td (First paragraph line one) Tj 0 -14 Td (and its second line) Tj ET\n"
                     "BT /F1 12 Tf 20 200 Td (Second paragraph alone) Tj ET\n"
                     "BT /F1 12 Tf 20 140 Td (Third paragraph starts) Tj 0 -14 Td (and it ends here) Tj ET\n";

class ParagraphsTest : public EngineTest {
protected:
    using Analysed = AnalysedPage;
    Analysed Load(const QString& pdf) { return OpenAnalysed(pdf); }
    QString Pdf(const QString& name, const QString& content,
                const QString& header = QStringLiteral("%%Font F1 Helvetica\n"), int w = 300, int h = 300)
    {
        return MakePdfFromContents(name, {content}, w, h, header);
    }
    QImage Render(const QString& pdf) { return MutoolRender(pdf); }
    // A paragraph refused for replacement text its object holds: keys change nothing and the saved
    // page draws as `original`.
    void ExpectRefusedForReplacementText(const Analysed& a, IPdfEngineParagraph* p, const QImage& original)
    {
        QString reason;
        EXPECT_EQ(p->GetEditability(&reason), 0);
        EXPECT_TRUE(reason.contains(QStringLiteral("replacement text"))) << reason.toStdString();
        EXPECT_EQ(p->InsertText(3, nullptr, 0, 0, U"x", -1, -1, -1, nullptr), 0);
        EXPECT_EQ(p->DeleteBackward(3, nullptr), 0);
        EXPECT_EQ(Render(Saved(a.doc.get(), QStringLiteral("refused.pdf"))), original);
    }
    // The page's one paragraph, checked editable, when the case expects it to be; null when the
    // case expects its refusal for replacement text (checked here) or a check failed.
    IPdfEngineParagraph* EditableOrRefused(const Analysed& a, const QImage& original, bool editable)
    {
        EXPECT_EQ(a.analyser->GetParagraphCount(), 1);
        if (a.analyser->GetParagraphCount() != 1)
            return nullptr;
        IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
        if (!editable) {
            ExpectRefusedForReplacementText(a, p, original);
            return nullptr;
        }
        QString reason;
        const int editability = p->GetEditability(&reason);
        EXPECT_EQ(editability, 1) << reason.toStdString();
        return editability == 1 ? p : nullptr;
    }
    QString Text(const QString& pdf)
    {
        const auto r =
            vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        return r.out;
    }
    void ExpectQpdfClean(const QString& pdf)
    {
        const auto r = vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    }
    // Pixels that differ outside the given rectangles of the page (page points, y up).
    int DiffOutside(const QImage& a, const QImage& b, const std::vector<PdfRectF>& allowed, const IPdfEnginePage* page)
    {
        return PixelsChangedOutside(a, b, allowed, page);
    }
    static PdfRectF Box(IPdfEngineParagraph* p) { return ParagraphBox(p); }
    QString Saved(IPdfEngineDocument* doc, const QString& name)
    {
        const QString path = SaveChecked(doc, name);
        return path;
    }
    int m_renders = 0;
};

TEST_F(ParagraphsTest, FindsThreeParagraphsWithTheirTextAndBounds)
{
    const QString src = Pdf(QStringLiteral("three.pdf"), QString::fromLatin1(kThree));
    auto a = Load(src);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 3);
    const QStringList texts{QStringLiteral("First paragraph line one and its second line"),
                            QStringLiteral("Second paragraph alone"),
                            QStringLiteral("Third paragraph starts and it ends here")};
    for (int i = 0; i < 3; ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        EXPECT_EQ(p->GetText(0, -1), texts[i]);
        QString reason;
        EXPECT_EQ(p->GetEditability(&reason), 1) << reason.toStdString();
        const PdfRectF b = Box(p);
        EXPECT_NEAR(b.left, 20, 2);
        EXPECT_EQ(p->IsFrameless(), 0);
    }
    // The same boxes as the library's own text extraction gives for its blocks (y down there).
    const auto stext = vtest::RunTool(QStringLiteral("mutool"),
                                      {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                       QStringLiteral("stext"), QStringLiteral("-o"), QStringLiteral("-"), src});
    QList<PdfRectF> blocks;
    for (const QString& line : stext.out.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QStringLiteral("<block bbox=\""));
        if (at < 0)
            continue;
        const QStringList v = line.mid(at + 13).section(QLatin1Char('"'), 0, 0).split(QLatin1Char(' '));
        blocks << PdfRectF{v[0].toFloat(), 300 - v[3].toFloat(), v[2].toFloat(), 300 - v[1].toFloat()};
    }
    ASSERT_EQ(blocks.size(), 3) << stext.out.toStdString();
    for (int i = 0; i < 3; ++i) {
        const PdfRectF b = Box(a.analyser->GetParagraph(i));
        EXPECT_NEAR(b.left, blocks[i].left, 2);
        EXPECT_NEAR(b.right, blocks[i].right, 2);
        EXPECT_NEAR(b.bottom, blocks[i].bottom, 2);
        EXPECT_NEAR(b.top, blocks[i].top, 2);
    }
    // A point inside the second paragraph finds it; ids are stable across a new analysis.
    IPdfEngineParagraph* second = a.analyser->GetParagraphAt(40, 203, 0);
    ASSERT_NE(second, nullptr);
    const unsigned id = second->GetId();
    EXPECT_EQ(a.analyser->Analyse(a.page.get()), 1);
    ASSERT_NE(a.analyser->GetParagraphById(id), nullptr);
    EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), texts[1]);
}

TEST_F(ParagraphsTest, InsertedCharacterIsWrittenAndTheRestDrawsAsBefore)
{
    const QString src = Pdf(QStringLiteral("insert.pdf"), QString::fromLatin1(kThree));
    auto a = Load(src);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 3);
    IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
    const PdfRectF before = Box(p);
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    EXPECT_EQ(p->InsertText(5, nullptr, 0, 0, U"X", -1, -1, -1, undo.get()), 1);
    EXPECT_EQ(p->GetCaretIndex(), 6);
    EXPECT_EQ(p->GetText(0, 12), QStringLiteral("FirstX parag"));
    ASSERT_EQ(p->Commit(), 1);
    const PdfRectF after = Box(a.analyser->GetParagraph(0));
    const QString out = Saved(a.doc.get(), QStringLiteral("insert-out.pdf"));
    const QString text = Text(out);
    EXPECT_TRUE(text.contains(QStringLiteral("FirstX paragraph"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second paragraph alone")));
    EXPECT_TRUE(text.contains(QStringLiteral("and it ends here")));
    EXPECT_EQ(DiffOutside(Render(src), Render(out), {before, after}, a.page.get()), 0);
    // Still three paragraphs, the edited one found again by its id.
    EXPECT_EQ(a.analyser->GetParagraphCount(), 3);
    ASSERT_NE(a.analyser->GetParagraphById(p->GetId()), nullptr);
}

TEST_F(ParagraphsTest, DeleteUndoAndRedoAlsoAfterSaving)
{
    auto a = Load(Pdf(QStringLiteral("delete.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->GetParagraph(1);
    const QString original = p->GetText(0, -1);
    const unsigned id = p->GetId();
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
    EXPECT_EQ(p->DeleteRange(3, 3, undo.get()), 0); // equal ends delete nothing
    EXPECT_EQ(p->DeleteRange(5, 0, undo.get()), 5); // ends in either order
    EXPECT_EQ(p->GetText(0, -1), original.mid(5));
    ASSERT_EQ(p->Commit(), 1);
    const QString saved = Saved(a.doc.get(), QStringLiteral("delete-1.pdf"));
    EXPECT_FALSE(Text(saved).contains(QStringLiteral("Second paragraph")));
    EXPECT_TRUE(Text(saved).contains(QStringLiteral("d paragraph alone")));
    ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    ASSERT_NE(a.analyser->GetParagraphById(id), nullptr);
    EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), original);
    const QString undone = Saved(a.doc.get(), QStringLiteral("delete-2.pdf"));
    EXPECT_TRUE(Text(undone).contains(QStringLiteral("Second paragraph alone")));
    ASSERT_EQ(undo->Redo(a.analyser.get()), 1);
    EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), original.mid(5));
    const QString redone = Saved(a.doc.get(), QStringLiteral("delete-3.pdf"));
    EXPECT_FALSE(Text(redone).contains(QStringLiteral("Second paragraph")));
    ExpectQpdfClean(redone);
}

TEST_F(ParagraphsTest, CaretMovesByCharacterAndLine)
{
    auto a = Load(Pdf(QStringLiteral("caret.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
    const int n = p->GetCharCount();
    EXPECT_EQ(p->MoveCaret(0, -1), 0);
    EXPECT_EQ(p->MoveCaret(n, 1), n);
    EXPECT_EQ(p->MoveCaret(3, 1), 4);
    // Line 1 is "First paragraph line one " (25 characters with the joining space).
    EXPECT_EQ(p->GetLineStart(7), 0);
    EXPECT_EQ(p->GetLineEnd(7), 24);
    EXPECT_EQ(p->GetLineStart(30), 25);
    const int down = p->MoveCaret(2, 2);
    EXPECT_GE(down, 25);
    EXPECT_LE(down, 28);
    EXPECT_NEAR(p->MoveCaret(down, -2), 2, 1);
    // The character at a point and the caret line there agree.
    PdfPointF top, bottom;
    ASSERT_EQ(p->GetCaretLine(6, &top, &bottom), 1);
    EXPECT_NEAR(top.x, bottom.x, 0.01);
    EXPECT_GT(top.y, 260);
    EXPECT_LT(bottom.y, 260);
    EXPECT_EQ(p->GetCharIndexAt(top.x + 1, 262), 6);
    EXPECT_EQ(p->GetRangeQuadCount(20, 30), 2);
    int s = 0, e = 0;
    ASSERT_EQ(p->GetRangeOfChar(8, &s, &e), 1);
    EXPECT_EQ(p->GetText(s, e), QStringLiteral("paragraph"));
}

TEST_F(ParagraphsTest, TypingReflowsInsideTheBox)
{
    auto a = Load(Pdf(QStringLiteral("reflow.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
    const PdfRectF before = Box(p);
    EXPECT_GT(p->InsertText(0, nullptr, 0, 0, U"Many more words pushed in front ", -1, -1, -1, nullptr), 0);
    const PdfRectF after = Box(p);
    EXPECT_NEAR(after.left, before.left, 0.5);
    EXPECT_NEAR(after.right, before.right, 0.5); // the width is kept ...
    EXPECT_LT(after.bottom, before.bottom - 10); // ... the text grows downwards
    ASSERT_EQ(p->Commit(), 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("reflow-out.pdf"));
    const QString text = Text(out).simplified();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Many more words pushed in front First paragraph line one and its second line")) ||
        text.contains(QStringLiteral("Many more words")))
        << text.toStdString();
}

TEST_F(ParagraphsTest, BoldOnHelveticaKeepsTheText)
{
    auto a = Load(Pdf(QStringLiteral("bold.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->GetParagraph(1);
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoBold));
    EXPECT_GT(p->SetBold(0, 6, 1, undo.get()), 0);
    EXPECT_EQ(p->IsBoldAt(3), 1);
    EXPECT_EQ(p->IsBoldAt(10), 0);
    ASSERT_EQ(p->Commit(), 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("bold-out.pdf"));
    EXPECT_TRUE(Text(out).contains(QStringLiteral("Second paragraph alone")));
    const auto r =
        vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                                out, Path(QStringLiteral("bold-qdf.pdf"))});
    EXPECT_EQ(r.exitCode, 0);
    // The standard bold face of the family (no font file needed) for the range only.
    const auto fonts = vtest::RunTool(QStringLiteral("pdffonts"), {out});
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("Helvetica-Bold"))) << fonts.out.toStdString();
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("Helvetica "))) << fonts.out.toStdString();
    // Undone, the bold face is no longer named by the page.
    ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    const QString back = Saved(a.doc.get(), QStringLiteral("bold-undone.pdf"));
    EXPECT_FALSE(vtest::RunTool(QStringLiteral("pdffonts"), {back}).out.contains(QStringLiteral("Helvetica-Bold")));
    EXPECT_TRUE(Text(back).contains(QStringLiteral("Second paragraph alone")));
}

TEST_F(ParagraphsTest, CharacterMissingFromTheFontEmbedsAFallbackFace)
{
    auto a = Load(Pdf(QStringLiteral("cjk.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->GetParagraph(1);
    Ptr<IPdfEngineFont> font(p->GetFontAt(0));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->HasGlyph(U'S'), 1);
    EXPECT_EQ(font->HasGlyph(U'\u4E2D'), 0);
    const int n = p->GetCharCount();
    EXPECT_EQ(p->InsertText(n, nullptr, 0, 0, U"\u4E2D", -1, -1, -1, nullptr), 1);
    // A character beyond the BMP counts once (or is refused when no installed face has it).
    const int wide = p->InsertText(0, nullptr, 0, 0, U"\U00020000", -1, -1, -1, nullptr);
    EXPECT_TRUE(wide == 0 || wide == 1) << wide;
    EXPECT_EQ(p->GetCharCount(), n + 1 + wide);
    EXPECT_EQ(p->DeleteBackward(wide, nullptr), wide);
    // Drawn live twice before the commit: still one new font in the file.
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    a.page->GetDisplayMatrix(m.get(), 0, 0, 300, 300, 0);
    EXPECT_FALSE(a.analyser->RenderLive(m.get(), QRect(0, 0, 300, 300)).isNull());
    EXPECT_FALSE(a.analyser->RenderLive(m.get(), QRect(0, 0, 300, 300)).isNull());
    ASSERT_EQ(p->Commit(), 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("cjk-out.pdf"));
    EXPECT_TRUE(Text(out).contains(QString::fromUtf8("alone\xE4\xB8\xAD")) ||
                Text(out).contains(QString::fromUtf8("\xE4\xB8\xAD")))
        << Text(out).toStdString();
    // A new font, embedded as a subset with a ToUnicode map ("emb sub uni" all "yes").
    const auto fonts = vtest::RunTool(QStringLiteral("pdffonts"), {out});
    const QStringList rows = fonts.out.split(QLatin1Char('\n')).filter(QStringLiteral("Identity-H"));
    ASSERT_EQ(rows.size(), 1) << fonts.out.toStdString();
    EXPECT_TRUE(rows[0].simplified().contains(QStringLiteral("Identity-H yes yes yes"))) << rows[0].toStdString();
    ExpectQpdfClean(out);
}

TEST_F(ParagraphsTest, NewParagraphAndItsUndo)
{
    auto a = Load(Pdf(QStringLiteral("new.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->CreateParagraph(150, 80, 20, 12);
    ASSERT_NE(p, nullptr);
    const unsigned id = p->GetId();
    auto undo = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    EXPECT_EQ(p->InsertText(0, nullptr, 12, 0xFF000000, U"Hello", 0, 0, 0, undo.get()), 5);
    ASSERT_EQ(p->Commit(), 1);
    EXPECT_EQ(a.analyser->GetParagraphCount(), 4);
    const QString out = Saved(a.doc.get(), QStringLiteral("new-out.pdf"));
    const auto r = vtest::RunTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-x"), QStringLiteral("140"), QStringLiteral("-y"),
                                   QStringLiteral("200"), QStringLiteral("-W"), QStringLiteral("100"),
                                   QStringLiteral("-H"), QStringLiteral("40"), out, QStringLiteral("-")});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Hello"));
    ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
    EXPECT_EQ(a.analyser->GetParagraphById(id), nullptr);
    EXPECT_EQ(a.analyser->GetParagraphCount(), 3);
    const QString gone = Saved(a.doc.get(), QStringLiteral("new-undone.pdf"));
    EXPECT_FALSE(Text(gone).contains(QStringLiteral("Hello")));
}

// Bold and italic of text in an installed face take the family's real faces.
TEST_F(ParagraphsTest, InstalledFacesGiveRealBoldAndItalic)
{
    auto a = Load(Pdf(QStringLiteral("faces.pdf"), QString::fromLatin1(kThree)));
    IPdfEngineParagraph* p = a.analyser->CreateParagraph(20, 60, 20, 12);
    Ptr<IPdfEngineFont> face(PDSDK_LoadSystemFont(a.doc.get(), QStringLiteral("DejaVu Sans"), 0, 0));
    ASSERT_TRUE(face);
    ASSERT_EQ(p->InsertText(0, face.get(), 12, 0, U"Plain Strong", -1, -1, -1, nullptr), 12);
    ASSERT_GT(p->SetBold(6, 12, 1, nullptr), 0);
    EXPECT_EQ(p->IsBoldAt(8), 1);
    ASSERT_EQ(p->Commit(), 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("faces-out.pdf"));
    EXPECT_TRUE(Text(out).contains(QStringLiteral("Plain Strong")));
    const auto fonts = vtest::RunTool(QStringLiteral("pdffonts"), {out});
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("DejaVuSans-Bold"))) << fonts.out.toStdString();
}

// A paragraph moved, narrowed and removed, each undone: the page shows it where it was.
TEST_F(ParagraphsTest, MoveResizeAndRemoveWithUndo)
{
    const QString src = Pdf(QStringLiteral("move.pdf"), QString::fromLatin1(kThree));
    auto a = Load(src);
    IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
    const unsigned id = p->GetId();
    const PdfRectF before = Box(p);
    EXPECT_EQ(p->GetObjectIndex(), 0);
    auto move = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoMove));
    ASSERT_EQ(p->Translate(100, -20, move.get()), 1);
    const PdfRectF moved = Box(a.analyser->GetParagraphById(id));
    EXPECT_NEAR(moved.left, before.left + 100, 0.5);
    EXPECT_NEAR(moved.top, before.top - 20, 0.5);
    const QString movedFile = Saved(a.doc.get(), QStringLiteral("moved.pdf"));
    const auto movedWords = vtest::PdfWords(movedFile);
    EXPECT_TRUE(std::any_of(movedWords.begin(), movedWords.end(),
                            [](const vtest::PdfWord& w) { return w.xMin >= 119.99 && w.xMin <= 120.0; }))
        << vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), movedFile, QStringLiteral("-")})
               .out.toStdString();
    ASSERT_EQ(move->Undo(a.analyser.get()), 1);
    EXPECT_NEAR(Box(a.analyser->GetParagraphById(id)).left, before.left, 0.5);
    EXPECT_EQ(DiffOutside(Render(src), Render(Saved(a.doc.get(), QStringLiteral("moved-back.pdf"))), {}, nullptr), 0);

    // A narrower box: the text wraps into more lines.
    p = a.analyser->GetParagraphById(id);
    auto size = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoResize));
    ASSERT_EQ(p->SetBoxSize(60, 20, size.get()), 1);
    EXPECT_GT(p->GetRangeQuadCount(0, p->GetCharCount()), 2);
    ASSERT_EQ(p->Commit(), 1);
    EXPECT_LT(Box(a.analyser->GetParagraphById(id)).bottom, before.bottom - 10);
    ASSERT_EQ(size->Undo(a.analyser.get()), 1);

    // Removed, then back.
    auto remove = Ptr<IPdfEngineParaUndo>(PDSDK_CreateParaUndoItem(kPdfParaUndoRemove));
    ASSERT_EQ(a.analyser->RemoveParagraph(a.analyser->GetParagraphById(id), remove.get()), 1);
    EXPECT_EQ(a.analyser->GetParagraphCount(), 2);
    EXPECT_FALSE(Text(Saved(a.doc.get(), QStringLiteral("removed.pdf"))).contains(QStringLiteral("First")));
    ASSERT_EQ(remove->Undo(a.analyser.get()), 1);
    EXPECT_EQ(a.analyser->GetParagraphCount(), 3);
    EXPECT_TRUE(Text(Saved(a.doc.get(), QStringLiteral("restored.pdf"))).contains(QStringLiteral("First paragraph")));
}

// Text that cannot be edited faithfully is refused with its reason; text that can, on turned
// pages too, is edited.
TEST_F(ParagraphsTest, HardCasesAreEditedOrRefused)
{
    struct Case {
        const char* name;
        QString content;
        QString header;
        const char* reason; // empty: editable, and an "X" typed at 0 shows in the saved text
        const char* text;
    };
    const QString helv = QStringLiteral("%%Font F1 Helvetica\n");
    const std::vector<Case> cases = {
        {"invisible", QStringLiteral("BT 3 Tr /F1 12 Tf 20 100 Td (Scanned words) Tj ET"), helv, "invisible", ""},
        {"clip", QStringLiteral("q BT 7 Tr /F1 30 Tf 20 100 Td (CLIP) Tj ET 0 0 300 300 re f Q"), helv, "clipping", ""},
        {"skewed", QStringLiteral("BT /F1 12 Tf 1 0 0.8 1 20 100 Tm (Leaning) Tj ET"), helv, "Skewed", ""},
        {"turned text", QStringLiteral("BT /F1 12 Tf 0.7071 0.7071 -0.7071 0.7071 60 60 Tm (Turned) Tj ET"), helv, "",
         "XTurned"},
        {"justified TJ", QStringLiteral("BT /F1 12 Tf 20 100 Td [(Spread) -800 (words)] TJ ET"), helv, "",
         "XSpread words"},
        {"spacing operators",
         QStringLiteral("BT /F1 12 Tf 2 Tc 5 Tw 90 Tz 14 TL 20 100 Td (Wide text) Tj T* (next line) ' ET"), helv, "",
         "XWide text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src =
            Pdf(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.name)).replace(' ', '-'), c.content, c.header);
        auto a = Load(src);
        ASSERT_GE(a.analyser->GetParagraphCount(), 1);
        IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
        QString reason;
        const int editable = p->GetEditability(&reason);
        if (*c.reason) {
            EXPECT_EQ(editable, 0);
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
            EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"X", -1, -1, -1, nullptr), 0);
            EXPECT_EQ(p->Commit(), 0);
            continue;
        }
        ASSERT_EQ(editable, 1) << reason.toStdString();
        EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"X", -1, -1, -1, nullptr), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString out =
            Saved(a.doc.get(), QStringLiteral("%1-out.pdf").arg(QString::fromLatin1(c.name)).replace(' ', '-'));
        // Read back from the saved file by a fresh analysis (turned text defeats line-based tools).
        auto b = Load(out);
        bool found = false;
        for (int i = 0; i < b.analyser->GetParagraphCount(); ++i)
            found |= b.analyser->GetParagraph(i)->GetText(0, -1).startsWith(QString::fromLatin1(c.text));
        EXPECT_TRUE(found);
        const auto words = vtest::RunTool(QStringLiteral("mutool"),
                                          {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                           QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), out});
        EXPECT_TRUE(words.out.contains(QLatin1Char('X'))) << words.out.toStdString();
    }
}

TEST_F(ParagraphsTest, RotatedPagesKeepNewTextUpright)
{
    for (int rotate : {90, 180, 270}) {
        SCOPED_TRACE(rotate);
        const QString src = Pdf(
            QStringLiteral("rot%1.pdf").arg(rotate), QStringLiteral("BT /F1 12 Tf 40 150 Td (Rotated page text) Tj ET"),
            QStringLiteral("%%Font F1 Helvetica\n%%Rotate ") + QString::number(rotate) + QStringLiteral("\n"));
        auto a = Load(src);
        ASSERT_EQ(a.analyser->GetParagraphCount(), 1);
        IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
        EXPECT_EQ(p->InsertText(0, nullptr, 0, 0, U"New ", -1, -1, -1, nullptr), 4);
        ASSERT_EQ(p->Commit(), 1);
        IPdfEngineParagraph* made = a.analyser->CreateParagraph(100, 100, 20, 12);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->InsertText(0, nullptr, 0, 0, U"Upright", -1, -1, -1, nullptr), 7);
        ASSERT_EQ(made->Commit(), 1);
        const QString out = Saved(a.doc.get(), QStringLiteral("rot%1-out.pdf").arg(rotate));
        const QString text = Text(out);
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("New Rotated page text"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Upright"))) << text.toStdString();
    }
}

TEST_F(ParagraphsTest, BadTextIsRefusedWithoutHarm)
{
    // Zero size, a huge horizontal scale, and a font that does not exist on the page.
    const QString src =
        Pdf(QStringLiteral("bad.pdf"), QStringLiteral("BT /F1 0 Tf 20 250 Td (Nothing) Tj ET\n"
                                                      "BT /F1 12 Tf 100000 Tz 20 200 Td (Huge) Tj ET\n"
                                                      "BT /F9 12 Tf 20 150 Td (Missing) Tj ET\n"
                                                      "BT /F1 12 Tf 100 Tz 20 100 Td (Fine text) Tj ET\n"));
    AllowMessages();
    auto a = Load(src);
    int editable = 0;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i) {
        IPdfEngineParagraph* p = a.analyser->GetParagraph(i);
        if (p->GetEditability(nullptr)) {
            ++editable;
            EXPECT_EQ(p->GetText(0, -1), QStringLiteral("Fine text"));
            EXPECT_EQ(p->DeleteRange(0, 5, nullptr), 5);
            ASSERT_EQ(p->Commit(), 1);
        }
    }
    EXPECT_EQ(editable, 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("bad-out.pdf"));
    auto b = Load(out);
    QStringList texts;
    for (int i = 0; i < b.analyser->GetParagraphCount(); ++i)
        texts << b.analyser->GetParagraph(i)->GetText(0, -1);
    EXPECT_TRUE(texts.contains(QStringLiteral("text"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Huge")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Missing")));
}

} // namespace

namespace {

QByteArray StreamObj(const QByteArray& data, const QByteArray& extra = {})
{
    return "<< /Length " + QByteArray::number(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

// A one-page file whose font F1 is the given dictionary (objects from 5 on may follow it).
QByteArray FontPage(const QByteArray& content, const QByteArray& font, const QList<QByteArray>& more = {})
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>",
                              "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
                              StreamObj(content), font};
    return BuildPdf(objects + more);
}

} // namespace

// Fonts the editor must honour: their encodings decide what text the glyphs are and which codes
// new text takes; fonts that do not say what their glyphs are, or that draw vertically or by
// procedures, are refused.
TEST_F(ParagraphsTest, FontsAreHonouredOrRefused)
{
    // An Identity-H font with a ToUnicode map, made by the editor itself (a new paragraph in an
    // installed face), then the same file with the map's key hidden, and with a vertical encoding.
    const QString made = Pdf(QStringLiteral("cid-src.pdf"), QStringLiteral("BT /F1 12 Tf 20 20 Td (x) Tj ET"));
    {
        auto a = Load(made);
        IPdfEngineParagraph* p = a.analyser->CreateParagraph(20, 200, 20, 12);
        ASSERT_NE(p, nullptr);
        Ptr<IPdfEngineFont> face(PDSDK_LoadSystemFont(a.doc.get(), QStringLiteral("DejaVu Sans"), 0, 0));
        ASSERT_TRUE(face);
        EXPECT_EQ(face->HasGlyph(U'\u0416'), 1); // Cyrillic: in the face
        EXPECT_EQ(face->HasGlyph(U'\u4E2D'), 0); // ideographs: not
        EXPECT_EQ(Ptr<IPdfEngineFont>(PDSDK_LoadSystemFont(a.doc.get(), QStringLiteral("No Such Face"), 0, 0)),
                  nullptr);
        ASSERT_EQ(p->InsertText(0, face.get(), 12, 0, U"Cid text", -1, -1, -1, nullptr), 8);
        ASSERT_EQ(p->Commit(), 1);
        Saved(a.doc.get(), QStringLiteral("cid.pdf"));
    }
    const auto qdf =
        vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                                Path(QStringLiteral("cid.pdf")), Path(QStringLiteral("cid-qdf.pdf"))});
    ASSERT_EQ(qdf.exitCode, 0);
    QFile f(Path(QStringLiteral("cid-qdf.pdf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray cid = f.readAll();
    ASSERT_TRUE(cid.contains("/Identity-H"));
    auto variant = [&](const char* name, QByteArray from, QByteArray to) {
        QByteArray bytes = cid;
        bytes.replace(from, to); // same length: the cross-reference table stays right
        QFile out(Path(QString::fromLatin1(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile out(Path(QString::fromLatin1(name)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    const QByteArray type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs << /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
        "/Widths [1000] /Resources << >> >>";
    struct Case {
        const char* name;
        QString file;
        const char* text;   // what the paragraph reads as
        const char* reason; // empty: editable, and "X" typed at 0 reads back after saving
    };
    const std::vector<Case> cases = {
        {"Identity-H with ToUnicode", Path(QStringLiteral("cid.pdf")), "Cid text", ""},
        {"Identity-H without ToUnicode", variant("cid-nomap.pdf", "/ToUnicode", "/ToUnicodX"), "", "ToUnicode"},
        {"Identity-V", variant("cid-vertical.pdf", "/Identity-H", "/Identity-V"), "", "Vertical"},
        {"Differences",
         write("diff.pdf", FontPage("BT /F1 12 Tf 20 200 Td (AB) Tj ET",
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                                    "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences "
                                    "[65 /B /A] >> >>")),
         "BA", ""},
        // Words set apart by gaps in a font without a space glyph: the gaps stay after a rewrite.
        {"no space glyph",
         write("gaps.pdf", FontPage("BT /F1 12 Tf 20 200 Td [(Word) -600 (two)] TJ ET",
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                                    "<< /Type /Encoding /Differences [32 /a] >> >>")),
         "Word two", ""},
        {"Type 3",
         write("type3.pdf", FontPage("BT /F1 12 Tf 20 200 Td (aa) Tj ET", type3,
                                     {StreamObj("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f")})),
         "", "Type 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Load(c.file);
        IPdfEngineParagraph* p = nullptr;
        for (int i = 0; i < a.analyser->GetParagraphCount(); ++i)
            if (Box(a.analyser->GetParagraph(i)).top > 150)
                p = a.analyser->GetParagraph(i);
        ASSERT_NE(p, nullptr);
        QString reason;
        const int editable = p->GetEditability(&reason);
        if (*c.reason) {
            EXPECT_EQ(editable, 0);
            EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
            EXPECT_EQ(p->DeleteRange(0, 1, nullptr), 0);
            continue;
        }
        ASSERT_EQ(editable, 1) << reason.toStdString();
        EXPECT_EQ(p->GetText(0, -1), QString::fromLatin1(c.text));
        // The font shows what it holds and nothing else (the made font holds only "Cid text").
        Ptr<IPdfEngineFont> font(p->GetFontAt(1));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->HasGlyph(char32_t(c.text[0])), 1);
        EXPECT_EQ(font->HasGlyph(U'\u4E2D'), 0);
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("Identity-H"))) {
            EXPECT_EQ(font->IsSubset(), 1) << font->GetName().toStdString();
            EXPECT_EQ(font->HasGlyph(U'X'), 0);
        }
        ASSERT_EQ(p->InsertText(0, nullptr, 0, 0, U"X", -1, -1, -1, nullptr), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString out = Saved(a.doc.get(), QStringLiteral("font-out-%1.pdf").arg(m_renders++));
        EXPECT_TRUE(Text(out).simplified().contains(QStringLiteral("X") + QString::fromLatin1(c.text)))
            << Text(out).toStdString();
    }
}

// A page of 100,000 runs (each its own line) is read without trouble and stays editable.
TEST_F(ParagraphsTest, ManyRunsOnOnePage)
{
    QString content = QStringLiteral("BT /F1 2 Tf\n");
    for (int i = 0; i < 100000; ++i)
        content += QStringLiteral("1 0 0 1 %1 %2 Tm (r) Tj\n").arg(10 + (i % 280)).arg(10 + (i / 280) * 0.8);
    content += QStringLiteral("ET\nBT /F1 12 Tf 20 5 Td (Last) Tj ET");
    auto a = Load(Pdf(QStringLiteral("runs.pdf"), content, QStringLiteral("%%Font F1 Helvetica\n"), 300, 300));
    ASSERT_GT(a.analyser->GetParagraphCount(), 0);
    IPdfEngineParagraph* last = a.analyser->GetParagraphAt(25, 8, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetText(0, -1), QStringLiteral("Last"));
    EXPECT_EQ(last->DeleteRange(0, 1, nullptr), 1);
    ASSERT_EQ(last->Commit(), 1);
    EXPECT_TRUE(Text(Saved(a.doc.get(), QStringLiteral("runs-out.pdf"))).contains(QStringLiteral("ast")));
}

// Marked content inside a text object (tags, replacement text) and graphics in it are kept as
// they are: such text is refused rather than stripped.
TEST_F(ParagraphsTest, TextObjectsWithMoreThanTextAreRefused)
{
    const QString src = Pdf(QStringLiteral("tagged.pdf"),
                            QStringLiteral("BT /F1 12 Tf 20 200 Td /Span <</ActualText (fi)>> BDC (\\256) Tj EMC ET\n"
                                           "BT /F1 12 Tf 20 100 Td (Plain) Tj ET"));
    auto a = Load(src);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 2);
    QString reason;
    EXPECT_EQ(a.analyser->GetParagraph(0)->GetEditability(&reason), 0);
    EXPECT_TRUE(reason.contains(QStringLiteral("replacement text"))) << reason.toStdString();
    EXPECT_EQ(a.analyser->GetParagraph(1)->GetEditability(nullptr), 1);
}

// Replacement-text spans inside a paragraph's text object. An empty span of one space after a
// line's last glyph (cairo's mark of the space the line break took) is that line end: the paragraph
// is typed into and joined like any other, the span stays after the lines kept as read, and undo
// gives back every pixel. Anything else a span holds or stands for is refused with its reason and
// leaves the page as it was: an empty one-space span inside a line (a space nothing draws), one
// around a glyph, one with more than one character (a ligature's letters).
TEST_F(ParagraphsTest, OneSpaceSpansAtLineEndsAreLineEnds)
{
    const QString span = QStringLiteral("/Span <</ActualText <FEFF0020>>> BDC EMC ");
    const QString lines[] = {QStringLiteral("(The wheel turned) Tj "), QStringLiteral("0 -14 Td (all the summer) Tj "),
                             QStringLiteral("0 -14 Td (and winter too.) Tj ")};
    struct Case {
        const char* name;
        QString content;
        bool editable;
    } const cases[] = {
        {"line-ends", lines[0] + span + lines[1] + span + lines[2], true},
        {"whole-paragraph-end", lines[0] + span + lines[1] + span + lines[2] + span, true},
        {"inside-a-line", lines[0] + QStringLiteral("(wheel) Tj ") + span + QStringLiteral("(turned) Tj ") + lines[1],
         false},
        {"around-a-glyph", lines[0] + QStringLiteral("/Span <</ActualText <FEFF0020>>> BDC ( ) Tj EMC ") + lines[1],
         false},
        {"two-characters", lines[0] + QStringLiteral("/Span <</ActualText <FEFF00660069>>> BDC EMC ") + lines[1],
         false},
        {"more-properties",
         lines[0] + QStringLiteral("/Span <</ActualText <FEFF0020> /Lang (en)>> BDC EMC ") + lines[1], false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = Pdf(QStringLiteral("span-%1.pdf").arg(QLatin1String(c.name)),
                                QStringLiteral("BT /F1 12 Tf 20 250 Td ") + c.content + QStringLiteral("ET\n"));
        auto a = Load(src);
        const QImage original = Render(src);
        IPdfEngineParagraph* p = EditableOrRefused(a, original, c.editable);
        if (!p)
            continue;
        const unsigned id = p->GetId();
        const QString text = p->GetText(0, -1);
        ASSERT_TRUE(text.startsWith(QStringLiteral("The wheel turned all the summer and winter too.")))
            << text.toStdString();
        // A word typed at the second line's end, then the first two lines joined.
        const int end = p->GetLineEnd(text.indexOf(QStringLiteral("summer")));
        ASSERT_EQ(text.mid(end - 6, 6), QStringLiteral("summer"));
        Ptr<IPdfEngineParaUndo> typing(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(end, nullptr, 0, 0, U" long", -1, -1, -1, typing.get()), 5);
        ASSERT_EQ(p->Commit(), 1);
        const QString typed = Saved(a.doc.get(), QStringLiteral("span-typed.pdf"));
        ExpectQpdfClean(typed);
        EXPECT_EQ(Text(typed).simplified(), QStringLiteral("The wheel turned all the summer long and winter too."));
        // The first line stands as read: its span after it still marks the space its end took.
        const QString expanded =
            vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), typed, QStringLiteral("-")}).out;
        EXPECT_TRUE(expanded.contains(QRegularExpression(QStringLiteral("/ActualText\\s*<feff0020>"),
                                                         QRegularExpression::CaseInsensitiveOption)));
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetEditability(), 1) << "read again, the page's spans are line ends";
        Ptr<IPdfEngineParaUndo> join(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
        const int second = p->GetText(0, -1).indexOf(QStringLiteral("all"));
        ASSERT_EQ(p->GetLineStart(second), second);
        ASSERT_EQ(p->DeleteBackward(second, join.get()), 1);
        ASSERT_EQ(p->Commit(), 1);
        EXPECT_TRUE(Text(Saved(a.doc.get(), QStringLiteral("span-joined.pdf")))
                        .simplified()
                        .startsWith(QStringLiteral("The wheel turnedall the summer long")));
        ASSERT_EQ(join->Undo(a.analyser.get()), 1);
        ASSERT_EQ(typing->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Render(Saved(a.doc.get(), QStringLiteral("span-undone.pdf"))), original);
    }
}

// A replacement-text span of the letters a ligature stands for, around that one glyph (cairo's
// "fi"), says no more than the glyph: the paragraph reads the letters and is edited. A line kept
// as read keeps the glyph in its span, and so does the paragraph moved; a line set anew writes the
// letters. Undo gives back every pixel. A span naming other letters, or around two glyphs or none, is refused with the
// replacement-text reason and the page stays as it was.
TEST_F(ParagraphsTest, LigatureSpansReadAsTheirLetters)
{
    // \256 is the "fi" ligature in Helvetica's own (standard) encoding.
    const QByteArray fi = "/Span <</ActualText <FEFF00660069>>> BDC (\\256) Tj EMC ";
    const QByteArray first = "(The wheel turned) Tj ", last = "0 -14 Td (and winter too.) Tj ";
    auto middle = [](const QByteArray& span) { return "0 -14 Td (all the ) Tj " + span + "(ne summer) Tj "; };
    struct Case {
        const char* name;
        QByteArray content;
        bool editable;
    } const cases[] = {
        {"its-letters", first + middle(fi) + last, true},
        {"other-letters", first + middle("/Span <</ActualText <FEFF0066006C>>> BDC (\\256) Tj EMC ") + last, false},
        {"two-glyphs", first + middle("/Span <</ActualText <FEFF00660069>>> BDC (fi) Tj EMC ") + last, false},
        {"no-glyph", first + middle("/Span <</ActualText <FEFF00660069>>> BDC EMC ") + last, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = Path(QStringLiteral("ligature-%1.pdf").arg(QLatin1String(c.name)));
        {
            QFile out(src);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(FontPage("BT /F1 12 Tf 20 250 Td " + c.content + "ET",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
        }
        auto a = Load(src);
        const QImage original = Render(src);
        IPdfEngineParagraph* p = EditableOrRefused(a, original, c.editable);
        if (!p)
            continue;
        const unsigned id = p->GetId();
        ASSERT_EQ(p->GetText(0, -1), QStringLiteral("The wheel turned all the fine summer and winter too."));
        // Typed at the paragraph's end: the ligature's line above is kept as read, in its span.
        Ptr<IPdfEngineParaUndo> typing(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(p->GetCharCount(), nullptr, 0, 0, U" Slowly.", -1, -1, -1, typing.get()), 8);
        ASSERT_EQ(p->Commit(), 1);
        const QString typed = Saved(a.doc.get(), QStringLiteral("ligature-typed.pdf"));
        ExpectQpdfClean(typed);
        EXPECT_EQ(Text(typed).simplified(),
                  QStringLiteral("The wheel turned all the fine summer and winter too. Slowly."));
        const QString expanded =
            vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), typed, QStringLiteral("-")}).out;
        EXPECT_TRUE(expanded.contains(QRegularExpression(QStringLiteral("/ActualText\\s*<feff00660069>\\s*>>\\s*BDC"),
                                                         QRegularExpression::CaseInsensitiveOption)))
            << expanded.mid(expanded.indexOf(QStringLiteral("BT")), 900).toStdString();
        // Typed inside the ligature's word: its line is set anew with the letters.
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        QString reason;
        ASSERT_EQ(p->GetEditability(&reason), 1) << "read again: " << reason.toStdString();
        const int fine = int(p->GetText(0, -1).indexOf(QStringLiteral("fine")));
        Ptr<IPdfEngineParaUndo> inside(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(fine + 4, nullptr, 0, 0, U"r", -1, -1, -1, inside.get()), 1);
        ASSERT_EQ(p->Commit(), 1);
        const QString finer = Saved(a.doc.get(), QStringLiteral("ligature-finer.pdf"));
        ExpectQpdfClean(finer);
        EXPECT_TRUE(Text(finer).simplified().contains(QStringLiteral("all the finer summer")))
            << Text(finer).toStdString();
        ASSERT_EQ(inside->Undo(a.analyser.get()), 1);
        ASSERT_EQ(typing->Undo(a.analyser.get()), 1);
        // Moved as it stands: the ligature is written again in its span.
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        Ptr<IPdfEngineParaUndo> move(PDSDK_CreateParaUndoItem(kPdfParaUndoMove));
        ASSERT_EQ(p->Translate(0, -2, move.get()), 1);
        const QString moved = Saved(a.doc.get(), QStringLiteral("ligature-moved.pdf"));
        EXPECT_EQ(Text(moved).simplified(), QStringLiteral("The wheel turned all the fine summer and winter too."));
        EXPECT_TRUE(vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), moved, QStringLiteral("-")})
                        .out.contains(QRegularExpression(QStringLiteral("/ActualText\\s*<feff00660069>\\s*>>\\s*BDC"),
                                                         QRegularExpression::CaseInsensitiveOption)));
        ASSERT_EQ(move->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Render(Saved(a.doc.get(), QStringLiteral("ligature-undone.pdf"))), original);
    }
}

// One text object holding a paragraph that is edited and one that is not (marked content around
// some of its glyphs: a replacement text for a cluster, a tag, an artifact; a Type 3 font,
// invisible or skewed text): the first is typed into, deleted and moved, and each time the other's
// glyphs are written again as they stood, inside their marked content (the saved content holds it
// once, every sequence closed), drawing the same pixels and reading the same text; undo gives back
// every pixel. Marked content around no glyph cannot be placed again, and an object whose
// transformation changes inside it is not written again under one: their whole object is refused.
TEST_F(ParagraphsTest, AParagraphBesideAnUneditableOneInItsObjectIsEdited)
{
    const QByteArray type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs << /a 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
        "/Widths [600] /Resources << >> >>";
    struct Case {
        const char* name;
        QByteArray held;     // the uneditable paragraph, below the edited one
        const char* reason;  // why it is refused
        const char* written; // what the saved content must hold once around its glyphs (empty: nothing)
        const char* whole;   // empty: the paragraph above is edited; else why the whole object is refused
    } const cases[] = {
        {"cluster", "/Span <</ActualText <FEFF0E490E33>>> BDC [(K) 120 (e)] TJ EMC (pt apart) Tj ", "replacement text",
         "/ActualText\\s*<feff0e490e33>\\s*>>\\s*BDC\\s(?:(?!EMC)[\\s\\S])*TJ\\s+EMC", ""},
        {"tag", "/P <</MCID 3>> BDC (Kept apart) Tj EMC ", "replacement text",
         "/P\\s*<<\\s*/MCID 3\\s*>>\\s*BDC\\s(?:(?!EMC)[\\s\\S])*T[Jj]\\s+EMC", ""},
        {"artifact", "(Kept) Tj /Artifact BMC ( apart) Tj EMC ", "replacement text",
         "/Artifact\\s+BMC\\s(?:(?!EMC)[\\s\\S])*T[Jj]\\s+EMC", ""},
        {"Type 3", "/F2 12 Tf (aaa) Tj ", "Type 3", "", ""},
        {"invisible", "(Kept) Tj 3 Tr ( apart) Tj ", "invisible", "", ""},
        {"skewed", "1 0 0.6 1 20 150 Tm (Kept apart) Tj ", "Skewed", "", ""},
        // (A transformation changed inside a text object: its text cannot be written again under one.)
        {"transformation", "1 0 0 1 5 -20 cm (Kept apart) Tj ", "transformation", "", "transformation"},
        {"span around nothing", "/Span <</ActualText (Kept)>> BDC EMC (Kept apart) Tj ", "replacement text", "",
         "replacement text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = Path(QStringLiteral("beside-%1.pdf").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        {
            QFile out(src);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>",
                                "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
                                "/F2 6 0 R >> >> >>",
                                StreamObj("BT /F1 12 Tf 20 250 Td (The wheel turned) Tj 0 -14 Td (all the summer.) Tj "
                                          "1 0 0 1 20 150 Tm " +
                                          c.held + "ET"),
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", type3,
                                StreamObj("600 0 0 0 500 700 d1 0 0 500 700 re f")}));
        }
        auto a = Load(src);
        ASSERT_EQ(a.analyser->GetParagraphCount(), 2);
        IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
        IPdfEngineParagraph* held = a.analyser->GetParagraph(1);
        if (Box(p).top < Box(held).top)
            std::swap(p, held);
        QString reason;
        EXPECT_EQ(held->GetEditability(&reason), 0);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        if (*c.whole) {
            EXPECT_EQ(p->GetEditability(&reason), 0);
            EXPECT_TRUE(reason.contains(QLatin1String(c.whole))) << reason.toStdString();
            continue;
        }
        ASSERT_EQ(p->GetEditability(&reason), 1) << reason.toStdString();
        ASSERT_EQ(p->GetText(0, -1), QStringLiteral("The wheel turned all the summer."));
        const unsigned id = p->GetId();
        const PdfRectF box = Box(p);
        const QImage original = Render(src);
        const auto raw = [](const QString& pdf) {
            return vtest::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
                .out.simplified();
        };
        const QString text = raw(src);
        // The held paragraph's marked content, once and closed, and its pixels and text as they were.
        const auto expectHeldKept = [&](const QString& saved, const QString& reads, const PdfRectF& changed) {
            ExpectQpdfClean(saved);
            const QString expanded =
                vtest::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), saved, QStringLiteral("-")}).out;
            if (*c.written) {
                const QRegularExpression written(QString::fromLatin1(c.written),
                                                 QRegularExpression::CaseInsensitiveOption);
                EXPECT_EQ(expanded.count(written), 1)
                    << expanded.mid(expanded.indexOf(QStringLiteral("BT")), 900).toStdString();
            }
            EXPECT_EQ(expanded.count(QRegularExpression(QStringLiteral("\\bB(DC|MC)\\b"))),
                      expanded.count(QRegularExpression(QStringLiteral("\\bEMC\\b"))));
            EXPECT_EQ(raw(saved), reads);
            EXPECT_EQ(DiffOutside(original, Render(saved), {box, changed}, a.page.get()), 0);
        };
        // Typed into.
        Ptr<IPdfEngineParaUndo> typing(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(p->InsertText(int(p->GetText(0, -1).indexOf(QStringLiteral("summer"))) + 6, nullptr, 0, 0, U" long",
                                -1, -1, -1, typing.get()),
                  5);
        ASSERT_EQ(p->Commit(), 1);
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        expectHeldKept(Saved(a.doc.get(), QStringLiteral("beside-typed.pdf")),
                       QString(text).replace(QStringLiteral("summer."), QStringLiteral("summer long.")), Box(p));
        ASSERT_EQ(typing->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Render(Saved(a.doc.get(), QStringLiteral("beside-undone.pdf"))), original);
        // Moved down by two points.
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        Ptr<IPdfEngineParaUndo> move(PDSDK_CreateParaUndoItem(kPdfParaUndoMove));
        ASSERT_EQ(p->Translate(0, -2, move.get()), 1);
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        expectHeldKept(Saved(a.doc.get(), QStringLiteral("beside-moved.pdf")), text, Box(p));
        ASSERT_EQ(move->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Render(Saved(a.doc.get(), QStringLiteral("beside-unmoved.pdf"))), original);
        // Deleted whole.
        p = a.analyser->GetParagraphById(id);
        ASSERT_NE(p, nullptr);
        Ptr<IPdfEngineParaUndo> removal(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
        const int count = p->GetCharCount();
        ASSERT_EQ(p->DeleteRange(0, count, removal.get()), count);
        ASSERT_EQ(p->Commit(), 1);
        expectHeldKept(Saved(a.doc.get(), QStringLiteral("beside-deleted.pdf")),
                       QString(text).remove(QStringLiteral("The wheel turned all the summer.")).simplified(), box);
        ASSERT_EQ(removal->Undo(a.analyser.get()), 1);
        EXPECT_EQ(Render(Saved(a.doc.get(), QStringLiteral("beside-restored.pdf"))), original);
    }
}

// Before Commit the page shows the change through the analyser's live drawing while its content
// is untouched; after Commit the page draws exactly what the live drawing showed.
TEST_F(ParagraphsTest, LiveDrawingShowsEditsBeforeCommit)
{
    auto a = Load(Pdf(QStringLiteral("live.pdf"), QString::fromLatin1(kThree)));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    a.page->GetDisplayMatrix(m.get(), 0, 0, 300, 300, 0);
    const QRect all(0, 0, 300, 300);
    const QImage original = PdfRenderPageToImage(a.page.get(), m.get(), all);
    EXPECT_EQ(a.analyser->RenderLive(m.get(), all), original);
    IPdfEngineParagraph* p = a.analyser->GetParagraph(1);
    ASSERT_GT(p->InsertText(0, nullptr, 0, 0, U"Very ", -1, -1, -1, nullptr), 0);
    ASSERT_GT(p->SetTextColor(0, 4, 0xFFCC0000, nullptr), 0);
    IPdfEngineParagraph* made = a.analyser->CreateParagraph(150, 60, 20, 12);
    ASSERT_EQ(made->InsertText(0, nullptr, 0, 0, U"New", -1, -1, -1, nullptr), 3);
    const QImage live = a.analyser->RenderLive(m.get(), all);
    EXPECT_NE(live, original);
    EXPECT_EQ(PdfRenderPageToImage(a.page.get(), m.get(), all), original); // the page is as it was
    ASSERT_EQ(p->Commit(), 1);
    ASSERT_EQ(a.analyser->GetParagraphById(made->GetId())->Commit(), 1);
    EXPECT_EQ(PdfRenderPageToImage(a.page.get(), m.get(), all), live);
}

// A text object that begins in one content stream and ends in the next is edited like any other.
TEST_F(ParagraphsTest, TextObjectAcrossContentStreams)
{
    const QByteArray pdf = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>",
                                     "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 6 0 R] "
                                     "/Resources << /Font << /F1 5 0 R >> >> >>",
                                     StreamObj("BT /F1 12 Tf 20 200 Td (Split across) Tj"),
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                     StreamObj("( streams) Tj ET BT /F1 12 Tf 20 100 Td (Other) Tj ET")});
    QFile f(Path(QStringLiteral("split.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    auto a = Load(f.fileName());
    ASSERT_EQ(a.analyser->GetParagraphCount(), 2);
    IPdfEngineParagraph* p = a.analyser->GetParagraph(0);
    EXPECT_EQ(p->GetText(0, -1), QStringLiteral("Split across streams"));
    ASSERT_EQ(p->DeleteRange(0, 6, nullptr), 6);
    ASSERT_EQ(p->Commit(), 1);
    const QString text = Text(Saved(a.doc.get(), QStringLiteral("split-out.pdf"))).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("across streams"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Split")));
    EXPECT_TRUE(text.contains(QStringLiteral("Other")));
}

// A word-processor page: centred lines, a heading in bold, numbered items with hanging labels and
// lines with different indents, each line a text object of its own. Lines a reader sees as
// separate stay separate paragraphs, also after typing into one of them, and the typed letters
// take room of their own: no word's box overlaps another's.
TEST_F(ParagraphsTest, LinesAReaderSeesAsSeparateStaySeparate)
{
    const QString content =
        QStringLiteral("BT /F1 12 Tf 101.99 270 Td (Community Guide) Tj ET\n"
                       "BT /F1 12 Tf 94.64 256 Td (Learning Resources.) Tj ET\n"
                       "BT /F1 12 Tf 121.32 242 Td (Contact us) Tj ET\n"
                       "BT /F2 12 Tf 20 214 Td (Getting started) Tj ET\n"
                       "BT /F1 12 Tf 20 200 Td (1.) Tj ET BT /F1 12 Tf 38 200 Td (Install the program from the) Tj ET\n"
                       "BT /F1 12 Tf 38 186 Td (package of your system.) Tj ET\n"
                       "BT /F1 12 Tf 20 172 Td (2.) Tj ET BT /F1 12 Tf 38 172 Td (Open a file.) Tj ET\n"
                       "BT /F1 12 Tf 20 144 Td (A paragraph whose lines all start) Tj ET\n"
                       "BT /F1 12 Tf 20 130 Td (at the same place and fill it.) Tj ET\n"
                       "BT /F1 12 Tf 50 116 Td (An indented quotation.) Tj ET\n");
    const QString src =
        Pdf(QStringLiteral("separate.pdf"), content, QStringLiteral("%%Font F1 Helvetica\n%%Font F2 Helvetica-Bold\n"));
    const QStringList expected{QStringLiteral("Community Guide"),
                               QStringLiteral("Learning Resources."),
                               QStringLiteral("Contact us"),
                               QStringLiteral("Getting started"),
                               QStringLiteral("1. Install the program from the package of your system."),
                               QStringLiteral("2. Open a file."),
                               QStringLiteral("A paragraph whose lines all start at the same place and fill it."),
                               QStringLiteral("An indented quotation.")};
    auto texts = [](IPdfEngineStructAnalyser* an) {
        QStringList out;
        for (int i = 0; i < an->GetParagraphCount(); ++i)
            out << an->GetParagraph(i)->GetText(0, -1);
        return out;
    };
    auto a = Load(src);
    ASSERT_EQ(texts(a.analyser.get()).join(QLatin1Char('|')).toStdString(),
              expected.join(QLatin1Char('|')).toStdString());
    IPdfEngineParagraph* p = a.analyser->GetParagraph(1);
    ASSERT_EQ(p->InsertText(19, nullptr, 0, 0, U" Now more", -1, -1, -1, nullptr), 9);
    ASSERT_EQ(p->Commit(), 1);
    QStringList after = expected;
    after[1] = QStringLiteral("Learning Resources. Now more");
    EXPECT_EQ(texts(a.analyser.get()).join(QLatin1Char('|')).toStdString(), after.join(QLatin1Char('|')).toStdString());
    const QString out = Saved(a.doc.get(), QStringLiteral("separate-out.pdf"));
    EXPECT_EQ(texts(Load(out).analyser.get()).join(QLatin1Char('|')).toStdString(),
              after.join(QLatin1Char('|')).toStdString());
    // Word boxes as pdftotext finds them: none overlaps another.
    struct Word {
        QRectF box;
        QString text;
    };
    std::vector<Word> words;
    for (const vtest::PdfWord& w : vtest::PdfWords(out))
        words.push_back({QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax)), w.text});
    ASSERT_GE(words.size(), 30u);
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const QRectF overlap = words[i].box.adjusted(0.5, 0.5, -0.5, -0.5).intersected(words[j].box);
            EXPECT_TRUE(overlap.isEmpty()) << words[i].text.toStdString() << " / " << words[j].text.toStdString();
        }
}

// A title with a raised footnote mark right after it, then a smaller heading: the mark belongs to
// the title's line (typing at the title's start takes it along instead of running the title into
// it) and the heading is a paragraph of its own.
TEST_F(ParagraphsTest, AFootnoteMarkStaysWithItsLineAndASmallerHeadingApart)
{
    const QString src = Pdf(QStringLiteral("title.pdf"),
                            QStringLiteral("BT /F1 14 Tf 20 260 Td (Reference Card for the package) Tj ET\n"
                                           "BT /F1 9 Tf 219.3 266 Td (*) Tj ET\n"
                                           "BT /F1 12 Tf 20 244 Td (Program structure) Tj ET\n"));
    auto a = Load(src);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 2);
    IPdfEngineParagraph* title = a.analyser->GetParagraph(0);
    EXPECT_EQ(title->GetText(0, -1), QStringLiteral("Reference Card for the package*"));
    EXPECT_EQ(a.analyser->GetParagraph(1)->GetText(0, -1), QStringLiteral("Program structure"));
    ASSERT_EQ(title->InsertText(0, nullptr, 0, 0, U"Zqxj ", -1, -1, -1, nullptr), 5);
    ASSERT_EQ(title->Commit(), 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("title-out.pdf"));
    const QString text = Text(out).simplified();
    EXPECT_EQ(text, QStringLiteral("Zqxj Reference Card for the package* Program structure"));
}

// Lines that start with a space the page draws as a glyph: a code listing's indents (one text
// object, as listing printers write it) and a field of a form letter set after a space. Typed at a
// line's end one keystroke and one write at a time, as the touch-up tool does, each line keeps its
// start, the paragraph stays one paragraph under its id and each keystroke lands after the one
// before.
TEST_F(ParagraphsTest, LinesStartingWithASpaceGlyphKeepTheirStartWhileTyping)
{
    struct Case {
        const char* name;
        const char* content;
        const char* line; // typed at its end
        const char* read; // pdftotext -layout of the saved page
    } cases[] = {
        {"listing",
         "BT 1 0 0 1 30 260 Tm 10 TL /F1 8 Tf (def draw\\(canvas\\):) Tj T* (    p = canvas.path\\(\\)) Tj T* "
         "(    p.move\\(1,2\\)) Tj T* (        p.line\\(3,4\\)) Tj T* (    canvas.draw\\(p\\)) Tj T* ET\n",
         "p.move(1,2)",
         "def draw(canvas):\n    p = canvas.path()\n    p.move(1,2) Zqx\n        p.line(3,4)\n    canvas.draw(p)"},
        {"field",
         "BT /F1 12 Tf 30 260 Td (Minutes of the meeting) Tj ET BT /F1 12 Tf 30 200 Td ( <responsible>) Tj ET\n",
         "<responsible>", "Minutes of the meeting\n\n\n\n\n <responsible> Zqx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Load(Pdf(QString::fromUtf8(c.name) + QStringLiteral(".pdf"), QString::fromUtf8(c.content),
                          QStringLiteral("%%Font F1 Courier\n")));
        const int count = a.analyser->GetParagraphCount();
        const QString line = QString::fromUtf8(c.line);
        IPdfEngineParagraph* p = nullptr;
        for (int i = 0; i < count && !p; ++i)
            if (a.analyser->GetParagraph(i)->GetText(0, -1).contains(line))
                p = a.analyser->GetParagraph(i);
        ASSERT_TRUE(p);
        const unsigned id = p->GetId();
        int caret = int(p->GetText(0, -1).indexOf(line)) + int(line.size());
        const QString typed = QStringLiteral(" Zqx");
        for (int k = 0; k < typed.size(); ++k) {
            p = a.analyser->GetParagraphById(id);
            ASSERT_TRUE(p) << "the paragraph lost its id after " << k << " keystrokes";
            ASSERT_EQ(p->InsertText(caret, nullptr, 0, 0, std::u32string(1, typed[k].unicode()), -1, -1, -1, nullptr),
                      1);
            ASSERT_EQ(p->Commit(), 1);
            ASSERT_EQ(a.analyser->GetParagraphCount(), count)
                << "the paragraph was parted after " << k + 1 << " keystrokes";
            p = a.analyser->GetParagraphById(id);
            ASSERT_TRUE(p) << "the paragraph lost its id after " << k + 1 << " keystrokes";
            caret = p->GetCaretIndex();
            const QString so = line + typed.left(k + 1);
            EXPECT_EQ(p->GetText(caret - int(so.size()), caret), so) << "the caret is not after the last keystroke";
        }
        const QString out = Saved(a.doc.get(), QString::fromUtf8(c.name) + QStringLiteral("-out.pdf"));
        EXPECT_EQ(Text(out).trimmed().toStdString(), c.read);
    }
}

// Courier 10 (6 points a letter, lines 12 apart): paragraphs as writers set them are read whole,
// and their measure is where the ink of their lines ends.
std::string Letters(int n, char c) { return std::string(size_t(n), c); }

TEST_F(ParagraphsTest, ParagraphsAreReadWholeAsWritersSetThem)
{
    const std::string full = Letters(19, 'a') + ' ' + Letters(20, 'b'); // 40 letters: 20 .. 260
    struct Case {
        const char* what;
        std::string content;
        int paragraphs;
        float right; // the paragraph's right edge
    } cases[] = {
        {"a first line indented three times the size",
         "BT /F1 10 Tf 50 260 Td (" + Letters(14, 'i') + ' ' + Letters(20, 'j') + ") Tj ET\n" +
             "BT /F1 10 Tf 20 248 Td (" + full + ") Tj ET\nBT /F1 10 Tf 20 236 Td (" + Letters(10, 'e') + ") Tj ET\n",
         1, 260},
        {"a last line stretched to the measure, one show per word",
         "BT /F1 10 Tf 20 260 Td (" + full + ") Tj ET\nBT /F1 10 Tf 20 248 Td (" + full + ") Tj ET\n" +
             "BT /F1 10 Tf 20 236 Td (xxx) Tj ET\nBT /F1 10 Tf 131 236 Td (yyy) Tj ET\n" +
             "BT /F1 10 Tf 242 236 Td (zzz) Tj ET\n",
         1, 260},
        {"lines ending in a space glyph",
         "BT /F1 10 Tf 20 260 Td (" + full + " ) Tj ET\nBT /F1 10 Tf 20 248 Td (" + full + " ) Tj ET\n" +
             "BT /F1 10 Tf 20 236 Td (" + Letters(10, 'e') + ") Tj ET\n",
         1, 260},
        {"words far apart on a line the one above does not span stay apart",
         "BT /F1 10 Tf 20 260 Td (" + full + ") Tj ET\nBT /F1 10 Tf 20 248 Td (" + full + ") Tj ET\n" +
             "BT /F1 10 Tf 20 236 Td (xxx) Tj ET\nBT /F1 10 Tf 131 236 Td (yyy) Tj ET\n",
         2, 260},
        {"a line written one word per text object",
         "BT /F1 10 Tf 20 260 Td (aaaa) Tj ET\n"
         "BT /F1 10 Tf 47 260 Td (bbbb) Tj ET\n"
         "BT /F1 10 Tf 74 260 Td (cccc) Tj ET\n",
         1, 98},
        {"a chart's tick labels, each its own text object 1.3 sizes apart",
         "BT /F1 10 Tf 20 260 Td (2008) Tj ET\nBT /F1 10 Tf 57 260 Td (2010) Tj ET\n"
         "BT /F1 10 Tf 94 260 Td (2012) Tj ET\n",
         3, 44},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString src = Pdf(QStringLiteral("whole-%1.pdf").arg(k++), QString::fromStdString(c.content),
                                QStringLiteral("%%Font F1 Courier\n"));
        auto a = Load(src);
        ASSERT_EQ(a.analyser->GetParagraphCount(), c.paragraphs);
        EXPECT_NEAR(Box(a.analyser->GetParagraph(0)).right, c.right, 0.1);
    }
}

// A paragraph of one line grows only within its column and its clip, and only where it has room:
// a word that fits there is taken, one that would reach over the gutter or out of its cell is
// refused for want of room.
TEST_F(ParagraphsTest, AOneLinePieceGrowsOnlyWithinItsColumnAndClip)
{
    // Left column 20 .. 140 (20 letters); a lone last line below it; the right column starts at
    // 170 further down the page, so nothing stands beside the lone line; a clipped table cell.
    const std::string column = Letters(9, 'a') + ' ' + Letters(10, 'b');
    const QString content = QString::fromStdString(
        "BT /F1 10 Tf 20 260 Td (" + column + ") Tj ET\nBT /F1 10 Tf 20 248 Td (" + column + ") Tj ET\n" +
        "BT /F1 10 Tf 20 236 Td (" + column + ") Tj ET\nBT /F1 10 Tf 20 220 Td (lone) Tj ET\n" +
        "BT /F1 10 Tf 170 170 Td (" + column + ") Tj ET\nBT /F1 10 Tf 170 158 Td (" + column + ") Tj ET\n" +
        "q 20 60 60 20 re W n BT /F1 10 Tf 20 66 Td (cell) Tj ET Q\n");
    const QString src = Pdf(QStringLiteral("one-line.pdf"), content, QStringLiteral("%%Font F1 Courier\n"));
    struct Case {
        const char* what;
        const char* starts;
        std::u32string typed;
        bool taken;
    } cases[] = {
        {"within the column", "lone", U" word", true},
        {"past the column into the gutter", "lone", U" " + std::u32string(20, U'w'), false},
        {"within the cell", "cell", U" ab", true},
        {"past the cell's clip", "cell", U" abcdef", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = Load(src);
        IPdfEngineParagraph* p = nullptr;
        for (int i = 0; i < a.analyser->GetParagraphCount() && !p; ++i)
            if (a.analyser->GetParagraph(i)->GetText(0, -1) == QLatin1String(c.starts))
                p = a.analyser->GetParagraph(i);
        ASSERT_TRUE(p);
        const int n = p->GetCharCount();
        const int r = p->InsertText(n, nullptr, 0, 0, c.typed, -1, -1, -1, nullptr);
        EXPECT_EQ(r > 0, c.taken);
        EXPECT_EQ(p->GetRefusal(), c.taken ? kPdfParaRefusedNone : kPdfParaRefusedNoRoom);
    }
}

// Text that shares a text object with an edited paragraph is written again where every reader drew
// it. A font whose widths hold fractions of a thousandth (as TeX's do) is placed by some readers
// with its widths rounded and by others exactly; the strings of an array, written again with the
// numbers between them, land for each reader where it placed them before. Judged by pdftotext,
// which keeps the fractions, against the page as read.
TEST_F(ParagraphsTest, TextBesideAnEditStandsWhereEveryReaderPlacedIt)
{
    QByteArray widths;
    for (int c = 32; c <= 126; ++c)
        widths += "555.6 ";
    const QString src = Path(QStringLiteral("fraction-widths.pdf"));
    {
        QFile out(src);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(FontPage("BT /F1 12 Tf 20 250 Td (Typed into) Tj 0 -120 Td "
                           "[(Kept wo) 40 (rds of) -300 (another paragraph)] TJ ET",
                           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths [" +
                               widths + "] >>"));
    }
    auto a = Load(src);
    IPdfEngineParagraph* p = nullptr;
    for (int i = 0; i < a.analyser->GetParagraphCount(); ++i)
        if (a.analyser->GetParagraph(i)->GetText(0, -1).startsWith(QLatin1String("Typed")))
            p = a.analyser->GetParagraph(i);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->InsertText(0, nullptr, 0, 0, U"X", -1, -1, -1, nullptr), 1);
    ASSERT_EQ(p->Commit(), 1);
    const QString out = Saved(a.doc.get(), QStringLiteral("fraction-widths-typed.pdf"));
    const std::vector<vtest::PdfWord> before = vtest::PdfWords(src), after = vtest::PdfWords(out);
    ASSERT_TRUE(vtest::FindPdfWord(after, QStringLiteral("XTyped")));
    for (const char* text : {"Kept", "words", "of", "another", "paragraph"}) {
        SCOPED_TRACE(text);
        const auto was = vtest::FindPdfWord(before, QString::fromLatin1(text));
        const auto now = vtest::FindPdfWord(after, QString::fromLatin1(text));
        ASSERT_TRUE(was && now);
        EXPECT_NEAR(now->xMin, was->xMin, 0.002);
        EXPECT_NEAR(now->xMax, was->xMax, 0.002);
        EXPECT_NEAR(now->yMax, was->yMax, 0.002);
    }
}
