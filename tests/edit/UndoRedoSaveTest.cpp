// Typing in the touch-up tool followed by undo and redo, with other changes of the page between,
// then a save: the saved file holds what the view shows after the last step. Judged with pdftotext,
// mutool's trace (where the image is drawn) and qpdf --check.

#include "EditTestSupport.h"

#include "edit/ContentSelection.h"
#include "edit/ParaEditSession.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"

#include <QRegularExpression>

#include <algorithm>

using namespace edittest;

namespace {

QString SavedText(const QString& file) { return vtest::RunTool("pdftotext", {file, "-"}).out.simplified(); }

// What the user does, one step at a time.
enum class Step {
    TypeInUpper,    // click between "Up" and "per" and type "Zж" (the page's font has no "ж")
    BackspaceTwice, // Backspace twice where the caret is
    DeleteLowerL,   // click before "Lower" and press Delete
    NudgeImageUp,   // Ctrl+click the image and press Up (the whole page is captured around it)
    NudgeLowerUp,   // a band round "Lower text" and Up
    DeleteImage,    // Ctrl+click the image and press Delete
    Undo,
    Redo,
    Save, // Save As in the middle (the view's pages are new objects afterwards)
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* text;  // pdftotext of the saved file
    double imageTop;   // where the image is drawn (its top), -1 when it is gone
    double lowerShift; // how far "Lower" moved up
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
        case Step::DeleteLowerL:
            Click(At(20.5f, 204));
            ASSERT_TRUE(Session()->IsEntered());
            ASSERT_EQ(Session()->Caret(), 0);
            Key(Qt::Key_Delete);
            break;
        case Step::NudgeImageUp:
        case Step::DeleteImage:
            Key(Qt::Key_Escape);
            tool->GetContentSelection()->Clear();
            Click(At(190, 120), Qt::ControlModifier);
            ASSERT_EQ(tool->GetContentSelection()->Count(), 1);
            Key(step == Step::DeleteImage ? Qt::Key_Delete : Qt::Key_Up);
            break;
        case Step::NudgeLowerUp:
            Key(Qt::Key_Escape);
            tool->GetContentSelection()->Clear();
            Drag(At(5, 220), At(120, 190));
            QCoreApplication::processEvents();
            ASSERT_EQ(tool->GetContentSelection()->Count(), 1);
            Key(Qt::Key_Up);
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
            SaveAs(QStringLiteral("between.pdf"));
            break;
        }
    }
};

// The top of the lowest word on the page (the second line's), -1 when there is none.
double LowerTop(const QString& file)
{
    double top = -1;
    for (const auto& w : vtest::PdfWords(file))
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
    const double lowerTop = LowerTop(original);
    ASSERT_GT(lowerTop, 0);
    for (Step step : c.steps) {
        Do(step);
        if (HasFatalFailure())
            return;
    }
    const QString saved = SaveAs("saved.pdf");
    EXPECT_EQ(SavedText(saved), c.text);
    EXPECT_EQ(ImageOrigin(saved).y(), c.imageTop);
    EXPECT_NEAR(LowerTop(saved), lowerTop - c.lowerShift, 0.05);
    EXPECT_TRUE(doctest::QpdfCheckOk(saved));
    // What the page shows in memory is what was saved.
    IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(view->GetPage(0));
    ASSERT_TRUE(analyser);
    QStringList shown;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i)
        shown << analyser->GetParagraph(i)->GetText().simplified();
    EXPECT_EQ(shown.join(' '), c.text);

    QCoreApplication::processEvents();
    const QString again = SaveAs("again.pdf");
    EXPECT_EQ(SavedText(again), c.text);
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
             0}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// On real pages: typing into a paragraph, Undo and Redo, then a save keeps the typed letters, and
// Undo then a save leaves the page's text as it was.
class TypedUndoRedoSaveReal : public EditFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(TypedUndoRedoSaveReal, RedoneTypingIsSavedAndUndoneTypingIsNot)
{
    PDF_LoadSDK();
    if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "pdftotext and qpdf are needed";
    const QString file = vtest::RealCorpusFile(QString::fromUtf8(GetParam())).path;
    ASSERT_FALSE(file.isEmpty());
    StartFile(file);
    if (HasFatalFailure())
        return;
    const auto count = [](const QString& pdf) {
        return int(vtest::RunTool("pdftotext", {"-l", "1", pdf, "-"}).out.count(QStringLiteral("Zq")));
    };
    const int before = count(file);
    IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(view->GetPage(0));
    ASSERT_TRUE(analyser);
    IPdfEngineParagraph* target = nullptr;
    for (int i = 0; i < analyser->GetParagraphCount() && !target; ++i)
        if (IPdfEngineParagraph* p = analyser->GetParagraph(i); p->GetEditability() && p->GetCharCount() > 8)
            target = p;
    ASSERT_TRUE(target);
    PdfPointF top, bottom;
    ASSERT_TRUE(target->GetCaretLine(2, &top, &bottom));
    Click(At((top.x + bottom.x) / 2, (top.y + bottom.y) / 2));
    ASSERT_TRUE(Session()->IsEntered());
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

INSTANTIATE_TEST_SUITE_P(Corpus, TypedUndoRedoSaveReal,
                         ::testing::Values("bash/bash-man-gropdf.pdf", "own-sources/tikz-pdftex.pdf"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return vtest::RealCorpusTestName(p.param);
                         });
