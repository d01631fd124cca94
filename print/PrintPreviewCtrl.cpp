/*
 * Shows one sheet fitted into the window, with the pages drawn from pictures that m_renderer
 * delivers by signals. SetSheet, Clear and a change of size all go through Layout, which rebuilds
 * the rectangles, empties the pictures and faults and sends new jobs. A result names its slot, the
 * page's index in the sheet, so m_pageRects, m_pictures and m_faults must keep the order of
 * m_sheet.pages. paintEvent draws whatever has arrived so far. Mouse events are turned into poster
 * tiles by TileAt and passed on as signals, with (-1, -1) for no tile.
 */
#include "print/PrintPreviewCtrl.h"

#include "engine/PdfPage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMargin = 10;
const QColor kBackground(225, 228, 231);

// Near edges round down and far edges round up, so the result covers the whole scaled area and
// neighbours leave no gap. At s = 0.5, left 10 and width 25 give 5 to 18, a width of 13. Even a
// tiny rectangle keeps one pixel.
QRect ScaleRect(const QRect& r, double s, QPoint origin)
{
    const int left = int(std::floor(r.left() * s)), top = int(std::floor(r.top() * s));
    const int right = int(std::ceil((r.left() + r.width()) * s)), bottom = int(std::ceil((r.top() + r.height()) * s));
    return QRect(origin.x() + left, origin.y() + top, std::max(1, right - left), std::max(1, bottom - top));
}
} // namespace

CPrintPreviewCtrl::CPrintPreviewCtrl(CWnd* parent) : CWnd(parent)
{
    // Qt does not clear the window before painting with this attribute, so paintEvent must fill
    // all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and tiles could not follow the
    // hovering pointer.
    setMouseTracking(true);
    connect(&m_renderer, &CPreviewRenderer::PageReady, this, &CPrintPreviewCtrl::OnPageReady);
    connect(&m_renderer, &CPreviewRenderer::PagePartReady, this, &CPrintPreviewCtrl::OnPagePartReady);
    connect(&m_renderer, &CPreviewRenderer::PageFaulty, this, &CPrintPreviewCtrl::OnPageFaulty);
}

// Stops the renderer while the pictures and faults that its signals fill still exist.
CPrintPreviewCtrl::~CPrintPreviewCtrl() { m_renderer.Stop(); }

void CPrintPreviewCtrl::SetSheet(const Sheet& sheet)
{
    m_sheet = sheet;
    // Layout divides by both sides of the sheet, so an empty size counts as no sheet.
    m_hasSheet = sheet.size.width() > 0 && sheet.size.height() > 0;
    Layout();
}

void CPrintPreviewCtrl::Clear()
{
    m_hasSheet = false;
    m_sheet = Sheet();
    Layout();
}

int CPrintPreviewCtrl::RenderedCount() const
{
    // Pictures of a page still in progress have complete unset and do not count.
    return int(std::count_if(m_pictures.begin(), m_pictures.end(), [](const Picture& p) { return p.complete; }));
}

std::vector<int> CPrintPreviewCtrl::PagesWith(PageFault fault) const
{
    std::vector<int> pages;
    // Both bounds are needed: in a window too small to show the sheet, Layout leaves m_faults
    // empty while the sheet still has its pages.
    for (size_t slot = 0; slot < m_faults.size() && slot < m_sheet.pages.size(); ++slot)
        if (m_faults[slot] == fault && m_sheet.pages[slot].page)
            pages.push_back(m_sheet.pages[slot].page->GetIndex());
    return pages;
}

void CPrintPreviewCtrl::resizeEvent(QResizeEvent* event)
{
    CWnd::resizeEvent(event);
    if (event->size() != event->oldSize())
        Layout();
}

// The sheet fitted into the window; the pages' rectangles scaled with it and sent for rendering.
void CPrintPreviewCtrl::Layout()
{
    m_pageRects.clear();
    m_pictures.clear();
    m_sheetRect = m_printableRect = QRect();
    std::vector<CPreviewRenderer::Page> jobs;
    if (m_hasSheet && width() > 2 * kMargin && height() > 2 * kMargin) {
        const QSize sheet = m_sheet.size;
        // The tighter direction sets the scale. A 420 x 620 window and a 2000 x 2000 sheet give
        // min(0.2, 0.3) = 0.2, so the sheet shows as 400 x 400 at (10, 110).
        const double s =
            std::min(double(width() - 2 * kMargin) / sheet.width(), double(height() - 2 * kMargin) / sheet.height());
        const QSize shown(std::max(1, int(sheet.width() * s)), std::max(1, int(sheet.height() * s)));
        const QPoint origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        m_sheetRect = QRect(origin, shown);
        m_printableRect = ScaleRect(m_sheet.printable, s, origin);
        // Page and clip rectangles count from the corner of the printable area, so they are moved
        // into sheet coordinates before scaling.
        const QPoint printableOrigin = m_sheet.printable.topLeft();
        for (const SheetPage& p : m_sheet.pages) {
            const QRect on = p.rect.isEmpty() ? QRect() : ScaleRect(p.rect.translated(printableOrigin), s, origin);
            // A page with an empty rectangle still gets an entry, which keeps the slot numbers
            // equal to the page indexes.
            m_pageRects.push_back(on);
            CPreviewRenderer::Page job;
            job.page = p.page;
            job.rect = on;
            job.clip = p.clip.isEmpty() ? m_printableRect : ScaleRect(p.clip.translated(printableOrigin), s, origin);
            job.clip = job.clip.intersected(m_printableRect);
            if (job.clip.isEmpty())
                job.clip = QRect(on.topLeft(), QSize(0, 0)); // nothing of the page shows
            job.rotation = p.rotation;
            job.printWhat = m_sheet.printWhat;
            job.grayscale = m_sheet.grayscale;
            jobs.push_back(job);
        }
    }
    m_tileRects.clear();
    const TileGrid& grid = m_sheet.tiles;
    if (!m_sheetRect.isEmpty() && grid.columns * grid.rows > 1) {
        // Taken from the rounded sheet rectangle, exactly as in TileAt, so the drawn tiles and the
        // hit test agree.
        const double s = double(m_sheetRect.width()) / m_sheet.size.width();
        // Row by row, the order in which TileRect computes its index. Tiles overlap where span is
        // larger than step.
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                m_tileRects.push_back(ScaleRect(QRect(QPoint(c * grid.step.width(), r * grid.step.height()), grid.span),
                                                s, m_sheetRect.topLeft()));
    }
    if (TileRect(m_hovered).isNull())
        m_hovered = QPoint(-1, -1);
    // The slots must exist before Refresh, since results for a slot outside the vectors are
    // dropped.
    m_pictures.resize(jobs.size());
    m_faults.assign(jobs.size(), PageFault::None);
    m_renderer.Refresh(jobs);
    update();
}

QRect CPrintPreviewCtrl::TileRect(QPoint tile) const
{
    const int columns = m_sheet.tiles.columns;
    // The column needs its own check: with three columns, (3, 0) would otherwise give index 3, the
    // first tile of the next row.
    if (tile.x() < 0 || tile.y() < 0 || tile.x() >= columns)
        return QRect();
    const size_t i = size_t(tile.y() * columns + tile.x());
    return i < m_tileRects.size() ? m_tileRects[i] : QRect();
}

QPoint CPrintPreviewCtrl::TileAt(QPoint at) const
{
    if (m_tileRects.empty() || !m_sheetRect.contains(at))
        return QPoint(-1, -1);
    // Overlapping tiles: the point belongs to the tile whose own step it lies in (the last tile takes the rest).
    const TileGrid& grid = m_sheet.tiles;
    const double s = double(m_sheetRect.width()) / m_sheet.size.width();
    // With a step of 100 and s = 0.5 a tile advances 50 pixels, so a point 120 pixels in lies in
    // column 2. At 170 pixels the division gives 3, which three columns clamp to 2.
    const int c = std::clamp(int((at.x() - m_sheetRect.left()) / (grid.step.width() * s)), 0, grid.columns - 1);
    const int r = std::clamp(int((at.y() - m_sheetRect.top()) / (grid.step.height() * s)), 0, grid.rows - 1);
    return QPoint(c, r);
}

// A tile outside the grid clears the selection. No signal is sent from here; mousePressEvent emits
// TileClicked itself.
void CPrintPreviewCtrl::SetSelectedTile(QPoint tile)
{
    if (TileRect(tile).isNull())
        tile = QPoint(-1, -1);
    if (tile == m_selected)
        return;
    m_selected = tile;
    update();
}

void CPrintPreviewCtrl::SetHovered(QPoint tile)
{
    // Moves within one tile end here, so TileHovered is sent only when the tile changes.
    if (tile == m_hovered)
        return;
    m_hovered = tile;
    update();
    emit TileHovered(tile);
}

void CPrintPreviewCtrl::mouseMoveEvent(QMouseEvent* event)
{
    SetHovered(TileAt(event->position().toPoint()));
    CWnd::mouseMoveEvent(event);
}

void CPrintPreviewCtrl::leaveEvent(QEvent* event)
{
    SetHovered(QPoint(-1, -1));
    CWnd::leaveEvent(event);
}

void CPrintPreviewCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint tile = TileAt(event->position().toPoint());
        // A press beside the tiles keeps the current selection and sends no TileClicked.
        if (tile.x() >= 0) {
            SetSelectedTile(tile);
            emit TileClicked(tile);
        }
    }
    CWnd::mousePressEvent(event);
}

void CPrintPreviewCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Unlike a press, this is also sent off the tiles, with (-1, -1).
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(TileAt(event->position().toPoint()));
    CWnd::mouseDoubleClickEvent(event);
}

// Grid lines where the tiles meet, then the selected tile's frame and the hovered one's over them.
void CPrintPreviewCtrl::DrawTiles(QPainter& painter) const
{
    if (m_tileRects.empty())
        return;
    const TileGrid& grid = m_sheet.tiles;
    painter.setPen(QPen(QColor(0x96, 0x96, 0x96), 1, Qt::DotLine));
    // Starts at 1 because the first tile begins at the sheet's edge: three columns need two lines.
    for (int c = 1; c < grid.columns; ++c) {
        const int x = TileRect(QPoint(c, 0)).left();
        painter.drawLine(x, m_sheetRect.top(), x, m_sheetRect.bottom());
    }
    for (int r = 1; r < grid.rows; ++r) {
        const int y = TileRect(QPoint(0, r)).top();
        painter.drawLine(m_sheetRect.left(), y, m_sheetRect.right(), y);
    }
    auto frame = [&](QPoint tile, QColor solid) {
        const QRect r = TileRect(tile);
        if (r.isNull())
            return;
        painter.setPen(QPen(QColor(0x96, 0x96, 0x96), 1, Qt::DotLine));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(solid, 1));
        // drawRect with a one pixel pen covers one pixel more than the given width and height. The
        // dotted frame therefore lies on the tile's own edge and the solid one just outside it.
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
    };
    frame(m_selected, QColor(0x60, 0x60, 0x60));
    frame(m_hovered, QColor(0x80, 0x80, 0x80));
}

void CPrintPreviewCtrl::OnPageReady(int, int slot, const QImage& image, const QRect& area)
{
    if (slot < 0 || slot >= int(m_pictures.size()))
        return;
    // Marked complete, so a partial picture arriving later cannot replace it.
    m_pictures[slot] = {image, area, true};
    update(area);
    emit PageRendered();
}

void CPrintPreviewCtrl::OnPageFaulty(int, int slot, bool drawn)
{
    if (slot >= 0 && slot < int(m_faults.size()))
        m_faults[slot] = drawn ? PageFault::DrawnInPart : PageFault::NotDrawn;
    emit PageRendered();
}

// Sends no PageRendered, because a partial picture does not change RenderedCount.
void CPrintPreviewCtrl::OnPagePartReady(int, int slot, const QImage& image, const QRect& area)
{
    if (slot < 0 || slot >= int(m_pictures.size()) || m_pictures[slot].complete)
        return;
    m_pictures[slot] = {image, area, false};
    update(area);
}

void CPrintPreviewCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (m_sheetRect.isEmpty())
        return;
    // The shadow goes first; the white sheet then covers all but a strip of 3 pixels at the right
    // and bottom.
    painter.fillRect(m_sheetRect.translated(3, 3), QColor(160, 160, 160));
    painter.fillRect(m_sheetRect, Qt::white);
    for (size_t i = 0; i < m_pageRects.size(); ++i) {
        const QRect& r = m_pageRects[i];
        if (r.isEmpty())
            continue;
        // The picture is placed by its own area, which need not start at the page's corner. Until
        // one arrives, the visible part of the page is filled light grey.
        if (i < m_pictures.size() && !m_pictures[i].image.isNull())
            painter.drawImage(m_pictures[i].area.topLeft(), m_pictures[i].image);
        else
            painter.fillRect(r.intersected(m_printableRect), QColor(245, 245, 245));
    }
    // The printable area, as a dotted line, so pages cut by the margins show why.
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    painter.drawRect(m_printableRect.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.drawRect(m_sheetRect.adjusted(0, 0, -1, -1));
    // The page borders the print draws: one pixel, inside the printable area.
    painter.setPen(QPen(Qt::black, 1));
    for (size_t i = 0; i < m_pageRects.size() && i < m_sheet.pages.size(); ++i)
        if (m_sheet.pages[i].border && !m_pageRects[i].isEmpty())
            painter.drawRect(m_pageRects[i].intersected(m_printableRect).adjusted(0, 0, -1, -1));
    DrawTiles(painter);
}

#include "moc_PrintPreviewCtrl.cpp"
