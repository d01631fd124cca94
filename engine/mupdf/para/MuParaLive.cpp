// Showing paragraph changes before they are committed: the page's content is drawn from its
// object model with the changed paragraphs' text objects as they would be written, without
// touching the content stream of the file.

#include "engine/PdfBitmap.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuMatrix.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuRenderContext.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"
#include "engine/mupdf/para/MuParagraph.h"

using namespace mupara;

QImage MuStructAnalyser::RenderLive(const IPdfEngineMatrix* matrix, const QRect& region)
{
    if (!m_page || !matrix || region.isEmpty() || (long long)region.width() * region.height() > kPdfMaxBitmapPixels)
        return {};
    DocLock lock(m_page->DocMutex());
    mupm::Model* model = m_page->ObjectModel();
    pdf_page* page = m_page->Pdf();
    if (!model || !page)
        return {};
    std::map<unsigned, std::string> bodies;
    std::string top;
    const std::vector<MuParagraph*> list = m_list; // composing may read the page again
    for (MuParagraph* p : list) {
        if (!p->m_modified || p->m_gone || !p->m_reason.isEmpty())
            continue;
        Composed c;
        if (!Compose(*p, c))
            return {};
        for (Rewrite& r : c.rewrites)
            bodies[r.id] = std::move(r.body);
        if (c.addFresh)
            top += c.fresh.body;
    }
    const std::string content = model->SerializeWith(bodies, top);
    QImage image(region.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    fz_context* ctx = mu::Ctx();
    const fz_matrix m = fz_concat(mu::ToFz(matrix), fz_translate(float(-region.x()), float(-region.y())));
    // As the library's page runs do: user space through the page transform, then to the device.
    const fz_matrix run = fz_concat(fz_invert_matrix(m_page->PageToFz()), m);
    const bool ok = mu::DrawIntoImage(ctx, image, [&](fz_device* dev) {
        mu::Owned<fz_buffer> buf(ctx);
        mu::Owned<pdf_processor> proc(ctx);
        mu::Call(ctx, [&] {
            fz_matrix pageCtm;
            pdf_page_transform(ctx, page, nullptr, &pageCtm);
            buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                                     content.size()));
            proc.reset(pdf_new_run_processor(ctx, dev, fz_concat(pageCtm, run), "View", nullptr, nullptr, nullptr));
            pdf_process_glyph(ctx, proc, page->doc, pdf_page_resources(ctx, page), buf);
            pdf_close_processor(ctx, proc);
        });
        MuRunAnnotsInPageOrder(ctx, page, dev, run, nullptr);
        mu::Call(ctx, [&] { pdf_run_page_widgets(ctx, page, dev, run, nullptr); });
    });
    return ok ? image : QImage();
}
