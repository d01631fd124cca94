// The thumbnails pane, the page organiser and the navigation panel on real documents: selection by
// click and Shift, pages moved by dragging (checked with pdftotext after a save), undo, the panel's
// width and folding as stored in the settings, and views that stop listening once destroyed.
#include "NavTestSupport.h"
#include "ThumbnailInk.h"

#include "app/RegProfile.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "document/VorelPDFDoc.h"
#include "docview/PageRefresh.h"
#include "docview/PdfView.h"
#include "docview/ShowView.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPage.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanelView.h"
#include "navpanes/NavPanesFactories.h"
#include "navpanes/ThumbnailItem.h"
#include "platform/Dialog.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

const QStringList kTen = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"};

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// One window of a document: host view, page view, navigation panel, and the organiser on request.
struct Window {
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    SaveToPrompts* prompts = nullptr;

    Window(const QString& path, int width = 1000, QWidget* parent = nullptr)
    {
        doc = std::make_unique<CVorelPDFDoc>();
        auto p = std::make_unique<SaveToPrompts>(QString());
        prompts = p.get();
        doc->SetPrompts(std::move(p));
        EXPECT_TRUE(doc->OnOpenDocument(path));
        host = std::make_unique<CVorelPDFView>(doc.get(), parent, CreateNavPanel);
        host->SetOrganizerFactory(CreateOrganizer);
        host->resize(width, 700);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->OnInitialUpdate();
    }
    ~Window()
    {
        host.reset();
        doc.reset();
    }
    CBrxEdt_NavPanelView* Panel() const
    {
        return qobject_cast<CBrxEdt_NavPanelView*>(host->GetShowView()->GetNavPanel());
    }
    CBrxEdt_NavPageThumbnView* Pane() const
    {
        return qobject_cast<CBrxEdt_NavPageThumbnView*>(Panel()->GetPaneView(0));
    }
    CBrxEdt_NavPageThumbnView* Organizer()
    {
        host->CreateOrganizer();
        host->ShowOrganizer();
        return qobject_cast<CBrxEdt_NavPageThumbnView*>(host->GetOrganizer());
    }
    QStringList SavedPages(const QString& path)
    {
        prompts->SetTarget(path);
        EXPECT_TRUE(doc->SaveAs());
        return PageTexts(path);
    }
};

// The page picture of a thumbnail once it is laid out in view.
CRect ShownPage(CBrxEdt_NavPageThumbnView* view, int index)
{
    CRect page;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            CThumbnailItem* item = view->GetItem(index);
            if (!item || !item->IsVisible()) {
                view->OnCurrentPageChanged(index);
                return false;
            }
            item->GetRect(&page, 0);
            return !page.IsRectEmpty();
        },
        5000))
        << "page " << index + 1 << " never came into view";
    return page;
}

void Click(CBrxEdt_NavPageThumbnView* view, int index, Qt::KeyboardModifiers mods = {})
{
    const QPoint at = ShownPage(view, index).CenterPoint().ToQt();
    Mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    Mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
}

// Presses on a page and drags it onto a point of another page's cell.
void Drag(CBrxEdt_NavPageThumbnView* view, int from, QPoint to)
{
    const QPoint start = ShownPage(view, from).CenterPoint().ToQt();
    Mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i)
        Mouse(view, QEvent::MouseMove, start + (to - start) * i / 10, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDF_LoadSDK();
        if (!vtest::HaveTool("pdftotext"))
            GTEST_SKIP() << "pdftotext reads the results";
        CRegProfile().DeleteSection("NavPanel");
        path = dir.filePath("ten.pdf");
        MakeLabelledPdf(path, 10);
    }
    TestApp app;
    QTemporaryDir dir;
    QString path;
};

TEST_F(Thumbnails, OrganiserSelectsByClickAndShiftAndMovesPagesByDragAsOneUndoStep)
{
    Window w(path);
    CBrxEdt_NavPageThumbnView* org = w.Organizer();
    ASSERT_NE(org, nullptr);
    QStringList box;
    org->SetRangeTextSink([&box](const QString& t) { box << t; });
    EXPECT_EQ(org->GetZoomIndex(), 4);

    Click(org, 4);
    EXPECT_EQ(org->GetRangeText(), "5,");
    Click(org, 5, Qt::ShiftModifier);
    EXPECT_EQ(org->GetRangeText(), "5-6,");
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.last(), "5-6,");
    EXPECT_EQ(w.host->GetPDFView()->GetCurrentPage(), 0) << "organiser clicks never move the page view";

    // Onto the left half of page 1: the two pages go to the front, in selection order.
    const CRect cell = [&] {
        ShownPage(org, 0);
        CRect c;
        org->GetItem(0)->GetRect(&c, 1);
        return c;
    }();
    Drag(org, 4, QPoint(cell.left + cell.Width() / 4, cell.CenterPoint().y));
    EXPECT_EQ(w.doc->GetPageCount(), 10);
    EXPECT_EQ(w.SavedPages(dir.filePath("moved.pdf")),
              (QStringList{"P5", "P6", "P1", "P2", "P3", "P4", "P7", "P8", "P9", "P10"}));
    EXPECT_TRUE(org->GetSelection().empty());

    w.doc->GetUndoManager()->Undo();
    EXPECT_EQ(w.SavedPages(dir.filePath("undone.pdf")), kTen);
}

// Switching between the page view and the organiser keeps the keyboard in the document: the part
// shown takes the focus the hidden part had, not the window's next button.
TEST_F(Thumbnails, TheOrganizerAndThePageViewTakeTheFocusTheOtherPartHad)
{
    QWidget top;
    QPushButton file(QStringLiteral("File"), &top);
    top.resize(1000, 760);
    top.show();
    Window w(path, 1000, &top);
    w.host->move(0, 40);
    QApplication::setActiveWindow(&top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    w.host->GetPDFView()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.host->GetPDFView());

    CBrxEdt_NavPageThumbnView* org = w.Organizer();
    ASSERT_NE(org, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), org);
    w.host->ShowPageView();
    EXPECT_EQ(QApplication::focusWidget(), w.host->GetPDFView());

    // Focus elsewhere stays where it is.
    file.setFocus();
    w.host->ShowOrganizer();
    EXPECT_EQ(QApplication::focusWidget(), &file);
}

TEST_F(Thumbnails, DropTargetsAndDropBarFollowThePointer)
{
    Window w(path);
    CBrxEdt_NavPageThumbnView* org = w.Organizer();
    Click(org, 7); // page 8 is what moves; selected pages are no targets
    ShownPage(org, 0);
    ShownPage(org, 3);
    ASSERT_GT(org->GetViewer()->GetColumnCount(), 1);
    CRect c0, c3;
    org->GetItem(0)->GetRect(&c0, 1);
    org->GetItem(3)->GetRect(&c3, 1);
    struct Case {
        QPoint at;
        int target;
    };
    const Case cases[] = {
        {QPoint(c0.left + 5, c0.CenterPoint().y), -1},                     // before page 1: to the front
        {QPoint(c0.right - 5, c0.CenterPoint().y), 0},                     // after page 1
        {QPoint(c3.left + 5, c3.CenterPoint().y), 2},                      // before page 4 = after page 3
        {QPoint(c3.right - 5, c3.CenterPoint().y), 3}, {QPoint(2, 2), -2}, // outside every cell
    };
    for (const Case& c : cases) {
        EXPECT_EQ(org->GetDropTarget(CPoint(c.at)), c.target) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(org->GetDropBar().IsRectEmpty(), c.target == -2);
    }
}

TEST_F(Thumbnails, PanelClickShowsThePageSelectsNothingAndDraggingItStillMovesIt)
{
    Window w(path);
    CBrxEdt_NavPageThumbnView* pane = w.Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetZoomIndex(), 2);
    Click(pane, 2);
    EXPECT_EQ(w.host->GetPDFView()->GetCurrentPage(), 2);
    EXPECT_TRUE(pane->GetSelection().empty());
    EXPECT_EQ(pane->GetFocus(), 2);

    ShownPage(pane, 0);
    CRect c0;
    pane->GetItem(0)->GetRect(&c0, 1);
    // One column in the panel: the upper half of page 1 is "before page 1".
    Drag(pane, 2, QPoint(c0.CenterPoint().x, c0.top + c0.Height() / 4));
    EXPECT_EQ(w.SavedPages(dir.filePath("panel.pdf")),
              (QStringList{"P3", "P1", "P2", "P4", "P5", "P6", "P7", "P8", "P9", "P10"}));
}

TEST_F(Thumbnails, PanelMarksOnlyTheCurrentPageAsTheViewMoves)
{
    Window w(path);
    CBrxEdt_NavPageThumbnView* pane = w.Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->GetSelection().empty());
    EXPECT_EQ(pane->GetFocus(), 0);
    w.host->GetPDFView()->GoToPage(4);
    EXPECT_EQ(pane->GetFocus(), 4);
    EXPECT_TRUE(pane->GetSelection().empty()); // page 1 is no longer marked
    pane->Reload();
    EXPECT_TRUE(pane->GetSelection().empty());
    EXPECT_EQ(pane->GetFocus(), 4);
}

TEST_F(Thumbnails, PanelWidthFoldingAndTheStoredSettings)
{
    CRegProfile profile;
    {
        Window w(path);
        CBrxEdt_NavPanelView* panel = w.Panel();
        EXPECT_TRUE(panel->IsExpanded());
        EXPECT_EQ(panel->width(), 320) << "fresh settings";
        EXPECT_TRUE(w.Pane()->isVisible());
        EXPECT_EQ(w.host->GetPDFView()->geometry().left(), panel->geometry().right() + 1);
        // The grip dragged to 84 pixels or less folds the panel to 80; the width stays stored.
        panel->OnResizeBy(84 - panel->width());
        EXPECT_EQ(panel->width(), 80);
        EXPECT_FALSE(panel->IsExpanded());
        EXPECT_EQ(profile.GetInt("NavPanel", "IsExpand", -1), 0);
        EXPECT_EQ(profile.GetInt("NavPanel", "Width", -1), 320);
        EXPECT_EQ(w.host->GetPDFView()->geometry().left(), 80);
    }
    {
        Window next(path);
        EXPECT_FALSE(next.Panel()->IsExpanded()) << "the next window opens folded";
        EXPECT_EQ(next.Panel()->width(), 72);
        next.Panel()->SetExpanded(TRUE);
        EXPECT_EQ(next.Panel()->width(), 320);
    }
    // Stored widths that make no sense: too small opens at 320, too wide stays inside the window.
    for (const auto& [stored, expected] : {std::pair{-5, 320}, {0, 320}, {100000, 1000 - 120}, {450, 450}}) {
        profile.SetInt("NavPanel", "Width", stored);
        profile.SetInt("NavPanel", "IsExpand", 1);
        Window w(path);
        EXPECT_EQ(w.Panel()->width(), expected) << stored;
        EXPECT_GT(w.host->GetPDFView()->width(), 0) << stored;
    }
}

TEST_F(Thumbnails, StripClicksSelectPanesFoldAndStoreTheCheckedButtonAtOnce)
{
    Window w(path);
    CBrxEdt_NavPanelView* panel = w.Panel();
    CRegProfile profile;
    auto click = [&](UINT command, UINT releaseOn = 0) {
        CWnd* host = nullptr;
        CRect rc, rcUp;
        ASSERT_TRUE(panel->FindShownButton(command, &host, &rc));
        ASSERT_TRUE(panel->FindShownButton(releaseOn ? releaseOn : command, &host, &rcUp));
        Mouse(host, QEvent::MouseMove, rc.CenterPoint().ToQt(), Qt::NoButton);
        Mouse(host, QEvent::MouseButtonPress, rc.CenterPoint().ToQt(), Qt::LeftButton);
        Mouse(host, QEvent::MouseButtonRelease, rcUp.CenterPoint().ToQt(), Qt::NoButton);
    };
    EXPECT_EQ(panel->GetCheckedCommand(), 0) << "no button is checked on a first start";
    click(ID_NAV_BOOKMARKS); // bookmarks: not built here, an empty pane under its caption
    EXPECT_EQ(panel->GetCheckedCommand(), ID_NAV_BOOKMARKS);
    EXPECT_EQ(profile.GetInt("NavPanel", "CurSelBtnID", -1), ID_NAV_BOOKMARKS)
        << "stored when it changes, not a click later";
    ASSERT_NE(panel->GetPaneView(1), nullptr);
    EXPECT_TRUE(panel->GetPaneView(1)->isVisible());
    EXPECT_FALSE(w.Pane()->isVisible());
    click(ID_NAV_THUMBNAILS);
    EXPECT_EQ(profile.GetInt("NavPanel", "CurSelBtnID", -1), ID_NAV_THUMBNAILS);
    EXPECT_TRUE(w.Pane()->isVisible());
    click(ID_NAV_THUMBNAILS); // the checked button folds the panel and is unchecked
    EXPECT_FALSE(panel->IsExpanded());
    EXPECT_EQ(panel->GetCheckedCommand(), 0);
    click(ID_NAV_COMMENTS, ID_NAV_SEARCH); // released on another button: nothing
    EXPECT_FALSE(panel->IsExpanded());
    EXPECT_EQ(panel->GetPaneView(2), nullptr);
    click(ID_NAV_THUMBNAILS);
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(panel->GetCheckedCommand(), ID_NAV_THUMBNAILS);
}

// The settings keep the checked pane as the number of its command: a choice an earlier version
// stored reopens the same pane, so these numbers must never change.
TEST_F(Thumbnails, APaneChoiceStoredAsANumberReopensThatPane)
{
    CRegProfile profile;
    const std::pair<int, UINT> stored[] = {{33095, ID_NAV_BOOKMARKS}, {33097, ID_NAV_COMMENTS}};
    for (const auto& [number, command] : stored) {
        profile.SetInt("NavPanel", "IsExpand", 1);
        profile.SetInt("NavPanel", "CurSelBtnID", number);
        Window w(path);
        EXPECT_EQ(w.Panel()->GetCheckedCommand(), command) << number;
    }
}

TEST_F(Thumbnails, ReloadStartsWithAnEmptySelectionAndTheCurrentPageFocused)
{
    Window w(path);
    CBrxEdt_NavPageThumbnView* org = w.Organizer();
    Click(org, 6);
    Click(org, 8, Qt::ControlModifier);
    ASSERT_EQ(org->GetSelection().size(), 2u);
    w.host->GetPDFView()->GoToPage(3);
    org->Reload();
    EXPECT_TRUE(org->GetSelection().empty());
    EXPECT_EQ(org->GetFocus(), 3);
    EXPECT_EQ(org->GetSelectionRanges(), "4,");
    EXPECT_EQ(org->GetZoomIndex(), 4);
}

// A save as reads the document again from the new file. The thumbnails of pages that did not
// change since they were drawn show their pictures at once, before anything is drawn again; a page
// edited just before the save never shows its picture from before the edit.
TEST_F(Thumbnails, SaveAsKeepsThePicturesOfUnchangedPagesAndNoneFromBeforeAnEdit)
{
    // Pages of one black box each (a path, which an edit may take away whole).
    const QString boxes = dir.filePath("boxes.pdf");
    ASSERT_TRUE(
        vtest::MakeMutoolPdf(boxes, QList<QByteArray>(4, "%%MediaBox 0 0 612 792\n0 g 100 150 412 500 re f\n")));
    Window w(boxes);
    CBrxEdt_NavPageThumbnView* pane = w.Pane();
    ASSERT_NE(pane, nullptr);
    auto drawn = [&] {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                return pane->GetViewer() && pane->GetViewer()->IsRenderComplete() &&
                       !pane->HasTimer(CBrxEdt_NavPageThumbnView::kTimerRender);
            },
            30000);
    };
    ASSERT_TRUE(drawn());
    ASSERT_GT(ThumbnailInk(pane, 0), 0);
    ASSERT_GT(ThumbnailInk(pane, 1), 0);

    // Page 2's box taken off its content, as an edit does, and the save as follows at once.
    CBrxEdtPage* page = w.host->GetPDFView()->GetPage(1);
    ASSERT_TRUE(page && page->GetEnginePage());
    IPdfEnginePage* engine = page->GetEnginePage();
    {
        // An edit, as the touch-up tool makes it: the pages being recorded give the document back.
        const RecordingsCalledOff calledOff(w.doc->GetEngineDocument());
        std::vector<IPdfEnginePageObject*> objects;
        for (int i = 0; i < engine->GetObjectCount(); ++i)
            objects.push_back(engine->GetObject(i));
        ASSERT_FALSE(objects.empty());
        ASSERT_EQ(engine->RemoveObjects(objects.data(), int(objects.size())), int(objects.size()));
        RefreshChangedPage(page);
    }
    const QString saved = dir.filePath("saved.pdf");
    w.prompts->SetTarget(saved);
    ASSERT_TRUE(w.doc->SaveAs());
    const QString trace = vtest::RunTool("mutool", {"draw", "-F", "trace", "-o", "-", saved, "1-2"}).out;
    EXPECT_EQ(trace.count("<fill_path"), 1) << "page 1 keeps its box, page 2 has none";

    EXPECT_GT(ThumbnailInk(pane, 0), 0) << "an unchanged page shows its picture at once";
    EXPECT_EQ(ThumbnailInk(pane, 1), 0) << "the edited page never shows its old picture";
    ASSERT_TRUE(drawn());
    EXPECT_GT(ThumbnailInk(pane, 0), 0);
    EXPECT_EQ(ThumbnailInk(pane, 1), 0);
    EXPECT_GT(ThumbnailInk(pane, 2), 0);
}

TEST_F(Thumbnails, ADestroyedViewGetsNoLaterNotices)
{
    const QString other = dir.filePath("other.pdf");
    MakeLabelledPdf(other, 4);
    Window a(path);
    Window b(other);
    CAppServices* hub = GetAppHub();
    ASSERT_NE(hub, nullptr);
    CBrxEdt_NavPageThumbnView* orgA = a.Organizer();
    const int observers = hub->GetDocObserverCount();
    const int sinks = hub->GetPageEventSinkCount();
    auto* asObserver = static_cast<IPDFDocObserver*>(orgA);
    auto* asSink = static_cast<IPageEventSink*>(orgA);
    a.host.reset(); // the window closes; its organiser and pane go with it
    EXPECT_LE(hub->GetDocObserverCount(), observers - 2);
    EXPECT_LE(hub->GetPageEventSinkCount(), sinks - 2);
    for (int i = 0; i < hub->GetDocObserverCount(); ++i)
        EXPECT_NE(hub->GetDocObserver(i), asObserver);
    for (int i = 0; i < hub->GetPageEventSinkCount(); ++i)
        EXPECT_NE(hub->GetPageEventSink(i), asSink);
    // The other document's notices still reach its own views and nothing else.
    EXPECT_TRUE(b.doc->MovePages(0, {3}));
    hub->NotifyCurrentPageChanged(1);
    EXPECT_EQ(b.Pane()->GetFocus(), 1);
    EXPECT_EQ(PageTexts(other).size(), 4);
}

} // namespace

// The crop command offers the page the organiser has in focus while the organiser is shown, not
// the page the hidden page view shows.
TEST_F(Thumbnails, CropOpensOnTheOrganisersPage)
{
    Window w(path);
    CBrxEdt_NavPageThumbnView* org = w.Organizer();
    ASSERT_NE(org, nullptr);
    w.host->SetOrganizerModeAccess([] { return true; }, [](bool) {});
    Click(org, 4);
    ASSERT_EQ(w.host->GetPDFView()->GetCurrentPage(), 0);
    QString range;
    AnswerDialog([&](CDialog* dlg) { range = dlg->GetDlgItemText(IDC_CROP_RANGE); }, true);
    EXPECT_TRUE(w.host->OnCmdMsg(ID_PAGES_CROP, nullptr));
    EXPECT_EQ(range, "5,");
}
