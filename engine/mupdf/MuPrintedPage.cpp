#include "engine/mupdf/MuPrintedPage.h"

#include "engine/PdfAnnot.h"
#include "engine/PdfSheetWriter.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"

namespace mu {

std::vector<pdf_annot*> PrintedAnnots(fz_context* ctx, pdf_page* page, const PdfDisplayList::AnnotFilter& printAnnot)
{
    std::vector<pdf_annot*> all = MuAnnotsInPageOrder(ctx, page);
    pdf_annot* a = nullptr;
    Call(ctx, [&] { a = pdf_first_widget(ctx, page); });
    while (a) {
        all.push_back(a);
        Call(ctx, [&] { a = pdf_next_widget(ctx, a); });
    }
    std::vector<pdf_annot*> chosen;
    if (!printAnnot)
        return chosen;
    for (pdf_annot* annot : all) {
        int type = 0, flags = 0;
        Call(ctx, [&] {
            type = MuAnnotCodeOf(ctx, pdf_annot_obj(ctx, annot));
            flags = pdf_annot_flags(ctx, annot);
        });
        if (type != kPdfAnnotLink && type != kPdfAnnotPopup && printAnnot(type, flags))
            chosen.push_back(annot);
    }
    return chosen;
}

} // namespace mu

int PdfPrintDrawErrors(IPdfEnginePage* page, bool contents, const PdfDisplayList::AnnotFilter& printAnnot)
{
    auto* mp = dynamic_cast<MuPage*>(page);
    if (!mp || !mu::BaseContext())
        return 1;
    fz_context* ctx = mu::Ctx();
    DocLock lock(mp->DocMutex());
    pdf_page* p = mp->Pdf();
    if (!p)
        return 1;
    // Drawn as the print draws it into a device that only measures: what the library meets on
    // the way (a broken stream, font or shading) counts in the cookie.
    fz_cookie cookie = {};
    fz_rect bounds = fz_empty_rect;
    mu::Owned<fz_device> dev(ctx);
    bool ok = mu::TryCall(ctx, [&] { dev.reset(fz_new_bbox_device(ctx, &bounds)); });
    try {
        if (ok && contents)
            mu::Call(ctx, [&] { pdf_run_page_contents_with_usage(ctx, p, dev, fz_identity, "Print", &cookie); });
        if (ok)
            for (pdf_annot* annot : mu::PrintedAnnots(ctx, p, printAnnot))
                mu::Call(ctx, [&] { pdf_run_annot(ctx, annot, dev, fz_identity, &cookie); });
    } catch (const mu::Error&) {
        ok = false;
    }
    if (dev)
        ok = mu::TryCall(ctx, [&] { fz_close_device(ctx, dev); }) && ok;
    return cookie.errors + (cookie.incomplete ? 1 : 0) + (ok ? 0 : 1);
}
