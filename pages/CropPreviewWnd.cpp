/*
 * Shows a page with a crop box to drag and converts between margins in points and window pixels.
 * LayoutPageRect fits the page into the window and sets m_pageRect and m_toPixels; UpdateCropBox
 * maps the margins through them to the pixel box m_crop. A drag changes only m_crop, and the
 * button's release maps it back to margins and calls the handler. The page image is kept until the
 * next layout, so painting during a drag does not render the page again.
 */
#include "pages/CropPreviewWnd.h"

#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "engine/PdfRender.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kPadding = 8;    // pixels between the window's edge and the page
constexpr int kHandleHalf = 4; // handles are 8 x 8 pixels
constexpr int kMinBox = 2;     // the box never shrinks below this many pixels
// The zone after the eight handles, 0 to 7; it is also the last index of the cursor table.
constexpr int kWholeBox = 8;
constexpr int kRepaintLaterMs = 50; // a page held by a worker is asked for again this much later

// A margin from a pixel box: never negative, and a rounding crumb is none.
float Margin(float points) { return points < 0.01f ? 0.f : points; }

// Page points to pixels for a page shown turned by `rotation` quarter turns clockwise at scale s,
// its turned media box's top-left at the origin.
QTransform PageTransform(const PdfRectF& m, int rotation, double s)
{
    // PDF points grow upwards and pixels downwards, so the unturned case flips y: at scale 0.5 a
    // 612 x 792 page maps (0, 792) to (0, 0) and (612, 0) to (306, 396). The offsets bring the
    // corner that ends up top-left to the origin: bottom-left for one turn, bottom-right for two,
    // top-right for three. They include x1 and y1 because a media box need not start at zero.
    const double x1 = m.left, y1 = m.bottom, w = m.Width(), h = m.Height();
    switch (rotation) {
    case 1:
        return QTransform(0, s, s, 0, -s * y1, -s * x1);
    case 2:
        return QTransform(-s, 0, 0, s, s * (w + x1), -s * y1);
    case 3:
        return QTransform(0, -s, -s, 0, s * (h + y1), s * (w + x1));
    default:
        return QTransform(s, 0, 0, -s, -s * x1, s * (y1 + h));
    }
}

} // namespace

CCropPreviewWnd::CCropPreviewWnd(CWnd* parent) : CWnd(parent)
{
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over the handles.
    setMouseTracking(true);
    // OnPaint fills the whole window itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CCropPreviewWnd::~CCropPreviewWnd() = default;

void CCropPreviewWnd::SetPage(IPdfEnginePage* page)
{
    // The reference is added before m_page takes the pointer, so setting the page already held
    // does not release it too early.
    if (page)
        page->AddRef();
    m_page.reset(page);
    m_media = page ? page->GetMediaBox() : PdfRectF{};
    // Brings the quarter turns into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
    m_rotation = page ? ((page->GetRotation() % 4) + 4) % 4 : 0;
    LayoutPageRect(width(), height());
}

void CCropPreviewWnd::OnSize(UINT, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        LayoutPageRect(cx, cy);
}

void CCropPreviewWnd::LayoutPageRect(int cx, int cy)
{
    // The image was rendered for the old size, so it is dropped here and made again by the next
    // paint.
    m_bitmap = QImage();
    m_pageRect = CRect();
    const CRect area(kPadding, kPadding, cx - kPadding, cy - kPadding);
    double w = m_media.Width(), h = m_media.Height();
    // An odd number of quarter turns shows the page lying on its side.
    if (m_rotation % 2)
        std::swap(w, h);
    // Written as !(w > 0) so that NaN is caught as well. The empty m_pageRect left behind tells
    // painting and UpdateCropBox that there is no page to show.
    if (!m_page || area.IsRectEmpty() || !(w > 0) || !(h > 0)) {
        UpdateCropBox();
        return;
    }
    double s;
    int left = area.left, top = area.top;
    // The tighter direction sets the scale and the other one is centred. A 300 x 400 window leaves
    // 284 x 384; for a 612 x 792 page 1.29 < 1.35, so s = 284 / 612, the page is 367.5 high and
    // top is 8 + 8 = 16.
    if (h / w < double(area.Height()) / area.Width()) {
        s = area.Width() / w;
        top = area.top + RoundToInt((area.Height() - h * s) / 2);
    } else {
        s = area.Height() / h;
        left = area.left + RoundToInt((area.Width() - w * s) / 2);
    }
    m_pageRect = CRect(left, top, left + int(w * s), top + int(h * s));
    // Qt applies the left factor first: scale and turn, then the move to the page's place in the
    // window.
    m_toPixels = PageTransform(m_media, m_rotation, s) * QTransform::fromTranslate(left, top);
    UpdateCropBox();
}

// Leaves the handler alone, so the dialog can set margins without getting them back.
void CCropPreviewWnd::SetMargins(float top, float bottom, float left, float right)
{
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    UpdateCropBox();
}

void CCropPreviewWnd::UpdateCropBox()
{
    if (m_pageRect.IsRectEmpty()) {
        m_crop = CRect();
        Invalidate();
        return;
    }
    // The margins belong to the unturned page, and the mapping carries them to the side where they
    // are seen: with one quarter turn the left margin appears at the top.
    const QRectF points(QPointF(m_media.left + m_left, m_media.bottom + m_bottom),
                        QPointF(m_media.right - m_right, m_media.top - m_top));
    const QRectF px = m_toPixels.mapRect(points.normalized());
    CRect box(RoundToInt(px.left()), RoundToInt(px.top()), RoundToInt(px.right()), RoundToInt(px.bottom()));
    // The normalised rectangles keep left below right and top below bottom even when opposite
    // margins overlap.
    box.NormalizeRect();
    m_crop = box;
    Invalidate();
}

// The order runs clockwise from the top-left corner. DragTo and the cursor table rely on these
// numbers.
void CCropPreviewWnd::GetCropHandleRects(CRect rects[8]) const
{
    const CRect& b = m_crop;
    const int mx = b.left + b.Width() / 2, my = b.top + b.Height() / 2;
    const CPoint points[8] = {{b.left, b.top},     {mx, b.top},    {b.right, b.top},   {b.right, my},
                              {b.right, b.bottom}, {mx, b.bottom}, {b.left, b.bottom}, {b.left, my}};
    for (int i = 0; i < 8; ++i)
        rects[i] = CRect(points[i].x - kHandleHalf, points[i].y - kHandleHalf, points[i].x + kHandleHalf,
                         points[i].y + kHandleHalf);
}

void CCropPreviewWnd::DrawPageBitmap()
{
    // Asked by the paint, which waits for no worker: while one holds the document (a page being
    // recorded) the page shows blank and is painted again shortly.
    const DocumentHeldIfFree held(m_page->GetDocument());
    if (!held) {
        // With this window as context, Qt drops the call if the window is destroyed first.
        QTimer::singleShot(kRepaintLaterMs, this, [this] { update(); });
        return;
    }
    // m_toPixels counts from the window's corner and the image from the page's, so the page's
    // offset is taken off again.
    const QTransform t = m_toPixels * QTransform::fromTranslate(-m_pageRect.left, -m_pageRect.top);
    const EngineRef<IPdfEngineMatrix> matrix(
        PDSDK_NewMatrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())));
    m_bitmap = PdfRenderPageToImage(m_page.get(), matrix.get(), QRect(0, 0, m_pageRect.Width(), m_pageRect.Height()),
                                    kPdfRenderWithAnnots);
}

void CCropPreviewWnd::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), palette().color(QPalette::Window));
    if (m_pageRect.IsRectEmpty())
        return;
    if (m_bitmap.isNull() && m_page)
        DrawPageBitmap();
    const QRect page(m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height());
    // No image yet, as when the document is held by a worker: a white page stands in, and the crop
    // box can still be used.
    if (m_bitmap.isNull())
        g.fillRect(page, Qt::white);
    else
        g.drawImage(page.topLeft(), m_bitmap);
    g.setPen(QColor(160, 160, 160));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, hence the -1.
    g.drawRect(page.adjusted(0, 0, -1, -1));

    // Shade what the crop takes away, then the box and its handles.
    const QRect box(m_crop.left, m_crop.top, m_crop.Width(), m_crop.Height());
    QRegion outside = QRegion(page).subtracted(QRegion(box));
    for (const QRect& r : outside)
        g.fillRect(r, QColor(0, 0, 0, 90));
    g.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
    g.setBrush(Qt::NoBrush);
    g.drawRect(box.adjusted(0, 0, -1, -1));
    CRect handles[8];
    GetCropHandleRects(handles);
    g.setPen(QColor(0, 120, 215));
    for (const CRect& h : handles)
        g.fillRect(QRect(h.left, h.top, h.Width(), h.Height()), QColor(0, 120, 215));
}

int CCropPreviewWnd::HitZone(CPoint pt) const
{
    // Returns the handle's number, kWholeBox inside the box, or -1. Handles come first because
    // they overlap the box; where two handles overlap, the lower number wins.
    if (m_crop.IsRectEmpty())
        return -1;
    CRect handles[8];
    GetCropHandleRects(handles);
    for (int i = 0; i < 8; ++i)
        if (handles[i].PtInRect(pt))
            return i;
    return m_crop.PtInRect(pt) ? kWholeBox : -1;
}

void CCropPreviewWnd::SetZoneCursor(int zone)
{
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeAllCursor};
    if (zone >= 0 && zone <= kWholeBox)
        setCursor(shapes[zone]);
    else
        unsetCursor();
}

void CCropPreviewWnd::OnLButtonDown(UINT, CPoint pt)
{
    m_zone = HitZone(pt);
    if (m_zone < 0)
        return;
    m_dragging = true;
    // DragTo works from this point and box at every move, so clamped or rounded steps do not add
    // up.
    m_press = pt;
    m_pressCrop = m_crop;
    // Keeps the moves and the release coming when the pointer leaves the window.
    SetCapture();
}

void CCropPreviewWnd::OnMouseMove(UINT, CPoint pt)
{
    if (m_dragging)
        DragTo(pt);
    else
        SetZoneCursor(HitZone(pt));
}

void CCropPreviewWnd::OnLButtonUp(UINT, CPoint pt)
{
    if (!m_dragging)
        return;
    // Applies the release position too, in case no move came before it. The margins are reported
    // once per drag, and even after a click without movement.
    DragTo(pt);
    m_dragging = false;
    m_zone = -1;
    ReleaseCapture();
    ReportMargins();
}

void CCropPreviewWnd::DragTo(CPoint pt)
{
    const int dx = pt.x - m_press.x, dy = pt.y - m_press.y;
    const CRect& p = m_pageRect;
    CRect b = m_pressCrop;
    if (m_zone == kWholeBox) {
        // The whole box stops at the page's edges and keeps its size: with the box's left at 50
        // and the page's at 8, a dx of -100 becomes -42.
        const int mx = std::clamp(dx, p.left - b.left, p.right - b.right);
        const int my = std::clamp(dy, p.top - b.top, p.bottom - b.bottom);
        b.OffsetRect(mx, my);
    } else {
        // A corner handle appears in two of these tests and moves both its edges; a side handle
        // moves one.
        const bool leftEdge = m_zone == 0 || m_zone == 6 || m_zone == 7;
        const bool rightEdge = m_zone == 2 || m_zone == 3 || m_zone == 4;
        const bool topEdge = m_zone == 0 || m_zone == 1 || m_zone == 2;
        const bool bottomEdge = m_zone == 4 || m_zone == 5 || m_zone == 6;
        // Each edge stays on the page and at least kMinBox from the opposite edge: with right at
        // 100, left stops at 98.
        if (leftEdge)
            b.left = std::clamp(b.left + dx, p.left, b.right - kMinBox);
        if (rightEdge)
            b.right = std::clamp(b.right + dx, b.left + kMinBox, p.right);
        if (topEdge)
            b.top = std::clamp(b.top + dy, p.top, b.bottom - kMinBox);
        if (bottomEdge)
            b.bottom = std::clamp(b.bottom + dy, b.top + kMinBox, p.bottom);
    }
    m_crop = b;
    Invalidate();
}

void CCropPreviewWnd::ReportMargins()
{
    bool invertible = false;
    const QTransform toPoints = m_toPixels.inverted(&invertible);
    if (!invertible)
        return;
    // An edge lying on the page's edge means no margin there, whatever the layout's rounding.
    const QRectF exact = m_toPixels.mapRect(
        QRectF(QPointF(m_media.left, m_media.bottom), QPointF(m_media.right, m_media.top)).normalized());
    QRectF px(m_crop.left, m_crop.top, m_crop.Width(), m_crop.Height());
    if (m_crop.left <= m_pageRect.left)
        px.setLeft(exact.left());
    if (m_crop.top <= m_pageRect.top)
        px.setTop(exact.top());
    if (m_crop.right >= m_pageRect.right)
        px.setRight(exact.right());
    // The layout cuts sizes to whole pixels: a page 367.53 high gets a rectangle of 367. Mapped
    // back, the missing 0.53 pixel at scale 0.464 would show as a bottom margin of about 1.1
    // points, so the exact edge is used.
    if (m_crop.bottom >= m_pageRect.bottom)
        px.setBottom(exact.bottom());
    const QRectF pts = toPoints.mapRect(px).normalized();
    const float left = Margin(float(pts.left() - m_media.left));
    const float right = Margin(float(m_media.right - pts.right()));
    // In page points y grows upwards, so the smaller y, which QRectF calls top, is the page's
    // bottom edge.
    const float bottom = Margin(float(pts.top() - m_media.bottom));
    const float top = Margin(float(m_media.top - pts.bottom()));
    // Stored before the handler runs, so a later resize places the box by the dragged margins.
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    if (m_onMargins)
        m_onMargins(top, bottom, left, right);
}

#include "moc_CropPreviewWnd.cpp"
