#pragma once
// Owning handles for engine objects that are given back through their own operation: the one way
// to hold one outside the engine. A bare Release(), PDSDK_Release... or PDSDK_Destroy... call
// elsewhere is refused by the house rules unless its line says "// by hand:" and why.

#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageOrganizer.h"

#include <memory>

class IPdfEngineXmlElement;

struct EngineReleaser {
    template <class T> void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};
template <class T> using EngineRef = std::unique_ptr<T, EngineReleaser>;
// An XML tree of the engine held by its root (or any element handed out to keep).
using XmlRoot = EngineRef<IPdfEngineXmlElement>;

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

// An annotation made for a document but not yet added to one of its lists.
struct EngineAnnotReleaser {
    void operator()(IPdfEngineAnnot* annot) const { PDSDK_ReleaseAnnot(annot); }
};
using EngineAnnotRef = std::unique_ptr<IPdfEngineAnnot, EngineAnnotReleaser>;

// The handle of page `index` of `doc`, or null when the page does not exist.
inline PdfPageHandle PageHandleAt(IPdfEngineDocument* doc, int index)
{
    if (!doc || index < 0 || index >= doc->GetPageCount())
        return nullptr;
    EngineRef<IPdfEnginePage> page(doc->GetPage(index));
    return page ? page->GetHandle() : nullptr;
}

struct DocumentChangeDeleter {
    void operator()(PdfDocumentChange* change) const { PDSDK_DestroyDocumentChange(change); }
};
using DocumentChangeRef = std::unique_ptr<PdfDocumentChange, DocumentChangeDeleter>;
