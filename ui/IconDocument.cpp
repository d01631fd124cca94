#include "ui/IconDocument.h"

#include "engine/PdfEngine.h"

namespace {
struct DocumentDeleter {
    void operator()(IPdfEngineDocument* doc) const
    {
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
    }
};
} // namespace

struct CIconDocument::Impl {
    QString path;
    int pageCount = 0;
    bool loaded = false;
};

CIconDocument::CIconDocument(const QString& path) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = path;
    if (path.isEmpty() || !PDF_IsSDKLoaded())
        return;
    std::unique_ptr<IPdfEngineDocument, DocumentDeleter> doc(PDSDK_NewDocument());
    if (!doc || doc->Load(path, 0) != kPdfLoadOk)
        return;
    m_impl->pageCount = doc->GetPageCount();
    m_impl->loaded = m_impl->pageCount > 0;
}

CIconDocument::~CIconDocument() = default;

bool CIconDocument::IsLoaded() const { return m_impl->loaded; }

int CIconDocument::GetPageCount() const { return m_impl->pageCount; }

QImage CIconDocument::RenderPage(int index, int width, int height) const
{
    if (!m_impl->loaded || index < 0 || index >= m_impl->pageCount)
        return {};
    return PdfRenderFilePage(m_impl->path, index, width, height);
}
