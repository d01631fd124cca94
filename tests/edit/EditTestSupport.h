#pragma once
// A document window with the touch-up tool current, over text PDFs made by mutool: the page text is
// entered, selected and typed into with the mouse and keys as a user does, and the saved file is
// read back with the independent tools.

#include "tests/docview/InputTestSupport.h"

#include "app/UndoManager.h"
#include "edit/EditModule.h"
#include "edit/ParaEditSession.h"
#include "edit/ParagraphFrames.h"
#include "edit/TouchUpTool.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

#include <QPointF>
#include <QRegularExpression>

namespace edittest {

// A one-page PDF that `mutool create` makes from a page description (its %% lines, then content).
inline bool MakePdfFromPage(const QString& path, const QByteArray& page)
{
    const QString description = path + QStringLiteral(".txt");
    QFile f(description);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(page);
    f.close();
    return vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("create"), QStringLiteral("-o"), path, description})
               .exitCode == 0;
}

// Page 1 of a PDF as `mutool draw` draws it at 72 dpi (written to `png`).
inline QImage MutoolDrawn(const QString& pdf, const QString& png)
{
    EXPECT_EQ(vtest::RunTool(QStringLiteral("mutool"),
                             {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("72"),
                              QStringLiteral("-o"), png, pdf, QStringLiteral("1")})
                  .exitCode,
              0);
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Two paragraphs and an image: "Upper text" at y 300, "Lower text" at y 200, a 40 x 20 image at
// (150, 100) drawn 80 x 40.
inline bool MakeMixedPdf(const QString& path)
{
    return MakePdfFromPage(path, QStringLiteral("%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n%%Image Im1 %1\n"
                                                "BT /F1 12 Tf 20 300 Td (Upper text) Tj ET\n"
                                                "BT /F1 12 Tf 20 200 Td (Lower text) Tj ET\n"
                                                "q 80 0 0 40 150 100 cm /Im1 Do Q\n")
                                     .arg(QStringLiteral(VOREL_FIXTURES_DIR "/edit/small.png"))
                                     .toLatin1());
}

// Where the image is drawn: the e and f of its drawing matrix in the trace's device space (72 dpi,
// y downwards), so (150, 260) on the 400-point page for the image at (150, 100) 40 points high.
inline QPointF ImageOrigin(const QString& file)
{
    const QString trace = vtest::RunTool("mutool", {"draw", "-F", "trace", "-o", "-", file, "1"}).out;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<fill_image[^>]*transform=\"[-\\d.]+ [-\\d.]+ [-\\d.]+ [-\\d.]+ ([-\\d.]+) "
                                          "([-\\d.]+)\""))
            .match(trace);
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

// Answers a message box no test asked for and fails the running test with its text: a refusal
// the test did not expect (a paragraph that cannot be edited, a keystroke with no room) would
// otherwise wait for a click that never comes. The box is dismissed: Cancel where it has one,
// else No, Abort or OK.
inline int FailOnUnexpectedBox(const QString& text, const QString& caption, UINT type)
{
    ADD_FAILURE() << "unexpected message box" << (caption.isEmpty() ? "" : " \"" + caption.toStdString() + "\"") << ": "
                  << text.toStdString();
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

class EditFixture : public inputtest::InputFixture {
protected:
    // From before any set-up to after the last tear-down (fixtures derived from this one set
    // themselves up on their own). A test that expects a box answers it with a responder of its
    // own and hands back to FailOnUnexpectedBox when done.
    EditFixture() { SetMessageBoxResponder(FailOnUnexpectedBox); }
    ~EditFixture() override { SetMessageBoxResponder({}); }
    // Opens the pages (300 x 400 points, 12-point Helvetica lines from the top) with "EditPara" current.
    void Start(const QList<QStringList>& pages)
    {
        Open(pages);
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTouchUpTool();
    }
    // Opens a file made by the test with "EditPara" current.
    void StartFile(const QString& file)
    {
        OpenFile(file);
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTouchUpTool();
    }
    // Opens MakeMixedPdf's page (mixed.pdf in the test's folder) with "EditPara" current; skips
    // without mutool and pdftotext, which make and judge it.
    void StartMixed()
    {
        if (!vtest::HaveTool("mutool") || !vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "mutool and pdftotext are needed";
        ASSERT_TRUE(MakeMixedPdf(dir.filePath("mixed.pdf")));
        StartFile(dir.filePath("mixed.pdf"));
    }
    void UseTouchUpTool()
    {
        IModule* module = CreateEditContentModule(&app);
        app.RegisterModule(module);
        module->Init();
        ASSERT_EQ(app.SetCurrentTool("EditPara", 1), 1);
        tool = dynamic_cast<CTouchUpTool*>(app.FindToolByName("EditPara"));
        ASSERT_NE(tool, nullptr);
        SettleTool(); // the shown pages' frames
    }
    // Until the tool has read on its workers the pages it asked for and applied the input that
    // waited for them (as a user sees it once the frames are there and the caret moved).
    void SettleTool()
    {
        EXPECT_TRUE(
            vtest::WaitUntil([&] { return !tool->IsWaitingForPage() && !tool->GetPageParagraphs()->IsReading(); }));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // As the program closes a document: the tool lets go of its pages first.
        if (doc)
            app.NotifyDocumentClosing(doc.get());
        InputFixture::TearDown();
    }
    std::shared_ptr<CParaEditSession> Session() const { return tool->GetParaSession(); }
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view, Qt::LeftButton, mods, p);
        QCoreApplication::processEvents();
        SettleTool();
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        InputFixture::Drag(from, to, mods);
        QCoreApplication::processEvents();
        SettleTool();
    }
    // Selects text[from, to) of the first page by a drag from the left edge of one character to the
    // left edge of the other.
    void SelectText(const QString& text)
    {
        const int at = IndexOf(0, text);
        ASSERT_GE(at, 0) << text.toStdString();
        Drag(CharPoint(0, at, 0.3f), CharPoint(0, at + int(text.size()), 0.3f));
        QCoreApplication::processEvents();
        SettleTool();
        ASSERT_TRUE(Session()->IsEntered());
        ASSERT_EQ(std::abs(Session()->Caret() - Session()->SelectionStart()), int(text.size()));
    }
    void Type(const QString& text)
    {
        QTest::keyClicks(view, text);
        QCoreApplication::processEvents();
        SettleTool();
    }
    QString SaveAs(const QString& name)
    {
        const QString target = dir.filePath(name);
        auto prompts = std::make_unique<doctest::ScriptedPrompts>(record);
        prompts->saveTargets.push_back(target);
        doc->SetPrompts(std::move(prompts));
        EXPECT_EQ(doc->SaveAs(), 1);
        QCoreApplication::processEvents();
        return target;
    }
    static QString Run(const QString& tool, const QStringList& args) { return vtest::RunTool(tool, args).out; }
    int UndoCount() { return doc->GetUndoManager()->GetPosition(); }
    QString LastUndoName()
    {
        CUndoManager* undo = doc->GetUndoManager();
        return undo->GetPosition() > 0 ? undo->GetItem(undo->GetPosition() - 1)->GetName() : QString();
    }
    // The view point of a page point.
    QPoint At(float x, float y, int pageIndex = 0)
    {
        const CPoint p = view->GetPage(pageIndex)->PageToDevice(PdfPointF{x, y});
        return QPoint(p.x, p.y);
    }

    CTouchUpTool* tool = nullptr;
};

} // namespace edittest
