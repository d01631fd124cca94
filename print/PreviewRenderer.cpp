#include "print/PreviewRenderer.h"

#include "docview/EngineHandles.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"
#include "print/PrintAnnotations.h"

#include <QPointer>

CPreviewRenderer::CPreviewRenderer(QObject* parent) : QObject(parent)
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
    for (int slot = 0; slot < int(pages.size()); ++slot) {
        const Page& p = pages[slot];
        const QRect area = p.clip.isEmpty() ? p.rect : p.rect.intersected(p.clip);
        if (!p.page || area.isEmpty())
            continue;
        const int printWhat = p.printWhat;
        // Recorded here, under the document's lock; rasterised on a worker without it.
        auto list = PdfDisplayList::BuildForPrint(p.page, printWhat != 3, [printWhat](int type, int flags) {
            return IsAnnotationPrintedWithFlags(type, flags, printWhat);
        });
        if (!list)
            continue;
        auto matrix = std::shared_ptr<IPdfEngineMatrix>(PDSDK_NewMatrix(), EngineReleaser());
        p.page->GetDisplayMatrix(matrix.get(), p.rect.left(), p.rect.top(), p.rect.width(), p.rect.height(),
                                 p.rotation);
        const bool gray = p.grayscale;
        QPointer<CPreviewRenderer> self(this);
        m_pool.start([self, list, matrix, area, abort, generation, slot, gray] {
            QImage image = list->Rasterise(matrix.get(), area, abort.get());
            if (image.isNull() || abort->load())
                return;
            if (gray)
                image = image.convertToFormat(QImage::Format_Grayscale8);
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, slot, image, area] {
                    if (self)
                        self->Deliver(generation, slot, image, area);
                },
                Qt::QueuedConnection);
        });
    }
    return generation;
}

void CPreviewRenderer::Deliver(int generation, int slot, const QImage& image, const QRect& area)
{
    // A page of an older sheet is never shown.
    if (generation == m_generation)
        emit PageReady(generation, slot, image, area);
}
