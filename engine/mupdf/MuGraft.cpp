#include "engine/mupdf/MuGraft.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuGraftDocParts.h"
#include "engine/mupdf/MuOwned.h"
#include <map>
#include <utility>

namespace mu {

namespace {

// The copied pages, as plain arrays so that the routines below can run inside fz_try.
struct PageSet {
    const int* srcNums; // object numbers of the source pages being copied
    pdf_obj** dstPages; // their copies in the destination (indirect references)
    int count;
};

// Rewrites the page named by a destination array (a fresh copy) into an integer: -(k + 1) for
// the k-th copied page, else 0 (a page not copied; an integer already there is kept).
void EncodeDest(fz_context* ctx, pdf_obj* dest, const PageSet& set)
{
    pdf_obj* first = pdf_array_get(ctx, dest, 0);
    if (pdf_is_int(ctx, first) || !pdf_is_indirect(ctx, first))
        return;
    const int num = pdf_to_num(ctx, first);
    for (int k = 0; k < set.count; ++k) {
        if (set.srcNums[k] == num) {
            pdf_array_put_drop(ctx, dest, 0, pdf_new_int(ctx, -(k + 1)));
            return;
        }
    }
    pdf_array_put_drop(ctx, dest, 0, pdf_new_int(ctx, 0));
}

// Turns the integer written by EncodeDest back into the copied page's reference; 0 drops the link
// (its target is not among the copies).
int DecodeDest(fz_context* ctx, pdf_obj* dest, const PageSet& set)
{
    pdf_obj* first = pdf_array_get(ctx, dest, 0);
    if (!pdf_is_int(ctx, first))
        return 1;
    const int value = pdf_to_int(ctx, first);
    const int k = -value - 1;
    if (value >= 0 || k >= set.count)
        return 0;
    pdf_array_put(ctx, dest, 0, set.dstPages[k]);
    return 1;
}

// The destination array of a link or GoTo action dictionary, or null.
pdf_obj* DestArray(fz_context* ctx, pdf_obj* annot, pdf_obj** holder, pdf_obj** key)
{
    pdf_obj* dest = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
    if (pdf_is_array(ctx, dest)) {
        *holder = annot;
        *key = PDF_NAME(Dest);
        return dest;
    }
    pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
    if (pdf_is_dict(ctx, action) && pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))) {
        dest = pdf_dict_get(ctx, action, PDF_NAME(D));
        if (pdf_is_array(ctx, dest)) {
            *holder = action;
            *key = PDF_NAME(D);
            return dest;
        }
    }
    return nullptr;
}

// A direct, shallow copy of an annotation without the keys that would pull in its page, its
// pop-up or its form field; page destinations are encoded as integers.
pdf_obj* PrepareCopy(fz_context* ctx, pdf_obj* annot, const PageSet& set)
{
    pdf_obj* copy = pdf_copy_dict(ctx, annot);
    fz_try(ctx)
    {
        pdf_dict_del(ctx, copy, PDF_NAME(P));
        pdf_dict_del(ctx, copy, PDF_NAME(Popup));
        pdf_dict_del(ctx, copy, PDF_NAME(IRT));
        pdf_dict_del(ctx, copy, PDF_NAME(Parent));
        pdf_obj* action = pdf_dict_get(ctx, copy, PDF_NAME(A));
        if (pdf_is_dict(ctx, action))
            pdf_dict_put_drop(ctx, copy, PDF_NAME(A), pdf_copy_dict(ctx, action));
        pdf_obj* holder = nullptr;
        pdf_obj* key = nullptr;
        pdf_obj* dest = DestArray(ctx, copy, &holder, &key);
        if (dest) {
            pdf_obj* destCopy = pdf_copy_array(ctx, dest);
            pdf_dict_put_drop(ctx, holder, key, destCopy);
            EncodeDest(ctx, destCopy, set);
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, copy); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    return copy;
}

// Copies one annotation to `dst` and appends it to `list`; 1 when copied (a link whose target is
// gone is left out). Runs inside fz_try.
int CopyOneAnnot(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_obj* dstPage, pdf_obj* list, pdf_obj* annot,
                 const PageSet& set, int* dstNum)
{
    pdf_obj* prepared = PrepareCopy(ctx, annot, set);
    pdf_obj* volatile grafted = nullptr;
    pdf_obj* volatile ref = nullptr;
    volatile int copied = 0;
    fz_try(ctx)
    {
        grafted = map ? GraftObject(ctx, map, prepared) : pdf_keep_obj(ctx, prepared);
        pdf_obj* holder = nullptr;
        pdf_obj* key = nullptr;
        pdf_obj* dest = DestArray(ctx, grafted, &holder, &key);
        if (!dest || DecodeDest(ctx, dest, set)) {
            ref = pdf_add_object(ctx, dst, grafted);
            pdf_dict_put(ctx, ref, PDF_NAME(P), dstPage);
            pdf_array_push(ctx, list, ref);
            *dstNum = pdf_to_num(ctx, ref);
            copied = 1;
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);      // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, grafted);  // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, prepared); // by hand: a longjmp skips holders
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return copied;
}

// Re-links one key (pop-up, reply, parent) of a copied annotation to the copy of its target.
void RelinkKey(fz_context* ctx, pdf_document* src, pdf_document* dst, int srcNum, int dstNum, pdf_obj* key,
               const std::map<int, int>& copies)
{
    int targetNum = 0;
    Owned<pdf_obj> original(ctx);
    Call(ctx, [&] {
        original.reset(pdf_load_object(ctx, src, srcNum));
        pdf_obj* target = pdf_dict_get(ctx, original, key);
        targetNum = pdf_is_indirect(ctx, target) ? pdf_to_num(ctx, target) : 0;
    });
    auto it = copies.find(targetNum);
    if (targetNum <= 0 || it == copies.end())
        return;
    const int copyNum = it->second;
    Owned<pdf_obj> copy(ctx);
    Call(ctx, [&] {
        copy.reset(pdf_load_object(ctx, dst, dstNum));
        pdf_dict_put_drop(ctx, copy, key, pdf_new_indirect(ctx, dst, copyNum, 0));
    });
}

// Re-links pop-ups, replies and their parents among the copied annotations.
void RelinkAnnots(fz_context* ctx, pdf_document* src, pdf_document* dst, const std::map<int, int>& copies)
{
    for (const auto& [srcNum, dstNum] : copies)
        for (pdf_obj* key : {PDF_NAME(Popup), PDF_NAME(IRT), PDF_NAME(Parent)})
            RelinkKey(ctx, src, dst, srcNum, dstNum, key, copies);
}

void CopyPageAnnots(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_obj* dstPage, pdf_document* src,
                    pdf_obj* srcPage, const PageSet& set, std::map<int, int>* allCopies)
{
    int n = 0;
    Call(ctx, [&] { n = pdf_array_len(ctx, pdf_dict_get(ctx, srcPage, PDF_NAME(Annots))); });
    Owned<pdf_obj> list(ctx);
    Call(ctx, [&] { list.reset(pdf_new_array(ctx, dst, n > 0 ? n : 1)); });
    std::map<int, int> copies;
    for (int i = 0; i < n; ++i) {
        pdf_obj* annot = nullptr;
        int srcNum = 0, dstNum = 0, copied = 0;
        Call(ctx, [&] {
            annot = pdf_array_get(ctx, pdf_dict_get(ctx, srcPage, PDF_NAME(Annots)), i);
            if (pdf_is_dict(ctx, annot)) {
                srcNum = pdf_to_num(ctx, annot);
                copied = CopyOneAnnot(ctx, map, dst, dstPage, list, annot, set, &dstNum);
            }
        });
        if (copied && srcNum > 0)
            copies[srcNum] = dstNum;
    }
    Call(ctx, [&] {
        if (pdf_array_len(ctx, list) > 0)
            pdf_dict_put(ctx, dstPage, PDF_NAME(Annots), list);
        else
            pdf_dict_del(ctx, dstPage, PDF_NAME(Annots));
    });
    list.reset();
    RelinkAnnots(ctx, src, dst, copies);
    if (allCopies)
        allCopies->insert(copies.begin(), copies.end());
}

} // namespace

namespace {

// A new page in `dst` at `to` made of the page-describing keys of `srcPage` (inherited ones
// included), grafted through `map` or, within one document, shared. The library's own page graft
// does the same but looks the source page up by its index from the top of the page tree. Returns
// the new page's reference (kept). Runs inside fz_try.
pdf_obj* InsertPageCopy(fz_context* ctx, GraftMap* map, pdf_document* dst, int to, pdf_obj* srcPage)
{
    static pdf_obj* const keys[] = {PDF_NAME(Contents), PDF_NAME(Resources), PDF_NAME(MediaBox),
                                    PDF_NAME(CropBox),  PDF_NAME(BleedBox),  PDF_NAME(TrimBox),
                                    PDF_NAME(ArtBox),   PDF_NAME(Rotate),    PDF_NAME(UserUnit)};
    pdf_obj* page = pdf_new_dict(ctx, dst, 8);
    pdf_obj* volatile ref = nullptr;
    fz_try(ctx)
    {
        pdf_dict_put(ctx, page, PDF_NAME(Type), PDF_NAME(Page));
        for (pdf_obj* key : keys) {
            pdf_obj* value = pdf_dict_get_inheritable(ctx, srcPage, key);
            if (value)
                pdf_dict_put_drop(ctx, page, key, map ? GraftObject(ctx, map, value) : pdf_keep_obj(ctx, value));
        }
        ref = pdf_add_object(ctx, dst, page);
        pdf_insert_page(ctx, dst, to, ref);
    }
    fz_always(ctx) pdf_drop_obj(ctx, page); // by hand: a longjmp skips holders
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, ref); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    return ref;
}

} // namespace

std::vector<int> GraftPages(fz_context* ctx, pdf_document* dst, int at, pdf_document* src,
                            const std::vector<int>& indices, const std::vector<int>& srcPageNumbers)
{
    int count = 0;
    Call(ctx, [&] { count = pdf_count_pages(ctx, dst); });
    if (at < 0 || at > count)
        at = count;
    GraftMap graftMap(dst);
    GraftMap* map = src != dst ? &graftMap : nullptr;
    GraftedPages grafted;
    grafted.srcIndices = indices;
    grafted.newDocument = count == 0;
    std::vector<int> srcNums, dstNums;
    std::vector<pdf_obj*> srcPages, dstPages;
    // References held for the length of the graft.
    std::vector<Owned<pdf_obj>> owned;
    owned.reserve(indices.size() * 2);
    int inserted = 0;
    try {
        for (size_t k = 0; k < indices.size(); ++k) {
            const int index = indices[k];
            const int to = at + int(k);
            const int known = k < srcPageNumbers.size() ? srcPageNumbers[k] : 0;
            owned.emplace_back(ctx);
            Call(ctx, [&] {
                owned.back().reset(known > 0 ? pdf_new_indirect(ctx, src, known, 0)
                                             : pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, src, index)));
            });
            pdf_obj* srcPage = owned.back();
            owned.emplace_back(ctx);
            Call(ctx, [&] { owned.back().reset(InsertPageCopy(ctx, map, dst, to, srcPage)); });
            pdf_obj* dstPage = owned.back();
            ++inserted;
            // The library's page graft leaves out the transparency group, which changes blending.
            Call(ctx, [&] {
                pdf_obj* group = pdf_dict_get(ctx, srcPage, PDF_NAME(Group));
                if (group && !pdf_dict_get(ctx, dstPage, PDF_NAME(Group)))
                    pdf_dict_put_drop(ctx, dstPage, PDF_NAME(Group),
                                      map ? GraftObject(ctx, map, group) : pdf_keep_obj(ctx, group));
            });
            srcPages.push_back(srcPage);
            dstPages.push_back(dstPage);
            srcNums.push_back(pdf_to_num(ctx, srcPage));
            dstNums.push_back(pdf_to_num(ctx, dstPage));
        }
        const PageSet set{srcNums.data(), dstPages.data(), int(dstPages.size())};
        for (size_t k = 0; k < srcPages.size(); ++k)
            CopyPageAnnots(ctx, map, dst, dstPages[k], src, srcPages[k], set, &grafted.annotCopies);
        grafted.srcNums = srcNums;
        grafted.dstPages = dstPages;
        GraftDocumentParts(ctx, map, dst, src, grafted);
    } catch (...) {
        if (inserted > 0)
            TryCall(ctx, [&] { pdf_delete_page_range(ctx, dst, at, at + inserted); });
        throw;
    }
    return dstNums;
}

} // namespace mu

namespace mu {

pdf_obj* PageAsForm(fz_context* ctx, pdf_document* dst, pdf_document* src, int page, fz_rect* box)
{
    GraftMap map(dst);
    return PageObjectAsForm(ctx, &map, pdf_lookup_page_obj(ctx, src, page), box);
}

pdf_obj* PageObjectAsForm(fz_context* ctx, GraftMap* map, pdf_obj* pageObj, fz_rect* box)
{
    pdf_document* dst = map->dst;
    fz_buffer* content = nullptr;
    fz_buffer* part = nullptr;
    pdf_obj* res = nullptr;
    pdf_obj* ref = nullptr;
    fz_rect bbox = fz_empty_rect;
    fz_var(content);
    fz_var(part);
    fz_var(res);
    fz_var(ref);
    fz_try(ctx)
    {
        fz_matrix ctm;
        pdf_page_obj_transform(ctx, pageObj, &bbox, &ctm);
        content = fz_new_buffer(ctx, 1024);
        pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
        const int n = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
        for (int i = 0; i < n; ++i) {
            pdf_obj* stream = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents;
            if (!pdf_is_stream(ctx, stream))
                continue;
            part = pdf_load_stream(ctx, stream);
            fz_append_buffer(ctx, content, part);
            fz_drop_buffer(ctx, std::exchange(part, nullptr)); // by hand: a longjmp skips holders
            fz_append_byte(ctx, content, '\n');
        }
        pdf_obj* srcRes = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        res = srcRes ? GraftObject(ctx, map, srcRes) : pdf_new_dict(ctx, dst, 1);
        ref = pdf_new_xobject(ctx, dst, bbox, fz_identity, res, content);
        // Faded and blended as one picture, not object by object: in the page's own group where it
        // has one (its colour space decides how its objects blend), else in a plain one.
        pdf_obj* own = pdf_dict_get(ctx, pageObj, PDF_NAME(Group));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, own, PDF_NAME(S)), PDF_NAME(Transparency))) {
            pdf_obj* group = pdf_dict_put_dict(ctx, ref, PDF_NAME(Group), 3);
            pdf_dict_put(ctx, group, PDF_NAME(S), PDF_NAME(Transparency));
            if (pdf_obj* cs = pdf_dict_get(ctx, own, PDF_NAME(CS)))
                pdf_dict_put_drop(ctx, group, PDF_NAME(CS), GraftObject(ctx, map, cs));
            // The view draws a page's group isolated from what lies under the page and never as a
            // knockout group, whatever its /I and /K say; on a sheet, among other pages, the form
            // must say so itself to blend as the page shows.
            pdf_dict_put_bool(ctx, group, PDF_NAME(I), 1);
        } else {
            pdf_obj* group = pdf_dict_put_dict(ctx, ref, PDF_NAME(Group), 2);
            pdf_dict_put(ctx, group, PDF_NAME(S), PDF_NAME(Transparency));
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, res);       // by hand: a longjmp skips holders
        fz_drop_buffer(ctx, content); // by hand: a longjmp skips holders
        fz_drop_buffer(ctx, part);    // by hand: a longjmp skips holders
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, ref); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    *box = bbox;
    return ref;
}

} // namespace mu
