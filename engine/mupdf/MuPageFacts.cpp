/*
 * Reads a page dictionary into plain values that can be used later without touching the document.
 * A missing or unusable entry falls back to a default. The boxes are resolved in order, media,
 * crop, then the other three, because each step supplies the fallback for the next.
 */
#include "engine/mupdf/MuPageFacts.h"

#include "engine/PdfPage.h"
#include "engine/mupdf/MuContext.h"

namespace {

PdfRectF ToPdfRect(fz_rect r) { return PdfRectF{r.x0, r.y0, r.x1, r.y1}; }

} // namespace

pdf_obj* MuPageBoxName(int box)
{
    switch (box) {
    case kPdfMediaBox:
        return PDF_NAME(MediaBox);
    case kPdfCropBox:
        return PDF_NAME(CropBox);
    case kPdfBleedBox:
        return PDF_NAME(BleedBox);
    case kPdfTrimBox:
        return PDF_NAME(TrimBox);
    case kPdfArtBox:
        return PDF_NAME(ArtBox);
    default:
        return nullptr;
    }
}

MuPageFacts MuReadPageFacts(fz_context* ctx, pdf_obj* obj)
{
    MuPageFacts facts;
    if (!obj)
        return facts;
    // If the library throws midway, what was read so far is kept and the rest stays at its
    // defaults, which for the boxes means all zeros.
    mu::TryCall(ctx, [&] {
        const int degrees = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(Rotate)));
        // Only multiples of 90 count; others are rounded down, as the library draws them.
        const int quarters = (degrees / 90) % 4;
        // The remainder keeps its sign in C++: -90 gives -1, stored as 3, while 450 gives 5 and
        // then 1.
        facts.rotation = quarters < 0 ? quarters + 4 : quarters;
        pdf_obj* unit = pdf_dict_get(ctx, obj, PDF_NAME(UserUnit));
        if (pdf_is_number(ctx, unit) && pdf_to_real(ctx, unit) > 0)
            facts.unitScale = pdf_to_real(ctx, unit);
        fz_rect media = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(MediaBox)));
        if (fz_is_empty_rect(media))
            media = fz_make_rect(0, 0, 612, 792);
        fz_rect crop = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(CropBox)));
        crop = fz_is_empty_rect(crop) ? media : fz_intersect_rect(crop, media);
        facts.boxes[kPdfMediaBox] = ToPdfRect(media);
        facts.boxes[kPdfCropBox] = ToPdfRect(crop);
        // Unlike the two boxes above, these are looked up on the page alone, not inherited, and
        // are not clipped to the media box.
        for (int box : {kPdfBleedBox, kPdfTrimBox, kPdfArtBox}) {
            const fz_rect r = pdf_to_rect(ctx, pdf_dict_get(ctx, obj, MuPageBoxName(box)));
            facts.boxes[box] = ToPdfRect(fz_is_empty_rect(r) ? crop : r);
        }
    });
    return facts;
}
