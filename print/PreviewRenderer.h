#pragma once
// Renders the pages of the previewed sheet off the window's thread: each page is recorded once
// into a display list and drawn from it at the sheet's resolution, both on a worker (the window
// never waits for the document's lock); a new Refresh aborts the work still running and its pages
// never arrive. The lists of the sheet's pages are kept, so a new layout of the same sheet only
// draws them again. A page is drawn in bands; once a render slice (CRenderPause, 70 ms) has passed,
// what is drawn so far goes to the window, so a slow page shows as it grows. Each page is checked as
// the print checks it, so the window knows which pages the print will name as drawn in part.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QThreadPool>

#include "print/RenderPause.h"

#include <atomic>
#include <memory>
#include <vector>

class IPdfEnginePage;

class CPreviewRenderer : public QObject {
    Q_OBJECT
public:
    struct Page {
        IPdfEnginePage* page = nullptr;
        QRect rect;       // where the page lands in preview pixels
        QRect clip;       // what of it shows; empty: all of it
        int rotation = 0; // quarter turns added to the page's own
        int printWhat = 1;
        bool grayscale = false;
    };

    explicit CPreviewRenderer(QObject* parent = nullptr);
    ~CPreviewRenderer() override;

    // Starts the pages of a sheet; returns the generation their results carry.
    int Refresh(const std::vector<Page>& pages);
    // Stops everything running and waits for the workers.
    void Stop();
    int Generation() const { return m_generation; }
    // The clock of the render slices (tests); empty: the system's.
    void SetPauseClockForTesting(CRenderPause::Clock clock) { m_pauseClock = std::move(clock); }

    // Rows of one band of a page.
    static constexpr int kBandRows = 128;

signals:
    // A page of the current generation is ready: `image` covers `area` (rect within clip).
    void PageReady(int generation, int slot, const QImage& image, const QRect& area);
    // A page still being drawn: `image` covers `area`, its rows below the bands drawn so far white.
    void PagePartReady(int generation, int slot, const QImage& image, const QRect& area);
    // A page of the current generation met a fault: `drawn`, it is drawn in part (the print will
    // name it; PageReady follows); else it could not be drawn at all and never arrives.
    void PageFaulty(int generation, int slot, bool drawn);

private:
    struct Lists;
    void Deliver(int generation, int slot, const QImage& image, const QRect& area, bool complete);

    std::shared_ptr<Lists> m_lists; // shared with the workers
    QThreadPool m_pool;
    int m_generation = 0;
    std::shared_ptr<std::atomic<int>> m_abort;
    CRenderPause::Clock m_pauseClock;
};
