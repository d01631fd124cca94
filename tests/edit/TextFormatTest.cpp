// Format commands of the touch-up tool, reached as the format bar reaches them (the application's
// text-format notices), on text entered and selected with the mouse. Results are read from the
// saved file with pdftotext, pdffonts and mutool's trace of the drawing.

#include "EditTestSupport.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfWords.h"
#include "tests/common/RealCorpus.h"

#include "edit/TextEditPane.h"
#include "platform/MessageBox.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MyComboBox.h"

#include <QRegularExpression>

#include <cmath>

using namespace edittest;

namespace {

struct WordBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool found = false;
};

// The box pdftotext gives a word of the first page (y grows downwards).
WordBox BoxOf(const QString& file, const QString& word)
{
    WordBox b;
    if (const auto w = vtest::FindPdfWord(vtest::PdfWords(file, {1, 1}), word))
        b = {w->xMin, w->yMin, w->xMax, w->yMax, true};
    return b;
}

// The middle of a word's box (y downwards): raised and lowered text moves it.
double Middle(const QString& file, const QString& word)
{
    const WordBox b = BoxOf(file, word);
    return b.found ? (b.yMin + b.yMax) / 2 : std::nan(""); // a missing word passes no comparison
}

QString Text(const QString& file) { return vtest::RunTool("pdftotext", {file, "-"}).out.simplified(); }
QString Fonts(const QString& file) { return vtest::RunTool("pdffonts", {file}).out; }
QString Trace(const QString& file)
{
    return vtest::RunTool("mutool", {"draw", "-F", "trace", "-o", "-", file, "1"}).out;
}

class TextFormat : public EditFixture {
protected:
    void SetUp() override
    {
        if (!vtest::HaveTool("pdftotext") || !vtest::HaveTool("pdffonts"))
            GTEST_SKIP() << "poppler-utils are needed";
        Start({{"Hello brave world"}});
    }
    CAppServices& Hub() { return app; }
};

TEST_F(TextFormat, BoldOnARangeIsSavedBoldWithTheTextUnchangedAndUndoes)
{
    SelectText("brave");
    const int before = UndoCount();
    ASSERT_NE(tool->GetTextBar(), nullptr);
    EXPECT_TRUE(tool->GetTextBar()->isVisible());
    tool->GetTextBar()->Button(IDC_TEXT_FORMAT_BAR_BOLD)->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(doc->IsModified(), 1);
    // The range stays selected and the bar shows it bold.
    EXPECT_EQ(std::abs(Session()->Caret() - Session()->SelectionStart()), 5);
    EXPECT_EQ(tool->GetTextBar()->Button(IDC_TEXT_FORMAT_BAR_BOLD)->GetCheck(), 1);
    const QString bold = SaveAs("bold.pdf");
    EXPECT_EQ(Text(bold), "Hello brave world");
    EXPECT_TRUE(Fonts(bold).contains("Bold") || Trace(bold).contains("render=\"2\"")) << Fonts(bold).toStdString();
    EXPECT_TRUE(doctest::QpdfCheckOk(bold));

    // A second click takes the bold off again, as its own step.
    SelectText("brave");
    tool->GetTextBar()->Button(IDC_TEXT_FORMAT_BAR_BOLD)->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->GetTextBar()->Button(IDC_TEXT_FORMAT_BAR_BOLD)->GetCheck(), 0);
    doc->GetUndoManager()->Undo();
    QCoreApplication::processEvents();
    doc->GetUndoManager()->Undo();
    QCoreApplication::processEvents();
    const QString undone = SaveAs("undone.pdf");
    EXPECT_EQ(Text(undone), "Hello brave world");
    EXPECT_FALSE(Fonts(undone).contains("Bold")) << Fonts(undone).toStdString();
}

TEST_F(TextFormat, FormatAtACaretChangesNothingUntilTextIsTyped)
{
    Click(CharPoint(0, IndexOf(0, "world"), 0.3f));
    ASSERT_TRUE(Session()->IsEntered());
    const int before = UndoCount();
    Hub().NotifyBoldChanged(1);
    Hub().NotifyScriptModeChanged(1); // superscript changes selected text only
    EXPECT_EQ(UndoCount(), before);
    EXPECT_EQ(doc->IsModified(), 0);
    EXPECT_EQ(tool->GetTextBar()->Button(IDC_TEXT_FORMAT_BAR_BOLD)->GetCheck(), 1);
    Type("X");
    const QString typed = SaveAs("typed.pdf");
    EXPECT_EQ(Text(typed), "Hello brave Xworld");
    EXPECT_TRUE(Fonts(typed).contains("Bold") || Trace(typed).contains("render=\"2\"")) << Fonts(typed).toStdString();
    // Not raised: the X sits on the line like its neighbours.
    EXPECT_NEAR(BoxOf(typed, "Xworld").yMax, BoxOf(typed, "Hello").yMax, 0.5);
}

TEST_F(TextFormat, RangeCommandsChangeTheSelectedWordOnlyInOneStep)
{
    struct Case {
        const char* name;
        std::function<void(CAppServices&)> command;
        std::function<bool(const QString& file)> check;
    };
    const Case cases[] = {
        {"size", [](CAppServices& h) { h.NotifyFontSizeChanged(24); },
         [](const QString& f) { return BoxOf(f, "brave").yMax - BoxOf(f, "brave").yMin > 18; }},
        {"superscript", [](CAppServices& h) { h.NotifyScriptModeChanged(1); },
         [](const QString& f) { return Middle(f, "brave") < Middle(f, "Hello") - 2; }},
        {"subscript", [](CAppServices& h) { h.NotifyScriptModeChanged(2); },
         [](const QString& f) { return Middle(f, "brave") > Middle(f, "Hello") + 2; }},
        {"colour", [](CAppServices& h) { h.NotifyTextColorChanged(0xFFFF0000u); },
         [](const QString& f) { return Trace(f).contains("color=\"1 0 0\""); }},
        {"underline", [](CAppServices& h) { h.NotifyUnderlineChanged(1); },
         [](const QString& f) { return Trace(f).contains("fill_path") || Trace(f).contains("stroke_path"); }},
        {"italic", [](CAppServices& h) { h.NotifyItalicChanged(1); },
         [](const QString& f) { return Fonts(f).contains("Oblique") || Fonts(f).contains("Italic"); }},
    };
    const QString original = SaveAs("original.pdf");
    ASSERT_FALSE(cases[0].check(original));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.check(original));
        SelectText("brave");
        const int before = UndoCount();
        c.command(Hub());
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoCount(), before + 1);
        const QString file = SaveAs(QStringLiteral("%1.pdf").arg(c.name));
        EXPECT_TRUE(c.check(file)) << vtest::RunTool("pdftotext", {"-bbox", file, "-"}).out.toStdString();
        EXPECT_EQ(Text(file).remove(' '), "Hellobraveworld");
        EXPECT_TRUE(BoxOf(file, "Hello").found);
        doc->GetUndoManager()->Undo();
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.check(SaveAs(QStringLiteral("%1-undone.pdf").arg(c.name))));
    }
}

TEST_F(TextFormat, SizesBelowOnePointAreRefused)
{
    SelectText("brave");
    const int before = UndoCount();
    Hub().NotifyFontSizeChanged(0.5f);
    EXPECT_EQ(UndoCount(), before);
    Hub().NotifyFontSizeChanged(1.0f);
    EXPECT_EQ(UndoCount(), before + 1);
}

TEST_F(TextFormat, AlignmentWorksWithACaretAndNeedsAnEnteredParagraph)
{
    const int before = UndoCount();
    Hub().NotifyAlignmentChanged(1);
    EXPECT_EQ(UndoCount(), before);
    Click(CharPoint(0, IndexOf(0, "brave"), 0.3f));
    Hub().NotifyAlignmentChanged(1);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(Session()->CurrentFormat().alignment, 1);
    EXPECT_EQ(tool->GetTextBar()->Button(IDC_TEXT_FORMAT_BAR_ALIGN_CENTRE)->GetCheck(), 1);
}

TEST_F(TextFormat, TheBarFollowsTheParagraphAndStaysInTheView)
{
    const QPoint at = CharPoint(0, IndexOf(0, "brave"), 0.3f);
    Click(at);
    CTextEditPane* bar = tool->GetTextBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->x(), at.x() + 12);
    // Text near the top of the view: the bar moves down to the view's edge instead of off it.
    EXPECT_EQ(bar->y(), std::max(0, at.y() - 24 - bar->height()));
    // Leaving the text takes the bar away; keys then reach the view as before.
    Click(QPoint(at.x(), at.y() + 150));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Session()->IsEntered());
    EXPECT_TRUE(tool->GetTextBar() == nullptr || !tool->GetTextBar()->isVisible());
}

// What the format bar's font box shows: its chosen item, or the name it shows without one.
QString ShownFont(CTextEditPane* bar)
{
    CMyComboBox* box = bar ? bar->FontBox() : nullptr;
    if (!box)
        return {};
    if (box->m_strDisplay.isEmpty() && box->GetCurSel() >= 0)
        return box->GetLBText(box->GetCurSel());
    return box->m_strDisplay;
}

// The names pdffonts lists for page 1, subset tags dropped.
QStringList PageFontNames(const QString& file)
{
    QStringList names;
    const QStringList lines = vtest::RunTool("pdffonts", {"-l", "1", file}).out.split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i)
        names << lines[i].section(' ', 0, 0).section('+', -1);
    names.sort();
    return names;
}

struct RealFontCase {
    const char* file;
    const char* shown; // the font box at a caret in the page's longest paragraph
};
void PrintTo(const RealFontCase& c, std::ostream* os) { *os << c.file; }

// A caret placed by a click into real text: the font box names the font the page uses there (an
// installed face only when it is that font), never the face that would draw in its place; a
// letter typed there is written in the same font.
class FontBoxOnRealPages : public EditFixture, public ::testing::WithParamInterface<RealFontCase> {};

TEST_P(FontBoxOnRealPages, NamesThePagesFontAndTypingKeepsIt)
{
    if (!vtest::HaveTool("pdffonts") || !vtest::HaveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils are needed";
    PDF_LoadSDK();
    const QString file = vtest::RealCorpusFile(QString::fromUtf8(GetParam().file)).path;
    ASSERT_FALSE(file.isEmpty());
    StartFile(file);
    if (HasFatalFailure())
        return;
    IPdfEngineStructAnalyser* analyser = Session()->AnalyserOn(view->GetPage(0));
    ASSERT_TRUE(analyser);
    // The longest editable paragraph: body text.
    IPdfEngineParagraph* target = nullptr;
    for (int i = 0; i < analyser->GetParagraphCount(); ++i)
        if (IPdfEngineParagraph* p = analyser->GetParagraph(i);
            p->GetEditability() && (!target || p->GetCharCount() > target->GetCharCount()))
            target = p;
    ASSERT_TRUE(target);
    PdfPointF top, bottom;
    ASSERT_TRUE(target->GetCaretLine(3, &top, &bottom));
    Click(At((top.x + bottom.x) / 2, (top.y + bottom.y) / 2));
    ASSERT_TRUE(Session()->IsEntered());
    ASSERT_NE(tool->GetTextBar(), nullptr);
    EXPECT_EQ(ShownFont(tool->GetTextBar()).toStdString(), GetParam().shown);

    // A letter of the word at a caret, typed there, comes from the same font. Where the grown
    // paragraph has no room the keystroke is refused (a message, the page unchanged): the next
    // paragraph in that font, longest first, is tried.
    int refusals = 0;
    SetMessageBoxResponder([&](const QString&, const QString&, UINT) {
        ++refusals;
        return IDOK;
    });
    struct ShowBoxesAgain {
        ~ShowBoxesAgain() { SetMessageBoxResponder(FailOnUnexpectedBox); }
    } showBoxesAgain;
    bool typed = false;
    for (size_t i = 0; !typed; ++i) {
        IPdfEngineStructAnalyser* now = Session()->AnalyserOn(view->GetPage(0));
        ASSERT_TRUE(now);
        std::vector<IPdfEngineParagraph*> candidates;
        for (int k = 0; k < now->GetParagraphCount(); ++k)
            if (IPdfEngineParagraph* p = now->GetParagraph(k); p->GetEditability() && p->GetCharCount() > 3)
                candidates.push_back(p);
        std::stable_sort(candidates.begin(), candidates.end(), [](IPdfEngineParagraph* a, IPdfEngineParagraph* b) {
            return a->GetCharCount() > b->GetCharCount();
        });
        if (i >= candidates.size())
            break;
        PdfPointF t, b;
        if (!candidates[i]->GetCaretLine(3, &t, &b))
            continue;
        Click(At((t.x + b.x) / 2, (t.y + b.y) / 2));
        if (!Session()->IsEntered() || ShownFont(tool->GetTextBar()).toStdString() != GetParam().shown)
            continue;
        IPdfEngineParagraph* entered = Session()->EnteredParagraph();
        ASSERT_TRUE(entered);
        const QString text = entered->GetText();
        qsizetype letter = Session()->Caret();
        while (letter < text.size() && !text[letter].isLetter())
            ++letter;
        if (letter >= text.size())
            continue;
        const int before = refusals;
        Type(text.mid(letter, 1));
        typed = refusals == before;
    }
    ASSERT_TRUE(typed) << "every paragraph in the font refused the keystroke";
    EXPECT_EQ(ShownFont(tool->GetTextBar()).toStdString(), GetParam().shown);
    const QString saved = SaveAs("typed.pdf");
    EXPECT_NE(vtest::RunTool("pdftotext", {"-l", "1", saved, "-"}).out,
              vtest::RunTool("pdftotext", {"-l", "1", file, "-"}).out);
    EXPECT_EQ(PageFontNames(saved), PageFontNames(file));
}

INSTANTIATE_TEST_SUITE_P(Corpus, FontBoxOnRealPages,
                         ::testing::Values(RealFontCase{"libtasn1-doc/libtasn1-manual.pdf", "CMR10"},
                                           RealFontCase{"own-sources/columns-dvips.pdf", "CMR10"},
                                           RealFontCase{"libreoffice-common/letter-writer.pdf", "Liberation Serif"},
                                           RealFontCase{"own-sources/columns-chromium.pdf", "DejaVu Serif"},
                                           RealFontCase{"bash/bash-man-gropdf.pdf", "Times"}),
                         [](const ::testing::TestParamInfo<RealFontCase>& p) {
                             return vtest::RealCorpusTestName(p.param.file);
                         });

} // namespace
