// A keystroke reads again only the paragraph it wrote where nothing else on the page can read
// otherwise for it: the paragraph's text objects hold no other paragraph's text, and its new lines
// meet no other paragraph's lines. Anywhere else the whole page is read again. (The test builds
// also compare every such read with the whole page read again, at every keystroke of every test;
// here the paragraphs after each keystroke are compared with a new analyser's reading of the page,
// and the saved files are judged by qpdf and pdftotext.)

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"

using namespace etest;

namespace {

class ParagraphReadAloneTest : public EngineTest {
protected:
    // Every paragraph as the page reads afresh: its text, editability and box, and its id unless it
    // is `typedId` (an analyser that wrote a paragraph keeps its id, a new one reads it anew).
    static void ExpectAsReadAfresh(IPdfEngineStructAnalyser* a, IPdfEnginePage* page, unsigned typedId)
    {
        Ptr<IPdfEngineStructAnalyser> fresh(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(fresh->Analyse(page), 1);
        ASSERT_EQ(a->GetParagraphCount(), fresh->GetParagraphCount());
        for (int i = 0; i < a->GetParagraphCount(); ++i) {
            IPdfEngineParagraph *got = a->GetParagraph(i), *want = fresh->GetParagraph(i);
            SCOPED_TRACE(want->GetText(0, -1).left(40).toStdString());
            EXPECT_EQ(got->GetText(0, -1), want->GetText(0, -1));
            EXPECT_EQ(got->GetEditability(), want->GetEditability());
            if (got->GetId() != typedId) {
                EXPECT_EQ(got->GetId(), want->GetId());
            }
            const PdfRectF g = ParagraphBox(got), w = ParagraphBox(want);
            EXPECT_NEAR(g.left, w.left, 0.01);
            EXPECT_NEAR(g.right, w.right, 0.01);
            EXPECT_NEAR(g.top, w.top, 0.01);
            EXPECT_NEAR(g.bottom, w.bottom, 0.01);
        }
    }
};

// Pages of three paragraphs ("Heading", "Body", "Footer"): typing into the first is read alone only
// where the page cannot read it otherwise.
TEST_F(ParagraphReadAloneTest, OnlyAParagraphOfItsOwnObjectsAndLinesIsReadAlone)
{
    struct Case {
        const char* name;
        const char* content;
        bool alone;
    };
    const Case cases[] = {
        {"own-objects",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 40 200 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         true},
        // The heading's object also shows the body: reading it alone would read the body's glyphs.
        {"shared-object",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj /F1 10 Tf 0 -50 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         false},
        // The body stands on the heading's baseline, further on: the two may be read as one line.
        {"neighbour-on-its-baseline",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 200 250 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         false},
        // Under the heading, words set apart on one baseline, each its own line: whether the first
        // takes the others as a stretched line's pieces depends on the line above it, the heading.
        {"pieces-below",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 40 200 Td (Body) Tj ET\n"
         "BT /F1 10 Tf 100 200 Td (text) Tj ET\nBT /F1 10 Tf 160 200 Td (runs) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         true},
        // The heading drawn in two objects of its own: both are written and read again.
        {"two-objects",
         "BT /F1 18 Tf 40 250 Td (Head) Tj ET\nBT /F1 18 Tf 83.02 250 Td (ing) Tj ET\n"
         "BT /F1 10 Tf 40 200 Td (Body text) Tj ET\nBT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = MakePdfFromContents(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)),
                                                {QString::fromLatin1(c.content)}, 300, 300, "%%Font F1 Helvetica\n");
        AnalysedPage a = OpenAnalysed(pdf);
        ASSERT_TRUE(a.analyser);
        IPdfEngineParagraph* heading = Starting(a.analyser.get(), QStringLiteral("Head"));
        ASSERT_NE(heading, nullptr);
        const unsigned id = heading->GetId();
        const int paragraphs = a.analyser->GetParagraphCount();
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        int refusal = kPdfParaRefusedNone;
        // At its end, inside it and at its start, one keystroke at a time.
        ASSERT_EQ(TypeAt(a.analyser.get(), id, heading->GetCharCount(), QStringLiteral(" one"), undo.get(), &refusal),
                  Typed::Done);
        ASSERT_EQ(TypeAt(a.analyser.get(), id, 4, QStringLiteral("X"), undo.get(), &refusal), Typed::Done);
        ASSERT_EQ(TypeAt(a.analyser.get(), id, 0, QStringLiteral("Q"), undo.get(), &refusal), Typed::Done);
        EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), QStringLiteral("QHeadXing one"));
        EXPECT_EQ(a.analyser->GetParagraphCount(), paragraphs);
        EXPECT_EQ(ReadsAlone(a.analyser.get()), c.alone ? 6 : 0); // keystrokes

        ExpectAsReadAfresh(a.analyser.get(), a.page.get(), id);
        const QString saved = SaveChecked(a.doc.get(), QStringLiteral("%1-typed.pdf").arg(QLatin1String(c.name)));
        const QString text = vtest::RunTool(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")}).out;
        EXPECT_TRUE(text.contains(QStringLiteral("QHeadXing one"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Body"))) << text.toStdString();
    }
}

// The page of thousands of small text runs the driver's road types on (each run its own text
// object, read into a block under the heading): a letter typed at every caret place of the heading
// reads only the heading again, the block kept as read.
TEST_F(ParagraphReadAloneTest, EveryCaretPlaceOfAHeadingOverThousandsOfRunsIsReadAlone)
{
    AnalysedPage a = OpenAnalysed(QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/driver/text-runs.pdf"));
    ASSERT_TRUE(a.analyser);
    IPdfEngineParagraph* heading = Starting(a.analyser.get(), QStringLiteral("Text runs page 1"));
    ASSERT_NE(heading, nullptr);
    const unsigned id = heading->GetId();
    QString want = heading->GetText(0, -1);
    const int places = want.size() + 1;
    Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    int refusal = kPdfParaRefusedNone;
    // From the end back, so that each place is one of the heading as read.
    for (int at = places - 1; at >= 0; --at) {
        ASSERT_EQ(TypeAt(a.analyser.get(), id, at, QStringLiteral("z"), undo.get(), &refusal), Typed::Done) << at;
        want.insert(at, QLatin1Char('z'));
        ASSERT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), want) << at;
    }
    EXPECT_EQ(ReadsAlone(a.analyser.get()), places);
    ExpectAsReadAfresh(a.analyser.get(), a.page.get(), id);
    const QString saved = SaveChecked(a.doc.get(), QStringLiteral("runs-typed.pdf"));
    const QString text = vtest::RunTool(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-l"), QStringLiteral("1"), saved, QStringLiteral("-")})
                             .out;
    EXPECT_TRUE(text.startsWith(want)) << text.left(200).toStdString();
}

} // namespace
