/*
 * Converts between the document's PageLabels number tree, which stores a label only where a run of
 * pages begins, and a flat list with one label per page. Reading gathers the runs from the whole
 * tree, sorts them by first page and counts each label up from its run's start. Writing does the
 * reverse and replaces the tree with a single node holding one Nums array, whatever shape it had
 * before.
 */
#include "engine/mupdf/MuPageLabels.h"

#include "engine/mupdf/MuContext.h"
#include <algorithm>

namespace mu {

namespace {

// Bounds the recursion, so a Kids entry that leads back to its own ancestor cannot recurse
// forever.
constexpr int kDeepestTree = 32;

struct Range {
    int start = 0;
    PageLabel first;
};

void ReadRanges(fz_context* ctx, pdf_obj* node, int depth, std::vector<Range>* out)
{
    if (!pdf_is_dict(ctx, node) || depth > kDeepestTree)
        return;
    pdf_obj* nums = pdf_dict_get(ctx, node, PDF_NAME(Nums));
    // Nums alternates page index and label dictionary; a last index without its dictionary is left
    // out.
    for (int i = 0; i + 1 < pdf_array_len(ctx, nums); i += 2) {
        pdf_obj* style = pdf_array_get(ctx, nums, i + 1);
        if (!pdf_is_dict(ctx, style))
            continue;
        Range r;
        r.start = pdf_to_int(ctx, pdf_array_get(ctx, nums, i));
        pdf_obj* kind = pdf_dict_get(ctx, style, PDF_NAME(S));
        if (pdf_is_name(ctx, kind))
            r.first.style = pdf_to_name(ctx, kind);
        pdf_obj* prefix = pdf_dict_get(ctx, style, PDF_NAME(P));
        if (pdf_is_string(ctx, prefix))
            r.first.prefix.assign(pdf_to_str_buf(ctx, prefix), pdf_to_str_len(ctx, prefix));
        pdf_obj* start = pdf_dict_gets(ctx, style, "St");
        // A missing, non-integer or below 1 St counts as 1.
        r.first.number = pdf_is_int(ctx, start) ? std::max(pdf_to_int(ctx, start), 1) : 1;
        out->push_back(r);
    }
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i)
        ReadRanges(ctx, pdf_array_get(ctx, kids, i), depth + 1, out);
}

} // namespace

bool HasPageLabels(fz_context* ctx, pdf_document* doc)
{
    bool has = false;
    TryCall(ctx, [&] { has = pdf_is_dict(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/PageLabels")); });
    return has;
}

std::vector<PageLabel> ReadPageLabels(fz_context* ctx, pdf_document* doc, int pageCount)
{
    std::vector<Range> ranges;
    Call(ctx, [&] { ReadRanges(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/PageLabels"), 0, &ranges); });
    // Stable, so that of two ranges with the same start the one read last wins: the loop below
    // steps past both and uses the later.
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    std::vector<PageLabel> labels(static_cast<size_t>(std::max(pageCount, 0)));
    size_t r = 0;
    for (int i = 0; i < pageCount; ++i) {
        // Both lists ascend, so r never goes back; afterwards ranges[r - 1] is the last range
        // starting at or before page i.
        while (r < ranges.size() && ranges[r].start <= i)
            ++r;
        PageLabel& label = labels[size_t(i)];
        if (r == 0) {
            label.style = "D";
            label.number = i + 1;
            continue;
        }
        const Range& range = ranges[r - 1];
        label = range.first;
        // A range starting at index 4 with number 1 gives page index 6 the number 1 + (6 - 4) = 3.
        label.number = range.first.number + (i - range.start);
    }
    return labels;
}

void WritePageLabels(fz_context* ctx, pdf_document* doc, const std::vector<PageLabel>& labels)
{
    Call(ctx, [&] {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        if (labels.empty()) {
            pdf_dict_dels(ctx, root, "PageLabels");
            return;
        }
        pdf_obj* tree = pdf_new_dict(ctx, doc, 1);
        pdf_dict_puts_drop(ctx, root, "PageLabels", tree);
        pdf_obj* nums = pdf_dict_put_array(ctx, tree, PDF_NAME(Nums), 2);
        for (size_t i = 0; i < labels.size(); ++i) {
            const PageLabel& label = labels[i];
            if (i > 0) {
                // Labels i, ii, iii, 1, 2 give entries at 0 and 3 only. Without a style the
                // comparison ignores the number, so pages sharing a prefix stay one range.
                PageLabel next = labels[i - 1];
                ++next.number;
                if (next == label)
                    continue; // the range goes on
            }
            pdf_array_push_int(ctx, nums, int64_t(i));
            pdf_obj* entry = pdf_array_push_dict(ctx, nums, 3);
            if (!label.style.empty())
                pdf_dict_put_name(ctx, entry, PDF_NAME(S), label.style.c_str());
            if (!label.prefix.empty())
                pdf_dict_put_drop(ctx, entry, PDF_NAME(P),
                                  pdf_new_string(ctx, label.prefix.data(), label.prefix.size()));
            // St is left out when it is 1, which is what ReadRanges assumes without it.
            if (!label.style.empty() && label.number != 1)
                pdf_dict_puts_drop(ctx, entry, "St", pdf_new_int(ctx, label.number));
        }
    });
}

} // namespace mu
