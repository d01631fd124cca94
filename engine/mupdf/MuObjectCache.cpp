#include "engine/mupdf/MuObjectCache.h"

#include "engine/mupdf/MuContext.h"

namespace mu {

bool HasChanges(fz_context* ctx, pdf_document* doc)
{
    bool changed = true;
    TryCall(ctx, [&] {
        changed = pdf_has_unsaved_changes(ctx, doc) || doc->num_incremental_sections > 0 || doc->xref_base != 0 ||
                  (doc->local_xref && doc->local_xref_nesting >= 0);
    });
    return changed;
}

bool IsCached(fz_context* ctx, pdf_document* doc, int num)
{
    bool cached = false;
    TryCall(ctx, [&] {
        if (num > 0 && num < pdf_xref_len(ctx, doc))
            cached = pdf_get_xref_entry_no_null(ctx, doc, num)->obj != nullptr;
    });
    return cached;
}

bool DropIfUnchanged(fz_context* ctx, pdf_document* doc, int num)
{
    bool dropped = false;
    TryCall(ctx, [&] {
        // The library copies an object into a section of changes before it changes it, so a document
        // without such a section, and no change since it was opened, holds only objects as the file
        // has them.
        if (num <= 0 || num >= pdf_xref_len(ctx, doc) || HasChanges(ctx, doc))
            return;
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        // An offset of 0 marks an object made or replaced in memory; 'o' objects are read again
        // from their object stream.
        const bool inFile = (entry->type == 'n' || entry->type == 'o') && entry->ofs > 0;
        if (!entry->obj || !inFile || entry->stm_buf || pdf_obj_refs(ctx, entry->obj) != 1)
            return;
        pdf_drop_obj(ctx, entry->obj); // by hand: the library's own cache slot
        entry->obj = nullptr;
        dropped = true;
    });
    return dropped;
}

} // namespace mu
