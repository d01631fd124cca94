#pragma once
// The engine document of a page's annotations: for calling off its recordings before a change, or
// holding it without waiting for a read on the window thread. Null without a page or document.

#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "engine/PdfDocument.h"

inline IPdfEngineDocument* EngineDocumentOf(CBrxEdtPage* page)
{
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    return doc ? doc->GetEngineDocument() : nullptr;
}
