// The signer: signature pages made from pictures, and their placing on pages.

#include "engine/PdfNumber.h"
#include "engine/PdfSigner.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuGraft.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include <QImage>
#include <cmath>
#include <cstring>

namespace {

// Pixels of a picture per inch: what a screen shows at 100 %.
constexpr float kPictureDpi = 96;

// A library image holding a copy of the picture's pixels (with alpha only when some pixel is not
// opaque, so that an opaque picture gets no soft mask).
fz_image* ImageFromPicture(fz_context* ctx, const QImage& picture)
{
    bool translucent = false;
    // The library's pixmaps hold colour premultiplied by alpha, so the picture is brought to that
    // form first; each pixel is then four bytes with alpha in the last.
    QImage image = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // A format without an alpha channel needs no scan. Otherwise the first pixel below 255 settles
    // it: the break leaves the row and the outer condition ends the rows.
    if (picture.hasAlphaChannel())
        for (int y = 0; y < image.height() && !translucent; ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (row[4 * x + 3] != 255) {
                    translucent = true;
                    break;
                }
        }
    // Three bytes a pixel now, matching the pixmap made without alpha below.
    if (!translucent)
        image = image.convertToFormat(QImage::Format_RGB888);
    fz_pixmap* pix = nullptr;
    fz_image* made = nullptr;
    // The pointer is set inside fz_try, which is built on setjmp; without fz_var the cleanup could
    // see the old null after an error and leak the pixmap.
    fz_var(pix);
    fz_var(translucent);
    fz_try(ctx)
    {
        pix = translucent ? fz_new_pixmap(ctx, fz_device_rgb(ctx), image.width(), image.height(), nullptr, 1)
                          : fz_new_pixmap(ctx, fz_device_rgb(ctx), image.width(), image.height(), nullptr, 0);
        // Copied row by row because the strides may differ: QImage pads rows to four bytes, so an
        // opaque row 5 pixels wide holds 15 bytes but takes 16 there.
        const size_t rowBytes = size_t(image.width()) * size_t(pix->n);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(pix->samples + size_t(y) * size_t(pix->stride), image.constScanLine(y), rowBytes);
        // The image keeps its own reference to the pixmap, so dropping ours below is right on
        // success as well. The caller owns the returned image.
        made = fz_new_image_from_pixmap(ctx, pix, nullptr);
    }
    fz_always(ctx) { fz_drop_pixmap(ctx, pix); } // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    return made;
}

// Keeps no state between calls. MakeImagePage turns a picture into a one-page document,
// PlaceSignature puts page 0 of such a document on another document's page as a form, and the
// remaining methods work through MuPage on what was placed.
class MuSigner final : public IPdfEngineSigner {
public:
    void Release() override { delete this; }

    // Returns 1, or 0 with the reason in `error` when that is not null. The picture is checked
    // before CreateNew, so a refused one leaves `doc` untouched.
    int MakeImagePage(const QImage& picture, IPdfEngineDocument* doc, QString* error) override
    {
        auto fail = [&](const QString& why) {
            if (error)
                *error = why;
            return 0;
        };
        auto* target = dynamic_cast<MuDocument*>(doc);
        if (!target)
            return fail(QStringLiteral("No document to write the signature into."));
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
            return fail(QStringLiteral("The signature is empty."));
        // Multiplied as doubles, since the product of two sides can pass the range of int: 50000 x
        // 50000 is 2.5 billion.
        if (picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide ||
            double(picture.width()) * double(picture.height()) > double(kMaxPicturePixels))
            return fail(QStringLiteral("The picture is too large for a signature (at most %1 x %1 pixels).")
                            .arg(kMaxPictureSide));
        // Pixels to points: a picture 192 pixels wide gives a page 144 points wide.
        const float w = float(picture.width()) * 72 / kPictureDpi;
        const float h = float(picture.height()) * 72 / kPictureDpi;
        DocLock lock(target->Mutex());
        if (!target->CreateNew(w, h, 1))
            return fail(QStringLiteral("The signature page could not be made."));
        fz_context* ctx = mu::Ctx();
        pdf_document* pdf = target->Pdf();
        mu::Owned<fz_image> image(ctx);
        mu::Owned<fz_buffer> buf(ctx);
        const bool ok = mu::TryCall(ctx, [&] {
            image.reset(ImageFromPicture(ctx, picture));
            pdf_obj* pageObj = pdf_lookup_page_obj(ctx, pdf, 0);
            pdf_obj* res = pdf_dict_put_dict(ctx, pageObj, PDF_NAME(Resources), 1);
            pdf_obj* xobj = pdf_dict_put_dict(ctx, res, PDF_NAME(XObject), 1);
            // Adding the image yields a reference of our own, which the dictionary call below
            // takes over.
            pdf_obj* ref = pdf_add_image(ctx, pdf, image);
            pdf_dict_puts_drop(ctx, xobj, "Im0", ref);
            char ops[160];
            // PDF draws an image into the unit square, so the matrix scales it to the whole page:
            // 144 by 72 points gives "144 0 0 72 0 0 cm".
            std::snprintf(ops, sizeof ops, "q %s 0 0 %s 0 0 cm /Im0 Do Q\n", PdfNumberChars(w).text,
                          PdfNumberChars(h).text);
            // The bytes are copied because `ops` lives only as long as this lambda.
            buf.reset(
                fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(ops), std::strlen(ops)));
            pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), pdf_add_stream(ctx, pdf, buf, nullptr, 0));
        });
        if (!ok) {
            target->Close(0);
            return fail(QStringLiteral("The signature page could not be made: %1").arg(fz_caught_message(ctx)));
        }
        target->BumpGeneration();
        return 1;
    }

    // (x, y) is in the page's own space and becomes the upper left corner of the signature as
    // shown; w and h are its size as shown, whatever the page's rotation.
    IPdfEnginePageObject* PlaceSignature(IPdfEnginePage* page, float x, float y, int w, int h,
                                         IPdfEngineDocument* signature, QString* error) override
    {
        auto fail = [&](const QString& why) -> IPdfEnginePageObject* {
            if (error)
                *error = why;
            return nullptr;
        };
        auto* target = dynamic_cast<MuPage*>(page);
        auto* source = dynamic_cast<MuDocument*>(signature);
        if (!target || !source || target->Detached())
            return fail(QStringLiteral("There is no page to place the signature on."));
        if (w <= 0 || h <= 0 || !std::isfinite(x) || !std::isfinite(y))
            return fail(QStringLiteral("The signature has no size."));
        MuDocument& doc = target->Doc();
        // Settled before locking, so the two locks below belong to different documents.
        if (&doc == source)
            return fail(QStringLiteral("A signature cannot be placed into its own file."));
        DocLock lockTarget(doc.Mutex());
        DocLock lockSource(source->Mutex());
        fz_context* ctx = mu::Ctx();
        if (!source->Pdf() || source->GetPageCount() < 1)
            return fail(QStringLiteral("The signature file has no page."));
        if (!doc.Pdf() || !target->PageObject())
            return fail(QStringLiteral("There is no page to place the signature on."));
        mu::Owned<pdf_obj> form(ctx);
        fz_rect box = fz_empty_rect;
        if (!mu::TryCall(ctx, [&] { form.reset(mu::PageAsForm(ctx, doc.Pdf(), source->Pdf(), 0, &box)); }))
            return fail(QStringLiteral("The signature file cannot be read: %1").arg(fz_caught_message(ctx)));
        // Also keeps the divisions for the scale below from dividing by zero.
        if (fz_is_empty_rect(box))
            return fail(QStringLiteral("The signature has no size."));
        // Built as the page is shown (y down, turned, from the visible box's corner), then taken
        // back into the page's own space: the signature stands upright on a turned page too.
        const fz_matrix toShown = target->PageToFz();
        const fz_point at = fz_transform_point(fz_make_point(x, y), toShown);
        const float sx = float(w) / (box.x1 - box.x0), sy = float(h) / (box.y1 - box.y0);
        // Flips y and puts the box's top left corner on `at`. A box of 144 x 72 from the origin,
        // placed 72 x 36 at (100, 200), gets scale 0.5 and offset (100, 236): its corner (0, 72)
        // lands on (100, 200) and (144, 0) on (172, 236).
        const fz_matrix shown = fz_make_matrix(sx, 0, 0, -sy, at.x - box.x0 * sx, at.y + box.y1 * sy);
        // fz_concat applies its first matrix first: form to shown page, then shown page to the
        // page's own space.
        const fz_matrix placement = fz_concat(shown, fz_invert_matrix(toShown));
        return target->AddSignature(form, box, placement, error);
    }

    // A null page or one of another engine fails the cast and finds nothing.
    IPdfEnginePageObject* GetSignatureAt(IPdfEnginePage* page, float x, float y, float tolerance) override
    {
        auto* target = dynamic_cast<MuPage*>(page);
        return target ? target->SignatureAt(x, y, tolerance) : nullptr;
    }

    int IsSignature(IPdfEnginePage* page, IPdfEnginePageObject* object) override
    {
        auto* target = dynamic_cast<MuPage*>(page);
        return target && target->IsSignature(object) ? 1 : 0;
    }

    int RemoveSignature(IPdfEnginePage* page, IPdfEnginePageObject* object) override
    {
        auto* target = dynamic_cast<MuPage*>(page);
        return target ? target->RemoveSignature(object) : 0;
    }

    IPdfEnginePageObject* CopySignature(IPdfEnginePage* page, IPdfEnginePageObject* object, float dx, float dy) override
    {
        auto* target = dynamic_cast<MuPage*>(page);
        if (!target)
            return nullptr;
        DocLock lock(target->Doc().Mutex());
        // A shift as shown, taken into the page's own space (its linear part only).
        fz_matrix back = fz_invert_matrix(target->PageToFz());
        // A shift has no origin. On an upright page 792 high, (10, 20) must become (10, -20); with
        // the offset left in it would be (10, 772).
        back.e = back.f = 0;
        const fz_point d = fz_transform_point(fz_make_point(dx, dy), back);
        return target->CopySignature(object, fz_translate(d.x, d.y));
    }
};

} // namespace

// The caller owns the signer and ends it with Release.
IPdfEngineSigner* PDSDK_CreateSigner() { return new MuSigner; }
