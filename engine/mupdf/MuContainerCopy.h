#pragma once
// One walk over a dictionary's or an array's entries for the copies that turn each entry into
// another (a graft into another document, a rebind to the same numbers of another document).

#include "engine/mupdf/MuPdf.h"

namespace mu {

// A new dictionary or array of `doc` holding entryCopy(entry) for each entry of the container
// `obj`, in order (entryCopy returns a new reference, which the copy takes). Runs inside fz_try.
template <class EntryCopy>
pdf_obj* CopyContainer(fz_context* ctx, pdf_document* doc, pdf_obj* obj, EntryCopy&& entryCopy)
{
    const bool dict = pdf_is_dict(ctx, obj);
    const int len = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
    pdf_obj* copy = dict ? pdf_new_dict(ctx, doc, len) : pdf_new_array(ctx, doc, len);
    fz_try(ctx)
    {
        for (int i = 0; i < len; ++i) {
            if (dict)
                pdf_dict_put_drop(ctx, copy, pdf_dict_get_key(ctx, obj, i), entryCopy(pdf_dict_get_val(ctx, obj, i)));
            else
                pdf_array_push_drop(ctx, copy, entryCopy(pdf_array_get(ctx, obj, i)));
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, copy); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    return copy;
}

} // namespace mu
