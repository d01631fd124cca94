// The page view over the engine viewer: first view fitted to the width, navigation, zoom steps, page changes
// followed after page operations, and pages painted without the user-interface thread waiting.
#include "tests/document/DocTestSupport.h"

#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/SetDestinationDlg.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfEngine.h"
#include "frame/ToolPaneTable.h"
#include "platform/ScrollBarCodes.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

using namespace doctest;

namespace {

class PageView : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!HaveQpdf())
            GTEST_SKIP() << "qpdf is needed to make the fixtures";
        path = dir.filePath("three.pdf");
        MakePdf(path, 3);
        OpenWindow(path);
    }
    // The document of a file in an 800 x 600 window (any window before goes first).
    void OpenWindow(const QString& file)
    {
        host.reset();
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<ScriptedPrompts>(record));
        ASSERT_TRUE(doc->OnOpenDocument(file));
        host = std::make_unique<CVorelPDFView>(doc.get());
        host->resize(800, 600);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->OnInitialUpdate();
        view = host->GetPDFView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        host.reset();
        doc.reset();
    }

    // Lets the viewer's threads finish and the view compose their work (bounded, no fixed sleeps).
    void SettleRendering()
    {
        EXPECT_TRUE(vtest::WaitUntil([&] { return view->IsRenderComplete(); }));
        QCoreApplication::processEvents();
    }

    TestApp app;
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<ScriptedPrompts::Record> record = std::make_shared<ScriptedPrompts::Record>();
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdt_PDFView* view = nullptr;
};

TEST_F(PageView, OpensOnPageOneFittedToTheWidthAndPaintsIt)
{
    EXPECT_EQ(view->GetPageCount(), 3);
    EXPECT_EQ(view->GetCurrentPage(), 0);
    EXPECT_EQ(view->GetZoomMode(), kViewerZoomFitWidth);
    EXPECT_NEAR(view->GetZoom(), view->GetViewer()->GetFitZoom(kViewerZoomFitWidth), 1e-3);
    int option = 0;
    EXPECT_NE(view->GetPageLayout(&option), kViewerSinglePage); // several pages: never single-page layout

    SettleRendering();
    const QImage shot = view->grab().toImage();
    CRect page;
    view->GetViewer()->GetPageRect(0, &page, 0);
    ASSERT_FALSE(page.IsRectEmpty());
    // The blue block drawn by the page's content (page points 20..120 x 20..220).
    const QPoint inside = view->GetPage(0)->PageToDevice(PdfPointF{60, 200}).ToQt();
    ASSERT_TRUE(shot.rect().contains(inside));
    // Rendering runs on the viewer's threads: wait (bounded) until the page's picture reaches the screen.
    QColor c;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            c = view->grab().toImage().pixelColor(inside);
            return c.blue() > 150 && c.red() < 120;
        },
        10000));
    EXPECT_GT(c.blue(), 150);
    EXPECT_LT(c.red(), 120);
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(0xE6, 0xE6, 0xE6)); // around the pages
}

TEST_F(PageView, GoToPageZoomAndStepsThroughTheZoomList)
{
    view->GoToPage(2, 0);
    EXPECT_EQ(view->GetCurrentPage(), 2);
    view->GoToPage(7, 0); // out of range: page 1
    EXPECT_EQ(view->GetCurrentPage(), 0);

    view->SetZoomMode(kViewerZoomCustom, 1.0f);
    view->ZoomIn();
    EXPECT_NEAR(view->GetZoom(), 1.25, 1e-3);
    view->ZoomOut();
    view->ZoomOut();
    EXPECT_NEAR(view->GetZoom(), 0.75, 1e-3);

    view->SetZoomMode(kViewerZoomCustom, 64.0f);
    view->ZoomIn(); // at the top of the list nothing happens
    EXPECT_NEAR(view->GetZoom(), 64.0, 1e-3);
    view->SetZoomMode(kViewerZoomCustom, float(ZoomStepTable[0]));
    view->ZoomOut();
    EXPECT_NEAR(view->GetZoom(), ZoomStepTable[0], 1e-4);

    // A step that lands on the fit-width zoom takes the fit-width mode.
    const double fit = view->GetViewer()->GetFitZoom(kViewerZoomFitWidth);
    const std::vector<double> list = view->BuildZoomList();
    auto at = std::find_if(list.begin(), list.end(), [&](double v) { return std::fabs(v - fit) < 1e-6; });
    ASSERT_NE(at, list.end());
    ASSERT_NE(at, list.begin());
    view->SetZoomMode(kViewerZoomCustom, float(*(at - 1)) + 1e-5f);
    view->ZoomIn();
    EXPECT_EQ(view->GetZoomMode(), kViewerZoomFitWidth);
}

TEST_F(PageView, ScrollingMovesTheCurrentPage)
{
    view->SetZoomMode(kViewerZoomCustom, 2.0f);
    const int before = view->GetViewer()->GetScrollY();
    view->OnVScroll(SB_PAGEDOWN, 0); // the trough pages by a view height
    EXPECT_GT(view->GetViewer()->GetScrollY(), before);
    view->OnVScroll(SB_BOTTOM, 0);
    EXPECT_EQ(view->GetCurrentPage(), 2);
    view->OnVScroll(SB_TOP, 0);
    EXPECT_EQ(view->GetViewer()->GetScrollY(), 0);
    EXPECT_EQ(view->GetCurrentPage(), 0);
}

TEST_F(PageView, FollowsPageOperationsAndTheirUndo)
{
    view->GoToPage(2, 0);
    ASSERT_EQ(doc->DeletePages(1, 2), 1);
    EXPECT_EQ(view->GetPageCount(), 1);
    EXPECT_EQ(view->GetCurrentPage(), 0); // the current page inside the deleted range moves to its start, clamped
    int option = 0;
    EXPECT_EQ(view->GetPageLayout(&option), kViewerSinglePage); // one page: single-page layout
    doc->GetUndoManager()->Undo();
    EXPECT_EQ(view->GetPageCount(), 3);
    // Page objects are made afresh for the new pages.
    CBrxEdtPage* page = view->GetPage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageIndex(), 2);
    float w = 0, h = 0;
    page->GetSize(&w, &h);
    EXPECT_NEAR(w, 220, 0.5);
    SettleRendering();
}

TEST_F(PageView, PageObjectConvertsBetweenPixelsAndPoints)
{
    view->SetZoomMode(kViewerZoomCustom, 1.5f);
    CBrxEdtPage* page = view->GetPage(0);
    ASSERT_NE(page, nullptr);
    CRect device;
    page->GetDeviceRect(&device, 1);
    ASSERT_FALSE(device.IsRectEmpty());
    // The page's bottom-left corner in points is the bottom-left of its rectangle in pixels.
    const CPoint corner = page->PageToDevice(PdfPointF{0, 0});
    EXPECT_NEAR(corner.x, device.left, 1);
    EXPECT_NEAR(corner.y, device.bottom, 1);
    // Pixels per point: the zoom at the view's resolution (a point is dpi / 72 pixels at 100 %).
    const double scale = 1.5 * view->logicalDpiX() / 72.0;
    EXPECT_NEAR(device.Width(), 200 * scale, 2);
    const PdfPointF back = page->DeviceToPage(CPoint(device.left + int(30 * scale), device.bottom - int(60 * scale)));
    EXPECT_NEAR(back.x, 30, 1.0);
    EXPECT_NEAR(back.y, 60, 1.0);
    const CRect r = page->PageToDevice(PdfRectF{20, 20, 120, 220});
    EXPECT_NEAR(r.Width(), 100 * scale, 2);
    EXPECT_NEAR(r.Height(), 200 * scale, 2);
    EXPECT_LT(r.top, r.bottom);
}

} // namespace

namespace {

// A file reopens where the user left it: the page being read, the zoom and the layout.
TEST(PageViewHistory, ReopensOnTheCurrentPageAtTheSameZoom)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    QTemporaryDir dir;
    const QString path = dir.filePath("history.pdf");
    MakePdf(path, 4);
    auto record = std::make_shared<ScriptedPrompts::Record>();
    auto openView = [&](std::unique_ptr<CVorelPDFDoc>& doc, std::unique_ptr<CVorelPDFView>& host) {
        doc = std::make_unique<CVorelPDFDoc>();
        doc->SetPrompts(std::make_unique<ScriptedPrompts>(record));
        ASSERT_TRUE(doc->OnOpenDocument(path));
        host = std::make_unique<CVorelPDFView>(doc.get());
        host->resize(700, 500);
        host->show();
        host->OnInitialUpdate();
    };
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    openView(doc, host);
    CBrxEdt_PDFView* view = host->GetPDFView();
    view->SetZoomMode(kViewerZoomCustom, 2.0f);
    view->GoToPage(2, 0);
    // Show the foot of page 2 above page 3: the viewer then holds page 2 as well, while page 3 stays current.
    view->OnVScroll(SB_LINEUP, 0);
    view->OnVScroll(SB_LINEUP, 0);
    ASSERT_EQ(view->GetCurrentPage(), 2);
    EXPECT_TRUE(vtest::WaitUntil([&] { return !view->LoadedPages().empty() && view->LoadedPages().front() < 2; }));
    ASSERT_FALSE(view->LoadedPages().empty());
    EXPECT_LT(view->LoadedPages().front(), 2);
    host.reset();
    doc.reset();

    openView(doc, host);
    view = host->GetPDFView();
    EXPECT_EQ(view->GetCurrentPage(), 2);
    EXPECT_NEAR(view->GetZoom(), 2.0, 1e-3);
    CRect page;
    view->GetViewer()->GetPageRect(2, &page, 0);
    EXPECT_LE(page.top, 0); // page 3 fills the top of the view again
    EXPECT_GT(page.bottom, 250);
}

} // namespace

namespace {

// Very large pages and very many pages open, navigate and paint without stalling or crashing.
TEST(PageViewLargeFiles, HugePageAndFiveThousandPages)
{
    PDF_LoadSDK();
    if (!HaveQpdf())
        GTEST_SKIP() << "qpdf is needed to make the fixtures";
    TestApp app;
    QTemporaryDir dir;
    const struct {
        const char* name;
        int pages, width, height;
    } cases[] = {{"huge.pdf", 2, 14400, 14400}, {"many.pdf", 5000, 300, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        MakeSizedPdf(path, c.pages, c.width, c.height);
        auto record = std::make_shared<ScriptedPrompts::Record>();
        CVorelPDFDoc doc;
        doc.SetPrompts(std::make_unique<ScriptedPrompts>(record));
        ASSERT_TRUE(doc.OnOpenDocument(path));
        CVorelPDFView host(&doc);
        host.resize(800, 600);
        host.show();
        host.OnInitialUpdate();
        CBrxEdt_PDFView* view = host.GetPDFView();
        ASSERT_EQ(view->GetPageCount(), c.pages);
        view->GoToPage(c.pages - 1, 0);
        EXPECT_EQ(view->GetCurrentPage(), c.pages - 1);
        view->SetZoomMode(kViewerZoomCustom, 4.0f);
        view->OnVScroll(SB_TOP, 0);
        EXPECT_EQ(view->GetCurrentPage(), 0);
        EXPECT_TRUE(vtest::WaitUntil([&] { return !view->LoadedPages().empty(); }));
        // A paint does not wait for the renderers, yet shows the page (white) across the view,
        // not the grey around pages.
        const QImage shot = view->grab().toImage();
        const CRect client = view->ViewClientRect();
        EXPECT_EQ(QColor(shot.pixel(client.CenterPoint().x, client.CenterPoint().y)), QColor(Qt::white));
    }
}

TEST_F(PageView, SetDestinationTakesThePlaceTheWheelScrolledToAndTheZoom)
{
    view->SetZoomMode(kViewerZoomCustom, 1.5f);
    view->GoToPage(0, 0);
    std::optional<PdfDestination> confirmed;
    QPointer<CSetDestinationDlg> prompt =
        CSetDestinationDlg::Open(view, [&](const PdfDestination& place) { confirmed = place; });
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_NE(prompt->findChild<QLabel*>("destinationIcon"), nullptr);
    // Turning the wheel over the prompt scrolls the view behind it: down into page 2.
    float zoom = 0, left = 0, topBefore = 0;
    view->GetVisiblePosition(0, &zoom, &left, &topBefore);
    const QPointF at(prompt->width() / 2.0, prompt->height() / 2.0);
    for (int i = 0; i < 80 && view->GetCurrentPage() == 0; ++i) {
        QWheelEvent wheel(at, prompt->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(prompt, &wheel);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view->GetCurrentPage(), 1);
    prompt->SendMessage(WM_COMMAND, IDOK, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(confirmed->page, 1);
    EXPECT_NEAR(confirmed->zoom, 1.5, 1e-3);
}

// A save as reads the document again from the new file: the view keeps its zoom and place, and
// the pages it shows are painted at once from their pictures, not blank until drawn anew.
TEST_F(PageView, SaveAsKeepsTheZoomThePlaceAndThePicturesShown)
{
    if (!vtest::HaveTool("mutool"))
        GTEST_SKIP() << "mutool makes the pages";
    const QString boxes = dir.filePath("boxes.pdf");
    ASSERT_TRUE(
        vtest::MakeMutoolPdf(boxes, QList<QByteArray>(3, "%%MediaBox 0 0 612 792\n0 g 100 150 412 500 re f\n")));
    OpenWindow(boxes);
    if (HasFatalFailure())
        return;
    view->SetZoomMode(kViewerZoomCustom, 0.5f);
    view->GoToPage(1);
    SettleRendering();
    const int scrollY = view->GetViewer()->GetScrollY();
    // The dark pixels of the second page as the window shows it.
    auto ink = [&] {
        CRect r;
        view->GetPage(1)->GetDeviceRect(&r);
        const QImage shown = view->grab(r.ToQt()).toImage();
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    const int before = ink();
    ASSERT_GT(before, 0);

    auto prompts = std::make_unique<ScriptedPrompts>(record);
    prompts->saveTargets.push_back(dir.filePath("saved.pdf"));
    doc->SetPrompts(std::move(prompts));
    ASSERT_EQ(doc->SaveAs(), 1);
    EXPECT_EQ(doc->GetPathName(), QFileInfo(dir.filePath("saved.pdf")).absoluteFilePath());
    EXPECT_EQ(view->GetZoomMode(), kViewerZoomCustom);
    EXPECT_NEAR(view->GetZoom(), 0.5f, 1e-3);
    EXPECT_EQ(view->GetCurrentPage(), 1);
    EXPECT_EQ(view->GetViewer()->GetScrollY(), scrollY);
    EXPECT_NEAR(ink(), before, before / 20) << "painted at once from the picture drawn before the save";
    SettleRendering();
    EXPECT_NEAR(ink(), before, before / 20);
}

// The note pop-ups come from the annotations subsystem; a page view built without them answers
// every pop-up request with "none" and goes through every place that would tell them of a
// change (zoom, annotation removed, save, reload).
TEST_F(PageView, WorksWithoutNotePopupsInstalled)
{
    ASSERT_EQ(NotePopupsOf(view), nullptr);
    CBrxEdtPage* page = view->GetPage(0);
    ASSERT_NE(page, nullptr);
    IPdfEngineAnnotList* list = page->GetAnnotList();
    ASSERT_NE(list, nullptr);
    IPdfEngineAnnot* note = list->Create(kPdfAnnotNote);
    IPdfEngineAnnot* popup = list->Create(kPdfAnnotPopup);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(note->SetPopup(popup), 1);
    const int childrenBefore = int(view->findChildren<QWidget*>().size());

    EXPECT_EQ(page->CreateNotePopup(note, 1), 0);
    EXPECT_EQ(int(view->findChildren<QWidget*>().size()), childrenBefore); // no window was made
    page->RefreshNotePopupColor(note);
    page->SaveNotePopups();
    host->SaveNotePopups();
    view->SetZoomMode(kViewerZoomCustom, 2.0f);
    QCoreApplication::processEvents();
    CPageViewInput::Of(view)->Site().NotifyAnnotRemoved(page, note);
    view->DropAnnotLists();
    host->OnDocumentReloaded();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->GetPageCount(), 3);
}

// The window's update pass while the view's workers record heavy pages: the idle pass over the
// windows and the update handler of every tool pane button, routed through the document's window
// as the frame routes them, read what they need of the document beside its lock. The lock check
// reports any that waits for a recording; the thread sanitizer's run takes this case for races
// between those reads and the recordings.
TEST_F(PageView, TheUpdatePassReadsBesideTheRecordings)
{
    OpenWindow(QStringLiteral(VOREL_FIXTURES_DIR "/driver/heavy-forms.pdf"));
    view->SetZoomMode(kViewerZoomCustom, 0.15f); // several heavy pages in view, recorded at once
    std::vector<UINT> commands;
    auto take = [&](std::span<const ToolPaneButtonRecord> buttons) {
        for (const ToolPaneButtonRecord& b : buttons)
            if (b.commandId != ID_TOOL_SEPARATOR && b.commandId > 0)
                commands.push_back(UINT(b.commandId));
    };
    take(ToolPaneLeftGroup());
    take(ToolPaneSearchGroup());
    for (const ToolPaneCategory& category : ToolPaneCategories())
        take(category.page);
    ASSERT_FALSE(commands.empty());
    int passes = 0;
    EXPECT_TRUE(vtest::WaitUntil([&] {
        app.RunIdleUpdate();
        for (UINT id : commands) {
            CCmdUI ui(id);
            host->OnCmdMsg(id, &ui);
        }
        ++passes;
        return view->IsRenderComplete();
    }));
    EXPECT_GT(passes, 0);
    EXPECT_EQ(view->GetPageCount(), 10);
}

} // namespace
