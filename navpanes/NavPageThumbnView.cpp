/*
 * Shows a document's pages as a scrolling grid of thumbnails, as a side pane or as the page
 * organiser. An engine viewer lays out and renders the pages, while this window keeps one item per
 * page, the selection and the focus, and paints numbers and frames over the viewer's surface.
 * Showing the window builds items and viewer; after that, document notices keep both in step with
 * the pages. A render timer and a settle timer drive the drawing and give way to the main page
 * view. The viewer owns the scroll position, and the scroll bar follows it.
 */
#include "navpanes/NavPageThumbnView.h"

#include "app/AppServicesImpl.h"
#include "app/UndoManager.h"
#include "app/interfaces/IDocServices.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDevices.h"
#include "engine/PdfDocument.h"
#include "frame/FrameFonts.h"
#include "navpanes/ThumbViewerCallback.h"
#include "navpanes/ThumbnailItem.h"
#include "pages/PageRanges.h"
#include "platform/BandedScrollBar.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// Scales for the zoom indices 0 to 8. The clamps and the enabling of the zoom commands carry the 8
// as a number, so a table of another length needs changes there too.
const float ThumbnailScaleTable[9] = {0.0312f, 0.0625f, 0.125f, 0.18f, 0.25f, 0.3333f, 0.396f, 0.5f, 0.6667f};

namespace {

// The pane starts at a scale of 0.125 and the organiser at 0.25.
constexpr int kPanelZoomIndex = 2, kOrganizerZoomIndex = 4;
constexpr int kRenderPollMs = 15;
constexpr int kSettleDelayMs = 300;
const QColor kBackground(0xF5, 0xF7, 0xFA);

} // namespace

CBrxEdt_NavPageThumbnView::CBrxEdt_NavPageThumbnView(QWidget* parent) : CWnd(parent)
{
    // Qt does not clear the background for such a window, so OnPaint has to cover the area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_vBar = new CBandedScrollBar(Qt::Vertical, this);
    m_vBar->hide();
    // UpdateScrollBar also changes the bar's value and so raises this signal; m_inScrollUpdate
    // keeps those changes from scrolling the viewer a second time.
    QObject::connect(m_vBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_inScrollUpdate || !m_viewer)
            return;
        m_viewer->SetScrollY(value);
        m_viewer->Refresh();
        ViewMoved();
        update();
    });
    // The hub is given plain pointers to this window, so the destructor has to take them back
    // through Unregister.
    if (CAppServices* hub = GetAppHub()) {
        hub->RegisterDocObserver(this);
        hub->RegisterPageEventSink(this);
        m_registered = true;
    }
    // The page numbers are drawn in the tool pane's button font: the window has made its engine.
    m_numberFont = MakeFrameFont(18, 400);
    InstallCommands();
}

void CBrxEdt_NavPageThumbnView::InstallCommands()
{
    CCmdTarget::OnCommand(ID_THUMB_ZOOM_IN, [this] { OnZoomIn(); });
    CCmdTarget::OnCommand(ID_THUMB_ZOOM_OUT, [this] { OnZoomOut(); });
    OnUpdateCommandUI(ID_THUMB_ZOOM_IN, [this](CCmdUI* ui) { ui->Enable(m_viewer && m_zoomIndex < 8); });
    OnUpdateCommandUI(ID_THUMB_ZOOM_OUT, [this](CCmdUI* ui) { ui->Enable(m_viewer && m_zoomIndex > 0); });
    CCmdTarget::OnCommand(ID_THUMB_INSERT_NOTHING, [] {});
    CCmdTarget::OnCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    CCmdTarget::OnCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
    CCmdTarget::OnCommand(ID_FILE_PRINT, [this] {
        if (m_pageView)
            SendCommand(m_pageView, ID_FILE_PRINT);
    });
    InstallPageCommands();
}

CBrxEdt_NavPageThumbnView::~CBrxEdt_NavPageThumbnView()
{
    // First, so that no document notice reaches the window while its viewer and items are being
    // taken down.
    Unregister();
    DestroyViewer();
    m_items.clear();
}

void CBrxEdt_NavPageThumbnView::Unregister()
{
    if (!m_registered)
        return;
    // Cleared before the removal, so a second call does nothing.
    m_registered = false;
    if (CAppServices* hub = GetAppHub()) {
        hub->RemoveDocObserver(this);
        hub->RemovePageEventSink(this);
    }
}

void CBrxEdt_NavPageThumbnView::SetPageView(CBrxEdt_PDFView* view, CWnd* rightPanel)
{
    m_pageView = view;
    m_rightPanel = rightPanel;
}

IDocServices* CBrxEdt_NavPageThumbnView::GetDocServices() const { return m_doc; }

// Notices name the document they concern; those for another document, or for none, are passed
// over.
bool CBrxEdt_NavPageThumbnView::IsMine(IDocServices* doc) const { return doc && doc == GetDocServices(); }

CThumbnailItem* CBrxEdt_NavPageThumbnView::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

bool CBrxEdt_NavPageThumbnView::IsSelected(int index) const
{
    return std::find(m_selection.begin(), m_selection.end(), index) != m_selection.end();
}

// ---- building ----

void CBrxEdt_NavPageThumbnView::CreateItems()
{
    // Without a document or engine the count is 0 and no items are made. The items are appended,
    // so the list has to be empty beforehand.
    IPdfEngineDocument* engine = m_doc ? m_doc->GetEngineDocument() : nullptr;
    const int count = engine ? engine->GetPageCount() : 0;
    m_items.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        m_items.push_back(std::make_unique<CThumbnailItem>(this, i));
}

void CBrxEdt_NavPageThumbnView::RebuildItems()
{
    m_items.clear();
    CreateItems();
}

void CBrxEdt_NavPageThumbnView::RemoveItems(int first, int count)
{
    // Both values are cut to the list: with 10 items, a first of 8 and a count of 5, the count
    // becomes 2.
    first = std::clamp(first, 0, int(m_items.size()));
    count = std::clamp(count, 0, int(m_items.size()) - first);
    m_items.erase(m_items.begin() + first, m_items.begin() + first + count);
    // An item's index has to equal its place in the list, as GetItem looks it up by place. After
    // removing 2 items at 3, the former item 5 gets index 3.
    for (int i = first; i < int(m_items.size()); ++i)
        m_items[size_t(i)]->SetIndex(i);
}

void CBrxEdt_NavPageThumbnView::ResetItemPage(int index)
{
    if (m_viewer && GetItem(index))
        m_viewer->InvalidatePage(index);
}

void CBrxEdt_NavPageThumbnView::CreateViewer()
{
    // Made before the viewer, which is given a plain pointer to it.
    m_callback = std::make_unique<CThumbViewerCallback>(this);
    m_viewer.reset(PDSDK_NewViewer());
    if (!m_viewer)
        return;
    m_viewer->SetCallback(m_callback.get(), 1);
    const CRect client = ViewClientRect();
    // A window not laid out yet may have no size; the viewer is given at least one pixel each way.
    m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    // Thumbnails are drawn with their annotations: the viewer renders them into the picture.
    ViewerOptions options = ViewerOptions::ForZoom(1.0f);
    options.values[0] = 0;
    options.values[8] = 0;
    options.values[9] = 0;
    m_viewer->Init(std::max(logicalDpiX(), 1), std::max(logicalDpiY(), 1), options);
}

void CBrxEdt_NavPageThumbnView::DestroyViewer()
{
    KillTimer(kTimerRender);
    KillTimer(kTimerSettle);
    m_rendering = false;
    // The viewer goes before the callback it points to.
    m_viewer.reset();
    m_callback.reset();
}

void CBrxEdt_NavPageThumbnView::FocusCurrentPage()
{
    // Without a page view, or with a page number outside the items, the focus falls on the first
    // page; an empty document has the focus -1.
    int current = m_pageView ? m_pageView->GetCurrentPage() : 0;
    if (current < 0 || current >= int(m_items.size()))
        current = 0;
    m_focus = m_items.empty() ? -1 : current;
    // The pane marks the page the view shows by its focus frame alone: a selected page added
    // here would stay highlighted beside it once the reader scrolls on. The organiser starts
    // with the current page selected, as its page commands read the selection.
    if (m_organizer && m_focus >= 0 && !IsSelected(m_focus))
        m_selection.push_back(m_focus);
    if (m_viewer && m_focus >= 0)
        m_viewer->GotoPage(m_focus, 0);
}

void CBrxEdt_NavPageThumbnView::OnInitialUpdate()
{
    // This runs whenever the window is shown; an existing viewer makes the later calls end here,
    // and a missing document leaves the work to a later showing.
    if (m_viewer || !m_doc || !m_doc->GetEngineDocument())
        return;
    CreateItems();
    CreateViewer();
    if (!m_viewer)
        return;
    m_selection.clear();
    FocusCurrentPage();
    // GetSelectionRanges rebuilds m_rangeText as it runs, so the sink gets the text of this very
    // moment.
    if (!GetSelectionRanges().isEmpty() && m_rangeSink)
        m_rangeSink(m_rangeText);
    SetZoomIndex(m_organizer ? kOrganizerZoomIndex : kPanelZoomIndex);
    // Gone to once more, as the zoom just set changes where the page lies.
    if (m_focus >= 0)
        m_viewer->GotoPage(m_focus, 0);
    UpdateScrollBar();
}

void CBrxEdt_NavPageThumbnView::Reload()
{
    // A reloaded document starts with a fresh selection: indices of the old one may not exist any more.
    RebuildItems();
    m_selection.clear();
    m_focus = -1;
    // A band or a drag under way refers to the old pages, so it is dropped together with its
    // marks.
    m_band.SetRectEmpty();
    m_dropBar.SetRectEmpty();
    m_prevDropBar.SetRectEmpty();
    m_mouseMode = kMouseNone;
    if (!m_doc || !m_doc->GetEngineDocument()) {
        DestroyViewer();
        Invalidate();
        return;
    }
    // The file read again holds the pages as saved: the pictures of pages that did not change
    // since they were drawn stay until the pages are drawn anew, so the pane does not flash blank.
    if (m_viewer)
        m_viewer->ReloadSamePages();
    else
        CreateViewer();
    if (!m_viewer)
        return;
    FocusCurrentPage();
    // In the organiser, FocusCurrentPage has just selected the current page. After a reload the
    // focus alone is kept, and the range text is built from it and an empty selection.
    m_selection.clear();
    if (!GetSelectionRanges().isEmpty() && m_rangeSink)
        m_rangeSink(m_rangeText);
    SetZoomIndex(m_organizer ? kOrganizerZoomIndex : kPanelZoomIndex);
    if (m_focus >= 0)
        m_viewer->GotoPage(m_focus, 0);
    m_viewer->Refresh();
    UpdateScrollBar();
    Invalidate();
}

const QString& CBrxEdt_NavPageThumbnView::GetSelectionRanges()
{
    // The reference returned is to a member that the next call overwrites; a caller that needs the
    // text for longer has to copy it.
    m_rangeText = BuildPageRangeText(m_selection, m_focus);
    return m_rangeText;
}

void CBrxEdt_NavPageThumbnView::PushRangeText()
{
    if (!m_organizer)
        return;
    // An empty text is not passed on, so the receiver keeps the one it had.
    if (!GetSelectionRanges().isEmpty() && m_rangeSink)
        m_rangeSink(m_rangeText);
}

// ---- zoom and undo ----

void CBrxEdt_NavPageThumbnView::SetZoomIndex(int index)
{
    m_zoomIndex = std::clamp(index, 0, 8);
    if (!m_viewer)
        return;
    // The scale takes effect in the viewer first; the refresh, the scroll bar and the repaint
    // after it depend on the new layout.
    m_viewer->SetZoom(kViewerZoomCustom, ThumbnailScaleTable[m_zoomIndex], -1, -1, 1);
    m_viewer->Refresh();
    ViewMoved();
    UpdateScrollBar();
    Invalidate();
}

void CBrxEdt_NavPageThumbnView::OnZoomIn() { SetZoomIndex(std::min(m_zoomIndex + 1, 8)); }

void CBrxEdt_NavPageThumbnView::OnZoomOut() { SetZoomIndex(std::max(m_zoomIndex - 1, 0)); }

void CBrxEdt_NavPageThumbnView::OnEditUndo()
{
    if (CUndoManager* undo = m_doc ? m_doc->GetUndoManager() : nullptr)
        undo->Undo();
}

void CBrxEdt_NavPageThumbnView::OnEditRedo()
{
    if (CUndoManager* undo = m_doc ? m_doc->GetUndoManager() : nullptr)
        undo->Redo();
}

// ---- rendering ----

void CBrxEdt_NavPageThumbnView::RequestRender()
{
    // Finished work is taken at once, even when a slower poll is pending.
    m_rendering = true;
    // Sets the same timer id that the slower poll uses, so the pending wait is replaced by none at
    // all.
    SetTimer(kTimerRender, 0);
}

void CBrxEdt_NavPageThumbnView::CancelRender()
{
    KillTimer(kTimerRender);
    m_rendering = false;
}

void CBrxEdt_NavPageThumbnView::ViewMoved()
{
    // Once the view rests, the viewer prepares the pages just above and below it.
    SetTimer(kTimerSettle, kSettleDelayMs);
}

// Serves two timers. The settle timer keeps firing until both the page view and the thumbnails in
// view are done, then stops itself and tells the viewer. The render timer lets the viewer do a
// step of its work and goes on at 15 ms intervals for as long as the viewer reports more to do.
void CBrxEdt_NavPageThumbnView::OnTimer(UINT_PTR id)
{
    // The page view comes first: until the pages in view are drawn and the view has settled, the
    // thumbnails start no work of their own (it would share the workers' processors and the
    // window thread with them) and wait with their finished work (a move of their own repaints
    // them at once).
    const bool pageViewBusy =
        m_pageView && m_pageView->isVisible() &&
        (m_pageView->HasTimer(CBrxEdt_PDFView::kTimerRender) || m_pageView->HasTimer(CBrxEdt_PDFView::kTimerSettle) ||
         (!m_pageView->LoadedPages().empty() && !m_pageView->IsRenderComplete()));
    if (id == kTimerSettle) {
        // The timer fires again; the thumbnails settle once their own pictures in view are drawn
        // too, as the work ahead of need waits for that.
        if (pageViewBusy || (m_viewer && isVisible() && !m_viewer->IsRenderComplete()))
            return;
        KillTimer(kTimerSettle);
        if (m_viewer)
            m_viewer->OnViewSettled();
        return;
    }
    if (id != kTimerRender)
        return;
    if (!m_viewer) {
        CancelRender();
        return;
    }
    if (pageViewBusy) {
        // A request sets this timer with no delay. While the page view works it is slowed to the
        // poll interval, as it would otherwise fire without pause.
        if (HasTimer(kTimerRender))
            SetTimer(kTimerRender, kRenderPollMs);
        return;
    }
    if (!m_viewer->OnTimer())
        CancelRender();
    else if (HasTimer(kTimerRender))
        SetTimer(kTimerRender, kRenderPollMs);
    // Only what the new pictures changed is painted again.
    CRect changed;
    if (m_viewer->TakeChangedRect(&changed))
        update(changed.ToQt());
}

void CBrxEdt_NavPageThumbnView::OnViewerLayoutChanged(bool paintNow)
{
    UpdateScrollBar();
    // repaint draws before it returns, whereas update leaves the drawing to the event loop, which
    // may join several requests.
    if (paintNow)
        repaint();
    else
        update();
}

void CBrxEdt_NavPageThumbnView::OnItemLoaded(int index, bool loaded)
{
    // The flag set here decides in OnPaint whether the item's selection or focus frame is drawn.
    if (CThumbnailItem* item = GetItem(index))
        item->SetVisible(loaded);
}

void CBrxEdt_NavPageThumbnView::DrawPageOverlay(IPdfEngineBitmap* target, int index)
{
    if (!m_viewer || !target)
        return;
    CRect p;
    m_viewer->GetPageRect(index, &p, 0);
    if (p.IsRectEmpty())
        return;
    QImage& image = target->Image();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The outline lies one pixel outside the page, so it covers none of it: for a page with left
    // 10 and right 110 the lines fall on columns 9 and 110.
    painter.drawRect(QRect(p.left - 1, p.top - 1, p.Width() + 1, p.Height() + 1));
}

// ---- geometry and scrolling ----

CRect CBrxEdt_NavPageThumbnView::ViewClientRect() const
{
    // isHidden tells the bar's own state even while the pane itself is not on screen; isVisible
    // would then be false in either case.
    const int bar = m_vBar && !m_vBar->isHidden() ? m_vBar->width() : 0;
    return CRect(0, 0, std::max(width() - bar, 0), height());
}

CRect CBrxEdt_NavPageThumbnView::CellRect(int index) const
{
    CRect r;
    // The cell holds the page picture and the band with its number, whereas PageRect gives the
    // picture alone. An index without an item gives an empty rectangle.
    if (const CThumbnailItem* item = GetItem(index))
        item->GetRect(&r, 1);
    return r;
}

CRect CBrxEdt_NavPageThumbnView::PageRect(int index) const
{
    CRect r;
    if (const CThumbnailItem* item = GetItem(index))
        item->GetRect(&r, 0);
    return r;
}

CPoint CBrxEdt_NavPageThumbnView::ScrollOffset() const
{
    return m_viewer ? CPoint(m_viewer->GetScrollX(), m_viewer->GetScrollY()) : CPoint();
}

void CBrxEdt_NavPageThumbnView::UpdateScrollBar()
{
    // Showing the bar, resizing the viewer or setting a value may lead back here through a layout
    // notice or a signal; the flag ends such a nested call at once.
    if (!m_viewer || m_inScrollUpdate)
        return;
    m_inScrollUpdate = true;
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    const bool need = docH > height();
    // True when the bar is in the wrong state: needed but hidden, or shown but not needed.
    // Toggling it changes the width left for the thumbnails, so the viewer gets its new size and
    // the extent is read again, as the rows may break differently.
    if (need == m_vBar->isHidden()) {
        m_vBar->setVisible(need);
        m_vBar->setGeometry(width() - m_vBar->sizeHint().width(), 0, m_vBar->sizeHint().width(), height());
        const CRect client = ViewClientRect();
        m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
        m_viewer->GetDocExtent(&docW, &docH);
    }
    const CRect client = ViewClientRect();
    // A document 2000 pixels high in a client area of 600 gives a range of 0 to 1400, so the last
    // value shows the bottom edge.
    m_vBar->setRange(0, std::max(docH - client.Height(), 0));
    m_vBar->setPageStep(std::max(client.Height(), 1));
    m_vBar->setSingleStep(m_lineStep);
    m_vBar->setValue(m_viewer->GetScrollY());
    m_inScrollUpdate = false;
}

void CBrxEdt_NavPageThumbnView::ScrollByPixels(int dy)
{
    if (!m_viewer)
        return;
    m_viewer->ScrollBy(0, dy, 0);
    // The bar takes its value back from the viewer, so it shows where the scroll really ended.
    UpdateScrollBar();
    m_viewer->Refresh();
    ViewMoved();
    update();
}

void CBrxEdt_NavPageThumbnView::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // The bar is placed before ViewClientRect is asked, as its width is taken off the client area.
    if (!m_vBar->isHidden())
        m_vBar->setGeometry(cx - m_vBar->sizeHint().width(), 0, m_vBar->sizeHint().width(), cy);
    if (m_viewer) {
        const CRect client = ViewClientRect();
        m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
        UpdateScrollBar();
    }
}

void CBrxEdt_NavPageThumbnView::OnShowWindow(BOOL show, UINT)
{
    // A pane not shown (closed, or in a tab behind another) draws nothing until it is shown again.
    if (m_viewer)
        m_viewer->SetPaused(show ? 0 : 1);
    if (show)
        OnInitialUpdate();
}

bool CBrxEdt_NavPageThumbnView::event(QEvent* e)
{
    // Items and viewer are built at the first showing, so a pane that stays closed costs no
    // rendering.
    if (e->type() == QEvent::Show)
        OnInitialUpdate();
    return CWnd::event(e);
}

void CBrxEdt_NavPageThumbnView::RepaintCell(int index, int inflate)
{
    CRect r = CellRect(index);
    if (r.IsRectEmpty())
        return;
    r.InflateRect(inflate, inflate);
    InvalidateRect(&r, FALSE);
}

// ---- painting ----

namespace {

// The cell around the page picture tinted at alpha 79, and the cell outlined.
void DrawThumbSelectionFrame(QPainter& painter, const CRect& page, const CRect& cell, QColor fill, QColor outline)
{
    fill.setAlpha(79);
    // The four strips go around the page picture and do not overlap, as the translucent tint would
    // be darker where two met. For a cell of 100 by 140 with the page from (10, 10) to (90, 120),
    // the top strip takes rows 0 to 9 over the full width, the side strips rows 10 to 119 and the
    // bottom strip rows 120 to 139. QRect counts its corner points in, hence the -1.
    const QRect bands[] = {QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, page.top - 1)),
                           QRect(QPoint(page.right, page.top), QPoint(cell.right - 1, page.bottom - 1)),
                           QRect(QPoint(cell.left, page.bottom), QPoint(cell.right - 1, cell.bottom - 1)),
                           QRect(QPoint(cell.left, page.top), QPoint(page.left - 1, page.bottom - 1))};
    // A few dozen rows at a time: the painter hands a taller fill to a thread pool this thread
    // waits for, and the pane repaints the current page's frame on every page turn.
    for (const QRect& band : bands)
        CBandedScrollBar::FillInBands(painter, band, fill);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen draws on the row and column after the given size, so 1 is taken off to keep
    // the outline within the cell.
    painter.drawRect(QRect(cell.left, cell.top, cell.Width() - 1, cell.Height() - 1));
}

} // namespace

// Paints from back to front: the viewer's surface with the pages, the numbers, the selection
// frames, the focus frame, and last the mark of the drag or the rubber band. Without a surface
// there is just the background.
void CBrxEdt_NavPageThumbnView::OnPaint()
{
    QPainter painter(this);
    const CRect client = ViewClientRect();
    IPdfEngineBitmap* surface = m_viewer ? m_viewer->GetSurface(1) : nullptr;
    if (!surface) {
        painter.fillRect(rect(), kBackground);
        return;
    }
    {
        CDC dc(&painter);
        EngineRef<IPdfEngineWindowsDevice> device(PDSDK_CreateWindowsDevice());
        // One rectangle at a time, as the page view does: an image drawn through the complex clip
        // the scroll bar makes goes through a thread pool this thread waits for.
        if (device && device->Attach(&dc, 0, 0, 2))
            for (const QRect& r :
                 visibleRegion().intersected(m_paintRect.IsRectEmpty() ? rect() : m_paintRect.ToQt())) {
                painter.setClipRect(r);
                device->DrawBitmap(surface, 0, 0, 0);
            }
    }
    // Replaces the clip left by the last rectangle above and keeps numbers and frames off the
    // scroll bar.
    painter.setClipRect(client.ToQt());

    // Page numbers below every thumbnail in view.
    painter.setFont(m_numberFont);
    painter.setPen(Qt::black);
    FindInView([&painter](CThumbnailItem& item) {
        CRect page, cell;
        item.GetRect(&page, 0);
        item.GetRect(&cell, 1);
        if (!cell.IsRectEmpty()) {
            // The number is centred between two pixels below the picture and the bottom of the
            // cell. It counts from 1, so index 0 reads "1".
            const QRect band(QPoint(cell.left, page.bottom + 2), QPoint(cell.right - 1, cell.bottom - 1));
            painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                             QString::number(item.Index() + 1));
        }
        // False means "not the one sought", so the search goes on to the next item in view.
        return false;
    });

    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int index : m_selection) {
        // Also ends the loop for an index that no longer has an item, before GetItem is used.
        if (index >= int(m_items.size()))
            break;
        if (GetItem(index)->IsVisible())
            DrawThumbSelectionFrame(painter, PageRect(index), CellRect(index), QColor(0, 255, 255), QColor(0, 0, 255));
    }
    // A selected page already has its frame; drawing the focus frame as well would tint the cell
    // twice.
    if (m_focus >= 0 && !IsSelected(m_focus) && GetItem(m_focus) && GetItem(m_focus)->IsVisible())
        DrawThumbSelectionFrame(painter, PageRect(m_focus), CellRect(m_focus), QColor(0, 100, 250), QColor(0, 0, 255));

    if (m_mouseMode == kMouseDrag && !m_dropBar.IsRectEmpty()) {
        CRect bar = m_dropBar;
        bar.InflateRect(0, 4);
        painter.fillRect(bar.ToQt(), QColor(0, 50, 125));
    } else if (m_mouseMode == kMouseBand && !m_band.IsRectEmpty()) {
        // The band is kept in document coordinates, so it stays with the pages while the pane
        // scrolls: a top of 500 with a scroll of 300 is painted at row 200. The drop bar is
        // already in window coordinates.
        CRect band = m_band;
        const CPoint scroll = ScrollOffset();
        band.OffsetRect(-scroll.x, -scroll.y);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0, 0, 255, 0x5A), 1));
        painter.setBrush(QColor(0, 255, 255, 0x78));
        painter.drawRect(band.ToQtF());
    }
}

// ---- document notices ----

void CBrxEdt_NavPageThumbnView::OnBeforeInsertPages(IDocServices* doc, int, int)
{
    // The document's selection is dropped while the pages still have their old numbers.
    if (IsMine(doc))
        doc->ClearSelection();
}

void CBrxEdt_NavPageThumbnView::OnAfterInsertPages(IDocServices* doc, int index, int count)
{
    if (!IsMine(doc))
        return;
    // Done even without a viewer, so that the item list matches the document's page count.
    RebuildItems();
    if (!m_viewer)
        return;
    // The viewer has to read the new pages before it can go to one of them.
    m_viewer->ResetPages();
    m_viewer->GotoPage(std::clamp(index, 0, std::max(GetItemCount() - 1, 0)), 0);
    m_selection.clear();
    // The new pages become the selection: 3 pages inserted at index 2 select 2, 3 and 4, with the
    // focus on 2.
    for (int i = index; i < index + count && i < GetItemCount(); ++i)
        m_selection.push_back(i);
    m_focus = GetItem(index) ? index : -1;
    PushRangeText();
    UpdateScrollBar();
    Invalidate();
    doc->SetModified(1);
}

void CBrxEdt_NavPageThumbnView::OnBeforeDeletePages(IDocServices* doc, int, int)
{
    if (IsMine(doc))
        doc->ClearSelection();
}

void CBrxEdt_NavPageThumbnView::OnAfterDeletePages(IDocServices* doc, int first, int count)
{
    if (!IsMine(doc))
        return;
    RemoveItems(first, count);
    // The focus goes to the page that moved into the gap, or to the new last page: deleting the
    // last 2 of 10 pages, with first 8, puts it on 7.
    m_focus = m_items.empty() ? -1 : std::clamp(first, 0, GetItemCount() - 1);
    // Cleared before the viewer is tested, as the old indices may now be past the end or mean
    // other pages.
    m_selection.clear();
    if (!m_viewer)
        return;
    m_viewer->ResetPages();
    UpdateScrollBar();
    Invalidate();
    PushRangeText();
}

void CBrxEdt_NavPageThumbnView::OnBeforeReplacePages(IDocServices* doc, int, IPdfEngineDocument*,
                                                     const std::vector<int>&)
{
    if (IsMine(doc))
        doc->ClearSelection();
}

void CBrxEdt_NavPageThumbnView::OnAfterReplacePages(IDocServices* doc, int first, IPdfEngineDocument*,
                                                    const std::vector<int>&)
{
    if (!IsMine(doc))
        return;
    // The items are made anew from the document's present page count, and the focus is then
    // checked against them.
    RebuildItems();
    m_focus = GetItem(first) ? first : -1;
    m_selection.clear();
    if (!m_viewer)
        return;
    m_viewer->ResetPages();
    if (m_focus >= 0)
        m_viewer->GotoPage(m_focus, 0);
    UpdateScrollBar();
    Invalidate();
    doc->SetModified(1);
}

void CBrxEdt_NavPageThumbnView::OnAfterRotatePage(IDocServices* doc, int page, int)
{
    if (!IsMine(doc) || !m_viewer)
        return;
    // A quarter turn changes the page's shape: the layout is read again.
    m_viewer->ResetPages();
    // The turned page takes the focus. The items stay, as a rotation leaves the number of pages
    // alone.
    if (GetItem(page))
        m_focus = page;
    UpdateScrollBar();
    Invalidate();
}

void CBrxEdt_NavPageThumbnView::OnAfterSetPageBoxes(IDocServices* doc, int page, const PdfRectF*, const PdfRectF*)
{
    if (!IsMine(doc) || !m_viewer)
        return;
    // New page boxes may change a page's size, and with it the rows around it.
    m_viewer->ResetPages();
    UpdateScrollBar();
    Invalidate();
}

void CBrxEdt_NavPageThumbnView::OnAfterMovePages(IDocServices* doc, int, const std::vector<int>&)
{
    if (!IsMine(doc) || !m_viewer)
        return;
    // Every moved page and the pages between are new pictures; the page sizes may change places.
    m_viewer->ResetPages();
    UpdateScrollBar();
    Invalidate();
}

void CBrxEdt_NavPageThumbnView::OnCurrentPageChanged(int page)
{
    // The focus follows the page view even when this window has no viewer yet; a page without an
    // item clears it.
    m_focus = GetItem(page) ? page : -1;
    if (!m_viewer || m_focus < 0)
        return;
    const CRect cell = CellRect(m_focus);
    const CRect client = ViewClientRect();
    CRect meet;
    // A cell that is partly in view counts as visible and is left where it is. One wholly outside
    // is brought in by the shortest scroll: with a client area of 0 to 600, a cell from 700 to 850
    // gives a dy of 250 and ends at the bottom edge, while one from -200 to -50 gives -200 and
    // ends at the top.
    if (!cell.IsRectEmpty() && !meet.IntersectRect(cell, client)) {
        int dy = 0, dx = 0;
        if (cell.bottom <= client.top)
            dy = cell.top - client.top;
        else if (cell.top >= client.bottom)
            dy = cell.bottom - client.bottom;
        if (cell.right <= client.left)
            dx = cell.left - client.left;
        else if (cell.left >= client.right)
            dx = cell.right - client.right;
        if (dx || dy) {
            m_viewer->ScrollBy(dx, dy, 0);
            UpdateScrollBar();
        }
    } else if (cell.IsRectEmpty()) {
        // Not laid out in view yet (far away): bring it in.
        m_viewer->GotoPage(m_focus, 0);
        UpdateScrollBar();
    }
    Invalidate();
}

void CBrxEdt_NavPageThumbnView::OnPagesStamped(IDocServices* doc, const std::vector<int>& pages)
{
    if (!IsMine(doc) || !m_viewer)
        return;
    // Just the pictures of these pages are drawn anew. Their sizes are unchanged, so layout and
    // scroll position stay; ResetItemPage passes over numbers that have no item.
    for (int page : pages)
        ResetItemPage(page);
    Invalidate();
}

#include "moc_NavPageThumbnView.cpp"
