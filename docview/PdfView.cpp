/*
 * Shows a document in a scrolling widget and keeps the page objects, the engine viewer that lays
 * the pages out, and the current page number in step. Jumps go through JumpToPage, which sets the
 * page first and then moves the viewer; a scroll to a rectangle works the other way round and
 * finds the page from what is visible. When the document's pages change, the page objects are
 * rebuilt before the viewer reads the pages again. Teardown saves the position while the viewer
 * still exists, then ends the viewer, then frees the page objects.
 */
#include "docview/PdfView.h"

#include "document/DocAppLink.h"
#include "document/VorelPDFDoc.h"
#include "docview/PageBar.h"
#include "docview/PageViewInput.h"
#include "docview/PdfViewObserver.h"
#include "docview/PdfViewerCallback.h"
#include "docview/ViewAppLink.h"
#include "docview/ViewHost.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDevices.h"
#include "engine/PdfMatrix.h"
#include "frame/FrameMessages.h"
#include "platform/BandedScrollBar.h"
#include "platform/DC.h"
#include "platform/ScrollBarCodes.h"
#include "resources/ResourceIds.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Off unless asked for (QT_LOGGING_RULES="vorel.view.info=true"): bench/quit-while-drawing.sh reads
// how long a view's teardown waited for the document while its workers were still drawing.
Q_LOGGING_CATEGORY(lcView, "vorel.view", QtWarningMsg)

} // namespace

CBrxEdt_PDFView::CBrxEdt_PDFView(QWidget* parent) : CWnd(parent)
{
    // Qt does not clear the background of a widget with this attribute, so painting has to cover
    // the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_hBar = new CBandedScrollBar(Qt::Horizontal, this);
    m_vBar = new CBandedScrollBar(Qt::Vertical, this);
    m_hBar->setEnabled(false);
    m_vBar->setEnabled(false);
    connect(m_vBar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove)
            return; // handled by sliderMoved with the track position
        static const UINT codes[] = {0, SB_LINEDOWN, SB_LINEUP, SB_PAGEDOWN, SB_PAGEUP, SB_BOTTOM, SB_TOP, 0};
        const UINT code = (action >= 0 && action < 8) ? codes[action] : 0;
        if (code || action == QAbstractSlider::SliderToMinimum)
            OnVScroll(code, 0);
    });
    connect(m_vBar, &QScrollBar::sliderMoved, this, [this](int pos) { OnVScroll(SB_THUMBTRACK, pos); });
    connect(m_hBar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove)
            return;
        static const UINT codes[] = {0, SB_LINERIGHT, SB_LINELEFT, SB_PAGERIGHT, SB_PAGELEFT, SB_RIGHT, SB_LEFT, 0};
        const UINT code = (action >= 0 && action < 8) ? codes[action] : 0;
        if (code || action == QAbstractSlider::SliderToMinimum)
            OnHScroll(code, 0);
    });
    connect(m_hBar, &QScrollBar::sliderMoved, this, [this](int pos) { OnHScroll(SB_THUMBTRACK, pos); });

    CCmdTarget::OnCommand(ID_FILE_SAVE, [this] {
        if (m_doc)
            m_doc->Save();
    });
    CCmdTarget::OnCommand(ID_FILE_SAVE_AS, [this] {
        if (m_doc)
            m_doc->SaveAs();
    });
    // The message carries a page number that counts from 1: number 5 goes to index 4. A number
    // outside the document ends at the first page, through JumpToPage.
    OnMessage(WM_GOTO_PAGE, [this](WPARAM, LPARAM number) {
        GoToPage(int(number) - 1, 0);
        return LRESULT(0);
    });
    InstallInputAndCommands();
}

// OnDestroy may have run already; its m_shutDown flag makes the second call return at once.
CBrxEdt_PDFView::~CBrxEdt_PDFView() { OnDestroy(); }

// ---- creation and teardown ----

void CBrxEdt_PDFView::OnInitialUpdate()
{
    // The observer is registered once, even when there is no document yet, so a later call with a
    // document does not register it twice.
    if (!m_observer) {
        m_observer = std::make_unique<CPdfViewDocObserver>(this);
        docapp::RegisterDocObserver(m_observer.get());
    }
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    if (!engine)
        return;
    RebuildPages();
    CreateViewer(1.0f);
    m_currentPage = 0;

    PdfViewPosition saved;
    if (!m_doc->GetPathName().isEmpty() && docapp::LookupViewHistory(m_doc->GetPathName(), &saved)) {
        // The file may have become shorter since the position was stored: a saved index of 12 in a
        // document of 10 pages becomes 9. The inner max keeps the upper bound at 0 for a document
        // without pages.
        m_currentPage = std::clamp(saved.page, 0, std::max(GetPageCount() - 1, 0));
        // GotoPosition applies the layout rule after this, so a saved single-page layout still
        // opens as continuous when the document has several pages.
        m_viewer->SetPageLayout(saved.layoutMode, saved.layoutOption);
        GotoPosition(m_currentPage, kViewerPositionPagePoint, saved.x, saved.y, saved.zoom, 0);
        BroadcastCurrentPage();
        return;
    }
    GoToPage(0, 0);
    // Fitting to the width changes the size of the document on screen after GoToPage has already
    // set the scroll bars, so they are updated and the view is repainted once more.
    m_viewer->SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
    UpdateScrollBars();
    Invalidate();
}

void CBrxEdt_PDFView::CreateViewer(float zoom)
{
    m_callback = std::make_unique<CPDFViewerCallback>(this);
    m_viewer.reset(PDSDK_NewViewer());
    if (!m_viewer)
        return;
    const CRect client = ViewClientRect();
    m_viewer->SetCallback(m_callback.get(), 0);
    // At least one pixel each way is passed, so a view that has not been laid out yet does not
    // give the viewer an empty client area.
    m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    m_viewer->SetViewRotation(m_rotation);
    const int dpiX = std::max(logicalDpiX(), 1);
    const int dpiY = std::max(logicalDpiY(), 1);
    m_viewer->Init(dpiX, dpiY, ViewerOptions::ForZoom(zoom));
}

void CBrxEdt_PDFView::DestroyViewer()
{
    // The timers stop before the viewer goes. The viewer is then freed before the callback,
    // because it holds a plain pointer to it.
    KillTimer(kTimerRender);
    KillTimer(kTimerSettle);
    m_viewer.reset();
    m_callback.reset();
    m_loadedPages.clear();
}

void CBrxEdt_PDFView::OnDestroy()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    QElapsedTimer saving;
    saving.start();
    // The position is read from the viewer and the page objects, so it must be stored before
    // either is freed. The observer goes next, so that no document notice reaches a view half
    // taken down, and the pages go last, after the viewer.
    SaveViewToHistory();
    const qint64 saved = saving.nsecsElapsed();
    if (m_observer) {
        docapp::RemoveDocObserver(m_observer.get());
        m_observer.reset();
    }
    QElapsedTimer stopping;
    stopping.start();
    DestroyViewer();
    qCInfo(lcView, "view teardown: position saved in %.1f ms, workers ended in %.1f ms", double(saved) / 1e6,
           double(stopping.nsecsElapsed()) / 1e6);
    while (!m_pages.empty())
        m_pages.pop_back();
}

PdfViewPosition CBrxEdt_PDFView::CurrentPosition()
{
    PdfViewPosition pos;
    if (!m_viewer)
        return pos;
    // The page the user was looking at, not merely the first one the viewer still holds.
    pos.page = std::max(m_currentPage, 0);
    GetVisiblePosition(pos.page, &pos.zoom, &pos.x, &pos.y);
    pos.layoutMode = m_viewer->GetPageLayout(&pos.layoutOption);
    return pos;
}

void CBrxEdt_PDFView::SaveViewToHistory()
{
    // A view that never had a real size has no place worth storing and would overwrite a good one.
    // The path is the key of the history, so a document without one, or one made in memory, is not
    // stored.
    if (!m_viewer || !m_sized || !m_doc || m_doc->GetPathName().isEmpty() || m_doc->IsCreatedInMemory())
        return;
    docapp::StoreViewHistory(m_doc->GetPathName(), CurrentPosition());
}

CBrxEdtViewHost* CBrxEdt_PDFView::GetViewHost()
{
    if (!m_viewHost)
        m_viewHost = std::make_unique<CBrxEdtViewHost>(this);
    return m_viewHost.get();
}

// ---- page objects ----

void CBrxEdt_PDFView::RebuildPages()
{
    // Selection entries name page objects, which go now.
    if (m_doc) {
        m_doc->ClearSelection();
        m_doc->SetCachedObject(nullptr);
    }
    while (!m_pages.empty())
        m_pages.pop_back();
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    if (!engine)
        return;
    const int count = engine->GetPageCount();
    m_pages.reserve(count);
    for (int i = 0; i < count; ++i)
        m_pages.push_back(nullptr); // made on first request: a 5,000-page file costs nothing up front
}

CBrxEdtViewPage* CBrxEdt_PDFView::GetPage(int index)
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    // The object is made on first request and is given its view before anyone sees it. The view
    // owns it, and the pointer is good only until RebuildPages or OnDestroy, so it must not be
    // kept over a reload.
    if (!m_pages[index]) {
        m_pages[index] = std::make_unique<CBrxEdtViewPage>(m_doc);
        m_pages[index]->SetView(this);
    }
    return m_pages[index].get();
}

IPdfEngineAnnotList* CBrxEdt_PDFView::AnnotListFor(IPdfEnginePage* page)
{
    if (!page)
        return nullptr;
    // Lists are kept by engine page handle, not by page object, so callers that ask for the same
    // page share one list and its annotations until DropAnnotLists. When the engine gives no list,
    // the entry stays empty and the next call asks again.
    EngineRef<IPdfEngineAnnotList>& list = m_annotLists[page->GetHandle()];
    if (!list)
        list.reset(page->GetAnnotList());
    return list.get();
}

void CBrxEdt_PDFView::DropAnnotLists()
{
    // A pop-up window would go on painting and writing through its annotation once the list that
    // owns it is gone; the text typed into it was written before the save that brought us here.
    if (INotePopups* popups = NotePopupsOf(this))
        popups->DestroyAll();
    m_annotLists.clear();
}

int CBrxEdt_PDFView::IndexOfPage(const CBrxEdtPage* page) const
{
    // Pages not yet made are null entries in the list; without this test a null page would match
    // the first of them and get its index.
    if (!page)
        return -1;
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == page)
            return int(i);
    return -1;
}

CBrxEdtViewPage* CBrxEdt_PDFView::PageAtPoint(int x, int y, int useLayoutRect)
{
    if (!m_viewer)
        return nullptr;
    // Only pages in m_loadedPages are tried, so a point on a page that is not loaded gives null.
    // If rectangles overlap, the first in that list wins.
    for (int index : m_loadedPages) {
        CRect rc;
        if (useLayoutRect)
            m_viewer->GetPageRect(index, &rc, 0);
        else
            m_viewer->GetPageDisplayRect(index, &rc);
        if (rc.PtInRect(CPoint(x, y)))
            return GetPage(index);
    }
    return nullptr;
}

CBrxEdtViewPage* CBrxEdt_PDFView::FindPageByHandle(PdfPageHandle handle)
{
    // Looks only at page objects that have been made already and makes none; a page nobody has
    // asked for is not found, even if it has this handle.
    for (auto& page : m_pages)
        if (page && page->GetEnginePage() && page->GetEnginePage()->GetHandle() == handle)
            return page.get();
    return nullptr;
}

void CBrxEdt_PDFView::GetPageDeviceRect(const CBrxEdtPage* page, CRect* rect, int useLayoutRect)
{
    *rect = CRect();
    const int index = IndexOfPage(page);
    if (!m_viewer || index < 0)
        return;
    if (useLayoutRect)
        m_viewer->GetPageRect(index, rect, 0);
    else
        m_viewer->GetPageDisplayRect(index, rect);
}

void CBrxEdt_PDFView::GetPageMatrix(int index, IPdfEngineMatrix* matrix, int rotation)
{
    // When the viewer, the engine page or the matrix is missing, the matrix is left as the caller
    // passed it.
    CBrxEdtPage* page = GetPage(index);
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!m_viewer || !engine || !matrix)
        return;
    CRect rc;
    m_viewer->GetPageRect(index, &rc, 0);
    engine->GetDisplayMatrix(matrix, rc.left, rc.top, rc.Width(), rc.Height(), rotation);
}

void CBrxEdt_PDFView::GetVisiblePosition(int page, float* zoom, float* x, float* y)
{
    *zoom = m_viewer ? m_viewer->GetZoom() : 1.0f;
    *x = *y = 0;
    CBrxEdtPage* object = GetPage(page);
    if (!m_viewer || !object)
        return;
    CRect rc, visible;
    m_viewer->GetPageRect(page, &rc, 0);
    // A page wholly out of sight has no visible part, so its whole rectangle is used instead and
    // the result is the page's own corner. For a page whose top is at -200 in a view that starts
    // at 0, the visible part starts at 0, and y is the page coordinate 200 pixels below the page's
    // top edge.
    if (!visible.IntersectRect(rc, ViewClientRect()))
        visible = rc;
    const PdfRectF r = object->DeviceToPage(visible).Normalised();
    *x = r.left;
    *y = r.top;
}

// ---- navigation ----

void CBrxEdt_PDFView::ApplyLayoutRule()
{
    if (!m_viewer)
        return;
    if (m_doc)
        m_viewMoved = true;
    // A document of several pages is never left in single-page mode, while its other modes are
    // kept. A document with one page or none always gets single-page mode. The layout option is
    // carried over in both cases.
    int option = 0;
    int mode = m_viewer->GetPageLayout(&option);
    if (GetPageCount() > 1) {
        if (mode == kViewerSinglePage)
            mode = kViewerContinuous;
        m_viewer->SetPageLayout(mode, option);
    } else {
        m_viewer->SetPageLayout(kViewerSinglePage, option);
    }
}

void CBrxEdt_PDFView::JumpToPage(int index, const std::function<void(int)>& move)
{
    if (!m_viewer)
        return;
    // An index outside the document goes to the first page. GotoPosition must refuse such an index
    // itself before it calls this.
    if (index < 0 || index >= GetPageCount())
        index = 0;
    // The page asked for becomes current and is not worked out again from what is visible, so a
    // short last page that cannot reach the middle of the view is still the current one. The
    // layout rule comes before the move, because changing the layout can shift the place the move
    // has set.
    m_currentPage = index;
    m_laidOut = true;
    ApplyLayoutRule();
    move(index);
    UpdateScrollBars();
    Invalidate();
    BroadcastCurrentPage();
}

void CBrxEdt_PDFView::GoToPage(int index, int flag)
{
    // The viewer is used without a test here because JumpToPage calls the function only after it
    // has found one.
    JumpToPage(index, [&](int page) { m_viewer->GotoPage(page, flag); });
}

void CBrxEdt_PDFView::GotoPagePoint(int index, int x, int y)
{
    JumpToPage(index, [&](int page) { m_viewer->GotoPagePoint(page, x, y); });
}

void CBrxEdt_PDFView::GotoPosition(int index, int kind, float x, float y, float zoom, int extra)
{
    // A place outside the document leads nowhere; a place inside it makes its page current.
    if (!m_viewer || index < 0 || index >= GetPageCount())
        return;
    JumpToPage(index, [&](int page) { m_viewer->RestorePosition(page, kind, x, y, zoom, extra); });
}

void CBrxEdt_PDFView::ScrollToPageRect(int index, const PdfRectF& rect)
{
    CBrxEdtViewPage* page = GetPage(index);
    if (!page || !m_viewer)
        return;
    // The old highlight is kept so that its area can be repainted too when the view does not
    // scroll.
    const PdfRectF oldRect = page->GetHighlightRect();
    page->SetHighlightRect(rect);
    const CRect r = page->PageToDevice(rect);
    const CRect o = oldRect.IsEmpty() ? CRect() : page->PageToDevice(oldRect);
    const CRect client = ViewClientRect();
    if (r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom) {
        CRect both;
        both.UnionRect(r, o);
        InvalidateRect(&both);
        return;
    }
    // Sideways, and upwards, the view moves just far enough to bring the edge in. Downwards it
    // moves further: with a client area 0 to 600 and r.bottom = 900, dy is 600, which puts the
    // rectangle's bottom at 300, the middle of the view. The left and top edges are tested first,
    // so they decide when the rectangle sticks out on both sides.
    int dx = 0, dy = 0;
    if (r.left < client.left)
        dx = r.left - client.left;
    else if (r.right > client.right)
        dx = r.right - client.right;
    if (r.top < client.top)
        dy = r.top - client.top;
    else if (r.bottom > client.bottom)
        dy = r.bottom - client.bottom / 2;
    m_viewer->ScrollBy(dx, dy, 0);
    AfterPositionChange();
}

void CBrxEdt_PDFView::AfterPositionChange()
{
    m_viewMoved = true;
    UpdateScrollBars();
    Invalidate();
    // The current page is worked out before the broadcast, which would otherwise announce the page
    // from before the scroll.
    UpdateCurrentPage();
    BroadcastCurrentPage();
}

void CBrxEdt_PDFView::BroadcastCurrentPage()
{
    ShowCurrentPageInBar();
    docapp::NotifyCurrentPageChanged(m_currentPage);
}

void CBrxEdt_PDFView::ShowCurrentPageInBar()
{
    // Whatever made the page current (a jump, a scroll, a press, pages changed or a page tree
    // mended after the open), the page bar's box names it now: the update pass that also sets it
    // runs only after input.
    if (CPageViewInput* input = CPageViewInput::Of(this))
        if (CViewNavBar* bar = input->GetPageBar())
            bar->ShowViewPage();
}

void CBrxEdt_PDFView::UpdateCurrentPage()
{
    if (!m_viewer)
        return;
    const CRect client = ViewClientRect();
    const CPoint centre = client.CenterPoint();
    // The page under the centre of the view wins at once; if the centre falls in a gap, the page
    // with the largest visible area does. In a view 600 high, with one page ending at 200 and an
    // equally wide one starting at 350, the second shows 250 rows against 200 and becomes current.
    // The area is computed in 64 bits so that the product cannot overflow an int.
    long long bestArea = 0;
    int best = -1;
    for (int i = 0; i < GetPageCount(); ++i) {
        CRect rc;
        if (!m_viewer->GetPageRect(i, &rc, 0) || rc.IsRectEmpty())
            continue;
        if (rc.PtInRect(centre)) {
            best = i;
            break;
        }
        CRect visible;
        if (visible.IntersectRect(rc, client)) {
            const long long area = 1LL * visible.Width() * visible.Height();
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        } else if (best >= 0 && rc.top >= client.bottom) {
            break; // pages are laid out top to bottom: the rest are below the view
        }
    }
    // When no page is in sight, the former current page stays. Only the page bar is told here;
    // callers that need the wider notice call BroadcastCurrentPage.
    if (best >= 0)
        m_currentPage = best;
    ShowCurrentPageInBar();
}

// ---- size and document changes ----

void CBrxEdt_PDFView::OnShowWindow(BOOL show, UINT)
{
    // A hidden view keeps its viewer, paused until it is shown again.
    if (m_viewer)
        m_viewer->SetPaused(show ? 0 : 1);
}

void CBrxEdt_PDFView::OnSize(UINT, int cx, int cy)
{
    LayoutScrollBars();
    // An empty size is not passed on, so the viewer keeps its last real client size.
    if (cx <= 0 || cy <= 0)
        return;
    // m_sized stays set once the view has had a real size; until then SaveViewToHistory stores
    // nothing.
    const CRect client = ViewClientRect();
    // A size that came before the viewer counts too: the view was laid out and shown.
    m_sized = m_sized || (client.Width() > 1 && client.Height() > 1);
    if (m_viewer) {
        m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    }
    UpdateScrollBars();
}

void CBrxEdt_PDFView::ReloadDocument()
{
    if (!m_viewer) {
        OnInitialUpdate();
        return;
    }
    // The file read again holds the pages as saved: the viewer keeps its layout, zoom and place,
    // and the pictures of pages that did not change since they were drawn stand in until the
    // pages are drawn anew, so the page does not flash blank.
    RebuildPages();
    m_loadedPages.clear();
    // The clamp comes after the rebuild, so it uses the new page count: if index 9 was current and
    // 8 pages are left, index 7 becomes current.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(GetPageCount() - 1, 0));
    ShowCurrentPageInBar();
    m_viewer->ReloadSamePages();
    UpdateScrollBars();
    Invalidate();
}

void CBrxEdt_PDFView::OnPageBoxesChanged()
{
    // The viewer loads the pages again and says so.
    for (int index : m_loadedPages)
        if (CBrxEdtViewPage* page = GetPage(index))
            page->SetLoaded(0);
    // The page objects themselves stay, since only the boxes changed, not the number or order of
    // the pages. Until pages are entered as loaded again, PageAtPoint finds none.
    m_loadedPages.clear();
    if (!m_viewer)
        return;
    m_viewer->ResetPages();
    ApplyLayoutRule();
    m_viewer->GotoPage(m_currentPage, 1);
    UpdateScrollBars();
    BroadcastCurrentPage();
    Invalidate();
}

void CBrxEdt_PDFView::OnPagesChanged(int currentPage)
{
    // Page objects refer to page indices: rebuild them and let the viewer read the pages again.
    RebuildPages();
    m_loadedPages.clear();
    // The page is set even without a viewer, so the view already names a valid index when one is
    // made later.
    m_currentPage = std::clamp(currentPage, 0, std::max(GetPageCount() - 1, 0));
    if (!m_viewer)
        return;
    m_viewer->ResetPages();
    // The number of pages may have crossed one: a document cut down to a single page turns to
    // single-page mode, and one that gains a second page turns to continuous. The jump comes
    // afterwards, so that it lands in the final layout.
    ApplyLayoutRule();
    m_viewer->GotoPage(m_currentPage, 1);
    UpdateScrollBars();
    BroadcastCurrentPage();
    Invalidate();
}

#include "moc_PdfView.cpp"
