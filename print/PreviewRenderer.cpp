#include "print/PreviewRenderer.h"

#include "engine/EngineHandles.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"
#include "engine/PdfSheetWriter.h"
#include "print/PrintAnnotations.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <mutex>

// The display lists of the pages shown, by page and by what of them prints. A page object stays
// the same while its document is open, and the document does not change under the print dialog.
struct CPreviewRenderer::Lists {
    struct Entry {
        const IPdfEnginePage* page = nullptr;
        int printWhat = 0;
        std::shared_ptr<PdfDisplayList> list;
        bool whole = true; // the page draws without a fault
    };
    std::mutex mutex;
    std::vector<Entry> entries;

    // False when there is no list of the page yet.
    bool Find(const IPdfEnginePage* page, int printWhat, Entry* found)
    {
        std::lock_guard lock(mutex);
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& e) { return e.page == page && e.printWhat == printWhat; });
        if (it == entries.end())
            return false;
        *found = *it;
        return true;
    }
    void Add(const Entry& entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    // Drops the lists of pages no longer shown.
    void KeepOnly(const std::vector<Page>& pages)
    {
        std::vector<Entry> dropped; // released outside the lock
        std::lock_guard lock(mutex);
        auto shown = [&](const Entry& e) {
            return std::any_of(pages.begin(), pages.end(),
                               [&](const Page& p) { return p.page == e.page && p.printWhat == e.printWhat; });
        };
        auto gone = std::stable_partition(entries.begin(), entries.end(), shown);
        std::move(gone, entries.end(), std::back_inserter(dropped));
        entries.erase(gone, entries.end());
    }
};

CPreviewRenderer::CPreviewRenderer(QObject* parent) : QObject(parent), m_lists(std::make_shared<Lists>())
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

CPreviewRenderer::~CPreviewRenderer() { Stop(); }

void CPreviewRenderer::Stop()
{
    if (m_abort)
        m_abort->store(1);
    m_pool.clear();
    m_pool.waitForDone();
}

int CPreviewRenderer::Refresh(const std::vector<Page>& pages)
{
    if (m_abort)
        m_abort->store(1);
    m_pool.clear(); // work not yet started is dropped; running renders see the abort
    auto abort = std::make_shared<std::atomic<int>>(0);
    m_abort = abort;
    const int generation = ++m_generation;
    m_lists->KeepOnly(pages);
    for (int slot = 0; slot < int(pages.size()); ++slot) {
        const Page& p = pages[slot];
        const QRect area = p.clip.isEmpty() ? p.rect : p.rect.intersected(p.clip);
        if (!p.page || area.isEmpty())
            continue;
        p.page->AddRef(); // kept parsed while the worker reads it
        std::shared_ptr<IPdfEnginePage> page(p.page, EngineReleaser());
        QPointer<CPreviewRenderer> self(this);
        m_pool.start([self, lists = m_lists, page, p, area, abort, generation, slot, clock = m_pauseClock] {
            if (abort->load())
                return;
            const int printWhat = p.printWhat;
            const auto fault = [&](bool drawn) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, generation, slot, drawn] {
                        if (self && generation == self->m_generation)
                            emit self->PageFaulty(generation, slot, drawn);
                    },
                    Qt::QueuedConnection);
            };
            Lists::Entry entry;
            if (!lists->Find(page.get(), printWhat, &entry)) {
                const PdfDisplayList::AnnotFilter printAnnot = [printWhat](int type, int flags) {
                    return IsAnnotationPrintedWithFlags(type, flags, printWhat);
                };
                // Called off (a new sheet, the dialog closing), a heavy page's recording ends at once.
                entry = {page.get(), printWhat,
                         PdfDisplayList::BuildForPrint(page.get(), printWhat != 3, printAnnot, abort.get())};
                if (!entry.list) {
                    if (!abort->load())
                        fault(false);
                    return;
                }
                if (abort->load())
                    return;
                // The check the print makes: the preview says what the print will say.
                entry.whole = PdfPrintDrawErrors(page.get(), printWhat != 3, printAnnot) == 0;
                lists->Add(entry);
            }
            const std::shared_ptr<PdfDisplayList> list = entry.list;
            EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
            if (!matrix || abort->load())
                return;
            if (!entry.whole)
                fault(true);
            page->GetDisplayMatrix(matrix.get(), p.rect.left(), p.rect.top(), p.rect.width(), p.rect.height(),
                                   p.rotation);
            const auto post = [&](const QImage& drawn, bool complete) {
                const QImage shown = p.grayscale ? drawn.convertToFormat(QImage::Format_Grayscale8) : drawn.copy();
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, generation, slot, shown, area, complete] {
                        if (self)
                            self->Deliver(generation, slot, shown, area, complete);
                    },
                    Qt::QueuedConnection);
            };
            QImage image(area.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            CRenderPause pause = clock ? CRenderPause(clock) : CRenderPause();
            pause.Start(CRenderPause::kSliceMs);
            for (int top = 0; top < area.height(); top += kBandRows) {
                const QRect band(area.left(), area.top() + top, area.width(), std::min(kBandRows, area.height() - top));
                const QImage drawn = list->Rasterise(matrix.get(), band, abort.get());
                if (abort->load())
                    return;
                if (drawn.isNull()) {
                    fault(false);
                    return;
                }
                QPainter(&image).drawImage(0, top, drawn);
                // A slice used up with bands still to draw: the window shows what there is.
                if (top + kBandRows < area.height() && pause.NeedToPause()) {
                    post(image, false);
                    pause.Start(CRenderPause::kSliceMs);
                }
            }
            post(image, true);
        });
    }
    return generation;
}

void CPreviewRenderer::Deliver(int generation, int slot, const QImage& image, const QRect& area, bool complete)
{
    // A page of an older sheet is never shown.
    if (generation != m_generation)
        return;
    if (complete)
        emit PageReady(generation, slot, image, area);
    else
        emit PagePartReady(generation, slot, image, area);
}

#include "moc_PreviewRenderer.cpp"
