#include "engine/mupdf/MuImageRecompress.h"

#include "engine/JpegEncoder.h"
#include "engine/PdfBitmap.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// The largest size, in points, at which an image is shown anywhere in the document.
struct ShownSize {
    float width = 0;
    float height = 0;
};

struct ImageUse {
    fz_image* image;
    ShownSize size;
};

// A device that records every image drawn, with its shown size, and draws nothing.
struct UseDevice {
    fz_device super;
    std::vector<ImageUse>* uses;
};

void RecordImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float, fz_color_params)
{
    auto* self = reinterpret_cast<UseDevice*>(dev);
    const float w = std::hypot(ctm.a, ctm.b);
    const float h = std::hypot(ctm.c, ctm.d);
    self->uses->push_back({fz_keep_image(ctx, image), {w, h}});
}

bool IsName(fz_context* ctx, pdf_obj* obj, pdf_obj* name) { return pdf_name_eq(ctx, obj, name); }

// Colour spaces whose pixels a baseline JPEG of 1 or 3 components carries unchanged.
bool ReproducibleColorSpace(fz_context* ctx, pdf_obj* cs)
{
    if (pdf_is_name(ctx, cs))
        return IsName(ctx, cs, PDF_NAME(DeviceRGB)) || IsName(ctx, cs, PDF_NAME(DeviceGray));
    if (!pdf_is_array(ctx, cs))
        return false;
    pdf_obj* family = pdf_array_get(ctx, cs, 0);
    if (IsName(ctx, family, PDF_NAME(CalRGB)) || IsName(ctx, family, PDF_NAME(CalGray)))
        return true;
    if (IsName(ctx, family, PDF_NAME(ICCBased))) {
        const int n = pdf_dict_get_int(ctx, pdf_array_get(ctx, cs, 1), PDF_NAME(N));
        return n == 1 || n == 3;
    }
    return false;
}

// Filters whose data decode to plain samples without loss of meaning.
bool ReproducibleFilters(fz_context* ctx, pdf_obj* filter)
{
    auto plain = [&](pdf_obj* f) {
        return IsName(ctx, f, PDF_NAME(FlateDecode)) || IsName(ctx, f, PDF_NAME(DCTDecode)) ||
               IsName(ctx, f, PDF_NAME(LZWDecode)) || IsName(ctx, f, PDF_NAME(RunLengthDecode)) ||
               IsName(ctx, f, PDF_NAME(ASCII85Decode)) || IsName(ctx, f, PDF_NAME(ASCIIHexDecode));
    };
    if (!filter)
        return true;
    if (pdf_is_name(ctx, filter))
        return plain(filter);
    if (!pdf_is_array(ctx, filter))
        return false;
    for (int i = 0, n = pdf_array_len(ctx, filter); i < n; ++i)
        if (!plain(pdf_array_get(ctx, filter, i)))
            return false;
    return true;
}

// Images with masks, decode arrays, other depths, odd colour spaces or filters stay as they are.
bool Reproducible(fz_context* ctx, pdf_obj* dict)
{
    if (!IsName(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Image)))
        return false;
    if (pdf_dict_get_bool(ctx, dict, PDF_NAME(ImageMask)) || pdf_dict_get(ctx, dict, PDF_NAME(SMask)) ||
        pdf_dict_get(ctx, dict, PDF_NAME(Mask)) || pdf_dict_get(ctx, dict, PDF_NAME(Decode)) ||
        pdf_dict_get(ctx, dict, PDF_NAME(SMaskInData)) || pdf_dict_gets(ctx, dict, "Alternates"))
        return false;
    if (pdf_dict_get_int(ctx, dict, PDF_NAME(BitsPerComponent)) != 8)
        return false;
    const int w = pdf_dict_get_int(ctx, dict, PDF_NAME(Width));
    const int h = pdf_dict_get_int(ctx, dict, PDF_NAME(Height));
    if (w <= 0 || h <= 0 || (long long)w * h > kPdfMaxBitmapPixels)
        return false;
    return ReproducibleColorSpace(ctx, pdf_dict_get(ctx, dict, PDF_NAME(ColorSpace))) &&
           ReproducibleFilters(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Filter)));
}

// Image XObjects reachable from a resource dictionary, through forms too (each form once).
void CollectImages(fz_context* ctx, pdf_obj* resources, std::set<int>& formsSeen, std::vector<pdf_obj*>& images)
{
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    for (int i = 0, n = pdf_dict_len(ctx, xobjects); i < n; ++i) {
        pdf_obj* ref = pdf_dict_get_val(ctx, xobjects, i);
        if (!pdf_is_indirect(ctx, ref))
            continue;
        pdf_obj* subtype = pdf_dict_get(ctx, ref, PDF_NAME(Subtype));
        if (IsName(ctx, subtype, PDF_NAME(Image)))
            images.push_back(ref);
        else if (IsName(ctx, subtype, PDF_NAME(Form)) && formsSeen.insert(pdf_to_num(ctx, ref)).second)
            CollectImages(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Resources)), formsSeen, images);
    }
}

// The largest shown size of every image object drawn on the pages (object number -> size).
// False when stopped.
bool MeasureShownSizes(fz_context* ctx, pdf_document* doc, const std::function<bool(int, int)>& step,
                       std::map<int, ShownSize>& sizes)
{
    int pages = 0;
    if (!mu::TryCall(ctx, [&] { pages = pdf_count_pages(ctx, doc); }))
        return true;
    for (int p = 0; p < pages; ++p) {
        if (step && step(p, pages * 2))
            return false;
        std::vector<ImageUse> uses;
        std::vector<pdf_obj*> objects;
        std::set<int> formsSeen;
        std::vector<ImageUse>* usesPtr = &uses;
        std::vector<pdf_obj*>* objectsPtr = &objects;
        std::set<int>* formsPtr = &formsSeen;
        mu::Owned<fz_page> page(ctx);
        mu::Owned<fz_device> dev(ctx);
        // A page that cannot be read leaves its images unmeasured (and so unchanged). A page
        // without image objects in its resources is not run: most pages of a manual are text.
        mu::TryCall(ctx, [&] {
            page.reset(fz_load_page(ctx, &doc->super, p));
            CollectImages(ctx, pdf_page_resources(ctx, reinterpret_cast<pdf_page*>(page.get())), *formsPtr,
                          *objectsPtr);
            if (objectsPtr->empty())
                return;
            auto* device = fz_new_derived_device(ctx, UseDevice);
            dev.reset(&device->super);
            device->uses = usesPtr;
            device->super.fill_image = RecordImage;
            fz_run_page(ctx, page, dev, fz_identity, nullptr);
            fz_close_device(ctx, dev);
        });
        // The same image object loads as the same image while anyone holds it, so the store maps
        // the drawn images back to their objects.
        for (pdf_obj* ref : objects) {
            mu::Owned<fz_image> cached(ctx);
            mu::TryCall(ctx, [&] { cached.reset(static_cast<fz_image*>(pdf_find_item(ctx, fz_drop_image_imp, ref))); });
            if (!cached)
                continue;
            for (const ImageUse& use : uses)
                if (use.image == cached) {
                    ShownSize& s = sizes[pdf_to_num(ctx, ref)];
                    s.width = std::max(s.width, use.size.width);
                    s.height = std::max(s.height, use.size.height);
                }
        }
        for (const ImageUse& use : uses)
            fz_drop_image(ctx, use.image); // by hand: each use holds the image the device kept
    }
    return true;
}

// The pixel size an image keeps: its own, or what `maxDpi` gives at its largest shown size.
QSize TargetSize(int w, int h, const ShownSize& shown, int maxDpi)
{
    const double inchesW = shown.width / 72.0, inchesH = shown.height / 72.0;
    if (inchesW <= 0 || inchesH <= 0)
        return {w, h};
    const double dpi = std::max(w / inchesW, h / inchesH);
    if (dpi <= maxDpi)
        return {w, h};
    const double factor = maxDpi / dpi;
    return {std::clamp(int(std::ceil(w * factor)), 1, w), std::clamp(int(std::ceil(h * factor)), 1, h)};
}

// Decodes the image at no less than `target` pixels (the decoder may skip detail it can).
QImage DecodeImage(fz_context* ctx, pdf_document* doc, pdf_obj* ref, QSize target)
{
    mu::Owned<fz_image> image(ctx);
    mu::Owned<fz_pixmap> pix(ctx);
    fz_matrix scale = fz_scale(float(target.width()), float(target.height()));
    if (!mu::TryCall(ctx, [&] {
            image.reset(pdf_load_image(ctx, doc, ref));
            pix.reset(fz_get_pixmap_from_image(ctx, image, nullptr, &scale, nullptr, nullptr));
        }))
        return {};
    QImage result;
    if (pix->alpha == 0 && (pix->n == 1 || pix->n == 3)) {
        const QImage view(pix->samples, pix->w, pix->h, int(pix->stride),
                          pix->n == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        result = view.copy();
    }
    return result;
}

// Replaces the image's data with the JPEG; its colour space stays.
bool StoreJpeg(fz_context* ctx, pdf_document* doc, pdf_obj* ref, const QByteArray& jpeg, QSize size)
{
    mu::Owned<fz_buffer> buf(ctx);
    return mu::TryCall(ctx, [&] {
        buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                                 size_t(jpeg.size())));
        pdf_dict_del(ctx, ref, PDF_NAME(DecodeParms));
        pdf_dict_put(ctx, ref, PDF_NAME(Filter), PDF_NAME(DCTDecode));
        pdf_dict_put_int(ctx, ref, PDF_NAME(Width), size.width());
        pdf_dict_put_int(ctx, ref, PDF_NAME(Height), size.height());
        pdf_dict_put_int(ctx, ref, PDF_NAME(BitsPerComponent), 8);
        pdf_update_stream(ctx, doc, ref, buf, 1);
    });
}

} // namespace

bool RecompressImages(fz_context* ctx, pdf_document* doc, const ImageRecompressOptions& options,
                      const std::function<bool(int, int)>& step, ImageRecompressReport* report)
{
    std::map<int, ShownSize> shown;
    if (!MeasureShownSizes(ctx, doc, step, shown))
        return false;
    int index = 0;
    const int total = int(shown.size());
    for (const auto& entry : shown) {
        const int num = entry.first; // a plain name: lambdas below cannot capture a structured binding
        const ShownSize& size = entry.second;
        if (step && step(total + index, total * 2))
            return false;
        ++index;
        mu::Owned<pdf_obj> ref(ctx);
        bool reproducible = false;
        int w = 0, h = 0;
        long long stored = 0;
        mu::TryCall(ctx, [&] {
            ref.reset(pdf_new_indirect(ctx, doc, num, 0));
            reproducible = Reproducible(ctx, ref);
            w = pdf_dict_get_int(ctx, ref, PDF_NAME(Width));
            h = pdf_dict_get_int(ctx, ref, PDF_NAME(Height));
            stored = pdf_dict_get_int(ctx, ref, PDF_NAME(Length));
        });
        if (reproducible) {
            if (report)
                ++report->candidates;
            const QSize target = TargetSize(w, h, size, options.maxDpi);
            QImage pixels = DecodeImage(ctx, doc, ref, target);
            if (!pixels.isNull()) {
                const bool grey = pixels.format() == QImage::Format_Grayscale8;
                if (pixels.size() != target)
                    pixels = pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
                const QByteArray jpeg = EncodeJpeg(pixels.constBits(), pixels.width(), pixels.height(),
                                                   int(pixels.bytesPerLine()), grey ? 1 : 3, options.quality);
                if (!jpeg.isEmpty() && (stored <= 0 || jpeg.size() < stored) &&
                    StoreJpeg(ctx, doc, ref, jpeg, target) && report)
                    ++report->replaced;
            }
        }
    }
    return true;
}
