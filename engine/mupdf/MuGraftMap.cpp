#include "engine/mupdf/MuGraftMap.h"

#include "engine/mupdf/MuContainerCopy.h"

namespace mu {

namespace {

pdf_obj* GraftIndirect(fz_context* ctx, GraftMap* map, pdf_obj* obj, pdf_document* src)
{
    const int srcNum = pdf_to_num(ctx, obj);
    // A reference to an object the source does not have reads as null in every reader.
    if (srcNum < 1 || srcNum >= pdf_xref_len(ctx, src))
        return PDF_NULL;
    const auto found = map->copies.find(srcNum);
    if (found != map->copies.end())
        return pdf_new_indirect(ctx, map->dst, found->second, 0);
    const int dstNum = pdf_create_object(ctx, map->dst);
    map->copies.emplace(srcNum, dstNum); // before the copy: objects that point back find it
    pdf_obj* ref = pdf_new_indirect(ctx, map->dst, dstNum, 0);
    pdf_obj* volatile copy = nullptr;
    fz_buffer* volatile data = nullptr;
    fz_try(ctx)
    {
        copy = GraftObject(ctx, map, pdf_resolve_indirect(ctx, obj));
        pdf_update_object(ctx, map->dst, dstNum, copy);
        if (pdf_is_stream(ctx, obj)) {
            data = pdf_load_raw_stream_number(ctx, src, srcNum);
            pdf_update_stream(ctx, map->dst, ref, data, 1);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, copy);   // by hand: a longjmp skips holders
        fz_drop_buffer(ctx, data); // by hand: a longjmp skips holders
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, ref); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    return ref;
}

} // namespace

pdf_obj* GraftObject(fz_context* ctx, GraftMap* map, pdf_obj* obj)
{
    if (!pdf_is_indirect(ctx, obj) && !pdf_is_dict(ctx, obj) && !pdf_is_array(ctx, obj))
        return pdf_keep_obj(ctx, obj);
    // A direct object made without a document belongs to none: only what it holds is checked.
    pdf_document* bound = pdf_get_bound_document(ctx, obj);
    if (bound && bound == map->dst)
        return pdf_keep_obj(ctx, obj);
    if (bound && !map->src)
        map->src = bound;
    else if (bound && bound != map->src)
        fz_throw(ctx, FZ_ERROR_GENERIC, "grafted objects must all belong to the same source document");
    if (pdf_is_indirect(ctx, obj))
        return GraftIndirect(ctx, map, obj, bound);
    return CopyContainer(ctx, map->dst, obj, [&](pdf_obj* entry) { return GraftObject(ctx, map, entry); });
}

} // namespace mu
