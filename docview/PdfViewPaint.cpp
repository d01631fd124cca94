#include "docview/PdfView.h"

#include "app/Language.h"
#include "document/DocAppLink.h"
#include "document/VorelPDFDoc.h"
#include "docview/SolidFill.h"
#include "docview/ViewAppLink.h"
#include "engine/PdfBitmap.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t kPageFrameColour = 0x64CED6E1;
constexpr int kSettleDelayMs = 500;
// Between render portions while the workers are busy; the first portion runs at once.
constexpr int kRenderPollMs = 15;

// Client pixels to device pixels, rounded outwards.
QRect DeviceRect(const QRect& client, double dpr)
{
    return QRect(
        QPoint(int(std::floor(client.left() * dpr)), int(std::floor(client.top() * dpr))),
        QPoint(int(std::ceil((client.right() + 1) * dpr)) - 1, int(std::ceil((client.bottom() + 1) * dpr)) - 1));
}

// Blends a translucent colour (0xAARRGGBB) over a rectangle of pixels of a 32-bit picture. The
// frame lines are drawn here, not with QPainter: its raster engine hands a tall thin fill to a
// thread pool and waits for it, and that wait stalls scrolling on a busy machine.
void BlendPixels(QImage& image, const QRect& rect, std::uint32_t argb)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty() || image.depth() != 32)
        return;
    const QRgb source = qPremultiply(QRgb(argb));
    const std::uint32_t keep = 255 - qAlpha(source);
    auto mix = [&](std::uint32_t s, std::uint32_t d) { return s + (d * keep + 127) / 255; };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb d = px[x];
            px[x] = qRgba(int(mix(qRed(source), qRed(d))), int(mix(qGreen(source), qGreen(d))),
                          int(mix(qBlue(source), qBlue(d))), int(mix(qAlpha(source), qAlpha(d))));
        }
    }
}

// The four one-pixel lines around a page, cut to the client area (client pixels).
std::array<QRect, 4> FrameLines(const CRect& p, const CRect& c)
{
    const int left = std::max(p.left, c.left), right = std::min(p.right, c.right);
    const int top = std::max(p.top, c.top), bottom = std::min(p.bottom, c.bottom);
    return {QRect(QPoint(left, p.top), QPoint(right, p.top)), QRect(QPoint(p.left, top), QPoint(p.left, bottom)),
            QRect(QPoint(left, p.bottom), QPoint(right, p.bottom)),
            QRect(QPoint(p.right, top), QPoint(p.right, bottom))};
}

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
        // Only what changed is painted again: a tile that arrives repaints its own square, not the
        // whole view and the page bar floating over it.
        {
            CRect changed;
            if (m_viewer->TakeChangedRect(&changed))
                update(changed.ToQt());
        }
        break;
    case kTimerAnnots:
        KillTimer(kTimerAnnots);
        update(std::exchange(m_annotsOwed, QRegion()));
        break;
    case kTimerSettle:
        if (m_viewer && (m_viewMoved || IsRenderComplete())) {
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
    CBrxEdtViewPage* page = GetPage(index);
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
    QImage& image = target->Image();
    for (const QRect& line : FrameLines(p, ViewClientRect()))
        BlendPixels(image, DeviceRect(line, image.devicePixelRatio()), kPageFrameColour);
    if (m_viewer->IsPageUnreadable(index)) {
        QPainter painter(&image);
        DrawUnreadableNotice(painter, p);
    }
}

void CBrxEdt_PDFView::DrawPageFrames(QImage& image, QPoint at, double dpr, const QRegion& allowed) const
{
    const CRect client = ViewClientRect();
    for (int index : m_loadedPages) {
        CRect p;
        if (!m_viewer->GetPageRect(index, &p, 0))
            continue;
        for (const QRect& line : FrameLines(p, client))
            for (const QRect& r : allowed.intersected(DeviceRect(line, dpr).translated(at)))
                BlendPixels(image, r, kPageFrameColour);
    }
}

void CBrxEdt_PDFView::DrawUnreadableNotice(QPainter& painter, const CRect& page)
{
    CRect shown = page;
    shown.IntersectRect(shown, ViewClientRect());
    if (shown.IsRectEmpty())
        return;
    // Words on the white page rather than a page that looks empty; once per page the document
    // asks whether its file changed under it (the usual cause).
    painter.save();
    painter.setClipRect(shown.ToQt(), Qt::IntersectClip);
    QFont font = painter.font();
    font.setPointSizeF(std::clamp(page.Width() / 40.0, 7.0, 14.0));
    painter.setFont(font);
    painter.setPen(QColor(96, 96, 96));
    painter.drawText(page.ToQt().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     LoadLangString(IDS_PAGE_UNREADABLE));
    painter.restore();
    if (!m_unreadableNoticed && m_doc) {
        m_unreadableNoticed = true;
        QPointer<CBrxEdt_PDFView> view = this;
        QTimer::singleShot(0, this, [view] {
            if (view && view->m_doc)
                view->m_doc->CheckFileAfterUnreadablePage();
        });
    }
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

bool CBrxEdt_PDFView::PaintPages(QPainter& painter, const QRegion& area)
{
    // The viewer's density: its pictures are made for the application's screens.
    const double dpr = std::clamp(qGuiApp->devicePixelRatio(), 1.0, 8.0);
    QRegion deviceArea;
    for (const QRect& r : area)
        deviceArea += DeviceRect(r, dpr);
    QPoint at;
    if (QImage* window = WindowBuffer(painter, dpr, &at)) {
        // Straight into the window's buffer, no picture in between, and only inside what this
        // paint may change (children and other windows keep their pixels).
        QRegion allowed = deviceArea.translated(at);
        const QRegion system = painter.paintEngine()->systemClip();
        if (!system.isEmpty())
            allowed &= system;
        if (!m_viewer->DrawView(*window, at, allowed.translated(-at)))
            return false;
        DrawPageFrames(*window, at, dpr, allowed);
    } else {
        // Another kind of paint device: drawn into a picture first, copied one rectangle at a
        // time (an image drawn through a complex clip is blended span by span on a thread pool).
        const QRect bounds = deviceArea.boundingRect();
        QImage picture(bounds.size(), QImage::Format_RGB32);
        if (picture.isNull() || !m_viewer->DrawView(picture, -bounds.topLeft(), deviceArea))
            return false;
        DrawPageFrames(picture, -bounds.topLeft(), dpr, deviceArea.translated(-bounds.topLeft()));
        picture.setDevicePixelRatio(dpr);
        for (const QRect& r : area) {
            painter.setClipRect(r);
            painter.drawImage(QPointF(bounds.left() / dpr, bounds.top() / dpr), picture);
        }
        painter.setClipping(false);
    }
    for (int index : m_loadedPages) {
        CRect p;
        if (m_viewer->IsPageUnreadable(index) && m_viewer->GetPageRect(index, &p, 0)) {
            painter.setClipRegion(area);
            DrawUnreadableNotice(painter, p);
            painter.setClipping(false);
        }
    }
    return true;
}

void CBrxEdt_PDFView::OnPaint()
{
    QPainter painter(this);
    const CRect client = ViewClientRect();
    CRect clip;
    if (!m_doc || client.IsRectEmpty() || !m_laidOut || !m_viewer ||
        !clip.IntersectRect(m_paintRect.IsRectEmpty() ? client : m_paintRect, client) ||
        !PaintPages(painter, visibleRegion().intersected(clip.ToQt()))) {
        painter.fillRect(rect(), QColor(0xE6, 0xE6, 0xE6));
        return;
    }
    painter.setClipRect(clip.ToQt());
    CDC dc(&painter);
    // The viewer renders page contents only; annotations are drawn over them here.
    for (int index : m_loadedPages) {
        if (CBrxEdtViewPage* page = GetPage(index))
            page->DrawAnnots(&dc, clip);
    }
    DrawTextSelection(&painter);
    docapp::DrawCurrentTool(m_currentPage >= 0 ? GetPage(m_currentPage) : nullptr, &dc);
    for (int index : m_loadedPages) {
        CBrxEdtViewPage* page = GetPage(index);
        if (page && !page->GetHighlightRect().IsEmpty())
            painter.fillRect(page->PageToDevice(page->GetHighlightRect()).ToQt(), QColor(0, 100, 150, 79));
    }
    if (!m_feedbackRect.IsRectEmpty()) {
        painter.setPen(QPen(QColor(0, 0, 0xFF), m_feedbackWidth));
        painter.setBrush(QColor(0, 0, 0xFF, 0x5A));
        painter.drawRect(m_feedbackRect.ToQt());
    }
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
        if (!page->GetSelectionRegions(&previous, &current)) {
            // Its text was not at hand without waiting for a worker: painted again shortly.
            CRect area;
            page->GetDeviceRect(&area, 0);
            RepaintAnnotsLater(area);
            continue;
        }
        for (const QRect& r : current)
            painter->fillRect(r, QColor(0, 100, 150, 79));
    }
}

void CBrxEdt_PDFView::InvalidateRegion(const QRegion& region) { update(region); }

void CBrxEdt_PDFView::RepaintAnnotsLater(const CRect& area)
{
    m_annotsOwed += area.ToQt();
    if (!HasTimer(kTimerAnnots))
        SetTimer(kTimerAnnots, kRenderPollMs);
}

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
