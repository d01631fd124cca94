/*
 * Shows one page with the designer's mark, drawn on a worker thread so that the dialog stays
 * responsive. Render takes a copy of the page on the window's thread, starts a worker on that
 * copy, and the finished picture comes back through a queued call to Drawn. At most one drawing is
 * current: a new Render stops and joins the previous worker first. Margin guides are painted over
 * the finished picture, so moving them needs only a repaint.
 */
#include "pagedesign/DynamicPreviewWnd.h"

#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"

#include <QPainter>
#include <atomic>
#include <thread>

// Kept on the heap, so the worker's pointer stays valid when ownership moves into m_drawing. The
// worker must be joined before this is destroyed: it uses `copy` and `stop`, and destroying a
// joinable std::thread ends the program.
struct CDynamicPreviewWnd::Drawing {
    std::unique_ptr<IPdfPreviewCopy> copy;
    std::atomic<int> stop{0};
    std::thread worker;
};

CDynamicPreviewWnd::CDynamicPreviewWnd(IPdfEnginePageDesigner* designer, int kind, QWidget* parent)
    : CWnd(parent), m_designer(designer), m_kind(kind)
{
}

// The worker uses this window to deliver its picture, so it has to end before the window does.
CDynamicPreviewWnd::~CDynamicPreviewWnd() { StopDrawing(); }

void CDynamicPreviewWnd::StopDrawing()
{
    if (!m_drawing)
        return;
    // The flag is set before the join, so that Draw can give up early. The calling thread waits
    // here until the worker returns.
    m_drawing->stop = 1;
    if (m_drawing->worker.joinable())
        m_drawing->worker.join();
    m_drawing.reset();
}

void CDynamicPreviewWnd::Drawn(unsigned id, const QImage& picture)
{
    // A picture queued by an earlier drawing can still arrive after a new one has started. Its id
    // then differs from m_drawings and it is dropped.
    if (!m_drawing || id != m_drawings)
        return;
    StopDrawing(); // the worker has drawn: it ends at once
    m_picture = picture;
    Invalidate();
}

void CDynamicPreviewWnd::SetPage(int index)
{
    if (index == m_nPage)
        return;
    m_nPage = std::max(0, index);
    // A page change shows the page without the mark until Refresh is called with restamp set.
    m_bApplied = 0;
    m_stamped = false;
    Render();
}

int CDynamicPreviewWnd::IsPageInRange() const
{
    if (!m_designer || m_nPage < 0)
        return 0;
    int start = -1, end = -1, odd = 1, even = 1;
    m_designer->GetPageRange(m_kind, &start, &end, &odd, &even);
    // A bound of -1 leaves that side open; both bounds are 0-based and belong to the range.
    if ((start >= 0 && m_nPage < start) || (end >= 0 && m_nPage > end))
        return 0;
    // Index 0 is page 1, so even indexes are odd page numbers. Equal flags filter nothing; with
    // only `odd` set, index 1 (page 2) is out.
    const bool oddNumber = (m_nPage % 2) == 0;
    if (odd != even && (odd ? !oddNumber : oddNumber))
        return 0;
    return 1;
}

void CDynamicPreviewWnd::Refresh(int restamp)
{
    if (restamp && m_nPage >= 0) {
        // A page outside the range shows no mark: it will not get one.
        m_stamped = IsPageInRange() && m_designer && m_designer->HasContent(m_kind);
        m_bApplied = m_stamped ? 1 : 0;
        Render();
    }
    Invalidate();
}

void CDynamicPreviewWnd::SetHeaderMarginBox(float left, float right, float top)
{
    m_headerLeft = left;
    m_headerRight = right;
    m_headerTop = top;
    m_hasHeaderBox = true;
    Invalidate();
}

void CDynamicPreviewWnd::SetFooterMarginBox(float left, float right, float bottom)
{
    m_footerLeft = left;
    m_footerRight = right;
    m_footerBottom = bottom;
    m_hasFooterBox = true;
    Invalidate();
}

void CDynamicPreviewWnd::Render()
{
    StopDrawing();
    // Nothing can be drawn at this size or without a designer, so the old picture and page size
    // are dropped and no worker starts.
    if (!m_designer || m_nPage < 0 || width() <= 2 || height() <= 2) {
        m_picture = QImage();
        m_visible = PdfRectF{};
        return;
    }
    const qreal ratio = devicePixelRatioF();
    auto drawing = std::make_unique<Drawing>();
    {
        // Copied as a setting changes, not in a paint: the pages being recorded give the document
        // back for the copy rather than keep the dialog waiting for the rest of theirs.
        const RecordingsCalledOff calledOff(m_designer->GetDocument());
        m_visible = m_designer->GetVisiblePageSize(m_nPage);
        // The last argument is 0 for a page without the mark, 2 when stamped with m_replaces set,
        // and 1 when stamped without it.
        drawing->copy = m_designer->CopyForPreview(m_nPage, m_kind, !m_stamped ? 0 : m_replaces ? 2 : 1);
    }
    if (!drawing->copy) {
        m_picture = QImage();
        Invalidate();
        return;
    }
    // Called after m_visible is set, because an override may limit the size by the page's own, as
    // the Bates preview does.
    const QSize bounds = PictureBounds();
    // Bounds are in logical pixels and the drawing in device pixels: at a ratio of 1.5, 400
    // becomes 600. The ratio set on the picture undoes this when it is painted.
    const int w = int(bounds.width() * ratio), h = int(bounds.height() * ratio);
    const unsigned id = ++m_drawings;
    Drawing* d = drawing.get();
    d->worker = std::thread([this, d, id, w, h, ratio] {
        QImage picture = d->copy->Draw(w, h, &d->stop);
        // A stopped drawing may be incomplete, so it is not delivered.
        if (d->stop.load())
            return;
        picture.setDevicePixelRatio(ratio);
        // Queued, so Drawn runs on the window's thread and the worker never touches the window's
        // fields.
        QMetaObject::invokeMethod(
            this, [this, id, picture] { Drawn(id, picture); }, Qt::QueuedConnection);
    });
    // The worker may finish before this line, but its queued call cannot run until this thread is
    // back in the event loop, so Drawn finds m_drawing set.
    m_drawing = std::move(drawing);
}

void CDynamicPreviewWnd::OnSize(UINT, int, int) { Render(); }

QRectF CDynamicPreviewWnd::PicturePlace() const
{
    const QSizeF size = m_picture.deviceIndependentSize();
    // The offsets are cut to whole pixels so the picture is not blurred: a picture 301 wide in a
    // window of 500 starts at 99, not 99.5.
    return QRectF(int((width() - size.width()) / 2), int((height() - size.height()) / 2), size.width(), size.height());
}

void CDynamicPreviewWnd::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_picture.isNull())
        return;
    const QRectF page = PicturePlace();
    painter.drawImage(page.topLeft(), m_picture);
    painter.setPen(QColor(192, 192, 192));
    painter.drawRect(page.adjusted(-0.5, -0.5, 0.5, 0.5));
    // Guides: the margins in points over the page's visible size.
    const PdfRectF& visible = m_visible;
    if (visible.right <= 0 || visible.top <= 0)
        return;
    // Pixels per point: a 612 point page shown 306 pixels wide gives 0.5, which puts a margin of
    // 72 at 36 pixels from the page's edge.
    const qreal sx = page.width() / visible.right, sy = page.height() / visible.top;
    QPen pen(QColor(0xFF, 0x8F, 0xC0));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // Guides run across the whole window, beyond the page's edges.
    auto vertical = [&](qreal x) {
        painter.drawLine(QPointF(page.left() + x * sx, 0), QPointF(page.left() + x * sx, height()));
    };
    auto horizontal = [&](qreal y) {
        painter.drawLine(QPointF(0, page.top() + y * sy), QPointF(width(), page.top() + y * sy));
    };
    if (m_hasHeaderBox) {
        vertical(m_headerLeft);
        vertical(visible.right - m_headerRight);
        horizontal(m_headerTop);
    }
    if (m_hasFooterBox) {
        vertical(m_footerLeft);
        vertical(visible.right - m_footerRight);
        // `top` serves as the page height and y grows downward here, so the bottom margin is taken
        // off the height.
        horizontal(visible.top - m_footerBottom);
    }
}

#include "moc_DynamicPreviewWnd.cpp"
