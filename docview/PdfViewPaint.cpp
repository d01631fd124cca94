#include "docview/PdfView.h"

#include "docview/DocAppLink.h"
#include "docview/VorelPDFDoc.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfDevices.h"
#include "platform/DC.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr std::uint32_t kPageFrameColour = 0x64CED6E1;
constexpr int kSettleDelayMs = 500;
// Between render portions while the workers are busy; the first portion runs at once.
constexpr int kRenderPollMs = 15;

} // namespace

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
    if (!m_doc || client.IsRectEmpty() || !m_laidOut || !m_viewer) {
        painter.fillRect(rect(), QColor(0xE6, 0xE6, 0xE6));
        return;
    }
    IPdfEngineBitmap* surface = m_viewer->GetSurface(1);
    if (!surface) {
        painter.fillRect(rect(), QColor(0xE6, 0xE6, 0xE6));
        return;
    }
    CRect clip;
    if (!clip.IntersectRect(m_paintRect.IsRectEmpty() ? client : m_paintRect, client))
        return;

    // One off-screen picture of the view with every overlay, copied once. The picture is kept between paints:
    // scrolling repaints many times a second and need not allocate a client-sized image each time.
    const QSize size(client.Width(), client.Height());
    if (m_backBuffer.size() != size)
        m_backBuffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (m_backBuffer.isNull())
        return;
    {
        QPainter mp(&m_backBuffer);
        mp.setClipRect(clip.ToQt());
        CDC memory(&mp);
        {
            EngineRef<IPdfEngineWindowsDevice> device(PDSDK_CreateWindowsDevice());
            if (device && device->Attach(&memory, 0, 0, 2))
                device->DrawBitmap(surface, 0, 0, 0);
        }
        DrawTextSelection(&mp);
        docapp::DrawCurrentTool(m_currentPage >= 0 ? GetPage(m_currentPage) : nullptr, &memory);
        for (int index : m_loadedPages) {
            CBrxEdtPage* page = GetPage(index);
            if (page && !page->GetHighlightRect().IsEmpty())
                mp.fillRect(page->PageToDevice(page->GetHighlightRect()).ToQt(), QColor(0, 100, 150, 79));
        }
        if (!m_feedbackRect.IsRectEmpty()) {
            mp.setPen(QPen(QColor(0, 0, 0xFF), m_feedbackWidth));
            mp.setBrush(QColor(0, 0, 0xFF, 0x5A));
            mp.drawRect(m_feedbackRect.ToQt());
        }
    }
    painter.setClipRect(clip.ToQt());
    painter.drawImage(0, 0, m_backBuffer);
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
