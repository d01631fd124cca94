#include "engine/mupdf/MuPicturesAside.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPictureDecoding.h"
#include "engine/mupdf/MuRecordingRun.h"
#include <algorithm>
#include <string>

namespace {

// Resource dictionaries looked through for pictures, at most: the look holds the lock, and a
// page's forms may be many or nested deep.
constexpr int kMostResourceDicts = 2000;
constexpr int kMostDepth = 16;

bool AsideStopped(const std::atomic<int>* stop) { return stop && stop->load(std::memory_order_relaxed) != 0; }

// The page's JPEG 2000 pictures (indirect, each once, a reference kept), through its resources,
// its forms' and tiling patterns', and its annotations' appearances.
class PictureFinder {
public:
    PictureFinder(fz_context* ctx, std::vector<pdf_obj*>& found) : m_ctx(ctx), m_found(found) {}

    void Page(pdf_obj* page)
    {
        Resources(pdf_dict_get_inheritable(m_ctx, page, PDF_NAME(Resources)), 0);
        pdf_obj* annots = pdf_dict_get(m_ctx, page, PDF_NAME(Annots));
        for (int i = 0, n = pdf_array_len(m_ctx, annots); i < n; ++i) {
            pdf_obj* normal = pdf_dict_getp(m_ctx, pdf_array_get(m_ctx, annots, i), "AP/N");
            if (pdf_is_stream(m_ctx, normal))
                Stream(normal, 0);
            else
                for (int s = 0, states = pdf_dict_len(m_ctx, normal); s < states; ++s)
                    Stream(pdf_dict_get_val(m_ctx, normal, s), 0);
        }
    }

private:
    // Whether `obj` is an indirect object not met before (and the look may go on).
    bool FirstMeeting(pdf_obj* obj)
    {
        if (!pdf_is_indirect(m_ctx, obj) || m_budget <= 0)
            return false;
        const int num = pdf_to_num(m_ctx, obj);
        if (std::find(m_seen.begin(), m_seen.end(), num) != m_seen.end())
            return false;
        m_seen.push_back(num);
        return true;
    }

    void Stream(pdf_obj* stream, int depth)
    {
        if (pdf_is_stream(m_ctx, stream) && FirstMeeting(stream))
            Resources(pdf_dict_get(m_ctx, stream, PDF_NAME(Resources)), depth + 1);
    }

    void Resources(pdf_obj* resources, int depth)
    {
        if (!pdf_is_dict(m_ctx, resources) || depth > kMostDepth || --m_budget < 0)
            return;
        pdf_obj* xobjects = pdf_dict_get(m_ctx, resources, PDF_NAME(XObject));
        for (int i = 0, n = pdf_dict_len(m_ctx, xobjects); i < n; ++i) {
            pdf_obj* x = pdf_dict_get_val(m_ctx, xobjects, i);
            if (!pdf_is_stream(m_ctx, x))
                continue;
            pdf_obj* subtype = pdf_dict_get(m_ctx, x, PDF_NAME(Subtype));
            if (pdf_name_eq(m_ctx, subtype, PDF_NAME(Form)))
                Stream(x, depth);
            else if (pdf_name_eq(m_ctx, subtype, PDF_NAME(Image)) && pdf_is_jpx_image(m_ctx, x) && FirstMeeting(x))
                m_found.push_back(pdf_keep_obj(m_ctx, x));
        }
        pdf_obj* patterns = pdf_dict_get(m_ctx, resources, PDF_NAME(Pattern));
        for (int i = 0, n = pdf_dict_len(m_ctx, patterns); i < n; ++i) {
            pdf_obj* p = pdf_dict_get_val(m_ctx, patterns, i);
            if (pdf_dict_get_int(m_ctx, p, PDF_NAME(PatternType)) == 1)
                Stream(p, depth);
        }
    }

    fz_context* m_ctx;
    std::vector<pdf_obj*>& m_found;
    std::vector<int> m_seen;
    int m_budget = kMostResourceDicts;
};

// A picture copied, compressed as it is, into a document of its own for its decoding: what
// decoding reads of its dictionary (its colour space and masks copied whole) and its stream.
struct PictureCopy {
    explicit PictureCopy(fz_context* ctx) : original(ctx), doc(ctx), copy(ctx) {}
    mu::Owned<pdf_obj> original;
    mu::Owned<pdf_document> doc;
    mu::Owned<pdf_obj> copy;
    std::string input; // what the copy holds (CopyInput)
};

// Copies `picture` (whose reference it takes). Throws mu::Error.
PictureCopy CopyPicture(fz_context* ctx, mu::Owned<pdf_obj> picture)
{
    static pdf_obj* const keys[] = {PDF_NAME(Type),
                                    PDF_NAME(Subtype),
                                    PDF_NAME(Width),
                                    PDF_NAME(Height),
                                    PDF_NAME(BitsPerComponent),
                                    PDF_NAME(ColorSpace),
                                    PDF_NAME(SMask),
                                    PDF_NAME(Mask),
                                    PDF_NAME(Decode),
                                    PDF_NAME(Filter),
                                    PDF_NAME(DecodeParms),
                                    PDF_NAME(SMaskInData),
                                    PDF_NAME(ImageMask),
                                    PDF_NAME(Interpolate),
                                    PDF_NAME(Intent)};
    PictureCopy copy(ctx);
    copy.original = std::move(picture);
    mu::Owned<pdf_graft_map> map(ctx);
    mu::Owned<pdf_obj> dict(ctx);
    mu::Owned<fz_buffer> raw(ctx);
    mu::Call(ctx, [&] {
        copy.doc.reset(pdf_create_document(ctx));
        map.reset(pdf_new_graft_map(ctx, copy.doc));
        dict.reset(pdf_new_dict(ctx, copy.doc, 16));
        for (pdf_obj* key : keys)
            if (pdf_obj* value = pdf_dict_get(ctx, copy.original, key))
                pdf_dict_put_drop(ctx, dict, key, pdf_graft_mapped_object(ctx, map, value));
        raw.reset(pdf_load_raw_stream(ctx, copy.original));
        copy.copy.reset(pdf_add_stream(ctx, copy.doc, raw, dict, 1));
    });
    return copy;
}

// What a copy holds, object by object, each printed and its stream as stored: two copies that
// hold the same decode to the same picture. Throws mu::Error.
std::string CopyInput(fz_context* ctx, pdf_document* doc)
{
    std::string input;
    const auto append = [&input](const unsigned char* data, size_t size) {
        input += std::to_string(size);
        input += ':';
        input.append(reinterpret_cast<const char*>(data), size);
    };
    for (int num = 1, count = pdf_xref_len(ctx, doc); num < count; ++num) {
        mu::Owned<pdf_obj> obj(ctx);
        mu::Owned<fz_buffer> text(ctx);
        mu::Owned<fz_output> out(ctx);
        mu::Owned<fz_buffer> raw(ctx);
        mu::Call(ctx, [&] {
            obj.reset(pdf_load_object(ctx, doc, num));
            text.reset(fz_new_buffer(ctx, 256));
            out.reset(fz_new_output_with_buffer(ctx, text));
            pdf_print_obj(ctx, out, obj, 1, 0);
            fz_close_output(ctx, out);
            if (pdf_obj_num_is_stream(ctx, doc, num))
                raw.reset(pdf_load_raw_stream_number(ctx, doc, num));
        });
        unsigned char* data = nullptr;
        append(data, fz_buffer_storage(ctx, text, &data));
        if (raw)
            append(data, fz_buffer_storage(ctx, raw, &data));
    }
    return input;
}

} // namespace

namespace mu {

PicturesAside::PicturesAside(MuPage& page, const std::atomic<int>* stop)
    : PicturesAside(page.DocMutex(), stop, [&page](fz_context*) {
          pdf_page* p = page.Pdf();
          return p ? p->obj : nullptr;
      })
{
}

PicturesAside::PicturesAside(MuDocMutex& mutex, const std::atomic<int>* stop,
                             const std::function<pdf_obj*(fz_context*)>& pageObject)
{
    if (!stop || !mu::BaseContext())
        return;
    fz_context* ctx = mu::Ctx();
    // The decodings of the last round, held until this one has looked for its own among them:
    // a picture a change left as it was is not decoded again.
    std::vector<std::shared_ptr<PictureDecoding>> earlier;
    // Once more after every change that overlapped the decoding.
    while (!AsideStopped(stop)) {
        std::vector<PictureCopy> copies;
        std::vector<mu::Owned<fz_image>> found;
        unsigned mark = 0;
        // Under the lock: the pictures the store lacks, copied compressed; those it holds, held.
        const bool copied = RunAsRecording(mutex, stop, [&](fz_context*, fz_cookie*) {
            copies.clear();
            found.clear();
            mark = mutex.RecordingMark();
            std::vector<pdf_obj*> kept;
            const bool looked = TryCall(ctx, [&] {
                if (pdf_obj* p = pageObject(ctx))
                    PictureFinder(ctx, kept).Page(p);
            });
            std::vector<mu::Owned<pdf_obj>> pictures;
            for (pdf_obj* picture : kept)
                pictures.emplace_back(ctx, picture);
            if (!looked)
                return false;
            for (mu::Owned<pdf_obj>& picture : pictures) {
                mu::Owned<fz_image> stored(ctx);
                TryCall(ctx,
                        [&] { stored.reset(static_cast<fz_image*>(pdf_find_item(ctx, fz_drop_image_imp, picture))); });
                // Held until the recording has it: a store over its size lets a picture go as soon
                // as nobody else holds it (the list that drew it let go of, say), and the
                // recording would then decode it under the lock.
                if (stored) {
                    found.push_back(std::move(stored));
                    continue;
                }
                try {
                    copies.push_back(CopyPicture(ctx, std::move(picture)));
                } catch (const mu::Error&) {
                    return false;
                }
            }
            return true;
        });
        for (mu::Owned<fz_image>& image : found)
            m_kept.push_back(std::move(image));
        if (!copied || copies.empty())
            return;
        // With the lock free: each copy decoded on a thread of its own, or found decoding for
        // another worker. A picture that cannot be decoded is left to the recording, which meets
        // the same failure where it always did.
        std::vector<std::shared_ptr<PictureDecoding>> decodings;
        for (PictureCopy& copy : copies) {
            try {
                copy.input = CopyInput(ctx, copy.doc);
            } catch (const mu::Error&) {
                decodings.emplace_back();
                continue;
            }
            decodings.push_back(
                mutex.Decodings().FindOrStart(copy.input, [&](std::shared_ptr<std::atomic<int>> dropped) {
                    return PictureDecoding::Start(ctx, copy.doc.release(), copy.copy.release(), copy.input,
                                                  std::move(dropped));
                }));
        }
        earlier.clear();
        // The worker waits only while it still wants the pictures: a stop ends the wait at once,
        // and so does a change, after which the pictures are copied again (and found decoding).
        std::vector<mu::Owned<fz_image>> decoded;
        for (const std::shared_ptr<PictureDecoding>& decoding : decodings) {
            decoded.emplace_back(ctx);
            if (decoding && !AsideStopped(stop))
                decoded.back().reset(decoding->Wait(ctx, stop, [&] { return mutex.CalledOff(mark); }));
        }
        if (AsideStopped(stop))
            return;
        // Under the lock: the pictures stored under their objects, unless a change came meanwhile.
        bool overlapped = false;
        RunAsRecording(mutex, stop, [&](fz_context*, fz_cookie*) {
            overlapped = mutex.CalledOff(mark);
            for (size_t i = 0; i < decoded.size() && !overlapped; ++i) {
                fz_image* image = decoded[i];
                if (!image)
                    continue;
                // Another worker waiting for the same decoding may have stored it first.
                mu::Owned<fz_image> stored(ctx);
                TryCall(ctx, [&] {
                    stored.reset(static_cast<fz_image*>(pdf_find_item(ctx, fz_drop_image_imp, copies[i].original)));
                });
                if (stored) {
                    m_kept.push_back(std::move(stored));
                    ++m_stored;
                } else if (TryCall(ctx, [&] {
                               pdf_store_item(ctx, copies[i].original, image, fz_image_size(ctx, image));
                           })) {
                    m_kept.push_back(std::move(decoded[i]));
                    ++m_stored;
                }
            }
            return true;
        });
        if (!overlapped)
            return;
        earlier = std::move(decodings);
    }
}

PicturesAside::~PicturesAside() = default;

} // namespace mu
