// Drawing one annotation: the library draws the appearance; links get their border drawn here,
// as the library makes no appearance for them.

#include "engine/mupdf/annot/MuAnnot.h"

#include "engine/PdfBitmap.h"
#include "engine/PdfDevices.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuRenderContext.h"
#include "engine/mupdf/annot/MuAnnotList.h"
#include "engine/mupdf/annot/MuAnnotScope.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Draws one annotation in two ways: at once into a window device or bitmap, or later as a drawing
// queued on a render context. The immediate path works out device bounds, clips them, renders a
// transparent layer of that size through Render, and then composites the layer, multiplying for
// highlights. Links take a separate route, where LinkBorderOf collects plain values and
// StrokeLinkBorder strokes them; for other types the library runs the appearance. In these
// functions success includes having nothing to draw.
fz_matrix ToFz(const IPdfEngineMatrix* m)
{
    float a, b, c, d, e, f;
    m->GetValues(&a, &b, &c, &d, &e, &f);
    return fz_matrix{a, b, c, d, e, f};
}

// Devices draw in view-client pixels; nothing far outside that range can be seen.
const QRect kDrawLimit(-4096, -4096, 16384, 16384);
// The visible frame of a link, which the library draws no appearance for. `pdfToDevice` maps
// page points (PDF user space) to the device.
void StrokeLinkBorder(fz_context* ctx, fz_device* dev, fz_matrix pdfToDevice, const MuAnnot::LinkBorder& b)
{
    // Created before the try block: if this throws, there is nothing to release yet.
    fz_path* path = fz_new_path(ctx);
    fz_stroke_state* stroke = nullptr;
    // Assigned inside the try and read in the always block, so it must keep its value across a
    // longjmp.
    fz_var(stroke);
    fz_try(ctx)
    {
        // A stroke is centred on its path, so the path moves in by half the width to keep the ink
        // inside the rectangle. With width 2 and a rectangle from 0 to 100, the path runs from 1
        // to 99 and the ink covers 0 to 100.
        const float inset = b.width / 2;
        const PdfRectF& r = b.rect;
        if (b.style == kPdfBorderUnderline) {
            fz_moveto(ctx, path, r.left, r.bottom + inset);
            fz_lineto(ctx, path, r.right, r.bottom + inset);
        } else {
            fz_rectto(ctx, path, r.left + inset, r.bottom + inset, r.right - inset, r.top - inset);
        }
        if (b.style == kPdfBorderDashed) {
            stroke = fz_new_stroke_state_with_dash_len(ctx, 2);
            stroke->dash_len = 2;
            // Three units on, two off, in page units: the matrix given to the stroke call scales
            // dashes and line width together.
            stroke->dash_list[0] = 3;
            stroke->dash_list[1] = 2;
        } else {
            stroke = fz_new_stroke_state(ctx);
        }
        stroke->linewidth = b.width;
        fz_stroke_path(ctx, dev, path, stroke, pdfToDevice, fz_device_rgb(ctx), b.rgb, b.alpha,
                       fz_default_color_params);
    }
    fz_always(ctx)
    {
        fz_drop_stroke_state(ctx, stroke); // by hand: a longjmp skips holders
        fz_drop_path(ctx, path);           // by hand: a longjmp skips holders
    }
    // Passed on so that the caller's own guarded call reports the failure.
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

QRect MuAnnot::DeviceBounds(fz_matrix pageToDevice) const
{
    PdfRectF r;
    if (!GetRect(&r))
        return {};
    // Padding is added in page units before the transform, so it grows with the zoom. At least one
    // unit is kept for annotations with a thin border or none.
    const float pad = std::max(GetBorderWidth(), 1.0f);
    const fz_rect device =
        fz_transform_rect(fz_rect{r.left - pad, r.bottom - pad, r.right + pad, r.top + pad}, pageToDevice);
    const fz_irect i = fz_round_rect(device);
    // The library's right and bottom edges are exclusive, while QRect's corner is inclusive. Edges
    // 10 and 20 give pixels 10 to 19, a width of 10; equal edges give an empty QRect.
    return QRect(QPoint(i.x0, i.y0), QPoint(i.x1 - 1, i.y1 - 1));
}

bool MuAnnot::LinkBorderOf(LinkBorder* border) const
{
    std::uint32_t color = 0;
    // The struct is filled as the checks go, so its contents count only when the result is true.
    border->width = GetBorderWidth();
    border->alpha = GetOpacity();
    if (border->width <= 0 || border->alpha <= 0 || !GetColor(&color) || !GetRect(&border->rect))
        return false;
    // The frame lies inside the rectangle: a width beyond half its smaller side would paint far
    // outside the link (a document may ask for any width).
    const float side =
        std::min(std::fabs(border->rect.right - border->rect.left), std::fabs(border->rect.top - border->rect.bottom));
    // On a 100 by 10 link a width of 40 becomes 5. The floor of 0.5 keeps a line on a nearly flat
    // rectangle, unless the width asked for is thinner still.
    border->width = std::min(border->width, std::max(side / 2, 0.5f));
    // Red sits in the low byte and blue in the third: 0x0000FF gives (1, 0, 0).
    border->rgb[0] = (color & 0xFF) / 255.0f;
    border->rgb[1] = ((color >> 8) & 0xFF) / 255.0f;
    border->rgb[2] = ((color >> 16) & 0xFF) / 255.0f;
    border->style = GetBorderStyle();
    return true;
}

bool MuAnnot::Shown() const { return IsAnnotShownOnScreen(GetFlags()); }

// False means a failure; a hidden annotation, a pop-up or a link without a border returns true and
// leaves the image as it was. The pixel format is checked because the library writes straight into
// the image's memory.
bool MuAnnot::Render(QImage& image, QPoint origin, fz_matrix pageToDevice) const
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!Shown())
        return true;
    if (m_code == kPdfAnnotPopup)
        return true;
    const bool link = m_code == kPdfAnnotLink;
    LinkBorder border;
    if (link && !LinkBorderOf(&border))
        return true;

    MuAnnotScope s(m_list);
    if (!s.ok)
        return false;
    // Live needs the document lock, so it comes after the scope. Links do without it, as their
    // border has already been read into plain values.
    pdf_annot* live = link ? nullptr : Live(s.ctx);
    if (!link && !live)
        return false;
    // The library runs annotations in its own page space, but pageToDevice starts from PDF user
    // space. The inverse of PageToFz is applied first to bridge the two; link borders are already
    // in user space and skip this step.
    const fz_matrix ctm = fz_concat(fz_invert_matrix(m_list->Page().PageToFz()), pageToDevice);
    fz_context* ctx = s.ctx;
    unsigned char* samples = image.bits();
    const int w = image.width(), h = image.height(), stride = int(image.bytesPerLine());
    const int x = origin.x(), y = origin.y();
    // Both holders live outside the guarded call, so a longjmp out of it does not skip them.
    // Declared after the scope, they are released before it ends, the device ahead of the pixmap.
    mu::Owned<fz_pixmap> pix(ctx);
    mu::Owned<fz_device> dev(ctx);
    return mu::TryCall(ctx, [&] {
        // BGRA with premultiplied alpha is QImage's ARGB32_Premultiplied byte order.
        pix.reset(fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), w, h, nullptr, 1, stride, samples));
        // Puts the pixmap at its place on the device. Without it, an annotation at device (300,
        // 200) would miss a small layer whose pixels start at (0, 0).
        pix->x = x;
        pix->y = y;
        dev.reset(fz_new_draw_device(ctx, fz_identity, pix));
        if (link) {
            StrokeLinkBorder(ctx, dev, pageToDevice, border);
        } else {
            // Brings a stale appearance up to date before it is run.
            pdf_update_annot(ctx, live);
            pdf_run_annot(ctx, live, dev, ctm, nullptr);
        }
        // Closing finishes pending drawing while errors can still be caught.
        fz_close_device(ctx, dev);
    });
}

// Draws nothing yet: it queues a function that the context runs later. It returns 0 for another
// kind of context or an annotation without a list.
int MuAnnot::AddToRender(IPdfEnginePage*, IPdfEngineRenderContext* context, const IPdfEngineMatrix* matrix)
{
    auto* rc = dynamic_cast<MuRenderContext*>(context);
    if (!rc || !m_list)
        return 0;
    if (m_code == kPdfAnnotPopup)
        return 1;
    const bool link = m_code == kPdfAnnotLink;
    LinkBorder border;
    if (link && !LinkBorderOf(&border))
        return 1;
    // Found again by number when the context renders: this object may be gone by then.
    const int id = m_id;
    MuPage* page = &m_list->Page();
    // Captures copies of the border and number and the page's address, not this annotation. The
    // page must therefore still exist when the function runs.
    rc->AddDrawing(*page, matrix, [=](fz_context* ctx, fz_device* dev, fz_matrix runMatrix, fz_cookie* cookie) {
        if (link) {
            // runMatrix starts from the library's page space, so user-space borders go through
            // PageToFz first, the reverse of the case in Render.
            StrokeLinkBorder(ctx, dev, fz_concat(page->PageToFz(), runMatrix), border);
            return;
        }
        pdf_page* pdf = page->Pdf();
        if (!pdf)
            return;
        // If the number is no longer on the page, the loop ends and nothing is drawn.
        for (pdf_annot* a = pdf_first_annot(ctx, pdf); a; a = pdf_next_annot(ctx, a)) {
            if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == id) {
                pdf_update_annot(ctx, a);
                pdf_run_annot(ctx, a, dev, runMatrix, cookie);
                return;
            }
        }
    });
    return 1;
}

QImage MuAnnot::RenderLayer(const QRect& bounds, fz_matrix pageToDevice) const
{
    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the library blends onto what is there.
    layer.fill(Qt::transparent);
    if (!Render(layer, bounds.topLeft(), pageToDevice))
        return {};
    return layer;
}

int MuAnnot::DrawToDevice(IPdfEnginePage*, IPdfEngineWindowsDevice* device, const IPdfEngineMatrix* matrix, int,
                          const PdfRenderOptions&)
{
    if (!device || !matrix)
        return 0;
    const fz_matrix m = ToFz(matrix);
    // Bounds the layer's size at high zoom: a span from -5000 to 20000 is cut to -4096 to 12287.
    const QRect bounds = DeviceBounds(m).intersected(kDrawLimit);
    if (bounds.isEmpty())
        return 1;
    const QImage layer = RenderLayer(bounds, m);
    if (layer.isNull())
        return 0;
    IPdfEngineBitmap* bitmap = PDSDK_BitmapFromImage(layer);
    if (!bitmap)
        return 0;
    // Highlighter ink darkens what it covers, as its appearance's blend mode asks.
    device->DrawBitmap(bitmap, bounds.left(), bounds.top(), m_code == kPdfAnnotHighlight ? kPdfDrawMultiply : 0);
    // The bitmap made for this call is let go once the device has drawn it.
    bitmap->Release();
    return 1;
}

int MuAnnot::DrawToBitmap(IPdfEnginePage*, IPdfEngineBitmap* bitmap, const IPdfEngineMatrix* matrix, int)
{
    if (!bitmap || !matrix)
        return 0;
    QImage& target = bitmap->Image();
    const fz_matrix m = ToFz(matrix);
    // Here the target's own pixels are the limit, so no layer is made for parts that fall outside
    // it.
    const QRect bounds = DeviceBounds(m).intersected(target.rect());
    if (bounds.isEmpty())
        return 1;
    const QImage layer = RenderLayer(bounds, m);
    if (layer.isNull())
        return 0;
    QPainter painter(&target);
    // Multiplying happens here and not in the layer, because the transparent layer holds nothing
    // of the page to darken.
    if (m_code == kPdfAnnotHighlight)
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(bounds.topLeft(), layer);
    return 1;
}
