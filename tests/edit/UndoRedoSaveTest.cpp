// Typing in the touch-up tool followed by undo and redo, with other changes of the page and saves
// between, then a save: the saved file holds what the view shows after the last step. Judged with
// pdftotext, pdffonts, mutool's trace (where the image is drawn) and renders, and qpdf --check.

#include "EditTestSupport.h"

#include "docview/PageRefresh.h"
#include "edit/ContentSelection.h"
#include "edit/ParaEditSession.h"
#include "edit/ParaUndo.h"
#include "engine/PdfDocument.h"
#include "engine/PdfParagraph.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"
#include "tests/common/WorkerHoldingDocument.h"

#include <QRegularExpression>

#include <algorithm>

using namespace edittest;

namespace {

QString SavedText(const QString& file) { return vtest::RunTool("pdftotext", {file, "-"}).out.simplified(); }

// pdffonts' table without its heading: a line per font of the page.
QStringList FontLines(const QString& file)
{
    QStringList lines = vtest::RunTool("pdffonts", {file}).out.split('\n', Qt::SkipEmptyParts);
    return lines.mid(2);
}

// What the user does, one step at a time.
enum class Step {
    TypeInUpper,    // click between "Up" and "per" and type "Zж" (the page's font has no "ж")
    BackspaceTwice, // Backspace twice where the caret is
    DeleteTyped,    // click between "Up" and "Zж" and press Delete twice
    DeleteLowerL,   // click before "Lower" and press Delete
    TypeInLower,    // click before "Lower" and type "ю" (a font is added for it too)
    NudgeImageUp,   // Ctrl+click the image and press Up (the whole page is captured around it)
    NudgeLowerUp,   // a band round "Lower text" and Up
    DeleteImage,    // Ctrl+click the image and press Delete
    DeleteUpper,    // Ctrl+click the upper paragraph and press Delete
    TypeInNewBox,   // Add Text below the image and type "Neu"
    Undo,
    Redo,
    Save,        // Save As a new file in the middle (the document is read again from it afterwards)
    SaveInPlace, // Save onto the file the document was last read from
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* text;  // pdftotext of the saved file
    double imageTop;   // where the image is drawn (its top), -1 when it is gone
    double lowerShift; // how far "Lower" moved up
    int drawnAs = -1;  // the saved file draws every pixel as the original (0) or the n-th save
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TypedUndoRedoSave : public EditFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
            GTEST_SKIP() << "mutool, pdftotext and qpdf are needed";
        ASSERT_TRUE(MakeMixedPdf(dir.filePath("typing.pdf")));
        StartFile(dir.filePath("typing.pdf"));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view, key, mods);
        QCoreApplication::processEvents();
    }
    void Do(Step step)
    {
        CUndoManager* undo = doc->GetUndoManager();
        switch (step) {
        case Step::TypeInUpper:
            Click(At(20 + 2 * 12 * 0.611f, 304)); // "Up" in 12-point Helvetica is 14.66 points wide
            ASSERT_TRUE(Session()->IsEntered());
            ASSERT_EQ(Session()->Caret(), 2);
            Type(QStringLiteral("Z"));
            QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
            QCoreApplication::processEvents();
            break;
        case Step::BackspaceTwice:
            Key(Qt::Key_Backspace);
            Key(Qt::Key_Backspace);
            break;
        case Step::DeleteTyped:
            Key(Qt::Key_Escape);
            Click(At(20 + 2 * 12 * 0.611f, 304));
            ASSERT_TRUE(Session()->IsEntered());
            ASSERT_EQ(Session()->Caret(), 2);
            Key(Qt::Key_Delete);
            Key(Qt::Key_Delete);
            break;
        case Step::DeleteLowerL:
            Click(At(20.5f, 204));
            ASSERT_TRUE(Session()->IsEntered());
            ASSERT_EQ(Session()->Caret(), 0);
            Key(Qt::Key_Delete);
            break;
        case Step::TypeInLower:
            Key(Qt::Key_Escape);
            Click(At(20.5f, 204));
            ASSERT_TRUE(Session()->IsEntered());
            ASSERT_EQ(Session()->Caret(), 0);
            QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QStringLiteral("ю"), Qt::NoModifier);
            QCoreApplication::processEvents();
            break;
        case Step::NudgeImageUp:
        case Step::DeleteImage:
        case Step::DeleteUpper:
            Key(Qt::Key_Escape);
            tool->GetContentSelection()->Clear();
            Click(step == Step::DeleteUpper ? At(60, 304) : At(190, 120), Qt::ControlModifier);
            ASSERT_EQ(tool->GetContentSelection()->Count(), 1);
            Key(step == Step::NudgeImageUp ? Qt::Key_Up : Qt::Key_Delete);
            break;
        case Step::NudgeLowerUp:
            Key(Qt::Key_Escape);
            tool->GetContentSelection()->Clear();
            Drag(At(5, 220), At(120, 190));
            QCoreApplication::processEvents();
            ASSERT_EQ(tool->GetContentSelection()->Count(), 1);
            Key(Qt::Key_Up);
            break;
        case Step::TypeInNewBox:
            Key(Qt::Key_Escape);
            tool->SetMode(1);
            Click(At(40, 60));
            ASSERT_TRUE(Session()->IsEntered());
            Type(QStringLiteral("Neu"));
            break;
        case Step::Undo:
            ASSERT_TRUE(undo->CanUndo());
            undo->Undo();
            break;
        case Step::Redo:
            ASSERT_TRUE(undo->CanRedo());
            undo->Redo();
            break;
        case Step::Save:
            saves << SaveAs(QStringLiteral("between%1.pdf").arg(saves.size()));
            drawn << MutoolDrawn(saves.back(), saves.back() + QStringLiteral(".png"));
            break;
        case Step::SaveInPlace:
            ASSERT_EQ(doc->Save(), 1);
            QCoreApplication::processEvents();
            saves << dir.filePath(QStringLiteral("in-place%1.pdf").arg(saves.size()));
            ASSERT_TRUE(QFile::copy(doc->GetPathName(), saves.back()));
            drawn << MutoolDrawn(saves.back(), saves.back() + QStringLiteral(".png"));
            break;
        }
    }
    QStringList saves;   // the original, then the file of each save step
    QList<QImage> drawn; // as mutool draws them
};

// The top of the lowest word on the page but the new box's (the second line's), -1 when there is
// none.
double LowerTop(const QString& file)
{
    double top = -1;
    for (const auto& w : vtest::PdfWords(file))
        if (w.text != QStringLiteral("Neu"))
            top = std::max(top, w.yMin);
    return top;
}

} // namespace

// Each case runs its steps at once, without waiting for the page to be read again after an undo,
// and saves; the same document is saved a second time after the events have run (the view's pages
// are new objects after a save) and both files must hold the same.
TEST_P(TypedUndoRedoSave, TheSavedFileHoldsWhatTheLastStepLeft)
{
    const Case& c = GetParam();
    const QString original = SaveAs("original.pdf");
    saves << original;
    drawn << MutoolDrawn(original, dir.filePath("original.png"));
    const double lowerTop = LowerTop(original);
    ASSERT_GT(lowerTop, 0);
    for (Step step : c.steps) {
        Do(step);
        if (HasFatalFailure())
            return;
    }
    const QString saved = SaveAs("saved.pdf");
    EXPECT_EQ(SavedText(saved).toStdString(), c.text);
    EXPECT_EQ(ImageOrigin(saved).y(), c.imageTop);
    EXPECT_NEAR(LowerTop(saved), lowerTop - c.lowerShift, 0.05);
    EXPECT_TRUE(doctest::QpdfCheckOk(saved));
    if (c.drawnAs >= 0) {
        ASSERT_LT(c.drawnAs, saves.size());
        EXPECT_EQ(MutoolDrawn(saved, dir.filePath("saved.png")), drawn[c.drawnAs]) << "drawn as " << c.drawnAs;
    }
    // The page's own font, and one added for "ж" and one for the new box only while they are
    // shown: a saved file holds no font nothing uses, and every font it holds shows text.
    const QStringList fonts = FontLines(saved);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(fonts.size(), 1 + text.contains(QStringLiteral("ж")) + text.contains(QStringLiteral("Neu")))
        << fonts.join('\n').toStdString();
    // What the page shows in memory is what was saved.
    IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(view->GetPage(0));
    ASSERT_TRUE(analyser);
    QStringList shown;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i)
        shown << analyser->GetParagraph(i)->GetText().simplified();
    EXPECT_EQ(shown.join(' ').toStdString(), c.text);

    QCoreApplication::processEvents();
    const QString again = SaveAs("again.pdf");
    EXPECT_EQ(SavedText(again).toStdString(), c.text);
    EXPECT_EQ(ImageOrigin(again).y(), c.imageTop);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Steps, TypedUndoRedoSave,
    ::testing::Values(
        Case{"TypedAlone", {S::TypeInUpper}, "UpZжper text Lower text", 260, 0},
        Case{"UndoThenRedo", {S::TypeInUpper, S::Undo, S::Redo}, "UpZжper text Lower text", 260, 0},
        Case{"Undone", {S::TypeInUpper, S::Undo}, "Upper text Lower text", 260, 0},
        Case{"RedoTwice", {S::TypeInUpper, S::Undo, S::Redo, S::Undo, S::Redo}, "UpZжper text Lower text", 260, 0},
        Case{"RedoneAfterASave", {S::TypeInUpper, S::Undo, S::Save, S::Redo}, "UpZжper text Lower text", 260, 0},
        Case{"UndoOfADeleteAfterTyping", {S::TypeInUpper, S::DeleteLowerL, S::Undo}, "UpZжper text Lower text", 260, 0},
        Case{"UndoOfDeletingWhatWasTyped",
             {S::TypeInUpper, S::BackspaceTwice, S::Undo},
             "UpZжper text Lower text",
             260,
             0},
        Case{"DeletingWhatWasTypedUndoneAndRedone",
             {S::TypeInUpper, S::BackspaceTwice, S::Undo, S::Redo, S::Undo},
             "UpZжper text Lower text",
             260,
             0},
        Case{"BothUndoneAndRedone",
             {S::TypeInUpper, S::DeleteLowerL, S::Undo, S::Undo, S::Redo, S::Redo},
             "UpZжper text ower text",
             260,
             0},
        Case{"ImageNudgedUndoneAndRedone",
             {S::TypeInUpper, S::NudgeImageUp, S::Undo, S::Redo},
             "UpZжper text Lower text",
             259,
             0},
        Case{"TypingUndoneUnderANudgedImage",
             {S::TypeInUpper, S::NudgeImageUp, S::Undo, S::Undo, S::Redo},
             "UpZжper text Lower text",
             260,
             0},
        Case{"ParagraphNudgedUndoneAndRedone",
             {S::TypeInUpper, S::NudgeLowerUp, S::Undo, S::Redo},
             "UpZжper text Lower text",
             260,
             1},
        Case{"ImageDeletedUndoneAndRedone",
             {S::TypeInUpper, S::DeleteImage, S::Undo, S::Undo, S::Redo, S::Redo},
             "UpZжper text Lower text",
             -1,
             0},
        // A save between a step and its undo: the save leaves out the fonts and images nothing
        // shows any more, and the document is read again from the saved file.
        Case{"DeletedTypingUndoneAfterASave",
             {S::TypeInUpper, S::BackspaceTwice, S::Save, S::Undo},
             "UpZжper text Lower text",
             260,
             0},
        Case{"DeletedTypingUndoneAfterTwoSaves",
             {S::TypeInUpper, S::Save, S::DeleteTyped, S::Save, S::SaveInPlace, S::Undo},
             "UpZжper text Lower text",
             260,
             0,
             1},
        Case{"DeletedTypingUndoneRedoneAndUndoneAfterASave",
             {S::TypeInUpper, S::Save, S::DeleteTyped, S::Save, S::Undo, S::Redo, S::Undo},
             "UpZжper text Lower text",
             260,
             0,
             1},
        Case{"TypingUndoneAfterASave", {S::TypeInUpper, S::Save, S::Undo}, "Upper text Lower text", 260, 0, 0},
        Case{"TypingUndoneAfterASaveAndRedone",
             {S::TypeInUpper, S::Save, S::Undo, S::Save, S::Redo},
             "UpZжper text Lower text",
             260,
             0,
             1},
        Case{"UndonePastTheSaveAndRedone",
             {S::TypeInUpper, S::Save, S::DeleteTyped, S::Save, S::Undo, S::Undo, S::Redo},
             "UpZжper text Lower text",
             260,
             0,
             1},
        Case{"UndonePastTheSaveToTheStart",
             {S::TypeInUpper, S::BackspaceTwice, S::Save, S::Undo, S::Undo},
             "Upper text Lower text",
             260,
             0,
             0},
        // After the save the other typing's font may take the name the dropped font had.
        Case{"DeletedTypingUndoneAfterASaveAndOtherTyping",
             {S::TypeInUpper, S::Save, S::DeleteTyped, S::Save, S::TypeInLower, S::Undo, S::Undo},
             "UpZжper text Lower text",
             260,
             0,
             1},
        Case{"DeletedParagraphUndoneAfterASave",
             {S::TypeInUpper, S::Save, S::DeleteUpper, S::Save, S::Undo},
             "UpZжper text Lower text",
             260,
             0,
             1},
        Case{"DeletedImageUndoneAfterASave", {S::DeleteImage, S::Save, S::Undo}, "Upper text Lower text", 260, 0, 0},
        // A new box's first text is put back from the paragraph's state, not from objects.
        Case{"NewBox", {S::TypeInNewBox}, "Upper text Lower text Neu", 260, 0},
        Case{"NewBoxUndoneAndRedone", {S::TypeInNewBox, S::Undo, S::Redo}, "Upper text Lower text Neu", 260, 0},
        Case{"NewBoxUndone", {S::TypeInNewBox, S::Undo}, "Upper text Lower text", 260, 0, 0},
        Case{"NewBoxUndoneThenRedoneAfterASave",
             {S::TypeInNewBox, S::Undo, S::Save, S::Redo},
             "Upper text Lower text Neu",
             260,
             0},
        Case{"NewBoxUndoneAfterASave", {S::TypeInNewBox, S::Save, S::Undo}, "Upper text Lower text", 260, 0, 0},
        Case{"NewBoxUndoneAfterASaveAndRedoneAfterAnother",
             {S::TypeInNewBox, S::Save, S::Undo, S::Save, S::Redo},
             "Upper text Lower text Neu",
             260,
             0,
             1},
        Case{"DeletedImageUndoneAfterTypingAndASave",
             {S::TypeInUpper, S::Save, S::DeleteImage, S::Save, S::Undo},
             "UpZжper text Lower text",
             260,
             0,
             1}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// On real pages: typing into a paragraph, Undo and Redo, then a save keeps the typed letters, and
// Undo then a save leaves the page's text as it was.
class TypedUndoRedoSaveReal : public EditFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Opens the corpus file with the touch-up tool and clicks after the second character of the
    // first editable paragraph of more than eight; the point clicked.
    QPoint EnterFirstParagraph()
    {
        const QString file = vtest::RealCorpusFile(QString::fromUtf8(GetParam())).path;
        EXPECT_FALSE(file.isEmpty());
        StartFile(file);
        if (HasFatalFailure())
            return {};
        IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(view->GetPage(0));
        IPdfEngineParagraph* target = nullptr;
        for (int i = 0; analyser && i < analyser->GetParagraphCount() && !target; ++i)
            if (IPdfEngineParagraph* p = analyser->GetParagraph(i); p->GetEditability() && p->GetCharCount() > 8)
                target = p;
        PdfPointF top, bottom;
        if (!target || !target->GetCaretLine(2, &top, &bottom)) {
            ADD_FAILURE() << "no editable paragraph";
            return {};
        }
        const QPoint caret = At((top.x + bottom.x) / 2, (top.y + bottom.y) / 2);
        Click(caret);
        EXPECT_TRUE(Session()->IsEntered());
        return caret;
    }
};

TEST_P(TypedUndoRedoSaveReal, RedoneTypingIsSavedAndUndoneTypingIsNot)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const auto count = [](const QString& pdf) {
        return int(vtest::RunTool("pdftotext", {"-l", "1", pdf, "-"}).out.count(QStringLiteral("Zq")));
    };
    const QString file = vtest::RealCorpusFile(QString::fromUtf8(GetParam())).path;
    const int before = count(file);
    EnterFirstParagraph();
    if (HasFailure())
        return;
    Type(QStringLiteral("Zq"));
    CUndoManager* undo = doc->GetUndoManager();
    undo->Undo();
    undo->Redo();
    const QString redone = SaveAs("redone.pdf");
    EXPECT_EQ(count(redone), before + 1);
    EXPECT_TRUE(doctest::QpdfCheckOk(redone));
    undo->Undo();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_EQ(count(undone), before);
    EXPECT_EQ(vtest::RunTool("pdftotext", {"-l", "1", undone, "-"}).out,
              vtest::RunTool("pdftotext", {"-l", "1", file, "-"}).out);
    EXPECT_TRUE(doctest::QpdfCheckOk(undone));
}

// On real pages: letters the page's fonts lack are typed (the editor adds a font for them),
// deleted, the file saved (the added font goes with the letters), and the delete undone: the page
// draws every pixel as it did with the letters, and undoing the typing too draws it as it came.
TEST_P(TypedUndoRedoSaveReal, DeletedLettersInAnAddedFontComeBackAfterASave)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf") || !vtest::HaveTool("mutool") ||
        !vtest::HaveTool("pdffonts"))
        GTEST_SKIP() << "pdftotext, pdffonts, mutool and qpdf are needed";
    const QString file = vtest::RealCorpusFile(QString::fromUtf8(GetParam())).path;
    const QPoint caret = EnterFirstParagraph();
    if (HasFailure())
        return;
    const auto text = [](const QString& pdf) {
        return vtest::RunTool("pdftotext", {"-l", "1", pdf, "-"}).out.toStdString();
    };
    const auto fontNames = [](const QString& pdf) {
        QStringList names;
        for (const QString& line : FontLines(pdf))
            names << line.section(' ', 0, 0);
        return names.join(' ').toStdString();
    };
    const auto fontCount = [](const QString& pdf) { return FontLines(pdf).size(); };
    const auto drawn = [this](const QString& pdf) {
        return MutoolDrawn(pdf, dir.filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral(".png")));
    };
    Type(QStringLiteral("Z"));
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
    QCoreApplication::processEvents();
    const QString typed = SaveAs("typed.pdf");
    ASSERT_NE(text(typed).find("Zж"), std::string::npos);
    ASSERT_GT(fontCount(typed), fontCount(file)) << "no font was added";

    QTest::keyClick(view, Qt::Key_Escape);
    Click(caret);
    ASSERT_TRUE(Session()->IsEntered());
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Delete);
    QCoreApplication::processEvents();
    const QString deleted = SaveAs("deleted.pdf");
    EXPECT_EQ(text(deleted), text(file));
    EXPECT_EQ(fontNames(deleted), fontNames(file)); // the added font is not kept in the file

    CUndoManager* undo = doc->GetUndoManager();
    undo->Undo();
    const QString restored = SaveAs("restored.pdf");
    EXPECT_EQ(text(restored), text(typed));
    EXPECT_EQ(fontNames(restored), fontNames(typed));
    EXPECT_EQ(drawn(restored), drawn(typed));
    EXPECT_TRUE(doctest::QpdfCheckOk(restored));

    undo->Undo();
    const QString back = SaveAs("back.pdf");
    EXPECT_EQ(text(back), text(file));
    EXPECT_EQ(fontNames(back), fontNames(file));
    EXPECT_EQ(drawn(back), drawn(file));
    EXPECT_TRUE(doctest::QpdfCheckOk(back));
}

INSTANTIATE_TEST_SUITE_P(Corpus, TypedUndoRedoSaveReal,
                         ::testing::Values("bash/bash-man-gropdf.pdf", "own-sources/tikz-pdftex.pdf"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return vtest::RealCorpusTestName(p.param);
                         });

namespace {

class UndoThenKey : public EditFixture {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        StartMixed();
    }
};

} // namespace

// "Lower" replaced by "Other" through paragraphs of their own, as the search form replaces, then
// typed into at its start with the touch-up tool and that typing undone: the next undo, of the
// replacement, puts the page's objects back without the editing session, whose paragraphs are
// then behind the page. They are read again aside, and a key pressed at once waits for them (the
// window going on while a worker holds the document) and types into the page as the undo left it,
// not over the text the session read before. Undone right after a save (the document read again
// from the file), the key leaves every pixel as the file had it.
TEST_F(UndoThenKey, AKeyAfterAnUndoOfAnotherChangeWaitsForThePageReadAgain)
{
    CBrxEdtPage* page = view->GetPage(0);
    CUndoManager* undo = doc->GetUndoManager();
    {
        const RecordingsCalledOff off(doc->GetEngineDocument());
        EngineRef<IPdfEngineStructAnalyser> own(PDSDK_CreateLogicalStructAnalyser());
        ASSERT_EQ(own->Analyse(page->GetEnginePage()), 1);
        IPdfEngineParagraph* lower = nullptr;
        for (int i = 0; i < own->GetParagraphCount() && !lower; ++i)
            if (own->GetParagraph(i)->GetText().startsWith(QStringLiteral("Lower")))
                lower = own->GetParagraph(i);
        ASSERT_TRUE(lower);
        EngineRef<IPdfEngineParaUndo> replaced(PDSDK_CreateParaUndoItem(kPdfParaUndoInsert));
        ASSERT_GT(lower->ReplaceText(0, 5, U"Other", replaced.get()), 0);
        ASSERT_EQ(lower->Commit(), 1);
        undo->AddItem(new CParaUndoItem(doc.get(), page->GetEnginePage()->GetHandle(), replaced.release(),
                                        QStringLiteral("Replace"), {}));
    }
    RefreshChangedPage(page);
    QCoreApplication::processEvents();
    SettleTool();
    Click(At(20.5f, 204));
    ASSERT_TRUE(Session()->IsEntered());
    ASSERT_EQ(Session()->Caret(), 0);
    Type(QStringLiteral("Zq"));
    ASSERT_TRUE(Session()->EnteredParagraph());
    ASSERT_EQ(Session()->EnteredParagraph()->GetText(), QStringLiteral("ZqOther text"));
    undo->Undo();
    ASSERT_FALSE(Session()->IsReadingAgain()) << "the typing's undo reads its paragraph alone";
    ASSERT_EQ(Session()->EnteredParagraph()->GetText(), QStringLiteral("Other text"));

    undo->Undo();
    EXPECT_TRUE(Session()->IsReadingAgain());
    EXPECT_TRUE(tool->IsWaitingForPage());
    {
        vtest::WorkerHoldingDocument hold(doc->GetEngineDocument());
        QTest::keyClicks(view, QStringLiteral("k"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(tool->IsWaitingForPage()) << "the key did not wait for the page read again";
        hold.LetGo();
        EXPECT_FALSE(hold.TimedOut()) << "the window waited for the document";
    }
    SettleTool();
    // The caret stays where the undone typing left it, after "Zq".
    ASSERT_TRUE(Session()->EnteredParagraph());
    EXPECT_EQ(Session()->EnteredParagraph()->GetText(), QStringLiteral("Lokwer text"));
    const QString saved = SaveAs("saved.pdf");
    EXPECT_EQ(SavedText(saved), QStringLiteral("Upper text Lokwer text"));

    undo->Undo();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_EQ(SavedText(undone), QStringLiteral("Upper text Lower text"));
    EXPECT_EQ(MutoolDrawn(undone, dir.filePath("undone.png")),
              MutoolDrawn(dir.filePath("mixed.pdf"), dir.filePath("mixed.png")));
}

// A new box typed into and left, then its typing undone: the undo lays the box out again and the
// session reads the page again aside. Ctrl+Y pressed at once, nothing entered, waits for that read
// instead of reading the whole page itself (with an analyser of its own), and then puts the box's
// text back; its undo after a save takes it away again.
TEST_F(UndoThenKey, ARedoWithNothingEnteredWaitsForThePageReadAgain)
{
    tool->SetMode(1);
    Click(At(40, 60));
    ASSERT_TRUE(Session()->IsEntered());
    Type(QStringLiteral("Neu"));
    QTest::keyClick(view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(Session()->IsEntered());
    CUndoManager* undo = doc->GetUndoManager();
    undo->Undo();
    // The read starts once the page is painted: the key comes before any event runs.
    ASSERT_TRUE(Session()->IsReadingAgain());
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(tool->IsWaitingForPage()) << "the redo did not wait for the page read again";
    EXPECT_TRUE(undo->CanRedo()) << "the redo ran before the page was read again";
    SettleTool();
    EXPECT_FALSE(undo->CanRedo());
    const QString redone = SaveAs("redone.pdf");
    EXPECT_EQ(SavedText(redone), QStringLiteral("Upper text Lower text Neu"));
    EXPECT_TRUE(doctest::QpdfCheckOk(redone));

    undo->Undo();
    SettleTool();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_EQ(SavedText(undone), QStringLiteral("Upper text Lower text"));
    EXPECT_EQ(MutoolDrawn(undone, dir.filePath("undone.png")),
              MutoolDrawn(dir.filePath("mixed.pdf"), dir.filePath("mixed.png")));
}
