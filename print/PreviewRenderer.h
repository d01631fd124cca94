#pragma once
// Renders the pages of the previewed sheet off the window's thread: each page is recorded once
// into a display list and drawn from it at the sheet's resolution, both on a worker (the window
// never waits for the document's lock); a new Refresh aborts the work still running and its pages
// never arrive. The lists of the sheet's pages are kept, so a new layout of the same sheet only
// draws them again. The window only composes finished pages.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QThreadPool>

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

signals:
    // A page of the current generation is ready: `image` covers `area` (rect within clip).
    void PageReady(int generation, int slot, const QImage& image, const QRect& area);

private:
    struct Lists;
    void Deliver(int generation, int slot, const QImage& image, const QRect& area);

    std::shared_ptr<Lists> m_lists; // shared with the workers
    QThreadPool m_pool;
    int m_generation = 0;
    std::shared_ptr<std::atomic<int>> m_abort;
};
