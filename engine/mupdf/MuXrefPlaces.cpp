#include "engine/mupdf/MuXrefPlaces.h"

#include "engine/mupdf/MuContext.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>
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

bool Matches(const unsigned char* text, size_t len, const char* word)
{
    const size_t n = std::strlen(word);
    return len >= n && !std::memcmp(text, word, n);
}

struct Scan {
    std::map<int, std::vector<int64_t>> definitions;     // by object number, in file order
    std::vector<std::pair<int64_t, int64_t>> streamData; // [from, to) of each stream's data, in file order

    bool InStreamData(int64_t ofs) const
    {
        const auto after = std::upper_bound(streamData.begin(), streamData.end(), std::make_pair(ofs, INT64_MAX));
        return after != streamData.begin() && ofs < std::prev(after)->second;
    }
};

// Every offset where one of `wanted` is defined ("num gen obj" after a delimiter), by one pass
// over the file. Stream data is passed over ("stream" and its line end up to "endstream"), as the
// library's rebuild of the table passes over it: an object's text inside a stream (a PDF file
// embedded, an object stream, a content stream that shows PDF syntax) defines nothing.
Scan Definitions(fz_context* ctx, fz_stream* file, const std::vector<Placed>& wanted)
{
    Scan scan;
    auto& found = scan.definitions;
    for (const Placed& p : wanted)
        found[p.num];
    constexpr size_t kChunk = 1 << 16, kOverlap = 64;
    std::vector<unsigned char> buf(kChunk + kOverlap + 1);
    size_t kept = 0;  // bytes carried over from the last chunk: the byte before the first looked at, and more
    int64_t base = 0; // file offset of buf[0]
    size_t skip = 0;  // bytes at the start of the buffer already passed by a match in the last chunk
    bool inStream = false;
    bool more = TryCall(ctx, [&] { fz_seek(ctx, file, 0, SEEK_SET); });
    while (more) {
        size_t got = 0;
        more = TryCall(ctx, [&] { got = fz_read(ctx, file, buf.data() + kept, kChunk); }) && got > 0;
        const size_t len = kept + got;
        if (more && len <= kOverlap + 1) {
            kept = len; // a short read: gather more first
            continue;
        }
        // A header or keyword must end in this buffer, so the last bytes are looked at again with
        // the next chunk.
        const size_t first = std::max<size_t>(base > 0 ? 1 : 0, skip);
        const size_t last = more ? len - kOverlap : len;
        size_t i = first;
        for (; i < last; ++i) {
            const bool afterDelimiter = i == 0 || IsDelimiter(buf[i - 1]);
            if (inStream) {
                if (buf[i] == 'e' && Matches(buf.data() + i, len - i, "endstream")) {
                    inStream = false;
                    scan.streamData.back().second = base + int64_t(i);
                    i += 8;
                }
                continue;
            }
            if (buf[i] == 's' && afterDelimiter && Matches(buf.data() + i, len - i, "stream") && i + 6 < len &&
                (buf[i + 6] == '\r' || buf[i + 6] == '\n')) {
                inStream = true;
                scan.streamData.emplace_back(base + int64_t(i) + 6, INT64_MAX);
                i += 5;
                continue;
            }
            if (!std::isdigit(buf[i]) || !afterDelimiter)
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
        // A keyword matched near the end may reach past `last`: the next buffer starts after it.
        skip = i > last ? i - (last - 1) : 0;
        kept = len - (last - 1);
        std::memmove(buf.data(), buf.data() + last - 1, kept);
        base += int64_t(last - 1);
    }
    return scan;
}

} // namespace

XrefPlacing PlaceMisplacedObjects(fz_context* ctx, pdf_document* doc)
{
    XrefPlacing placing;
    if (!doc || !doc->file || doc->repair_attempted)
        return placing;
    int len = 0;
    if (!TryCall(ctx, [&] { len = pdf_xref_len(ctx, doc); }))
        return placing;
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
        return placing;
    placing.misplaced = int(misplaced.size());
    const Scan scan = Definitions(ctx, doc->file, misplaced);
    for (const Placed& p : misplaced) {
        const std::vector<int64_t>& at = scan.definitions.at(p.num);
        // The table's offset cannot say which definition it meant: the one that other readers
        // and the library's own rebuild read is the last. Where there was a choice, nothing to
        // choose, or the table pointed into a stream's data (an object stream, a stream that
        // spells the object), the file reads otherwise than its writer may have meant.
        if (at.size() != 1 || scan.InStreamData(p.ofs))
            ++placing.changed;
        TryCall(ctx, [&] {
            pdf_xref_entry* x = pdf_get_xref_entry(ctx, doc, p.num);
            if (!x)
                return;
            if (!at.empty())
                x->ofs = at.back();
            else
                x->type = 'f'; // defined nowhere: read as null, as a missing object is
        });
    }
    return placing;
}

} // namespace mu
