// Larger units of text with a double-click: Shift selects the paragraph under the pointer, Ctrl the
// sentence, with the select-text tool and through the hand tool. What the selection copies is
// judged against pdftotext's reading of the same file.
#include "InputTestSupport.h"
#include "tests/common/PdfWords.h"
#include "tests/common/WorkerHoldingDocument.h"

#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"
#include "resources/ResourceIds.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QXmlStreamReader>

using namespace inputtest;

namespace {

// Two paragraphs set as a person would: lines 14 points apart, the paragraphs two lines apart.
const char* kTwoParagraphs = "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n"
                             "BT /F1 12 Tf 20 360 Td (Alpha paragraph starts here. It goes) Tj ET\n"
                             "BT /F1 12 Tf 20 346 Td (on over a second line.) Tj ET\n"
                             "BT /F1 12 Tf 20 318 Td (Beta paragraph is short. Very short.) Tj ET\n";

class SelectParagraph : public InputFixture {
protected:
    void OpenTwoParagraphs()
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool(QStringLiteral("mutool")) || !vtest::HaveTool(QStringLiteral("pdftotext")))
            GTEST_SKIP() << "mutool and pdftotext are needed";
        m_pdf = dir.filePath(QStringLiteral("paragraphs.pdf"));
        const QString content = dir.filePath(QStringLiteral("paragraphs.txt"));
        QFile f(content);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTwoParagraphs);
        f.close();
        ASSERT_EQ(
            vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("create"), QStringLiteral("-o"), m_pdf, content})
                .exitCode,
            0);
        OpenFile(m_pdf);
    }
    // A double-click as the window system delivers it: press, release, double-click, release; with
    // Shift or Ctrl, then waits for the page's paragraphs, read aside (the selection is made as they
    // arrive).
    void DoubleClick(QPoint p, Qt::KeyboardModifiers mods)
    {
        DoubleClickNow(p, mods);
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) {
            EXPECT_TRUE(vtest::WaitUntil([&] { return view->GetPage(0)->IsParagraphsRead(); }));
        }
    }
    void DoubleClickNow(QPoint p, Qt::KeyboardModifiers mods)
    {
        QTest::mousePress(view, Qt::LeftButton, mods, p);
        QTest::mouseRelease(view, Qt::LeftButton, mods, p);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::LeftButton,
                        Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view, &dbl);
        QTest::mouseRelease(view, Qt::LeftButton, mods, p);
    }
    // Double-clicks at `dx` points into character `offset` of the first occurrence of `text`.
    QString CopiedAfterDoubleClick(const QString& text, Qt::KeyboardModifiers mods, int offset = 1, float dx = 1.0f)
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("<nothing copied>"));
        DoubleClick(CharPoint(0, IndexOf(0, text) + offset, dx), mods);
        SendCommand(view, ID_EDIT_COPY);
        return QGuiApplication::clipboard()->text().simplified();
    }
    std::pair<int, int> Range()
    {
        int s = -1, e = -1;
        view->GetPage(0)->GetTextSelection(&s, &e);
        return {s, e};
    }

    QString m_pdf;
};

TEST_F(SelectParagraph, ShiftSelectsTheParagraphAndCtrlTheSentenceUnderThePointer)
{
    OpenTwoParagraphs();
    const QStringList blocks = vtest::PdfBlocks(vtest::PdfWords(m_pdf, {1, 1, false, true}));
    ASSERT_EQ(blocks.size(), 2) << blocks.join(QLatin1Char('|')).toStdString();
    const struct {
        UINT tool;
        const char* text;
        int offset;
        float dx; // points into the character
        Qt::KeyboardModifiers mods;
        int block;            // the paragraph of pdftotext's reading
        const char* sentence; // for Ctrl: the sentence in it
    } cases[] = {
        {ID_HAND_TOOL, "second", 1, 1, Qt::ShiftModifier, 0, nullptr},
        {ID_SELECT_TEXT_TOOL, "Beta", 1, 1, Qt::ShiftModifier, 1, nullptr},
        {ID_SELECT_TEXT_TOOL, "goes", 1, 1, Qt::ControlModifier, 0, "It goes on over a second line."},
        {ID_HAND_TOOL, "Very", 1, 1, Qt::ControlModifier | Qt::ShiftModifier, 1, "Very short."}, // Ctrl wins
        // The right half of the paragraph's last character, the full stop.
        {ID_SELECT_TEXT_TOOL, "Very short.", 10, 2.5f, Qt::ControlModifier, 1, "Very short."},
        {ID_SELECT_TEXT_TOOL, "Very short.", 10, 2.5f, Qt::ShiftModifier, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SendCommand(host.get(), c.tool);
        const QString copied = CopiedAfterDoubleClick(QString::fromLatin1(c.text), c.mods, c.offset, c.dx);
        if (!c.sentence) {
            EXPECT_EQ(copied, blocks[c.block]);
        } else {
            EXPECT_EQ(copied, QString::fromLatin1(c.sentence));
            EXPECT_TRUE(blocks[c.block].contains(copied)) << blocks[c.block].toStdString();
        }
    }
}

TEST_F(SelectParagraph, ADoubleClickAwayFromTheTextSelectsNothing)
{
    OpenTwoParagraphs();
    SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
    CBrxEdtPage* page = view->GetPage(0);
    // Far below every paragraph there is nothing to select.
    const CPoint below = page->PageToDevice(PdfPointF{150, 100});
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        DoubleClick(QPoint(below.x, below.y), mods);
        EXPECT_EQ(Range(), std::make_pair(-1, -1)) << int(mods);
    }
}

TEST_F(SelectParagraph, TheParagraphIsReadAgainAfterThePageTextChanged)
{
    OpenTwoParagraphs();
    CBrxEdtPage* page = view->GetPage(0);
    EXPECT_EQ(CopiedAfterDoubleClick(QStringLiteral("Beta"), Qt::ShiftModifier),
              QStringLiteral("Beta paragraph is short. Very short."));
    // The touch-up tool writes text through paragraphs of its own, then reloads the page's text.
    EngineRef<IPdfEngineStructAnalyser> editor(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(editor->Analyse(page->GetEnginePage()), 1);
    ASSERT_EQ(editor->GetParagraphCount(), 2);
    IPdfEngineParagraph* beta = editor->GetParagraph(1);
    ASSERT_GT(beta->InsertText(0, nullptr, 0, beta->GetTextColorAt(0), U"New ", 0, 0, 0, nullptr), 0);
    ASSERT_EQ(beta->Commit(), 1);
    page->GetEnginePage()->Regenerate();
    page->ReloadTextPage();
    EXPECT_EQ(CopiedAfterDoubleClick(QStringLiteral("Beta"), Qt::ShiftModifier),
              QStringLiteral("New Beta paragraph is short. Very short."));
}

// The paragraphs of a page are not read on the window thread: a double click with Shift or Ctrl
// returns at once while a worker holds the document, and selects once they were read aside,
// whether the page's text was read before or is read aside too, with the select-text tool or
// through the hand tool. Another tool chosen meanwhile drops the wait (leaving the hand tool for
// the select-text tool hands the gesture over to it, still waiting).
TEST_F(SelectParagraph, ADoubleClickWaitsForTheParagraphsReadAside)
{
    OpenTwoParagraphs();
    auto* page = view->GetPage(0);
    doctest::NamedTool third("Third");
    enum class Then { Wait, HandTool, SelectTextTool, ThirdTool };
    const struct {
        const char* name;
        UINT tool; // the tool the double click comes to
        Qt::KeyboardModifiers mods;
        bool textRead;
        Then then; // chosen before the paragraphs arrive
        const char* want;
    } cases[] = {
        {"shift", ID_SELECT_TEXT_TOOL, Qt::ShiftModifier, true, Then::Wait, "Beta paragraph is short. Very short."},
        {"ctrl", ID_SELECT_TEXT_TOOL, Qt::ControlModifier, true, Then::Wait, "Very short."},
        {"shift, text not read", ID_SELECT_TEXT_TOOL, Qt::ShiftModifier, false, Then::Wait,
         "Beta paragraph is short. Very short."},
        {"ctrl, hand tool chosen", ID_SELECT_TEXT_TOOL, Qt::ControlModifier, true, Then::HandTool, nullptr},
        {"hand, ctrl", ID_HAND_TOOL, Qt::ControlModifier, true, Then::Wait, "Very short."},
        {"hand, ctrl, select-text tool chosen", ID_HAND_TOOL, Qt::ControlModifier, true, Then::SelectTextTool,
         "Very short."},
        {"hand, shift, a third tool chosen", ID_HAND_TOOL, Qt::ShiftModifier, true, Then::ThirdTool, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The select-text command goes back to the hand tool when its tool is the current one.
        SendCommand(host.get(), ID_HAND_TOOL);
        if (c.tool == ID_SELECT_TEXT_TOOL)
            SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
        page->SetTextSelection(-1, -1);
        page->ReloadTextPage();
        if (c.textRead) {
            ASSERT_NE(page->GetTextPage(), nullptr);
        }
        const QPoint at = CharPoint(0, IndexOf(0, QStringLiteral("Very")) + 1, 1.0f);
        {
            vtest::WorkerHoldingDocument worker(doc->GetEngineDocument());
            DoubleClickNow(at, c.mods);
            EXPECT_FALSE(page->IsParagraphsRead());
            EXPECT_EQ(Range(), std::make_pair(-1, -1));
            if (c.then == Then::HandTool)
                SendCommand(host.get(), ID_HAND_TOOL);
            else if (c.then == Then::SelectTextTool)
                SendCommand(host.get(), ID_SELECT_TEXT_TOOL);
            else if (c.then == Then::ThirdTool)
                app.SetCurrentToolObject(&third, 1);
            worker.LetGo();
            EXPECT_FALSE(worker.TimedOut());
        }
        if (!c.want) {
            // The paragraphs still arrive (for a later double click); nothing is selected by them.
            EXPECT_TRUE(vtest::WaitUntil([&] { return page->IsParagraphsRead(); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(Range(), std::make_pair(-1, -1));
            continue;
        }
        EXPECT_TRUE(vtest::WaitUntil([&] { return Range() != std::make_pair(-1, -1); }));
        QGuiApplication::clipboard()->setText(QStringLiteral("<nothing copied>"));
        SendCommand(view, ID_EDIT_COPY);
        EXPECT_EQ(QGuiApplication::clipboard()->text().simplified(), QString::fromLatin1(c.want));
    }
}

} // namespace
