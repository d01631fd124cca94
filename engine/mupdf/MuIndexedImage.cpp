#include "engine/mupdf/MuIndexedImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Everything here runs inside the library's device calls, between its fz_try frames: no object
// with a destructor lives across a library call, and every library error is caught here.

namespace mu {

namespace {

// Looked at before every output row: 2^reduction source rows, at most 64.
bool Raised(const std::atomic<int>* stop) { return stop && stop->load(std::memory_order_relaxed) != 0; }

// ---- The store: decoded pictures kept by (image, reduction), reaped with their image ----

struct PictureKey {
    int refs;
    fz_image* image; // a key reference (fz_keep_key_storable_key)
    int reduction;
};

struct KeptPicture {
    fz_storable storable;
    fz_pixmap* pixmap;
};

void DropKept(fz_context* ctx, fz_storable* s)
{
    auto* kept = reinterpret_cast<KeptPicture*>(s);
    fz_drop_pixmap(ctx, kept->pixmap); // by hand: the store drops its kept picture here
    fz_free(ctx, kept);
}

int HashKey(fz_context*, fz_store_hash* hash, void* key)
{
    const auto* k = static_cast<PictureKey*>(key);
    hash->u.pi.ptr = k->image;
    // Negative: never equal to the library's own reduction keys of the same image.
    hash->u.pi.i = -1 - k->reduction;
    return 1;
}

void* KeepKey(fz_context* ctx, void* key) { return fz_keep_imp(ctx, key, &static_cast<PictureKey*>(key)->refs); }

void DropKey(fz_context* ctx, void* key)
{
    auto* k = static_cast<PictureKey*>(key);
    if (fz_drop_imp(ctx, k, &k->refs)) {                        // by hand: the key counts its own references
        fz_drop_key_storable_key(ctx, &k->image->key_storable); // by hand: the last key reference lets its image go
        fz_free(ctx, k);
    }
}

int SameKey(fz_context*, void* a, void* b)
{
    const auto* ka = static_cast<PictureKey*>(a);
    const auto* kb = static_cast<PictureKey*>(b);
    return ka->image == kb->image && ka->reduction == kb->reduction;
}

void FormatKey(fz_context*, char* buf, size_t size, void* key)
{
    const auto* k = static_cast<PictureKey*>(key);
    std::snprintf(buf, size, "(indexed image %p /%d)", static_cast<void*>(k->image), 1 << k->reduction);
}

// Once only the store's keys hold the image (its document closed), its pictures go.
int NeedsReap(fz_context*, void* key)
{
    const fz_key_storable& ks = static_cast<PictureKey*>(key)->image->key_storable;
    return ks.store_key_refs == ks.storable.refs;
}

const fz_store_type kPictureType = {"vorel-indexed-picture", HashKey, KeepKey, DropKey, SameKey, FormatKey, NeedsReap};

fz_pixmap* FindKept(fz_context* ctx, fz_image* image, int reduction)
{
    PictureKey probe = {1, image, reduction};
    fz_pixmap* pixmap = nullptr;
    fz_var(pixmap);
    fz_try(ctx)
    {
        auto* kept = static_cast<KeptPicture*>(fz_find_item(ctx, DropKept, &probe, &kPictureType));
        if (kept) {
            pixmap = fz_keep_pixmap(ctx, kept->pixmap);
            fz_drop_storable(ctx, &kept->storable); // by hand: inside fz_try
        }
    }
    fz_catch(ctx) { pixmap = nullptr; }
    return pixmap;
}

// Keeps `pixmap` (a reference stays with the caller); answers the picture to use: the one a
// racing thread kept first, or `pixmap` itself. A failure to keep only means no keeping.
fz_pixmap* Keep(fz_context* ctx, fz_image* image, int reduction, fz_pixmap* pixmap)
{
    PictureKey* key = nullptr;
    KeptPicture* kept = nullptr;
    fz_pixmap* result = pixmap;
    fz_var(key);
    fz_var(kept);
    fz_var(result);
    fz_try(ctx)
    {
        key = fz_malloc_struct(ctx, PictureKey);
        key->refs = 1;
        key->image = static_cast<fz_image*>(fz_keep_key_storable_key(ctx, &image->key_storable));
        key->reduction = reduction;
        kept = fz_malloc_struct(ctx, KeptPicture);
        FZ_INIT_STORABLE(kept, 1, DropKept);
        kept->pixmap = fz_keep_pixmap(ctx, pixmap);
        const size_t size = sizeof(KeptPicture) + sizeof(fz_pixmap) + size_t(pixmap->stride) * size_t(pixmap->h);
        auto* existing = static_cast<KeptPicture*>(fz_store_item(ctx, key, kept, size, &kPictureType));
        if (existing) {
            result = fz_keep_pixmap(ctx, existing->pixmap);
            fz_drop_pixmap(ctx, pixmap);                // by hand: inside fz_try
            fz_drop_storable(ctx, &existing->storable); // by hand: inside fz_try
        }
    }
    fz_always(ctx)
    {
        if (kept)
            fz_drop_storable(ctx, &kept->storable); // by hand: in fz_always
        if (key)
            DropKey(ctx, key);
    }
    fz_catch(ctx) {}
    return result;
}

// ---- The decode ----

inline int IndexAt(const unsigned char* row, int x, int bpc)
{
    switch (bpc) {
    case 8:
        return row[x];
    case 4:
        return (row[x >> 1] >> ((~x & 1) * 4)) & 0x0F;
    case 2:
        return (row[x >> 2] >> ((~x & 3) * 2)) & 0x03;
    default:
        return (row[x >> 3] >> (~x & 7)) & 0x01;
    }
}

struct Plan {
    int w, h, bpc, nb, high, reduction, outW, outH;
    size_t rowBytes;
    const unsigned char* lookup;
};

// Reads the rows of `stm` into `out`; false when stopped. `row` holds one source row, `sums` one
// output row's totals.
bool ReadInto(fz_context* ctx, fz_stream* stm, const Plan& p, fz_pixmap* out, unsigned char* row, unsigned* sums,
              const std::atomic<int>* stop)
{
    const int block = 1 << p.reduction;
    for (int oy = 0; oy < p.outH; ++oy) {
        if (Raised(stop))
            return false;
        std::memset(sums, 0, sizeof(unsigned) * size_t(p.outW) * size_t(p.nb));
        const int rows = std::min(block, p.h - oy * block);
        for (int r = 0; r < rows; ++r) {
            const size_t got = fz_read(ctx, stm, row, p.rowBytes);
            if (got < p.rowBytes) // a short image reads as index 0, as the library pads it
                std::memset(row + got, 0, p.rowBytes - got);
            for (int x = 0; x < p.w; ++x) {
                const int index = std::min(IndexAt(row, x, p.bpc), p.high);
                const unsigned char* colour = p.lookup + size_t(index) * size_t(p.nb);
                unsigned* sum = sums + size_t(x >> p.reduction) * size_t(p.nb);
                for (int c = 0; c < p.nb; ++c)
                    sum[c] += colour[c];
            }
        }
        unsigned char* dst = out->samples + size_t(oy) * size_t(out->stride);
        for (int ox = 0; ox < p.outW; ++ox) {
            const unsigned count = unsigned(std::min(block, p.w - ox * block) * rows);
            const unsigned* sum = sums + size_t(ox) * size_t(p.nb);
            for (int c = 0; c < p.nb; ++c)
                *dst++ = static_cast<unsigned char>(sum[c] / count); // truncated, as the library averages
        }
    }
    return true;
}

} // namespace

bool DecodesIndexed(fz_context* ctx, fz_image* image)
{
    if (!image || image->imagemask || image->use_colorkey || image->n != 1 || image->scalable)
        return false;
    if ((long long)image->w * image->h < kOwnDecodePixels)
        return false;
    if (image->bpc != 1 && image->bpc != 2 && image->bpc != 4 && image->bpc != 8)
        return false;
    fz_colorspace* cs = image->colorspace;
    if (!cs || !fz_colorspace_is_indexed(ctx, cs) || !cs->u.indexed.lookup || cs->u.indexed.high < 0)
        return false;
    switch (fz_colorspace_type(ctx, cs->u.indexed.base)) {
    case FZ_COLORSPACE_GRAY:
    case FZ_COLORSPACE_RGB:
    case FZ_COLORSPACE_CMYK:
        break;
    default:
        return false;
    }
    if (image->decode[0] != 0.0f || image->decode[1] != float((1 << image->bpc) - 1))
        return false;
    fz_compressed_buffer* buffer = fz_compressed_image_buffer(ctx, image);
    if (!buffer || !buffer->buffer)
        return false;
    switch (buffer->params.type) {
    case FZ_IMAGE_RAW:
    case FZ_IMAGE_FLATE:
    case FZ_IMAGE_LZW:
    case FZ_IMAGE_RLD:
        return true;
    default:
        return false;
    }
}

fz_pixmap* DecodeIndexed(fz_context* ctx, fz_image* image, int reduction, const std::atomic<int>* stop)
{
    if (reduction < 0 || reduction > 6 || !DecodesIndexed(ctx, image))
        return nullptr;
    if (fz_pixmap* kept = FindKept(ctx, image, reduction))
        return kept;
    fz_colorspace* base = image->colorspace->u.indexed.base;
    const int block = 1 << reduction;
    Plan plan = {};
    plan.w = image->w;
    plan.h = image->h;
    plan.bpc = image->bpc;
    plan.nb = fz_colorspace_n(ctx, base);
    plan.high = image->colorspace->u.indexed.high;
    plan.reduction = reduction;
    plan.outW = (image->w + block - 1) >> reduction;
    plan.outH = (image->h + block - 1) >> reduction;
    plan.rowBytes = (size_t(image->w) * size_t(image->bpc) + 7) / 8;
    plan.lookup = image->colorspace->u.indexed.lookup;

    fz_stream* stm = nullptr;
    fz_pixmap* out = nullptr;
    unsigned char* row = nullptr;
    unsigned* sums = nullptr;
    int done = 0;
    fz_var(stm);
    fz_var(out);
    fz_var(row);
    fz_var(sums);
    fz_var(done);
    fz_try(ctx)
    {
        out = fz_new_pixmap(ctx, base, plan.outW, plan.outH, nullptr, 0);
        out->xres = image->xres;
        out->yres = image->yres;
        if (image->interpolate)
            out->flags |= FZ_PIXMAP_FLAG_INTERPOLATE;
        else
            out->flags &= ~FZ_PIXMAP_FLAG_INTERPOLATE;
        row = static_cast<unsigned char*>(fz_malloc(ctx, plan.rowBytes));
        sums = static_cast<unsigned*>(fz_calloc(ctx, size_t(plan.outW) * size_t(plan.nb), sizeof(unsigned)));
        stm = fz_open_image_decomp_stream_from_buffer(ctx, fz_compressed_image_buffer(ctx, image), nullptr);
        done = ReadInto(ctx, stm, plan, out, row, sums, stop) ? 1 : 0;
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stm); // by hand: in fz_always
        fz_free(ctx, row);
        fz_free(ctx, sums);
    }
    fz_catch(ctx) { done = 0; }
    if (!done) {
        fz_drop_pixmap(ctx, out); // by hand: a picture left unfinished
        return nullptr;
    }
    return Keep(ctx, image, reduction, out);
}

} // namespace mu
