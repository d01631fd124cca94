#pragma once
// The print dialog's picture of one sheet: the paper, the printable area and the pages where the
// layout places them. Pages are rendered on worker threads (CPreviewRenderer); this window only
// composes the pages that have arrived, so it never waits for a render. A whole poster is shown with
// its tile grid: the tile under the pointer and the selected one are framed, a click selects a tile
// and a double-click asks the dialog to zoom to it (and back).

#include "platform/Wnd.h"
#include "print/PreviewRenderer.h"

#include <QImage>
#include <QRect>

#include <vector>

class CPrintPreviewCtrl : public CWnd {
    Q_OBJECT
public:
    // One page of the sheet, in the printer's device pixels.
    struct SheetPage {
        IPdfEnginePage* page = nullptr; // null: a blank cell
        QRect rect;                     // placement on the printable area
        QRect clip;                     // what of it prints; empty: all of it
        int rotation = 0;
        bool border = false; // "Print page border": a black frame round the page, as printed
    };
    // The tiles of a poster shown whole, in sheet pixels: tile (c, r) covers the rectangle of
    // `span` at (c x step, r x step); neighbours overlap by span - step. One tile: no grid.
    struct TileGrid {
        int columns = 1;
        int rows = 1;
        QSize step;
        QSize span;
    };
    struct Sheet {
        QSize size;      // the whole sheet
        QRect printable; // on the sheet
        std::vector<SheetPage> pages;
        int printWhat = 1;
        bool grayscale = false;
        TileGrid tiles;
    };

    explicit CPrintPreviewCtrl(CWnd* parent);
    ~CPrintPreviewCtrl() override;

    // Shows a new sheet: pages still rendering for the old one are dropped.
    void SetSheet(const Sheet& sheet);
    // Nothing to show (no printer, no pages).
    void Clear();
    // Stops the renders and waits for them (before the document goes away).
    void Stop() { m_renderer.Stop(); }

    // Where the pages land in this window, and how many have been drawn whole.
    const std::vector<QRect>& PageRects() const { return m_pageRects; }
    QRect SheetRect() const { return m_sheetRect; }
    int RenderedCount() const;
    // The pages of the sheet (0-based numbers in the document) that met a fault as far as known:
    // drawn in part (the print will name them), and not drawn at all (they never arrive).
    std::vector<int> PagesDrawnInPart() const { return PagesWith(PageFault::DrawnInPart); }
    std::vector<int> PagesNotDrawn() const { return PagesWith(PageFault::NotDrawn); }

    // The poster tiles in this window (row by row), the one under the pointer and the selected one
    // (column, row; -1, -1 for none).
    const std::vector<QRect>& TileRects() const { return m_tileRects; }
    QPoint HoveredTile() const { return m_hovered; }
    QPoint SelectedTile() const { return m_selected; }
    void SetSelectedTile(QPoint tile);
    // The tile at a point of this window; (-1, -1) off the grid.
    QPoint TileAt(QPoint at) const;

signals:
    void PageRendered();
    void TileHovered(QPoint tile);
    void TileClicked(QPoint tile);
    // Anywhere on the preview; the tile under the pointer, (-1, -1) when no grid is shown.
    void DoubleClicked(QPoint tile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class PageFault { None, DrawnInPart, NotDrawn };
    std::vector<int> PagesWith(PageFault fault) const;
    void OnPageFaulty(int generation, int slot, bool drawn);
    void Layout();
    void OnPageReady(int generation, int slot, const QImage& image, const QRect& area);
    // Part of a page, shown until the page is done.
    void OnPagePartReady(int generation, int slot, const QImage& image, const QRect& area);
    void SetHovered(QPoint tile);
    void DrawTiles(QPainter& painter) const;
    QRect TileRect(QPoint tile) const;

    CPreviewRenderer m_renderer;
    Sheet m_sheet;
    bool m_hasSheet = false;
    QRect m_sheetRect;
    QRect m_printableRect;
    std::vector<QRect> m_pageRects;
    struct Picture {
        QImage image;
        QRect area;
        bool complete = false;
    };
    std::vector<Picture> m_pictures;
    std::vector<PageFault> m_faults; // by place, as m_pictures
    std::vector<QRect> m_tileRects;
    QPoint m_hovered{-1, -1};
    QPoint m_selected{-1, -1};
};
