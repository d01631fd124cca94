#pragma once
// Owning handles for engine objects that are released through their own operation.

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageOrganizer.h"

#include <memory>

struct EngineReleaser {
    template <class T> void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};
template <class T> using EngineRef = std::unique_ptr<T, EngineReleaser>;

struct EngineDocumentCloser {
    void operator()(IPdfEngineDocument* doc) const
    {
        if (doc) {
            doc->Close(0);
            PDSDK_ReleaseDocument(doc);
        }
    }
};
using EngineDocumentRef = std::unique_ptr<IPdfEngineDocument, EngineDocumentCloser>;

struct PageCloneDeleter {
    void operator()(PdfPageHandlerClone* clone) const { PDSDK_DestroyPageHandlerClone(clone); }
};
using PageCloneRef = std::unique_ptr<PdfPageHandlerClone, PageCloneDeleter>;

// The handle of page `index` of `doc`, or null when the page does not exist.
inline PdfPageHandle PageHandleAt(IPdfEngineDocument* doc, int index)
{
    if (!doc || index < 0 || index >= doc->GetPageCount())
        return nullptr;
    EngineRef<IPdfEnginePage> page(doc->GetPage(index));
    return page ? page->GetHandle() : nullptr;
}
