#include "engine/mupdf/MuXrefPlaces.h"

#include "engine/mupdf/MuContext.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace mu {

namespace {

struct Placed {
    int64_t ofs;
    int num;
    int gen;
};

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
bool IsDelimiter(unsigned char c) { return IsWhite(c) || std::strchr("()<>[]{}/%", c); }

// Reads "num gen obj" at the start of `text` (after white space), as the library's parser does.
bool HeaderAt(const unsigned char* text, size_t len, int* num, int* gen)
{
    size_t i = 0;
    const auto skipWhite = [&] {
        while (i < len && IsWhite(text[i]))
            ++i;
    };
    const auto number = [&](int* out) {
        const size_t start = i;
        long long v = 0;
        while (i < len && std::isdigit(text[i]) && v < INT32_MAX)
            v = v * 10 + (text[i++] - '0');
        *out = int(v);
        return i > start && i < len && IsWhite(text[i]);
    };
    skipWhite();
    if (!number(num))
        return false;
    skipWhite();
    if (!number(gen))
        return false;
    skipWhite();
    return i + 3 <= len && !std::memcmp(text + i, "obj", 3) && (i + 3 == len || IsDelimiter(text[i + 3]));
}

// Whether the table's entry points at that object's own header.
bool InPlace(fz_context* ctx, fz_stream* file, const Placed& p)
{
    unsigned char head[48];
    size_t got = 0;
    if (!TryCall(ctx, [&] {
            fz_seek(ctx, file, p.ofs, SEEK_SET);
            got = fz_read(ctx, file, head, sizeof head);
        }))
        return false;
    int num = 0, gen = 0;
    return HeaderAt(head, got, &num, &gen) && num == p.num;
}

// Every offset where one of `wanted` is defined ("num gen obj" after a delimiter), by one pass
// over the file.
std::map<int, std::vector<int64_t>> Definitions(fz_context* ctx, fz_stream* file, const std::vector<Placed>& wanted)
{
    std::map<int, std::vector<int64_t>> found;
    for (const Placed& p : wanted)
        found[p.num];
    constexpr size_t kChunk = 1 << 16, kOverlap = 64;
    std::vector<unsigned char> buf(kChunk + kOverlap + 1);
    size_t kept = 0;  // bytes carried over from the last chunk: the byte before the first looked at, and more
    int64_t base = 0; // file offset of buf[0]
    bool more = TryCall(ctx, [&] { fz_seek(ctx, file, 0, SEEK_SET); });
    while (more) {
        size_t got = 0;
        more = TryCall(ctx, [&] { got = fz_read(ctx, file, buf.data() + kept, kChunk); }) && got > 0;
        const size_t len = kept + got;
        if (more && len <= kOverlap + 1) {
            kept = len; // a short read: gather more first
            continue;
        }
        // A header must end in this buffer, so the last bytes are looked at again with the next chunk.
        const size_t first = base > 0 ? 1 : 0;
        const size_t last = more ? len - kOverlap : len;
        for (size_t i = first; i < last; ++i) {
            if (!std::isdigit(buf[i]) || (i > 0 && !IsDelimiter(buf[i - 1])))
                continue;
            int num = 0, gen = 0;
            if (HeaderAt(buf.data() + i, len - i, &num, &gen)) {
                const auto at = found.find(num);
                if (at != found.end())
                    at->second.push_back(base + int64_t(i));
            }
        }
        if (!more)
            break;
        kept = len - (last - 1);
        std::memmove(buf.data(), buf.data() + last - 1, kept);
        base += int64_t(last - 1);
    }
    return found;
}

} // namespace

int PlaceMisplacedObjects(fz_context* ctx, pdf_document* doc)
{
    if (!doc || !doc->file || doc->repair_attempted)
        return 0;
    int len = 0;
    if (!TryCall(ctx, [&] { len = pdf_xref_len(ctx, doc); }))
        return 0;
    std::vector<Placed> entries;
    for (int num = 1; num < len; ++num) {
        Placed p{-1, num, 0};
        TryCall(ctx, [&] {
            pdf_xref_entry* x = pdf_get_xref_entry(ctx, doc, num);
            // An offset of 0 is read at the file's header, and rebuilds the table the same way.
            if (x && x->type == 'n' && x->ofs >= 0 && !x->obj && !x->stm_buf) {
                p.ofs = x->ofs;
                p.gen = x->gen;
            }
        });
        if (p.ofs >= 0)
            entries.push_back(p);
    }
    // In file order, so that the reads go forward through the file.
    std::sort(entries.begin(), entries.end(), [](const Placed& a, const Placed& b) { return a.ofs < b.ofs; });
    std::vector<Placed> misplaced;
    for (const Placed& p : entries)
        if (!InPlace(ctx, doc->file, p))
            misplaced.push_back(p);
    if (misplaced.empty())
        return 0;
    const auto definitions = Definitions(ctx, doc->file, misplaced);
    for (const Placed& p : misplaced) {
        const std::vector<int64_t>& at = definitions.at(p.num);
        const auto nearest = std::min_element(
            at.begin(), at.end(), [&](int64_t a, int64_t b) { return std::llabs(a - p.ofs) < std::llabs(b - p.ofs); });
        TryCall(ctx, [&] {
            pdf_xref_entry* x = pdf_get_xref_entry(ctx, doc, p.num);
            if (!x)
                return;
            if (nearest != at.end())
                x->ofs = *nearest;
            else
                x->type = 'f'; // defined nowhere: read as null, as a missing object is
        });
    }
    return int(misplaced.size());
}

} // namespace mu
