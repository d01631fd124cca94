#include "engine/mupdf/MuStreamEnds.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"

#include <cstring>
#include <set>
#include <vector>
#include <zlib.h>

namespace mu {

namespace {

constexpr int kMaxFormDepth = 16;

enum class DeflateEnd { Whole, AllDataNoChecksum, Cut };

// How the zlib data in `raw` ends: with its checksum, after its last block without it, or within.
DeflateEnd EndOfDeflate(const unsigned char* raw, size_t size)
{
    z_stream z = {};
    if (inflateInit(&z) != Z_OK)
        return DeflateEnd::Cut;
    std::vector<unsigned char> out(64 * 1024);
    z.next_in = const_cast<unsigned char*>(raw);
    z.avail_in = uInt(size);
    DeflateEnd end = DeflateEnd::Cut;
    for (;;) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        // Stops at each block's end, where data_type tells the last block (64) just ended (128).
        const int code = inflate(&z, Z_BLOCK);
        if (code == Z_STREAM_END) {
            end = DeflateEnd::Whole;
            break;
        }
        // A wrong checksum is met only after the last block: the data is whole.
        if (code == Z_DATA_ERROR && z.msg && !strcmp(z.msg, "incorrect data check")) {
            end = DeflateEnd::Whole;
            break;
        }
        if (code != Z_OK)
            break;
        if (z.avail_in == 0 && (z.data_type & 192) == 192) {
            end = DeflateEnd::AllDataNoChecksum;
            break;
        }
        if (z.avail_in == 0 && z.avail_out != 0)
            break; // wants more input within its data
    }
    inflateEnd(&z);
    return end;
}

bool IsFlate(fz_context* ctx, pdf_obj* stream)
{
    pdf_obj* filter = pdf_dict_get(ctx, stream, PDF_NAME(Filter));
    if (pdf_is_array(ctx, filter))
        filter = pdf_array_len(ctx, filter) == 1 ? pdf_array_get(ctx, filter, 0) : nullptr;
    return pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode)) || pdf_name_eq(ctx, filter, PDF_NAME(Fl));
}

// False when the compressed stream stops within its data.
bool StreamHoldsItsData(fz_context* ctx, pdf_document* doc, pdf_obj* stream)
{
    bool flate = false;
    TryCall(ctx, [&] { flate = pdf_is_stream(ctx, stream) && IsFlate(ctx, stream); });
    if (!flate)
        return true;
    Owned<fz_buffer> raw(ctx);
    if (!TryCall(ctx, [&] { raw.reset(pdf_load_raw_stream_number(ctx, doc, pdf_to_num(ctx, stream))); }))
        return false;
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, raw, &data);
    return EndOfDeflate(data, size) != DeflateEnd::Cut;
}

struct Gather {
    fz_context* ctx;
    std::set<int> seen;
    std::vector<pdf_obj*> streams; // borrowed from the document, which outlives the check
};

// The form or picture named at `i` of `xobjects`, when it is a stream of its own not met before.
pdf_obj* XObjectAt(Gather& g, pdf_obj* xobjects, int i)
{
    pdf_obj* x = nullptr;
    TryCall(g.ctx, [&] {
        x = pdf_dict_get_val(g.ctx, xobjects, i);
        if (!pdf_is_indirect(g.ctx, x) || !pdf_is_stream(g.ctx, x))
            x = nullptr;
    });
    return x && g.seen.insert(pdf_to_num(g.ctx, x)).second ? x : nullptr;
}

void GatherResources(Gather& g, pdf_obj* resources, int depth)
{
    if (depth > kMaxFormDepth)
        return;
    pdf_obj* xobjects = nullptr;
    int n = 0;
    TryCall(g.ctx, [&] {
        xobjects = pdf_dict_get(g.ctx, resources, PDF_NAME(XObject));
        n = pdf_dict_len(g.ctx, xobjects);
    });
    for (int i = 0; i < n; ++i) {
        pdf_obj* x = XObjectAt(g, xobjects, i);
        if (!x)
            continue;
        g.streams.push_back(x);
        pdf_obj* inner = nullptr;
        TryCall(g.ctx, [&] {
            if (pdf_name_eq(g.ctx, pdf_dict_get(g.ctx, x, PDF_NAME(Subtype)), PDF_NAME(Form)))
                inner = pdf_dict_get(g.ctx, x, PDF_NAME(Resources));
        });
        if (inner)
            GatherResources(g, inner, depth + 1);
    }
}

} // namespace

bool CompressedStreamsHoldAllTheirData(fz_context* ctx, pdf_page* page)
{
    Gather g{ctx, {}, {}};
    pdf_obj* contents = nullptr;
    pdf_obj* resources = nullptr;
    int parts = 0;
    if (!TryCall(ctx, [&] {
            contents = pdf_dict_get(ctx, page->obj, PDF_NAME(Contents));
            parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
            resources = pdf_page_resources(ctx, page);
        }))
        return false;
    for (int i = 0; i < parts; ++i) {
        pdf_obj* part = contents;
        TryCall(ctx, [&] {
            if (pdf_is_array(ctx, contents))
                part = pdf_array_get(ctx, contents, i);
        });
        g.streams.push_back(part);
    }
    if (resources)
        GatherResources(g, resources, 0);
    for (pdf_obj* stream : g.streams)
        if (!StreamHoldsItsData(ctx, page->doc, stream))
            return false;
    return true;
}

} // namespace mu
