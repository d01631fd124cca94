#pragma once
// A document window over text PDFs made by mutool, with the real "Hand" tool, "Base" sink and
// select-text module registered, for the input, find and selection tests.

#include "tests/document/DocTestSupport.h"

#include "document/VorelPDFDoc.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "engine/PdfTextPage.h"
#include "tests/common/MenuTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/docview/InputSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace inputtest {

// A PDF with one page per entry, each 300 x 400 points, its lines set in 12-point Helvetica from
// the top left. An empty entry gives a page without text.
inline bool MakeTextPdf(const QString& path, const QList<QStringList>& pages)
{
    QTemporaryDir dir;
    QStringList args{QStringLiteral("create"), QStringLiteral("-o"), path};
    for (int i = 0; i < pages.size(); ++i) {
        QByteArray content = "%%MediaBox 0 0 300 400\n%%Font F1 Helvetica\n";
        if (pages[i].isEmpty())
            content += "0.9 0.9 0.9 rg 20 20 50 50 re f\n";
        int y = 360;
        for (const QString& line : pages[i]) {
            content += "BT /F1 12 Tf 20 " + QByteArray::number(y) + " Td (" + line.toLatin1() + ") Tj ET\n";
            y -= 20;
        }
        const QString file = dir.filePath(QStringLiteral("p%1.txt").arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(content);
        f.close();
        args << file;
    }
    return vtest::RunTool(QStringLiteral("mutool"), args).exitCode == 0;
}

class InputFixture : public ::testing::Test {
protected:
    // Opens a document made of these pages in an 800 x 600 window and registers the tools.
    void Open(const QList<QStringList>& pages, const QString& userPassword = QString())
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool(QStringLiteral("mutool")))
            GTEST_SKIP() << "mutool is needed to make the fixtures";
        path = dir.filePath(QStringLiteral("text.pdf"));
        ASSERT_TRUE(MakeTextPdf(path, pages));
        OpenFile(path);
    }
    void OpenFile(const QString& file)
    {
        inputsetup::InstallInputTools(app);
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<doctest::ScriptedPrompts>(record));
        ASSERT_TRUE(doc->OnOpenDocument(file));
        active = doc.get();
        app.SetDocumentTemplate(std::make_unique<inputsetup::OneDocumentTemplate>(&active));
        host = std::make_unique<CVorelPDFView>(doc.get());
        host->resize(800, 600);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->OnInitialUpdate();
        view = host->GetPDFView();
        ASSERT_NE(view, nullptr);
        Settle();
    }
    void TearDown() override
    {
        active = nullptr;
        host.reset();
        doc.reset();
        app.ReleaseAll();
    }
    void Settle()
    {
        EXPECT_TRUE(vtest::WaitUntil([&] { return view->IsRenderComplete(); }));
        QCoreApplication::processEvents();
    }
    CPageViewInput* Input() const { return CPageViewInput::Of(view); }

    // The view point at the middle of character `index` of a page (its left edge + dx points).
    QPoint CharPoint(int pageIndex, int index, float dx = 1.0f)
    {
        CBrxEdtPage* page = view->GetPage(pageIndex);
        PdfRectF box;
        EXPECT_TRUE(page && page->GetTextPage() && page->GetTextPage()->GetCharBox(index, &box));
        const CPoint p = page->PageToDevice(PdfPointF{box.left + dx, (box.top + box.bottom) / 2});
        return QPoint(p.x, p.y);
    }
    int IndexOf(int pageIndex, const QString& text)
    {
        // Character indices, not string offsets: a line break is one index that reads as two characters.
        IPdfEngineTextPage* t = view->GetPage(pageIndex)->GetTextPage();
        for (int i = 0; i + text.size() <= t->GetCharCount(); ++i)
            if (t->GetText(i, i + int(text.size()) - 1) == text)
                return i;
        return -1;
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view, Qt::LeftButton, mods, from);
        QMouseEvent move(QEvent::MouseMove, QPointF((from + to) / 2), view->mapToGlobal(QPointF((from + to) / 2)),
                         Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view, &move);
        QMouseEvent end(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                        mods);
        QCoreApplication::sendEvent(view, &end);
        QTest::mouseRelease(view, Qt::LeftButton, mods, to);
    }
    const char* CurrentToolName() { return app.GetCurrentTool() ? app.GetCurrentTool()->GetName() : ""; }

    doctest::TestApp app;
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<doctest::ScriptedPrompts::Record> record = std::make_shared<doctest::ScriptedPrompts::Record>();
    std::unique_ptr<CVorelPDFDoc> doc;
    IDocServices* active = nullptr;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdt_PDFView* view = nullptr;
};

// The enable and check state a command reports through a window's update handlers.
struct CommandState {
    bool handled = false;
    bool enabled = true;
    int check = 0;
};
inline CommandState QueryCommand(CCmdTarget* target, UINT id)
{
    CCmdUI ui(id);
    CommandState s;
    s.handled = target->OnCmdMsg(id, &ui);
    s.enabled = ui.IsEnabled();
    s.check = ui.GetCheck();
    return s;
}

} // namespace inputtest
