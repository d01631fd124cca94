#include "engine/mupdf/design/MuDesignSources.h"

#include "engine/mupdf/MuGraft.h"
#include "engine/mupdf/MuOpenPassword.h"
#include "engine/mupdf/MuOwned.h"

#include <cstdio>
#include <cstring>

namespace mu::design {

namespace {

std::string KeyOf(pdf_document* doc, const QString& path, int page)
{
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%p:%d:", static_cast<void*>(doc), page);
    return prefix + path.toStdString();
}

// A PNG is a run of chunks ending in IEND. The decoder fills a cut-off image with blank rows and
// carries on, so a damaged file is caught here rather than stamped half drawn.
bool PngIsWhole(const unsigned char* data, size_t size)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0)
        return true; // not a PNG: its own decoder judges it
    size_t at = 8;
    while (size - at >= 12) {
        const size_t length = (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8) |
                              size_t(data[at + 3]);
        if (length > size - at - 12)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

} // namespace

void DesignSources::Clear(fz_context* ctx)
{
    for (auto& [key, made] : m_made)
        pdf_drop_obj(ctx, made.ref); // by hand: the cache drops with its caller's context
    m_made.clear();
}

void DesignSources::ForgetDocument(fz_context* ctx, pdf_document* doc) { ForgetDocumentEntries(ctx, m_made, doc); }

DesignSources::Made* DesignSources::Find(fz_context* ctx, pdf_document* doc, const std::string& key)
{
    auto it = m_made.find(key);
    if (it == m_made.end())
        return nullptr;
    if (it->second.doc == doc && IsLiveObject(ctx, doc, it->second.ref))
        return &it->second;
    pdf_drop_obj(ctx, it->second.ref); // by hand: the cache drops with its caller's context
    m_made.erase(it);
    return nullptr;
}

pdf_obj* DesignSources::Image(fz_context* ctx, pdf_document* doc, const QString& path, float* width, float* height)
{
    const std::string key = KeyOf(doc, path, -1);
    if (Made* made = Find(ctx, doc, key)) {
        *width = made->w;
        *height = made->h;
        return made->ref;
    }
    const QByteArray file = path.toUtf8();
    fz_buffer* bytes = nullptr;
    fz_image* image = nullptr;
    pdf_obj* ref = nullptr;
    float w = 0, h = 0;
    fz_var(bytes);
    fz_var(image);
    fz_var(ref);
    fz_var(w);
    fz_var(h);
    fz_try(ctx)
    {
        bytes = fz_read_file(ctx, file.constData());
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, bytes, &data);
        if (!PngIsWhole(data, size))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the PNG image is damaged or cut short");
        image = fz_new_image_from_buffer(ctx, bytes);
        if ((long long)image->w * image->h > kMaxSourcePixels)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the image is too big (%d x %d pixels)", image->w, image->h);
        const int xres = image->xres > 0 ? image->xres : 72, yres = image->yres > 0 ? image->yres : 72;
        w = image->w * 72.0f / xres;
        h = image->h * 72.0f / yres;
        // JPEG data stays as it is; transparency becomes a soft mask.
        ref = pdf_add_image(ctx, doc, image);
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);  // by hand: a longjmp skips holders
        fz_drop_buffer(ctx, bytes); // by hand: a longjmp skips holders
    }
    fz_catch(ctx) fz_rethrow(ctx);
    Made made;
    made.doc = doc;
    made.ref = ref;
    made.w = w;
    made.h = h;
    m_made[key] = made;
    *width = w;
    *height = h;
    return ref;
}

pdf_obj* DesignSources::PdfPage(fz_context* ctx, pdf_document* doc, const QString& path, const QByteArray& password,
                                int page, fz_rect* box)
{
    const std::string key = KeyOf(doc, path, page);
    if (Made* made = Find(ctx, doc, key)) {
        *box = made->box;
        return made->ref;
    }
    const QByteArray file = path.toUtf8();
    pdf_document* src = nullptr;
    pdf_obj* ref = nullptr;
    fz_rect bbox = fz_empty_rect;
    fz_var(src);
    fz_var(ref);
    fz_try(ctx)
    {
        src = pdf_open_document(ctx, file.constData());
        if (pdf_needs_password(ctx, src) && !mu::AuthenticatePassword(ctx, src, password.constData()))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the password of the source file is wrong");
        if (page < 0 || page >= pdf_count_pages(ctx, src))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the source file has no page %d", page + 1);
        ref = mu::PageAsForm(ctx, doc, src, page, &bbox);
    }
    fz_always(ctx) { mu::DropPdfDocument(ctx, src); } // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    Made made;
    made.doc = doc;
    made.ref = ref;
    made.box = bbox;
    m_made[key] = made;
    *box = bbox;
    return ref;
}

} // namespace mu::design
