#include "engine/PdfPageOrganizer.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuGraft.h"
#include "engine/mupdf/MuGraftMap.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include <memory>

// A clone keeps the page in a private scratch document; links to other pages are kept by page
// index so that writing the clone back restores them. A library document carries a 64 KB buffer
// of its own, so clones share scratch documents (a few hundred pages each): an undo step over
// every page of a long document then costs about what the pages themselves hold. The clones of a
// scratch document share what their pages share (a font, an image) and what did not change
// between the copies before and after a change; writing a clone back puts the document's own
// objects back where they still hold, so undo and redo add nothing to the document either.
struct MuCloneScratch {
    static constexpr int kPages = 256;
    pdf_document* doc = nullptr;
    std::unique_ptr<mu::GraftLinks> links; // between the cloned document and this one
    int pages = 0;
    ~MuCloneScratch()
    {
        if (!mu::BaseContext())
            return;
        links.reset();
        if (doc)
            mu::DropPdfDocument(mu::Ctx(), doc); // by hand: dropped by whichever thread ends it
    }
};

struct PdfPageHandlerClone {
    std::shared_ptr<MuCloneScratch> scratch;
    int page = 0; // the copy's index in the scratch document
};

PdfPageHandlerClone* PDSDK_ClonePageHandler(PdfPageHandle handle)
{
    auto* page = static_cast<MuPage*>(handle);
    if (!page || !mu::BaseContext())
        return nullptr;
    MuDocument& doc = page->Doc();
    DocLock lock(doc.Mutex());
    if (!doc.FindPageByHandle(handle))
        return nullptr;
    const int index = page->GetIndex();
    if (index < 0)
        return nullptr;
    fz_context* ctx = mu::Ctx();
    std::shared_ptr<MuCloneScratch> scratch = doc.CloneScratch().lock();
    if (!scratch || scratch->pages >= MuCloneScratch::kPages) {
        scratch = std::make_shared<MuCloneScratch>();
        if (!mu::TryCall(ctx, [&] { scratch->doc = pdf_create_document(ctx); }))
            return nullptr;
        scratch->links = std::make_unique<mu::GraftLinks>(doc.Pdf(), scratch->doc);
        doc.CloneScratch() = scratch;
    }
    try {
        mu::GraftPages(ctx, scratch->doc, -1, doc.Pdf(), {index}, mu::OuterLinks::AsPageIndex, {page->ObjectNumber()},
                       scratch->links.get());
    } catch (const mu::Error&) {
        return nullptr;
    }
    auto clone = std::make_unique<PdfPageHandlerClone>();
    clone->scratch = scratch;
    clone->page = scratch->pages++;
    return clone.release();
}

int PDSDK_CopyPageHandler(PdfPageHandle handle, const PdfPageHandlerClone* clone)
{
    auto* page = static_cast<MuPage*>(handle);
    if (!page || !clone || !clone->scratch || !clone->scratch->doc || !mu::BaseContext())
        return 0;
    MuDocument& doc = page->Doc();
    DocChange change(doc.Mutex());
    if (!doc.FindPageByHandle(handle))
        return 0;
    auto changing = doc.ChangingPages(); // the page's boxes and rotation may change
    changing.KeepOtherPages({page->ObjectNumber()});
    pdf_obj* target = page->PageObject();
    pdf_document* dst = doc.Pdf();
    if (!target || !dst)
        return 0;
    fz_context* ctx = mu::Ctx();
    MuCloneScratch& scratch = *clone->scratch;
    mu::GraftMap map(dst);
    map.links = scratch.links.get();
    try {
        pdf_obj* source = nullptr;
        mu::Call(ctx, [&] { source = pdf_lookup_page_obj(ctx, scratch.doc, clone->page); });
        // The page dictionary stays the same object, so the page keeps its identity.
        for (pdf_obj* key : mu::PageContentKeys()) {
            mu::Call(ctx, [&] {
                pdf_obj* value = pdf_dict_get(ctx, source, key);
                if (value)
                    pdf_dict_put_drop(ctx, target, key, mu::GraftObject(ctx, &map, value));
                else
                    pdf_dict_del(ctx, target, key);
            });
        }
        mu::ReplacePageAnnots(ctx, dst, target, scratch.doc, source, scratch.links.get());
    } catch (const mu::Error&) {
        doc.BumpGeneration();
        return 0;
    }
    doc.BumpGeneration();
    return 1;
}

void PDSDK_DestroyPageHandlerClone(PdfPageHandlerClone* clone) { delete clone; }
