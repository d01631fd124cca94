#include "docview/PdfView.h"

#include "docview/DocAppLink.h"
#include "docview/PdfViewObserver.h"
#include "docview/PdfViewerCallback.h"
#include "docview/ViewHost.h"
#include "docview/VorelPDFDoc.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDevices.h"
#include "engine/PdfMatrix.h"
#include "frame/FrameMessages.h"
#include "platform/DC.h"
#include "platform/ScrollBarCodes.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

const double ZoomStepTable[19] = {double(0.0833f),
                                  0.125,
                                  0.25,
                                  double(0.3333f),
                                  0.5,
                                  double(0.6667f),
                                  0.75,
                                  1.0,
                                  1.25,
                                  1.5,
                                  2.0,
                                  3.0,
                                  4.0,
                                  6.0,
                                  8.0,
                                  12.0,
                                  16.0,
                                  32.0,
                                  64.0};

namespace {

constexpr UINT kIdFileSave = 57603;
constexpr UINT kIdFileSaveAs = 57604;
constexpr std::uint32_t kPageFrameColour = 0x64CED6E1;
constexpr int kSettleDelayMs = 500;
// Between render portions while the workers are busy; the first portion runs at once.
constexpr int kRenderPollMs = 15;

bool SameZoom(double a, double b) { return std::fabs(a - b) < 1e-4; }

} // namespace

CBrxEdt_PDFView::CBrxEdt_PDFView(QWidget* parent) : CWnd(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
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

    CCmdTarget::OnCommand(kIdFileSave, [this] {
        if (m_doc)
            m_doc->Save();
    });
    CCmdTarget::OnCommand(kIdFileSaveAs, [this] {
        if (m_doc)
            m_doc->SaveAs();
    });
    OnMessage(WM_GOTO_PAGE, [this](WPARAM, LPARAM number) {
        GoToPage(int(number) - 1, 0);
        return LRESULT(0);
    });
    InstallInputAndCommands();
}

CBrxEdt_PDFView::~CBrxEdt_PDFView() { OnDestroy(); }

// ---- creation and teardown ----

void CBrxEdt_PDFView::OnInitialUpdate()
{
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
        m_currentPage = std::clamp(saved.page, 0, std::max(GetPageCount() - 1, 0));
        m_viewer->SetPageLayout(saved.layoutMode, saved.layoutOption);
        GotoPosition(m_currentPage, kViewerPositionPagePoint, saved.x, saved.y, saved.zoom, 0);
        BroadcastCurrentPage();
        return;
    }
    GoToPage(0, 0);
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
    m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
    m_viewer->SetViewRotation(m_rotation);
    const int dpiX = std::max(logicalDpiX(), 1);
    const int dpiY = std::max(logicalDpiY(), 1);
    m_viewer->Init(dpiX, dpiY, ViewerOptions::ForZoom(zoom));
}

void CBrxEdt_PDFView::DestroyViewer()
{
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
    SaveViewToHistory();
    if (m_observer) {
        docapp::RemoveDocObserver(m_observer.get());
        m_observer.reset();
    }
    DestroyViewer();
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
    if (!m_viewer || !m_doc || m_doc->GetPathName().isEmpty() || m_doc->IsCreatedInMemory())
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

CBrxEdtPage* CBrxEdt_PDFView::GetPage(int index)
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    if (!m_pages[index]) {
        m_pages[index] = std::make_unique<CBrxEdtPage>(m_doc);
        m_pages[index]->SetView(this);
    }
    return m_pages[index].get();
}

int CBrxEdt_PDFView::IndexOfPage(const CBrxEdtPage* page) const
{
    if (!page)
        return -1;
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == page)
            return int(i);
    return -1;
}

CBrxEdtPage* CBrxEdt_PDFView::PageAtPoint(int x, int y, int useLayoutRect)
{
    if (!m_viewer)
        return nullptr;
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

CBrxEdtPage* CBrxEdt_PDFView::FindPageByHandle(PdfPageHandle handle)
{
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
    CBrxEdtPage* page = GetPage(index);
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!m_viewer || !engine || !matrix)
        return;
    CRect rc;
    m_viewer->GetPageRect(index, &rc, 0);
    engine->GetDisplayMatrix(matrix, rc.left, rc.top, rc.Width(), rc.Height(), rotation);
}

CRect CBrxEdt_PDFView::GetVisiblePageArea(int index)
{
    if (!m_viewer)
        return CRect();
    CRect page, visible;
    m_viewer->GetPageDisplayRect(index, &page);
    if (!visible.IntersectRect(page, ViewClientRect()))
        return CRect();
    CBrxEdtPage* object = GetPage(index);
    const PdfRectF r = object ? object->DeviceToPage(visible) : PdfRectF{};
    CRect out(int(r.left), int(r.bottom), int(r.right), int(r.top));
    out.NormalizeRect();
    return out;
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
    if (!visible.IntersectRect(rc, ViewClientRect()))
        visible = rc;
    const PdfRectF r = object->DeviceToPage(visible);
    *x = std::min(r.left, r.right);
    *y = std::max(r.top, r.bottom);
}

void CBrxEdt_PDFView::GetViewPosition(int* page, float* zoom, int* x, int* y)
{
    float fx = 0, fy = 0, fz = 1;
    GetVisiblePosition(std::max(m_currentPage, 0), &fz, &fx, &fy);
    if (page)
        *page = m_currentPage;
    if (zoom)
        *zoom = fz;
    if (x)
        *x = int(fx);
    if (y)
        *y = int(fy);
}

// ---- navigation ----

void CBrxEdt_PDFView::ApplyLayoutRule()
{
    if (!m_viewer)
        return;
    if (m_doc)
        m_viewMoved = true;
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

void CBrxEdt_PDFView::GoToPage(int index, int flag)
{
    if (!m_viewer)
        return;
    if (index < 0 || index >= GetPageCount())
        index = 0;
    m_currentPage = index;
    m_laidOut = true;
    ApplyLayoutRule();
    m_viewer->GotoPage(index, flag);
    UpdateScrollBars();
    Invalidate();
    BroadcastCurrentPage();
}

void CBrxEdt_PDFView::GotoPagePoint(int index, int x, int y)
{
    if (!m_viewer)
        return;
    if (index < 0 || index >= GetPageCount())
        index = 0;
    m_currentPage = index;
    m_laidOut = true;
    ApplyLayoutRule();
    m_viewer->GotoPagePoint(index, x, y);
    UpdateScrollBars();
    Invalidate();
    BroadcastCurrentPage();
}

void CBrxEdt_PDFView::GotoPosition(int index, int kind, float x, float y, float zoom, int extra)
{
    if (!m_viewer || index < 0 || index >= GetPageCount())
        return;
    m_laidOut = true;
    ApplyLayoutRule();
    m_viewer->RestorePosition(index, kind, x, y, zoom, extra);
    UpdateScrollBars();
    Invalidate();
}

void CBrxEdt_PDFView::ScrollToPageRect(int index, const PdfRectF& rect)
{
    CBrxEdtPage* page = GetPage(index);
    if (!page || !m_viewer)
        return;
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
    UpdateCurrentPage();
    BroadcastCurrentPage();
}

void CBrxEdt_PDFView::BroadcastCurrentPage() { docapp::NotifyCurrentPageChanged(m_currentPage); }

void CBrxEdt_PDFView::UpdateCurrentPage()
{
    if (!m_viewer)
        return;
    const CRect client = ViewClientRect();
    const CPoint centre = client.CenterPoint();
    long long bestArea = 0;
    int best = -1;
    for (int i = 0; i < GetPageCount(); ++i) {
        CRect rc;
        if (!m_viewer->GetPageRect(i, &rc, 0) || rc.IsRectEmpty())
            continue;
        if (rc.PtInRect(centre)) {
            m_currentPage = i;
            return;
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
    if (best >= 0)
        m_currentPage = best;
}

// ---- zoom and layout ----

float CBrxEdt_PDFView::GetZoom() const { return m_viewer ? m_viewer->GetZoom() : 1.0f; }

int CBrxEdt_PDFView::GetZoomMode() const { return m_viewer ? m_viewer->GetZoomMode() : 0; }

void CBrxEdt_PDFView::SetZoomMode(int mode, float factor)
{
    if (mode == 0)
        return;
    ApplyZoom(mode, factor, -1, -1);
}

void CBrxEdt_PDFView::ApplyZoom(int mode, float factor, int x, int y)
{
    m_viewMoved = true;
    if (!m_laidOut || !m_viewer)
        return;
    m_viewer->SetZoom(mode, factor, x, y, 1);
    UpdateScrollBars();
    UpdateCurrentPage();
    BroadcastCurrentPage();
    Invalidate();
}

std::vector<double> CBrxEdt_PDFView::BuildZoomList() const
{
    std::vector<double> list(std::begin(ZoomStepTable), std::end(ZoomStepTable));
    if (!m_viewer)
        return list;
    for (int mode : {kViewerZoomFitPage, kViewerZoomFitWidth, kViewerZoomFitHeight, kViewerZoomFitVisible}) {
        const double fit = m_viewer->GetFitZoom(mode);
        auto at = std::find_if(list.begin(), list.end(), [&](double v) { return v > fit; });
        if (at != list.end())
            list.insert(at, fit);
    }
    return list;
}

void CBrxEdt_PDFView::StepZoom(int direction, int forceCustom)
{
    if (!m_viewer)
        return;
    const std::vector<double> list = BuildZoomList();
    const double current = m_viewer->GetZoom();
    double factor = 0;
    if (direction > 0) {
        if (!(list.back() > current + 1e-6))
            return;
        factor = *std::find_if(list.begin(), list.end(), [&](double v) { return v > current + 1e-6; });
    } else {
        if (!(list.front() < current - 1e-6))
            return;
        factor = *std::find_if(list.rbegin(), list.rend(), [&](double v) { return v < current - 1e-6; });
    }
    int mode = kViewerZoomCustom;
    if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitPage)))
        mode = kViewerZoomFitPage;
    else if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitWidth)))
        mode = kViewerZoomFitWidth;
    else if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitHeight)))
        mode = kViewerZoomFitHeight;
    else if (SameZoom(factor, m_viewer->GetFitZoom(kViewerZoomFitVisible)))
        mode = kViewerZoomFitVisible;
    else if (SameZoom(factor, 1.0))
        mode = kViewerZoomActualSize;
    SetZoomMode(forceCustom ? kViewerZoomCustom : mode, float(factor));
}

void CBrxEdt_PDFView::ZoomIn(int forceCustom) { StepZoom(1, forceCustom); }

void CBrxEdt_PDFView::ZoomOut(int forceCustom) { StepZoom(-1, forceCustom); }

void CBrxEdt_PDFView::SetPageLayout(int mode, int option)
{
    if (!m_viewer)
        return;
    m_viewer->SetPageLayout(mode, option);
    GotoPagePoint(std::max(m_currentPage, 0), 0, 0);
}

int CBrxEdt_PDFView::GetPageLayout(int* option) const
{
    if (!m_viewer) {
        if (option)
            *option = 0;
        return 0;
    }
    return m_viewer->GetPageLayout(option);
}

void CBrxEdt_PDFView::SetViewRotation(int rotation)
{
    m_rotation = ((rotation % 4) + 4) % 4;
    if (!m_viewer)
        return;
    m_viewer->SetViewRotation(m_rotation);
    GoToPage(std::max(m_currentPage, 0), 0);
}

// ---- scrolling ----

CRect CBrxEdt_PDFView::ViewClientRect() const
{
    CRect rc(0, 0, width(), height());
    if (m_vBar)
        rc.right -= m_vBar->sizeHint().width();
    if (m_hBar && m_hBar->isVisible())
        rc.bottom -= m_hBar->sizeHint().height();
    rc.right = std::max(rc.right, 0);
    rc.bottom = std::max(rc.bottom, 0);
    return rc;
}

void CBrxEdt_PDFView::LayoutScrollBars()
{
    const int vw = m_vBar->sizeHint().width();
    const int hh = m_hBar->sizeHint().height();
    const int barBottom = m_hBar->isVisible() ? height() - hh : height();
    m_vBar->setGeometry(width() - vw, 0, vw, std::max(barBottom, 0));
    m_hBar->setGeometry(0, height() - hh, std::max(width() - vw, 0), hh);
}

void CBrxEdt_PDFView::UpdateScrollBars()
{
    if (!m_viewer || m_inScrollUpdate)
        return;
    m_inScrollUpdate = true;
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    CRect client = ViewClientRect();

    // The horizontal bar takes room only when the document is wider than the view.
    const bool needH = client.Width() < docW;
    if (needH != m_hBar->isVisible()) {
        m_hBar->setVisible(needH);
        LayoutScrollBars();
        client = ViewClientRect();
        m_viewer->SetClientSize(std::max(client.Width(), 1), std::max(client.Height(), 1));
        m_viewer->GetDocExtent(&docW, &docH);
    }
    {
        const QSignalBlocker bh(m_hBar), bv(m_vBar);
        m_hBar->setEnabled(client.Width() < docW);
        m_hBar->setRange(0, std::max(docW - client.Width(), 0));
        m_hBar->setPageStep(client.Width() + 1);
        m_hBar->setValue(m_viewer->GetScrollX());
        m_vBar->setEnabled(client.Height() < docH);
        m_vBar->setRange(0, std::max(docH - client.Height(), 0));
        m_vBar->setPageStep(client.Height() + 1);
        m_vBar->setValue(m_viewer->GetScrollY());
    }
    const float zoom = m_viewer->GetZoom();
    m_lineStepX = std::max(int((client.Width() / 20) * zoom), 1);
    m_lineStepY = std::max(int((client.Height() / 20) * zoom), 1);
    m_hBar->setSingleStep(m_lineStepX);
    m_vBar->setSingleStep(m_lineStepY);
    m_viewer->Refresh();
    m_inScrollUpdate = false;
}

void CBrxEdt_PDFView::OnVScroll(UINT code, int pos)
{
    if (!m_viewer)
        return;
    const int before = m_viewer->GetScrollY();
    const CRect client = ViewClientRect();
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    switch (code) {
    case SB_LINEUP:
        m_viewer->ScrollBy(0, -m_lineStepY, 0);
        break;
    case SB_LINEDOWN:
        m_viewer->ScrollBy(0, m_lineStepY, 0);
        break;
    // The trough pages by a view height, as the horizontal bar pages by a view width.
    case SB_PAGEUP:
        m_viewer->ScrollBy(0, -client.Height(), 0);
        break;
    case SB_PAGEDOWN:
        m_viewer->ScrollBy(0, client.Height(), 0);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        m_viewer->SetScrollY(pos);
        break;
    case SB_TOP:
        m_viewer->SetScrollY(0);
        break;
    case SB_BOTTOM:
        m_viewer->SetScrollY(docH - client.Height());
        break;
    default:
        return;
    }
    if (m_viewer->GetScrollY() != before) {
        AfterPositionChange();
        update();
    }
}

void CBrxEdt_PDFView::OnHScroll(UINT code, int pos)
{
    if (!m_viewer)
        return;
    const int before = m_viewer->GetScrollX();
    const CRect client = ViewClientRect();
    int docW = 0, docH = 0;
    m_viewer->GetDocExtent(&docW, &docH);
    switch (code) {
    case SB_LINELEFT:
        m_viewer->ScrollBy(-m_lineStepX, 0, 0);
        break;
    case SB_LINERIGHT:
        m_viewer->ScrollBy(m_lineStepX, 0, 0);
        break;
    case SB_PAGELEFT:
        m_viewer->ScrollBy(-client.Width(), 0, 0);
        break;
    case SB_PAGERIGHT:
        m_viewer->ScrollBy(client.Width(), 0, 0);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        m_viewer->SetScrollX(pos);
        break;
    case SB_LEFT:
        m_viewer->SetScrollX(0);
        break;
    case SB_RIGHT:
        m_viewer->SetScrollX(docW - client.Width());
        break;
    default:
        return;
    }
    if (m_viewer->GetScrollX() != before)
        AfterPositionChange();
}

BOOL CBrxEdt_PDFView::OnMouseWheel(UINT flags, short delta, CPoint screenPt)
{
    if (!m_viewer)
        return FALSE;
    if (flags & MK_CONTROL) {
        CPoint pt = screenPt;
        ScreenToClient(&pt);
        const double current = m_viewer->GetZoom();
        const double next = delta > 0 ? current * 1.25 : current / 1.25;
        const double clamped = std::clamp(next, ZoomStepTable[0], ZoomStepTable[18]);
        if (!SameZoom(clamped, current))
            ApplyZoom(kViewerZoomCustom, float(clamped), pt.x, pt.y);
        return TRUE;
    }
    const int lines = -delta / 40; // three lines per notch
    if (lines == 0)
        return TRUE;
    const int before = m_viewer->GetScrollY();
    m_viewer->ScrollBy(0, lines * m_lineStepY, 0);
    if (m_viewer->GetScrollY() != before)
        AfterPositionChange();
    return TRUE;
}

// ---- rendering cycle ----

void CBrxEdt_PDFView::StartRenderTimers()
{
    SetTimer(kTimerRender, 0);
    SetTimer(kTimerSettle, kSettleDelayMs);
}

void CBrxEdt_PDFView::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kTimerRender:
        if (!m_viewer) {
            KillTimer(kTimerRender);
            break;
        }
        // The viewer only takes finished work from its threads here: nothing on this thread waits for a render.
        if (m_viewer->OnTimer()) {
            if (HasTimer(kTimerRender))
                SetTimer(kTimerRender, kRenderPollMs);
        } else {
            KillTimer(kTimerRender);
        }
        update();
        break;
    case kTimerSettle:
        if (m_viewMoved && m_viewer) {
            m_viewer->OnViewSettled();
            m_viewMoved = false;
        }
        KillTimer(kTimerSettle);
        break;
    default:
        break;
    }
}

void CBrxEdt_PDFView::OnPageLoaded(int index, int loaded)
{
    CBrxEdtPage* page = GetPage(index);
    if (!page)
        return;
    page->SetLoaded(loaded);
    auto at = std::lower_bound(m_loadedPages.begin(), m_loadedPages.end(), index);
    if (!loaded) {
        if (at != m_loadedPages.end() && *at == index)
            m_loadedPages.erase(at);
        return;
    }
    if (at == m_loadedPages.end() || *at != index)
        m_loadedPages.insert(at, index);
}

void CBrxEdt_PDFView::DrawPageOverlay(IPdfEngineBitmap* target, int index)
{
    if (!m_viewer || !target)
        return;
    CRect p;
    m_viewer->GetPageRect(index, &p, 0);
    const CRect c = ViewClientRect();
    EngineRef<IPdfEngineRasterDevice> device(PDSDK_CreateRasterDevice());
    if (!device || !device->Attach(target))
        return;
    auto fx = [](int v) { return float(v); };
    device->DrawLine(fx(std::max(p.left, c.left)), fx(p.top), fx(std::min(p.right, c.right)), fx(p.top),
                     kPageFrameColour, 0, 0);
    device->DrawLine(fx(p.left), fx(std::max(p.top, c.top)), fx(p.left), fx(std::min(p.bottom, c.bottom)),
                     kPageFrameColour, 0, 0);
    device->DrawLine(fx(std::max(p.left, c.left)), fx(p.bottom), fx(std::min(p.right, c.right)), fx(p.bottom),
                     kPageFrameColour, 2, 45);
    device->DrawLine(fx(p.right), fx(std::max(p.top, c.top)), fx(p.right), fx(std::min(p.bottom, c.bottom)),
                     kPageFrameColour, 0, 0);
}

void CBrxEdt_PDFView::OnViewerLayoutChanged(bool paintNow)
{
    UpdateScrollBars();
    if (paintNow)
        repaint();
    else
        update();
}

// ---- painting ----

void CBrxEdt_PDFView::OnPaint()
{
    QPainter painter(this);
    const CRect client = ViewClientRect();
    painter.fillRect(rect(), QColor(0xE6, 0xE6, 0xE6));
    if (!m_doc || client.IsRectEmpty() || !m_laidOut || !m_viewer)
        return;
    IPdfEngineBitmap* surface = m_viewer->GetSurface(1);
    if (!surface)
        return;
    const CRect clip = m_paintRect.IsRectEmpty() ? client : m_paintRect;

    // One off-screen picture of the view with every overlay, copied once.
    CMemoryDC memory(client.Width(), client.Height());
    if (memory.GetImage().isNull())
        return;
    memory.SetClipRect(clip);
    {
        EngineRef<IPdfEngineWindowsDevice> device(PDSDK_CreateWindowsDevice());
        if (device && device->Attach(&memory, 0, 0, 2))
            device->DrawBitmap(surface, 0, 0, 0);
    }
    QPainter* mp = memory.GetPainter();
    DrawTextSelection(mp);
    docapp::DrawCurrentTool(m_currentPage >= 0 ? GetPage(m_currentPage) : nullptr, &memory);
    for (int index : m_loadedPages) {
        CBrxEdtPage* page = GetPage(index);
        if (page && !page->GetHighlightRect().IsEmpty())
            mp->fillRect(page->PageToDevice(page->GetHighlightRect()).ToQt(), QColor(0, 100, 150, 79));
    }
    if (!m_feedbackRect.IsRectEmpty()) {
        mp->setPen(QPen(QColor(0, 0, 0xFF), m_feedbackWidth));
        mp->setBrush(QColor(0, 0, 0xFF, 0x5A));
        mp->drawRect(m_feedbackRect.ToQt());
    }
    memory.End();
    painter.setClipRect(clip.ToQt());
    painter.drawImage(0, 0, memory.GetImage());
}

void CBrxEdt_PDFView::DrawTextSelection(QPainter* painter)
{
    for (int index : m_loadedPages) {
        CBrxEdtPage* page = GetPage(index);
        int start = -1, end = -1;
        if (!page)
            continue;
        page->GetTextSelection(&start, &end);
        if (start < 0 || end < 0)
            continue;
        QRegion previous, current;
        if (!page->GetSelectionRegions(&previous, &current))
            continue;
        for (const QRect& r : current)
            painter->fillRect(r, QColor(0, 100, 150, 79));
    }
}

void CBrxEdt_PDFView::InvalidateRegion(const QRegion& region) { update(region); }

void CBrxEdt_PDFView::ClearHighlights()
{
    for (auto& page : m_pages)
        if (page)
            page->SetHighlightRect(PdfRectF{});
    Invalidate();
}

void CBrxEdt_PDFView::SetDragFeedback(const CRect& rect, int width, COLORREF colour)
{
    m_feedbackRect = rect;
    m_feedbackWidth = width;
    m_feedbackColour = colour;
    Invalidate();
}

// ---- size and document changes ----

void CBrxEdt_PDFView::OnSize(UINT, int cx, int cy)
{
    LayoutScrollBars();
    if (cx <= 0 || cy <= 0)
        return;
    if (m_viewer) {
        const CRect client = ViewClientRect();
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
    const float zoom = m_viewer->GetZoom();
    const int mode = m_viewer->GetZoomMode();
    const int sx = m_viewer->GetScrollX();
    const int sy = m_viewer->GetScrollY();
    int option = 0;
    const int layout = m_viewer->GetPageLayout(&option);
    RebuildPages();
    DestroyViewer();
    CreateViewer(zoom);
    if (!m_viewer)
        return;
    m_viewer->SetPageLayout(layout, option);
    GoToPage(std::min(std::max(m_currentPage, 0), std::max(GetPageCount() - 1, 0)), 0);
    m_viewer->SetZoom(mode, zoom, -1, -1, 1);
    m_viewer->SetScrollX(sx);
    m_viewer->SetScrollY(sy);
    UpdateScrollBars();
    Invalidate();
}

void CBrxEdt_PDFView::OnPagesChanged(int currentPage)
{
    // Page objects refer to page indices: rebuild them and let the viewer read the pages again.
    RebuildPages();
    m_loadedPages.clear();
    m_currentPage = std::clamp(currentPage, 0, std::max(GetPageCount() - 1, 0));
    if (!m_viewer)
        return;
    m_viewer->ResetPages();
    ApplyLayoutRule();
    m_viewer->GotoPage(m_currentPage, 1);
    UpdateScrollBars();
    BroadcastCurrentPage();
    Invalidate();
}
