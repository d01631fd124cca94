/*
 * Converts between a PDF dictionary's link target and a page with a position and zoom. Reading
 * narrows the target step by step, from name to dictionary to array, and then takes the
 * coordinates its fit type offers; writing produces a single explicit form.
 */
#include "engine/mupdf/MuDestination.h"

namespace mu {

int ReadDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, PdfDestination* dest)
{
    PdfDestination d;
    pdf_obj* target = pdf_dict_get(ctx, dict, PDF_NAME(Dest));
    if (!target) {
        pdf_obj* action = pdf_dict_get(ctx, dict, PDF_NAME(A));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            target = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    // The order matters: a name may resolve to a dictionary, whose /D then holds the array.
    if (pdf_is_name(ctx, target) || pdf_is_string(ctx, target))
        target = pdf_lookup_dest(ctx, doc, target);
    if (pdf_is_dict(ctx, target))
        target = pdf_dict_get(ctx, target, PDF_NAME(D));
    if (!pdf_is_array(ctx, target) || pdf_array_len(ctx, target) < 1)
        return 0;
    pdf_obj* page = pdf_array_get(ctx, target, 0);
    // The page may be given as an index counted from 0 or as a page object.
    d.page = pdf_is_int(ctx, page) ? pdf_to_int(ctx, page) : pdf_lookup_page_number(ctx, doc, page);
    if (d.page < 0)
        return 0;
    auto num = [&](int i) { return pdf_array_get_real(ctx, target, i); };
    auto given = [&](int i) { return pdf_is_number(ctx, pdf_array_get(ctx, target, i)); };
    // Without a top the place is the top of the page (kind 0), not its bottom edge.
    int topAt = -1;
    pdf_obj* kind = pdf_array_get(ctx, target, 1);
    // [page /XYZ 72 700 1.5] gives left 72, top 700 and zoom 1.5. In /FitR the order is left,
    // bottom, right, top, so its top is at index 5.
    if (pdf_name_eq(ctx, kind, PDF_NAME(XYZ))) {
        d.left = num(2);
        d.zoom = num(4);
        topAt = 3;
    } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitH)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBH))) {
        topAt = 2;
    } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitV)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBV))) {
        d.left = num(2);
    } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitR))) {
        d.left = num(2);
        topAt = 5;
    }
    // A null top, as in [page /XYZ 72 null 0], also gives kind 0.
    d.kind = topAt >= 0 && given(topAt) ? 1 : 0;
    if (d.kind == 1)
        d.top = num(topAt);
    if (dest)
        *dest = d;
    return 1;
}

void WriteXyzDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const PdfDestination& dest)
{
    // Looked up first, so that a page that cannot be found throws before the dictionary is
    // touched.
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, dest.page);
    pdf_dict_del(ctx, dict, PDF_NAME(A));
    pdf_obj* array = pdf_dict_put_array(ctx, dict, PDF_NAME(Dest), 5);
    pdf_array_push(ctx, array, page);
    pdf_array_push(ctx, array, PDF_NAME(XYZ));
    pdf_array_push_real(ctx, array, dest.left);
    pdf_array_push_real(ctx, array, dest.top);
    // A null zoom tells viewers to keep the current one; it reads back as 0.
    if (dest.zoom > 0)
        pdf_array_push_real(ctx, array, dest.zoom);
    else
        pdf_array_push(ctx, array, PDF_NULL);
}

} // namespace mu
