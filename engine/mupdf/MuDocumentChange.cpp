#include "engine/PdfPageOrganizer.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuObjectChange.h"
#include <memory>

struct PdfDocumentChange {
    MuDocument* doc = nullptr;
    mu::ObjectChange objects;
    bool finished = false;
    int catalog = 0; // the catalog's object number: a file written anew with other numbers has another
};

namespace {

int CatalogNumber(fz_context* ctx, pdf_document* doc)
{
    int num = 0;
    mu::TryCall(ctx, [&] { num = pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root))); });
    return num;
}

} // namespace

PdfDocumentChange* PDSDK_BeginDocumentChange(IPdfEngineDocument* engine)
{
    auto* doc = dynamic_cast<MuDocument*>(engine);
    if (!doc || !mu::BaseContext())
        return nullptr;
    DocChange change(doc->Mutex());
    if (!doc->Pdf())
        return nullptr;
    doc->FinishPageTreeCheck();
    auto taken = std::make_unique<PdfDocumentChange>();
    taken->doc = doc;
    taken->catalog = CatalogNumber(mu::Ctx(), doc->Pdf());
    try {
        taken->objects.Start(mu::Ctx(), doc->Pdf());
    } catch (const mu::Error&) {
        return nullptr;
    }
    return taken.release();
}

int PDSDK_EndDocumentChange(PdfDocumentChange* taken)
{
    if (!taken || !taken->doc || taken->finished || !mu::BaseContext())
        return 0;
    MuDocument& doc = *taken->doc;
    DocChange change(doc.Mutex());
    if (!doc.Pdf())
        return 0;
    try {
        taken->objects.Finish(mu::Ctx(), doc.Pdf());
    } catch (const mu::Error&) {
        return 0;
    }
    taken->finished = true;
    return 1;
}

int PDSDK_ApplyDocumentChange(PdfDocumentChange* taken, int after)
{
    if (!taken || !taken->doc || !taken->finished || !mu::BaseContext())
        return 0;
    MuDocument& doc = *taken->doc;
    DocChange change(doc.Mutex());
    const auto changing = doc.ChangingPages();
    if (!doc.Pdf())
        return 0;
    fz_context* ctx = mu::Ctx();
    // The objects are found again by number: a save that renumbered them (a rewrite with new
    // security) leaves nothing this change may write into.
    if (CatalogNumber(ctx, doc.Pdf()) != taken->catalog)
        return 0;
    doc.FinishPageTreeCheck();
    bool ok = true;
    try {
        taken->objects.Apply(ctx, doc.Pdf(), after != 0);
    } catch (const mu::Error&) {
        ok = false;
    }
    // The library reads the layers once; they may have changed back.
    mu::TryCall(ctx, [&] { mu::ForgetLayers(ctx, doc.Pdf()); });
    doc.PageTreeChanged();
    doc.BumpGeneration();
    doc.DetachMissingPages();
    return ok ? 1 : 0;
}

void PDSDK_DestroyDocumentChange(PdfDocumentChange* taken) { delete taken; }
