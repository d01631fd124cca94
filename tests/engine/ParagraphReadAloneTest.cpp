// A keystroke reads again only the paragraph it wrote where nothing else on the page can read
// otherwise for it: the paragraph's text objects hold no other paragraph's text, and its new lines
// meet no other paragraph's lines. Anywhere else the whole page is read again. Its undo and redo
// read again only the paragraph they put back where that reads as a fresh read of the page does.
// (The test builds also compare every such read with the whole page read again, at every keystroke,
// undo and redo of every test; here the paragraphs after each are compared with a new analyser's
// reading of the page, the page's pixels with those before and after the typing, and the saved
// files are judged by qpdf and pdftotext.)

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "engine/mupdf/MuListDisposal.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include <string>

using namespace etest;

namespace {

class ParagraphReadAloneTest : public EngineTest {
protected:
    // The driver's page of thousands of small text runs, read, and its heading in `heading` (null
    // when the page or the heading cannot be had).
    AnalysedPage OpenTextRuns(IPdfEngineParagraph** heading)
    {
        AnalysedPage a = OpenAnalysed(QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/driver/text-runs.pdf"));
        *heading = a.analyser ? Starting(a.analyser.get(), QStringLiteral("Text runs page 1")) : nullptr;
        return a;
    }
    // A change undone, redone and undone again.
    struct UndoStep {
        bool undo;
        const char* name;
    };
    static constexpr UndoStep kUndoRedoUndo[] = {{true, "undo"}, {false, "redo"}, {true, "undo again"}};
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
    // Undoes the change `record` holds, redoes it and undoes it again, with the analyser that made
    // it: each draws every pixel of the page before (`original`) or after (`changed`) the change
    // and reads as a new analyser reads the page. Which of them read only the paragraph put back
    // again: 'a' for each that did, 'w' for each that read the whole page.
    static std::string UndoRedoUndo(AnalysedPage& a, IPdfEngineParaUndo* record, unsigned id, const QImage& original,
                                    const QImage& changed)
    {
        std::string roads;
        for (const UndoStep& step : kUndoRedoUndo) {
            SCOPED_TRACE(step.name);
            const int before = RestoresAlone(a.analyser.get());
            EXPECT_EQ(step.undo ? record->Undo(a.analyser.get()) : record->Redo(a.analyser.get()), 1);
            roads += RestoresAlone(a.analyser.get()) > before ? 'a' : 'w';
            EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), step.undo ? original : changed), 0);
            ExpectAsReadAfresh(a.analyser.get(), a.page.get(), id);
        }
        return roads;
    }
};

// Pages of three paragraphs ("Heading", "Body", "Footer"): typing into the first is read alone only
// where the page cannot read it otherwise, and so are the undo and redo of that typing.
TEST_F(ParagraphReadAloneTest, OnlyAParagraphOfItsOwnObjectsAndLinesIsReadAlone)
{
    struct Case {
        const char* name;
        const char* content;
        bool alone;
        const char* roads; // the undo, the redo and the undo again: read alone (a) or whole (w)
    };
    const Case cases[] = {
        {"own-objects",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 40 200 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         true, "aaa"},
        // The heading's object also shows the body: reading it alone would read the body's glyphs.
        {"shared-object",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj /F1 10 Tf 0 -50 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         false, "www"},
        // The body stands on the heading's baseline, further on: the two may be read as one line.
        {"neighbour-on-its-baseline",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 200 250 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         false, "www"},
        // Under the heading, words set apart on one baseline, each its own line: whether the first
        // takes the others as a stretched line's pieces depends on the line above it, the heading.
        {"pieces-below",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 40 200 Td (Body) Tj ET\n"
         "BT /F1 10 Tf 100 200 Td (text) Tj ET\nBT /F1 10 Tf 160 200 Td (runs) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         true, "aaa"},
        // The heading drawn in two objects of its own: both are written and read again.
        {"two-objects",
         "BT /F1 18 Tf 40 250 Td (Head) Tj ET\nBT /F1 18 Tf 83.02 250 Td (ing) Tj ET\n"
         "BT /F1 10 Tf 40 200 Td (Body text) Tj ET\nBT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         true, "aaa"},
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
        const QImage original = DrawWhole(a.page.get());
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

        EXPECT_EQ(UndoRedoUndo(a, undo.get(), id, original, DrawWhole(a.page.get())), c.roads);
        EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), QStringLiteral("Heading"));
        const QString undone = SaveChecked(a.doc.get(), QStringLiteral("%1-undone.pdf").arg(QLatin1String(c.name)));
        EXPECT_FALSE(vtest::RunTool(QStringLiteral("pdftotext"), {undone, QStringLiteral("-")}).out.contains('Q'));
    }
}

// Two lines of one size a line apart, the first ending where the second's first word would have
// fitted after it: two paragraphs. Shortened by Backspace at its end, the second no longer reaches
// past the first far enough for that: a fresh read of the page joins them, though the keystrokes'
// reads keep the lines just written apart. The undo puts the long line back, read alone; the redo
// must read the whole page, which joins the two.
TEST_F(ParagraphReadAloneTest, ARedoThatAFreshReadJoinsToTheParagraphAboveReadsTheWholePage)
{
    const QString pdf = MakePdfFromContents(QStringLiteral("shortened.pdf"),
                                            {QStringLiteral("BT /F1 10 Tf 40 250 Td (Heading) Tj ET\n"
                                                            "BT /F1 10 Tf 40 238 Td (Bo text runs on) Tj ET\n"
                                                            "BT /F1 8 Tf 40 40 Td (Footer) Tj ET")},
                                            300, 300, "%%Font F1 Helvetica\n");
    AnalysedPage a = OpenAnalysed(pdf);
    ASSERT_TRUE(a.analyser);
    ASSERT_EQ(a.analyser->GetParagraphCount(), 3);
    IPdfEngineParagraph* body = Starting(a.analyser.get(), QStringLiteral("Bo text"));
    ASSERT_NE(body, nullptr);
    const unsigned id = body->GetId();
    const QImage original = DrawWhole(a.page.get());
    Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoDelete));
    for (int n = 0; n < 8; ++n) {
        IPdfEngineParagraph* para = a.analyser->GetParagraphById(id);
        ASSERT_NE(para, nullptr);
        ASSERT_GT(para->DeleteBackward(para->GetCharCount(), undo.get()), 0);
        ASSERT_EQ(para->Commit(), 1);
    }
    EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), QStringLiteral("Bo text"));
    EXPECT_EQ(a.analyser->GetParagraphCount(), 3); // the written line kept apart
    const QImage shortened = DrawWhole(a.page.get());
    EXPECT_EQ(UndoRedoUndo(a, undo.get(), id, original, shortened), "aww");
    EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), QStringLiteral("Bo text runs on"));
    // Redone once more: read as a fresh read of the page reads it, one paragraph of two lines.
    ASSERT_EQ(undo->Redo(a.analyser.get()), 1);
    EXPECT_EQ(a.analyser->GetParagraphCount(), 2);
    ExpectAsReadAfresh(a.analyser.get(), a.page.get(), id);
}

// An undo or redo through an analyser whose read does not stand for the page puts the paragraph's
// text objects back and reads none of the page's paragraphs: one that never read the page (Attach:
// the undo of a page the editing session does not hold, here after a save read the document
// again), one read before another change to the page (an analyser of its own changed the footer,
// as the search form's replacement does), and one whose holder reads the page again aside where
// the paragraph cannot be read alone (SetUndoReadAside, on the shared-object page). Each step draws
// the page as it must be and reads nothing (the analyser's paragraphs as before the step, its read
// not current); read afterwards, the paragraphs are as a fresh read gives them.
TEST_F(ParagraphReadAloneTest, AnUndoThroughAReadNotCurrentReadsNoParagraph)
{
    enum class Road { NeverRead, ChangedSince, ReadAside };
    const char* ownObjects = "BT /F1 18 Tf 40 250 Td (Heading) Tj ET\nBT /F1 10 Tf 40 200 Td (Body text) Tj ET\n"
                             "BT /F1 8 Tf 40 40 Td (Footer) Tj ET";
    struct Case {
        const char* name;
        const char* content; // null: the driver's page of thousands of text runs
        Road road;
    } const cases[] = {
        {"never-read", ownObjects, Road::NeverRead},
        {"never-read-runs", nullptr, Road::NeverRead},
        {"changed-since", ownObjects, Road::ChangedSince},
        {"read-aside",
         "BT /F1 18 Tf 40 250 Td (Heading) Tj /F1 10 Tf 0 -50 Td (Body text) Tj ET\n"
         "BT /F1 8 Tf 40 40 Td (Footer) Tj ET",
         Road::ReadAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf =
            c.content ? MakePdfFromContents(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)),
                                            {QString::fromLatin1(c.content)}, 300, 300, "%%Font F1 Helvetica\n")
                      : QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/driver/text-runs.pdf");
        AnalysedPage a = OpenAnalysed(pdf);
        ASSERT_TRUE(a.analyser);
        if (c.road == Road::ReadAside)
            a.analyser->SetUndoReadAside(1);
        IPdfEngineParagraph* heading =
            Starting(a.analyser.get(), c.content ? QStringLiteral("Head") : QStringLiteral("Text runs"));
        ASSERT_NE(heading, nullptr);
        const unsigned id = heading->GetId();
        const QString text = heading->GetText(0, -1);
        const QImage original = DrawWhole(a.page.get());
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        int refusal = kPdfParaRefusedNone;
        ASSERT_EQ(TypeAt(a.analyser.get(), id, 0, QStringLiteral("Q"), undo.get(), &refusal), Typed::Done);
        const QImage typed = DrawWhole(a.page.get());

        IPdfEngineStructAnalyser* through = a.analyser.get();
        Ptr<IPdfEngineStructAnalyser> other(PDSDK_CreateLogicalStructAnalyser());
        Ptr<IPdfEngineParaUndo> footerUndo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        if (c.road == Road::NeverRead) {
            SaveChecked(a.doc.get(), QStringLiteral("%1-typed.pdf").arg(QLatin1String(c.name)));
            ASSERT_EQ(other->Attach(a.page.get()), 1);
            through = other.get();
        } else if (c.road == Road::ChangedSince) {
            ASSERT_EQ(other->Analyse(a.page.get()), 1);
            IPdfEngineParagraph* footer = Starting(other.get(), QStringLiteral("Footer"));
            ASSERT_NE(footer, nullptr);
            ASSERT_EQ(TypeAt(other.get(), footer->GetId(), 0, QStringLiteral("W"), footerUndo.get(), &refusal),
                      Typed::Done);
        }
        for (const UndoStep& step : kUndoRedoUndo) {
            SCOPED_TRACE(step.name);
            const int paragraphs = through->GetParagraphCount();
            const int alone = RestoresAlone(through);
            ASSERT_EQ(step.undo ? undo->Undo(through) : undo->Redo(through), 1);
            EXPECT_EQ(through->IsReadCurrent(), 0);
            EXPECT_EQ(through->GetParagraphCount(), paragraphs) << "the page's paragraphs were read";
            EXPECT_EQ(RestoresAlone(through), alone);
            // The footer's change stays until it is undone, through its own analyser (which the
            // heading's undo left behind the page too).
            if (c.road == Road::ChangedSince && &step == kUndoRedoUndo) {
                EXPECT_GT(PixelsDiffering(DrawWhole(a.page.get()), original), 0);
                ASSERT_EQ(footerUndo->Undo(other.get()), 1);
                EXPECT_EQ(other->IsReadCurrent(), 0);
                ASSERT_EQ(footerUndo->Redo(other.get()), 1);
                ASSERT_EQ(footerUndo->Undo(other.get()), 1);
            }
            EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), step.undo ? original : typed), 0);
        }
        // Read again, as the editing session reads it aside.
        ASSERT_EQ(through->Analyse(a.page.get()), 1);
        EXPECT_EQ(through->IsReadCurrent(), 1);
        ExpectAsReadAfresh(through, a.page.get(), id);
        ASSERT_NE(through->GetParagraphById(id), nullptr);
        EXPECT_EQ(through->GetParagraphById(id)->GetText(0, -1), text);
        const QString undone = SaveChecked(a.doc.get(), QStringLiteral("%1-undone.pdf").arg(QLatin1String(c.name)));
        EXPECT_FALSE(vtest::RunTool(QStringLiteral("pdftotext"), {undone, QStringLiteral("-")})
                         .out.contains(QLatin1Char('Q') + text.left(4)));
    }
}

// The page of thousands of small text runs the driver's road types on (each run its own text
// object, read into a block under the heading): a letter typed at every caret place of the heading
// reads only the heading again, the block kept as read.
TEST_F(ParagraphReadAloneTest, EveryCaretPlaceOfAHeadingOverThousandsOfRunsIsReadAlone)
{
    IPdfEngineParagraph* heading = nullptr;
    AnalysedPage a = OpenTextRuns(&heading);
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

// The same heading: a letter typed at every caret place, undone, redone and undone again, each
// reading only the heading again and drawing the page as before or after the letter.
TEST_F(ParagraphReadAloneTest, EveryCaretPlaceOfAHeadingOverThousandsOfRunsIsUndoneAndRedoneAlone)
{
    IPdfEngineParagraph* heading = nullptr;
    AnalysedPage a = OpenTextRuns(&heading);
    ASSERT_NE(heading, nullptr);
    const unsigned id = heading->GetId();
    const QString text = heading->GetText(0, -1);
    const QImage original = DrawWhole(a.page.get());
    for (int at = 0; at <= text.size(); ++at) {
        SCOPED_TRACE(at);
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        int refusal = kPdfParaRefusedNone;
        ASSERT_EQ(TypeAt(a.analyser.get(), id, at, QStringLiteral("z"), undo.get(), &refusal), Typed::Done);
        const QImage typed = DrawWhole(a.page.get());
        EXPECT_EQ(UndoRedoUndo(a, undo.get(), id, original, typed), "aaa");
        ASSERT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), text);
    }
}

// The paragraphs of a page are freed on the disposal thread when their analyser goes, but for a
// paragraph keeping library objects for its undo (freed where the analyser goes). The undo
// record keeps what it needs: undone with a new analyser once the old one is gone, the page draws
// every pixel as before the typing.
TEST_F(ParagraphReadAloneTest, AnAnalyserOfAHeavyPageGoesWithoutTakingItsUndoAlong)
{
    IPdfEngineParagraph* heading = nullptr;
    AnalysedPage a = OpenTextRuns(&heading);
    ASSERT_NE(heading, nullptr);
    const unsigned id = heading->GetId();
    const QImage original = DrawWhole(a.page.get());
    Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
    int refusal = kPdfParaRefusedNone;
    ASSERT_EQ(TypeAt(a.analyser.get(), id, 4, QStringLiteral("zz"), undo.get(), &refusal), Typed::Done);
    ASSERT_NE(DrawWhole(a.page.get()), original);

    a.analyser.reset();
    EXPECT_TRUE(vtest::WaitUntil([] { return mu::ListsAwaitingDisposal() == 0; }));
    Ptr<IPdfEngineStructAnalyser> again(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(again->Analyse(a.page.get()), 1);
    EXPECT_EQ(undo->Undo(again.get()), 1);
    EXPECT_EQ(DrawWhole(a.page.get()), original);
    ASSERT_NE(Starting(again.get(), QStringLiteral("Text runs page 1")), nullptr);
}

// A new box's first text has no objects of the page to put back. Through an analyser that never
// read the page (the undo after a save, when the editing session let go of the page), its undo and
// redo put the page's content back as it was before and after the text, reading none of the page's
// paragraphs; through the analyser that wrote it, read again since, they lay the box out from its
// state. Either way the page draws every pixel as before or after the text, and the file saved
// after the undo holds neither the text nor the font the box added.
TEST_F(ParagraphReadAloneTest, ANewBoxsFirstTextUndoneWithoutThePageReadReadsNothing)
{
    const struct {
        const char* name;
        QString pdf;
        float x, y; // the box's upper left corner, where nothing stands
    } pages[] = {
        {"runs", QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/driver/text-runs.pdf"), 300, 805},
        {"writer", vtest::RealCorpusFile(QStringLiteral("libreoffice-common/agenda-writer.pdf")).path, 60, 40},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        AnalysedPage a = OpenAnalysed(page.pdf);
        ASSERT_TRUE(a.analyser);
        const QImage original = DrawWhole(a.page.get());
        const QString fontsBefore = vtest::RunTool(QStringLiteral("pdffonts"), {page.pdf}).out;
        IPdfEngineParagraph* box = a.analyser->CreateParagraph(page.x, page.y, 80, 14);
        ASSERT_NE(box, nullptr);
        const unsigned id = box->GetId();
        Ptr<IPdfEngineParaUndo> undo(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_EQ(box->InsertText(0, nullptr, 0, 0, U"Boxed", -1, -1, -1, undo.get()), 5);
        ASSERT_EQ(box->Commit(), 1);
        const QImage typed = DrawWhole(a.page.get());
        ASSERT_GT(PixelsDiffering(typed, original), 0);

        for (const UndoStep& step : kUndoRedoUndo) {
            SCOPED_TRACE(step.name);
            Ptr<IPdfEngineStructAnalyser> own(PDSDK_CreateLogicalStructAnalyser());
            ASSERT_EQ(own->Attach(a.page.get()), 1);
            own->SetUndoReadAside(1);
            ASSERT_EQ(step.undo ? undo->Undo(own.get()) : undo->Redo(own.get()), 1);
            EXPECT_EQ(WholeReads(own.get()), 0);
            EXPECT_EQ(own->GetParagraphCount(), 0) << "the page's paragraphs were read";
            EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), step.undo ? original : typed), 0);
        }
        const QString undone = SaveChecked(a.doc.get(), QStringLiteral("%1-box-undone.pdf").arg(page.name));
        EXPECT_FALSE(vtest::RunTool(QStringLiteral("pdftotext"), {undone, QStringLiteral("-")})
                         .out.contains(QStringLiteral("Boxed")));
        EXPECT_EQ(vtest::RunTool(QStringLiteral("pdffonts"), {undone}).out.count(QLatin1Char('\n')),
                  fontsBefore.count(QLatin1Char('\n')));

        // Read again as the session reads it: redone and undone again through it, from the state.
        ASSERT_EQ(a.analyser->Analyse(a.page.get()), 1);
        ASSERT_EQ(undo->Redo(a.analyser.get()), 1);
        EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), typed), 0);
        ASSERT_NE(a.analyser->GetParagraphById(id), nullptr);
        EXPECT_EQ(a.analyser->GetParagraphById(id)->GetText(0, -1), QStringLiteral("Boxed"));
        ASSERT_EQ(undo->Undo(a.analyser.get()), 1);
        EXPECT_EQ(PixelsDiffering(DrawWhole(a.page.get()), original), 0);
    }
}

} // namespace
