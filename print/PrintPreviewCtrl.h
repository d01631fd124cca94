#pragma once
// The print dialog's picture of one sheet: the paper, the printable area and the pages where the
// layout places them. Pages are rendered on worker threads (CPreviewRenderer); this window only
// composes the pages that have arrived, so it never waits for a render.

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
    };
    struct Sheet {
        QSize size;      // the whole sheet
        QRect printable; // on the sheet
        std::vector<SheetPage> pages;
        int printWhat = 1;
        bool grayscale = false;
    };

    explicit CPrintPreviewCtrl(CWnd* parent);
    ~CPrintPreviewCtrl() override;

    // Shows a new sheet: pages still rendering for the old one are dropped.
    void SetSheet(const Sheet& sheet);
    // Nothing to show (no printer, no pages).
    void Clear();
    // Stops the renders and waits for them (before the document goes away).
    void Stop() { m_renderer.Stop(); }

    // Where the pages land in this window, and how many have been drawn.
    const std::vector<QRect>& PageRects() const { return m_pageRects; }
    QRect SheetRect() const { return m_sheetRect; }
    int RenderedCount() const;

signals:
    void PageRendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void OnPageReady(int generation, int slot, const QImage& image, const QRect& area);

    CPreviewRenderer m_renderer;
    Sheet m_sheet;
    bool m_hasSheet = false;
    QRect m_sheetRect;
    QRect m_printableRect;
    std::vector<QRect> m_pageRects;
    struct Picture {
        QImage image;
        QRect area;
    };
    std::vector<Picture> m_pictures;
};
