/*
 * Of() grafts the object into a newly created document and hands both out under one shared holder;
 * CopyInto() grafts the kept copy out again. Each copy uses a GraftMap of its own.
 */
#include "engine/mupdf/MuKeptObject.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuGraftMap.h"
#include "engine/mupdf/MuOwned.h"

namespace mu {

std::shared_ptr<const KeptObject> KeptObject::Of(fz_context* ctx, pdf_obj* obj)
{
    std::shared_ptr<KeptObject> kept(new KeptObject);
    pdf_document* store = nullptr;
    if (!TryCall(ctx, [&] { store = pdf_create_document(ctx); }))
        return nullptr;
    // Held before the graft, so that a failed graft leaves the new document to the destructor.
    kept->m_store = store;
    GraftMap map(store);
    pdf_obj* copy = nullptr;
    if (!TryCall(ctx, [&] { copy = GraftObject(ctx, &map, obj); }))
        return nullptr;
    kept->m_obj = copy;
    return kept;
}

KeptObject::~KeptObject()
{
    if (!BaseContext())
        return;
    pdf_drop_obj(Ctx(), m_obj);      // by hand: dropped by whichever thread lets the last holder go
    DropPdfDocument(Ctx(), m_store); // by hand: as above
}

pdf_obj* KeptObject::CopyInto(fz_context* ctx, pdf_document* doc) const
{
    GraftMap map(doc);
    return GraftObject(ctx, &map, m_obj);
}

} // namespace mu
