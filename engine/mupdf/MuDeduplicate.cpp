/*
 * Merges PDF objects that hold the same content, working in rounds. Each round groups objects by
 * their printed text, confirms streams by their raw bytes, notes which lower-numbered object
 * stands in for a duplicate, and then rewrites the references in the remaining objects and the
 * trailer. The duplicates are not deleted here; they only lose the references to them. The
 * trailer's objects must be gathered before the first round, since they take no part in merging,
 * though their own references are rewritten.
 */
#include "engine/mupdf/MuDeduplicate.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// If fonts 10 and 11 differ only in naming the equal descriptors 20 and 21, the first pass turns
// 21 into 20 and the second finds 10 and 11 equal. Equality climbs one level of references a pass.
constexpr int kMaxPasses = 3; // merged children can make their parents equal

// A stream's raw data, by its length and a hash; equal keys are confirmed byte for byte.
struct StreamKey {
    size_t length = 0;
    size_t hash = 0;
};

// An object kept in this pass, which later ones with the same text are compared with. The stream
// key stays zero for an object without a stream.
struct Candidate {
    int num;
    StreamKey stream;
};

bool IsName(fz_context* ctx, pdf_obj* obj, pdf_obj* name) { return pdf_name_eq(ctx, obj, name); }

// Objects whose identity matters: the page tree, annotations and fields (referenced back by their
// parents), signatures, and the document's own dictionaries.
bool MustStayApart(fz_context* ctx, pdf_obj* obj)
{
    // Arrays may merge; numbers, strings and other plain values stay as they are.
    if (!pdf_is_dict(ctx, obj))
        return !pdf_is_array(ctx, obj);
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    return IsName(ctx, type, PDF_NAME(Page)) || IsName(ctx, type, PDF_NAME(Pages)) ||
           IsName(ctx, type, PDF_NAME(Catalog)) || IsName(ctx, type, PDF_NAME(Annot)) ||
           IsName(ctx, type, PDF_NAME(Sig)) || IsName(ctx, type, PDF_NAME(ObjStm)) ||
           IsName(ctx, type, PDF_NAME(XRef)) || pdf_dict_get(ctx, obj, PDF_NAME(Parent)) ||
           pdf_dict_get(ctx, obj, PDF_NAME(Kids)) || pdf_dict_get(ctx, obj, PDF_NAME(FT)) ||
           pdf_dict_get(ctx, obj, PDF_NAME(ByteRange)) ||
           IsName(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Widget));
}

// The object's text, indirect references as "n 0 R"; empty when it cannot be printed.
std::string Text(fz_context* ctx, pdf_obj* obj)
{
    char* printed = nullptr;
    size_t length = 0;
    // With no buffer given, the library allocates the text, so it has to be freed here once
    // copied.
    if (!mu::TryCall(ctx, [&] { printed = pdf_sprint_obj(ctx, nullptr, 0, &length, obj, 1, 0); }) || !printed)
        return {};
    std::string text(printed, length);
    fz_free(ctx, printed);
    return text;
}

// The raw (still encoded) data of stream `num`; false when it cannot be read.
bool RawStream(fz_context* ctx, pdf_document* doc, int num, std::string& data)
{
    mu::Owned<fz_buffer> buf(ctx);
    if (!mu::TryCall(ctx, [&] { buf.reset(pdf_load_raw_stream_number(ctx, doc, num)); }))
        return false;
    unsigned char* bytes = nullptr;
    const size_t size = fz_buffer_storage(ctx, buf, &bytes);
    data.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

// Points references (in direct dictionaries and arrays below `obj`) at the kept objects.
void Redirect(fz_context* ctx, pdf_document* doc, pdf_obj* obj, const std::vector<int>& keep)
{
    // Answers 0 for "leave it alone", which is free for that use because kept objects are numbered
    // from 1. The range check covers references beyond the table.
    auto target = [&](pdf_obj* value) -> int {
        if (!pdf_is_indirect(ctx, value))
            return 0;
        const int num = pdf_to_num(ctx, value);
        return num > 0 && num < int(keep.size()) && keep[size_t(num)] != num ? keep[size_t(num)] : 0;
    };
    // Indirect values are not followed: the pass visits those objects by number itself, and
    // following them could run in circles. Replacing a value under its own key leaves the length
    // unchanged, so the loop bounds hold.
    if (pdf_is_dict(ctx, obj)) {
        for (int i = 0, n = pdf_dict_len(ctx, obj); i < n; ++i) {
            pdf_obj* value = pdf_dict_get_val(ctx, obj, i);
            if (const int to = target(value))
                pdf_dict_put_drop(ctx, obj, pdf_dict_get_key(ctx, obj, i), pdf_new_indirect(ctx, doc, to, 0));
            else if (!pdf_is_indirect(ctx, value))
                Redirect(ctx, doc, value, keep);
        }
    } else if (pdf_is_array(ctx, obj)) {
        for (int i = 0, n = pdf_array_len(ctx, obj); i < n; ++i) {
            pdf_obj* value = pdf_array_get(ctx, obj, i);
            if (const int to = target(value))
                pdf_array_put_drop(ctx, obj, i, pdf_new_indirect(ctx, doc, to, 0));
            else if (!pdf_is_indirect(ctx, value))
                Redirect(ctx, doc, value, keep);
        }
    }
}

class Deduplicator {
public:
    Deduplicator(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}

    // One pass: returns how many objects it merged, -1 when stopped.
    int Pass(const std::function<bool(int, int)>& step, int passIndex)
    {
        const int count = pdf_xref_len(m_ctx, m_doc);
        // The map starts afresh each pass, while the stream keys and the merged marks must survive
        // from the pass before.
        m_keep.assign(size_t(count), 0);
        m_streams.resize(size_t(count));
        m_gone.resize(size_t(count), false);
        std::unordered_map<std::string, std::vector<Candidate>> groups;
        int merged = 0;
        for (int num = 1; num < count; ++num) {
            m_keep[size_t(num)] = num;
            if (m_gone[size_t(num)] || m_roots.count(num))
                continue;
            // With 1000 objects, number 512 of the second pass reports 1512 of 3000. Stopping here
            // comes before any reference of this pass has moved.
            if (step && num % 256 == 0 && step(passIndex * count + num, kMaxPasses * count))
                return -1;
            mu::Owned<pdf_obj> obj(m_ctx);
            // Starts as true so that an object whose loading or checking throws is left out.
            bool apart = true, stream = false;
            mu::TryCall(m_ctx, [&] {
                obj.reset(pdf_load_object(m_ctx, m_doc, num));
                stream = pdf_obj_num_is_stream(m_ctx, m_doc, num);
                apart = MustStayApart(m_ctx, obj);
            });
            if (!obj || apart)
                continue;
            std::string key = Text(m_ctx, obj);
            obj.reset();
            if (key.empty())
                continue;
            StreamKey streamKey;
            if (stream && !KeyOfStream(num, streamKey))
                continue;
            // Keeps a stream apart from a plain dictionary that prints the same.
            key += stream ? 's' : 'o';
            std::vector<Candidate>& group = groups[std::move(key)];
            bool found = false;
            // Plain objects all carry the zero key, so their equal text is enough; streams are
            // read again and compared.
            for (const Candidate& c : group)
                if (c.stream.length == streamKey.length && c.stream.hash == streamKey.hash &&
                    (!stream || SameStreamData(c.num, num))) {
                    // Candidates are themselves kept, so the map never chains: if 5, 9 and 12 are
                    // equal, 9 and 12 both lead to 5.
                    m_keep[size_t(num)] = c.num;
                    m_gone[size_t(num)] = true;
                    ++merged;
                    found = true;
                    break;
                }
            if (!found)
                group.push_back({num, streamKey});
        }
        if (merged == 0)
            return 0;
        mu::Owned<pdf_obj> obj(m_ctx);
        const bool ok = mu::TryCall(m_ctx, [&] {
            // Objects barred from merging are visited too, as they may refer to merged ones. The
            // trailer has no number and is done separately.
            for (int num = 1; num < count; ++num) {
                if (m_gone[size_t(num)])
                    continue;
                obj.reset(pdf_load_object(m_ctx, m_doc, num));
                Redirect(m_ctx, m_doc, obj, m_keep);
            }
            Redirect(m_ctx, m_doc, pdf_trailer(m_ctx, m_doc), m_keep);
        });
        return ok ? merged : 0;
    }

    // The trailer's own objects stay apart (the catalog, the document information, security).
    void FindRoots()
    {
        mu::TryCall(m_ctx, [&] {
            pdf_obj* trailer = pdf_trailer(m_ctx, m_doc);
            for (int i = 0, n = pdf_dict_len(m_ctx, trailer); i < n; ++i) {
                pdf_obj* value = pdf_dict_get_val(m_ctx, trailer, i);
                if (pdf_is_indirect(m_ctx, value))
                    m_roots.insert({pdf_to_num(m_ctx, value), true});
            }
        });
    }

private:
    bool KeyOfStream(int num, StreamKey& key)
    {
        StreamKey& known = m_streams[size_t(num)];
        // A zero hash means the stream has not been read yet.
        if (known.hash == 0) {
            std::string data;
            if (!RawStream(m_ctx, m_doc, num, data))
                return false;
            known.length = data.size();
            // The lowest bit is set so that a real hash is never zero: 0 becomes 1, 6 becomes 7.
            // That 6 and 7 now collide does no harm, since the bytes are compared before merging.
            known.hash = std::hash<std::string_view>{}(data) | 1;
        }
        key = known;
        return true;
    }
    bool SameStreamData(int a, int b)
    {
        std::string x, y;
        // A stream that cannot be read counts as different, which leaves both objects in place.
        return RawStream(m_ctx, m_doc, a, x) && RawStream(m_ctx, m_doc, b, y) && x == y;
    }

    fz_context* m_ctx;
    pdf_document* m_doc;
    // By object number: the object to refer to instead, or the number itself when it is kept.
    std::vector<int> m_keep;
    std::vector<StreamKey> m_streams; // by object number; stream data does not change between passes
    std::vector<bool> m_gone;         // merged away in an earlier pass
    std::unordered_map<int, bool> m_roots;
};

} // namespace

int MergeDuplicateObjects(fz_context* ctx, pdf_document* doc, const std::function<bool(int, int)>& step)
{
    Deduplicator dedup(ctx, doc);
    dedup.FindRoots();
    int total = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const int merged = dedup.Pass(step, pass);
        // A negative count means stopped, so it must be caught before it is added to the total.
        if (merged < 0)
            return -1;
        total += merged;
        if (merged == 0)
            break;
    }
    return total;
}
