/*
 * Opens one PDF through the engine and draws its pages as images. A failed open leaves an object
 * with no document and a page count of 0, which RenderPage answers with a null image.
 */
#include "ui/IconDocument.h"

#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"

struct CIconDocument::Impl {
    EngineDocumentRef doc;
    int pageCount = 0;
};

CIconDocument::CIconDocument(const QString& path) : m_impl(std::make_unique<Impl>())
{
    if (path.isEmpty() || !PDF_IsSDKLoaded())
        return;
    m_impl->doc.reset(PDSDK_NewDocument());
    // A document that fails to load is dropped at once, so a non-null doc after construction is a
    // loaded one.
    if (!m_impl->doc || m_impl->doc->Load(path, 0) != kPdfLoadOk) {
        m_impl->doc.reset();
        return;
    }
    m_impl->pageCount = m_impl->doc->GetPageCount();
}

CIconDocument::~CIconDocument() = default;

bool CIconDocument::IsLoaded() const { return m_impl->doc && m_impl->pageCount > 0; }

int CIconDocument::GetPageCount() const { return m_impl->pageCount; }

QImage CIconDocument::RenderPage(int index, int width, int height) const
{
    // Valid pages run from 0, so index 3 of a three-page file gives a null image.
    if (!IsLoaded() || index < 0 || index >= m_impl->pageCount || width <= 0 || height <= 0)
        return {};
    EngineRef<IPdfEnginePage> page(m_impl->doc->GetPage(index));
    if (!page || !page->Load())
        return {};
    // The whole page stretched over width x height, unrotated, on white.
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    if (!matrix)
        return {};
    page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0);
    return PdfRenderPageToImage(page.get(), matrix.get(), QRect(0, 0, width, height));
}
