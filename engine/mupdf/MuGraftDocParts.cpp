#include "engine/mupdf/MuGraftDocParts.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace mu {

namespace {

constexpr int kMaxTreeDepth = 32;

pdf_obj* Catalog(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
}

// The catalog's layers: the pages' /OC entries were grafted with the same map, so the layer
// groups are shared and the default view (what is hidden) applies to them again.
void CopyOptionalContent(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_document* src)
{
    Call(ctx, [&] {
        pdf_obj* layers = pdf_dict_get(ctx, Catalog(ctx, src), PDF_NAME(OCProperties));
        pdf_obj* root = Catalog(ctx, dst);
        if (pdf_is_dict(ctx, layers) && !pdf_dict_get(ctx, root, PDF_NAME(OCProperties)))
            pdf_dict_put_drop(ctx, root, PDF_NAME(OCProperties), GraftObject(ctx, map, layers));
    });
}

// Appends child to the /Kids of parent and points the child's /Parent at it (both in dst).
void AddKid(fz_context* ctx, pdf_document* dst, int parentNum, int childNum)
{
    Owned<pdf_obj> parent(ctx), child(ctx);
    Call(ctx, [&] {
        parent.reset(pdf_load_object(ctx, dst, parentNum));
        child.reset(pdf_load_object(ctx, dst, childNum));
        pdf_obj* kids = pdf_dict_get(ctx, parent, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids))
            kids = pdf_dict_put_array(ctx, parent, PDF_NAME(Kids), 1);
        pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, dst, childNum, 0));
        pdf_dict_put_drop(ctx, child, PDF_NAME(Parent), pdf_new_indirect(ctx, dst, parentNum, 0));
    });
}

// A copy in dst of the source field `num` without its kids and parent (the tree is rebuilt from
// the copied widgets up); its own parent's number in *parentNum (0 at the top).
int CopyFieldAlone(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_document* src, int num, int* parentNum)
{
    int copyNum = 0;
    Owned<pdf_obj> field(ctx), copy(ctx), grafted(ctx), ref(ctx);
    Call(ctx, [&] {
        field.reset(pdf_load_object(ctx, src, num));
        pdf_obj* up = pdf_dict_get(ctx, field, PDF_NAME(Parent));
        *parentNum = pdf_is_indirect(ctx, up) ? pdf_to_num(ctx, up) : 0;
        copy.reset(pdf_copy_dict(ctx, field));
        pdf_dict_del(ctx, copy, PDF_NAME(Kids));
        pdf_dict_del(ctx, copy, PDF_NAME(Parent));
        grafted.reset(GraftObject(ctx, map, copy));
        ref.reset(pdf_add_object(ctx, dst, grafted));
        copyNum = pdf_to_num(ctx, ref);
    });
    return copyNum;
}

// The form fields of the copied widgets: each widget's chain of parent fields is copied once
// (names, types, values, inherited appearance settings), holding only the copied widgets as kids;
// the top fields go into the destination's /AcroForm /Fields, which takes the source form's
// document-wide entries (default resources and appearance) when it has none of its own.
void CopyFormFields(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_document* src,
                    const std::map<int, int>& annotCopies)
{
    // A widget's parent that is itself a copied annotation is joined to that copy.
    std::map<int, int> fieldCopies(annotCopies.begin(), annotCopies.end());
    std::vector<int> roots;
    for (const auto& copied : annotCopies) {
        // Named copies: lambdas cannot capture a structured binding with every compiler.
        const int srcNum = copied.first, dstNum = copied.second;
        int widget = 0, parentNum = 0, ownField = 0;
        Owned<pdf_obj> annot(ctx);
        Call(ctx, [&] {
            annot.reset(pdf_load_object(ctx, src, srcNum));
            widget = pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget));
            pdf_obj* up = pdf_dict_get(ctx, annot, PDF_NAME(Parent));
            parentNum = pdf_is_indirect(ctx, up) ? pdf_to_num(ctx, up) : 0;
            ownField = pdf_dict_get(ctx, annot, PDF_NAME(T)) || pdf_dict_get(ctx, annot, PDF_NAME(FT));
        });
        annot.reset();
        if (!widget)
            continue;
        if (parentNum <= 0) {
            if (ownField)
                roots.push_back(dstNum); // the widget is its field
            continue;
        }
        int child = dstNum;
        std::set<int> chain{srcNum};
        bool attached = false;
        for (int depth = 0; parentNum > 0 && depth < kMaxTreeDepth && chain.insert(parentNum).second; ++depth) {
            auto known = fieldCopies.find(parentNum);
            if (known != fieldCopies.end()) {
                AddKid(ctx, dst, known->second, child);
                attached = true;
                break;
            }
            int grandNum = 0;
            const int copy = CopyFieldAlone(ctx, map, dst, src, parentNum, &grandNum);
            fieldCopies[parentNum] = copy;
            AddKid(ctx, dst, copy, child);
            child = copy;
            parentNum = grandNum;
        }
        if (!attached)
            roots.push_back(child);
    }
    if (roots.empty())
        return;
    Owned<pdf_obj> copy(ctx);
    Call(ctx, [&] {
        pdf_obj* root = Catalog(ctx, dst);
        pdf_obj* form = pdf_dict_get(ctx, root, PDF_NAME(AcroForm));
        if (!pdf_is_dict(ctx, form)) {
            pdf_obj* srcForm = pdf_dict_get(ctx, Catalog(ctx, src), PDF_NAME(AcroForm));
            copy.reset(pdf_is_dict(ctx, srcForm) ? pdf_copy_dict(ctx, srcForm) : pdf_new_dict(ctx, dst, 2));
            // The field list is rebuilt; the calculation order and XFA name every field of the
            // source (with their pages).
            pdf_dict_del(ctx, copy, PDF_NAME(Fields));
            pdf_dict_dels(ctx, copy, "CO");
            pdf_dict_del(ctx, copy, PDF_NAME(XFA));
            pdf_dict_put_drop(ctx, root, PDF_NAME(AcroForm),
                              pdf_is_dict(ctx, srcForm) ? GraftObject(ctx, map, copy) : pdf_keep_obj(ctx, copy));
            form = pdf_dict_get(ctx, root, PDF_NAME(AcroForm));
        }
        if (!pdf_is_array(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields))))
            pdf_dict_put_array(ctx, form, PDF_NAME(Fields), int(roots.size()));
    });
    for (int num : roots) {
        Call(ctx, [&] {
            pdf_obj* fields = pdf_dict_getp(ctx, Catalog(ctx, dst), "AcroForm/Fields");
            for (int i = 0, n = pdf_array_len(ctx, fields); i < n; ++i)
                if (pdf_to_num(ctx, pdf_array_get(ctx, fields, i)) == num)
                    return;
            pdf_array_push_drop(ctx, fields, pdf_new_indirect(ctx, dst, num, 0));
        });
    }
}

// The name a copied link goes to (a name or a string), or null for links with explicit targets.
pdf_obj* NamedDest(fz_context* ctx, pdf_obj* annot)
{
    pdf_obj* dest = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
    if (!dest) {
        pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            dest = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    return pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest) ? dest : nullptr;
}

// The named destinations the copied links use, when their page was copied too: names (the old
// /Dests dictionary) and strings (the /Dests name tree) as the source keeps them.
void CopyNamedDests(fz_context* ctx, pdf_document* dst, pdf_document* src, const GraftedPages& pages)
{
    std::vector<Owned<pdf_obj>> names;
    std::map<std::string, Owned<pdf_obj>> treeEntries;
    for (const auto& copy : pages.annotCopies) {
        Owned<pdf_obj> annot(ctx), name(ctx);
        Call(ctx, [&] {
            annot.reset(pdf_load_object(ctx, dst, copy.second));
            name.reset(pdf_keep_obj(ctx, NamedDest(ctx, annot)));
        });
        if (name)
            names.push_back(std::move(name));
    }
    const int copied = int(pages.srcNums.size());
    for (pdf_obj* name : names) {
        int target = -1;
        Owned<pdf_obj> dest(ctx);
        Call(ctx, [&] {
            pdf_obj* found = pdf_lookup_dest(ctx, src, name);
            if (pdf_is_dict(ctx, found))
                found = pdf_dict_get(ctx, found, PDF_NAME(D));
            if (!pdf_is_array(ctx, found))
                return;
            const int pageNum = pdf_to_num(ctx, pdf_array_get(ctx, found, 0));
            for (int k = 0; k < copied; ++k)
                if (pages.srcNums[size_t(k)] == pageNum)
                    target = k;
            if (target < 0)
                return;
            // The page, then the view's numbers and names (direct values, no document of their own).
            const int n = pdf_array_len(ctx, found);
            dest.reset(pdf_new_array(ctx, dst, n));
            pdf_array_push(ctx, dest, pages.dstPages[size_t(target)]);
            for (int i = 1; i < n; ++i) {
                pdf_obj* item = pdf_array_get(ctx, found, i);
                pdf_array_push(ctx, dest, pdf_is_indirect(ctx, item) ? PDF_NULL : item);
            }
        });
        if (!dest)
            continue;
        if (pdf_is_name(ctx, name)) {
            Call(ctx, [&] {
                pdf_obj* root = Catalog(ctx, dst);
                pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
                if (!pdf_is_dict(ctx, dests))
                    dests = pdf_dict_put_dict(ctx, root, PDF_NAME(Dests), 4);
                pdf_dict_put(ctx, dests, name, dest);
            });
        } else {
            // A name met twice keeps its first destination.
            treeEntries.emplace(std::string(pdf_to_str_buf(ctx, name), pdf_to_str_len(ctx, name)), std::move(dest));
        }
    }
    if (treeEntries.empty())
        return;
    Call(ctx, [&] {
        pdf_obj* root = Catalog(ctx, dst);
        pdf_obj* namesDict = pdf_dict_get(ctx, root, PDF_NAME(Names));
        if (!pdf_is_dict(ctx, namesDict))
            namesDict = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 1);
        if (pdf_dict_get(ctx, namesDict, PDF_NAME(Dests)))
            return; // the destination keeps its own tree (pages inserted into a document that has one)
        pdf_obj* tree = pdf_dict_put_dict(ctx, namesDict, PDF_NAME(Dests), 1);
        // A name tree's leaf lists its keys in byte order, which the map keeps.
        pdf_obj* list = pdf_dict_put_array(ctx, tree, PDF_NAME(Names), int(treeEntries.size()) * 2);
        for (const auto& [key, value] : treeEntries) {
            pdf_array_push_drop(ctx, list, pdf_new_string(ctx, key.data(), key.size()));
            pdf_array_push(ctx, list, value.get());
        }
    });
}

struct LabelRange {
    int start = 0;
    pdf_obj* style = nullptr; // borrowed from the source
};

void ReadLabelRanges(fz_context* ctx, pdf_obj* node, int depth, std::vector<LabelRange>* ranges)
{
    if (depth > kMaxTreeDepth)
        return;
    int nums = 0, kids = 0;
    Call(ctx, [&] {
        nums = pdf_array_len(ctx, pdf_dict_get(ctx, node, PDF_NAME(Nums)));
        kids = pdf_array_len(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)));
    });
    for (int i = 0; i + 1 < nums; i += 2) {
        LabelRange range;
        Call(ctx, [&] {
            pdf_obj* list = pdf_dict_get(ctx, node, PDF_NAME(Nums));
            range.start = pdf_to_int(ctx, pdf_array_get(ctx, list, i));
            range.style = pdf_array_get(ctx, list, i + 1);
        });
        if (pdf_is_dict(ctx, range.style))
            ranges->push_back(range);
    }
    for (int i = 0; i < kids; ++i) {
        pdf_obj* kid = nullptr;
        Call(ctx, [&] { kid = pdf_array_get(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), i); });
        ReadLabelRanges(ctx, kid, depth + 1, ranges);
    }
}

// The copied pages keep the labels they had: a new range starts wherever the next copied page is
// not the next page of the same source range, numbered on from where the source page stood.
void CopyPageLabels(fz_context* ctx, pdf_document* dst, pdf_document* src, const GraftedPages& pages)
{
    pdf_obj* tree = nullptr;
    Call(ctx, [&] {
        tree = pdf_dict_gets(ctx, Catalog(ctx, src), "PageLabels");
        if (pdf_dict_gets(ctx, Catalog(ctx, dst), "PageLabels"))
            tree = nullptr;
    });
    if (!pdf_is_dict(ctx, tree))
        return;
    std::vector<LabelRange> ranges;
    ReadLabelRanges(ctx, tree, 0, &ranges);
    if (ranges.empty())
        return;
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const LabelRange& a, const LabelRange& b) { return a.start < b.start; });
    Call(ctx, [&] {
        pdf_obj* labels = pdf_new_dict(ctx, dst, 1);
        pdf_dict_puts_drop(ctx, Catalog(ctx, dst), "PageLabels", labels);
        pdf_obj* list = pdf_dict_put_array(ctx, labels, PDF_NAME(Nums), 2);
        int previousRange = -1, previousPage = -2;
        for (int k = 0; k < int(pages.srcIndices.size()); ++k) {
            const int page = pages.srcIndices[size_t(k)];
            int r = -1;
            for (int i = 0; i < int(ranges.size()) && ranges[size_t(i)].start <= page; ++i)
                r = i;
            if (r == previousRange && page == previousPage + 1) {
                previousPage = page;
                continue;
            }
            previousRange = r;
            previousPage = page;
            pdf_obj* entry = pdf_new_dict(ctx, dst, 3);
            pdf_array_push_int(ctx, list, k);
            pdf_array_push_drop(ctx, list, entry);
            if (r < 0)
                continue; // before the first range: plain numbers, as readers show them
            pdf_obj* style = ranges[size_t(r)].style;
            pdf_obj* kind = pdf_dict_get(ctx, style, PDF_NAME(S));
            pdf_obj* prefix = pdf_dict_get(ctx, style, PDF_NAME(P));
            if (pdf_is_name(ctx, kind))
                pdf_dict_put(ctx, entry, PDF_NAME(S), kind);
            if (pdf_is_string(ctx, prefix))
                pdf_dict_put_drop(ctx, entry, PDF_NAME(P),
                                  pdf_new_string(ctx, pdf_to_str_buf(ctx, prefix), pdf_to_str_len(ctx, prefix)));
            pdf_obj* first = pdf_dict_gets(ctx, style, "St");
            const int start = pdf_is_int(ctx, first) ? pdf_to_int(ctx, first) : 1;
            if (pdf_is_name(ctx, kind))
                pdf_dict_puts_drop(ctx, entry, "St", pdf_new_int(ctx, start + (page - ranges[size_t(r)].start)));
        }
    });
}

template <class F> void Part(fz_context* ctx, const char* what, F&& copy)
{
    try {
        copy();
    } catch (const Error& e) {
        fz_warn(ctx, "copied pages lose their %s: %s", what, e.what());
    }
}

} // namespace

void GraftDocumentParts(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_document* src, const GraftedPages& pages)
{
    if (!map || src == dst)
        return;
    Part(ctx, "layers", [&] { CopyOptionalContent(ctx, map, dst, src); });
    Part(ctx, "form fields", [&] { CopyFormFields(ctx, map, dst, src, pages.annotCopies); });
    Part(ctx, "named destinations", [&] { CopyNamedDests(ctx, dst, src, pages); });
    if (pages.newDocument)
        Part(ctx, "page labels", [&] { CopyPageLabels(ctx, dst, src, pages); });
}

} // namespace mu
