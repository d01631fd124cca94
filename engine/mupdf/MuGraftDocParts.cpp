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

// Appends to dst's array `key` of `into` the grafted items of src's array (each once).
void MergeArray(fz_context* ctx, GraftMap* map, pdf_obj* into, pdf_obj* key, pdf_obj* from)
{
    const int n = pdf_array_len(ctx, from);
    if (n == 0)
        return;
    pdf_obj* list = pdf_dict_get(ctx, into, key);
    if (!pdf_is_array(ctx, list))
        list = pdf_dict_put_array(ctx, into, key, n);
    for (int i = 0; i < n; ++i) {
        pdf_obj* item = GraftObject(ctx, map, pdf_array_get(ctx, from, i));
        int known = 0;
        for (int j = 0, m = pdf_array_len(ctx, list); j < m && !known; ++j)
            known = pdf_is_indirect(ctx, item) && pdf_objcmp(ctx, pdf_array_get(ctx, list, j), item) == 0;
        if (known)
            pdf_drop_obj(ctx, item); // by hand: inside fz_try, no holder
        else
            pdf_array_push_drop(ctx, list, item);
    }
}

// The library tells layers apart by their dictionaries: a layer copied in that looks like one the
// document has (the same file inserted twice) would take that layer's state. Such a copy states
// its intent, which by default is the same, so that it reads as a layer of its own.
void KeepLayersApart(fz_context* ctx, pdf_obj* groups, int firstNew)
{
    for (int i = firstNew, n = pdf_array_len(ctx, groups); i < n; ++i) {
        pdf_obj* group = pdf_array_get(ctx, groups, i);
        bool twin = false;
        for (int j = 0; j < i && !twin; ++j)
            twin = pdf_objcmp_resolve(ctx, pdf_array_get(ctx, groups, j), group) == 0;
        if (!twin)
            continue;
        pdf_obj* intent = pdf_dict_get(ctx, group, PDF_NAME(Intent));
        if (!intent)
            pdf_dict_put(ctx, group, PDF_NAME(Intent), PDF_NAME(View));
        else if (pdf_is_name(ctx, intent))
            pdf_array_push(ctx, pdf_dict_put_array(ctx, group, PDF_NAME(Intent), 1), intent);
    }
}

// The catalog's layers: the pages' /OC entries were grafted with the same map, so the layer
// groups are shared. A document without layers takes the source's whole set; one with layers of
// its own gets the source's groups beside its own, each with its state (hidden ones hidden) and
// in the layer list.
void CopyOptionalContent(fz_context* ctx, GraftMap* map, pdf_document* dst, pdf_document* src)
{
    Call(ctx, [&] {
        pdf_obj* layers = pdf_dict_get(ctx, Catalog(ctx, src), PDF_NAME(OCProperties));
        pdf_obj* root = Catalog(ctx, dst);
        if (!pdf_is_dict(ctx, layers))
            return;
        pdf_obj* own = pdf_dict_get(ctx, root, PDF_NAME(OCProperties));
        if (!pdf_is_dict(ctx, own)) {
            pdf_dict_put_drop(ctx, root, PDF_NAME(OCProperties), GraftObject(ctx, map, layers));
        } else {
            const int before = pdf_array_len(ctx, pdf_dict_get(ctx, own, PDF_NAME(OCGs)));
            MergeArray(ctx, map, own, PDF_NAME(OCGs), pdf_dict_get(ctx, layers, PDF_NAME(OCGs)));
            KeepLayersApart(ctx, pdf_dict_get(ctx, own, PDF_NAME(OCGs)), before);
            pdf_obj* config = pdf_dict_get(ctx, own, PDF_NAME(D));
            if (!pdf_is_dict(ctx, config))
                config = pdf_dict_put_dict(ctx, own, PDF_NAME(D), 4);
            pdf_obj* theirs = pdf_dict_get(ctx, layers, PDF_NAME(D));
            for (pdf_obj* key : {PDF_NAME(ON), PDF_NAME(OFF), PDF_NAME(Order), PDF_NAME(RBGroups), PDF_NAME(Locked)})
                MergeArray(ctx, map, config, key, pdf_dict_get(ctx, theirs, key));
        }
        ForgetLayers(ctx, dst);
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

// The names of the form's top fields. Throws.
std::set<std::string> TopFieldNames(fz_context* ctx, pdf_document* dst)
{
    std::set<std::string> names;
    int n = 0;
    Call(ctx, [&] { n = pdf_array_len(ctx, pdf_dict_getp(ctx, Catalog(ctx, dst), "AcroForm/Fields")); });
    for (int i = 0; i < n; ++i)
        Call(ctx, [&] {
            pdf_obj* field = pdf_array_get(ctx, pdf_dict_getp(ctx, Catalog(ctx, dst), "AcroForm/Fields"), i);
            names.insert(pdf_dict_get_text_string(ctx, field, PDF_NAME(T)));
        });
    return names;
}

// A top field copied in whose name the form already had takes a name of its own, as "name+1"
// (then +2 ...), keeping its value: two fields of one name would be one field to a reader. Copied
// fields that shared a name (one field to a reader, as the source wrote it) share the new one.
void RenameOnClash(fz_context* ctx, pdf_document* dst, int num, const std::set<std::string>& taken,
                   std::map<std::string, std::string>* renamed)
{
    Owned<pdf_obj> field(ctx);
    std::string name;
    Call(ctx, [&] {
        field.reset(pdf_new_indirect(ctx, dst, num, 0));
        name = pdf_dict_get_text_string(ctx, field, PDF_NAME(T));
    });
    if (name.empty() || !taken.count(name))
        return;
    std::string& fresh = (*renamed)[name];
    for (int k = 1; fresh.empty(); ++k) {
        const std::string candidate = name + "+" + std::to_string(k);
        bool used = taken.count(candidate) > 0;
        for (const auto& given : *renamed)
            used = used || given.second == candidate;
        if (!used)
            fresh = candidate;
    }
    Call(ctx, [&] { pdf_dict_put_text_string(ctx, field, PDF_NAME(T), fresh.c_str()); });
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
    const std::set<std::string> taken = TopFieldNames(ctx, dst);
    std::map<std::string, std::string> renamed;
    for (int num : roots) {
        Call(ctx, [&] {
            pdf_obj* fields = pdf_dict_getp(ctx, Catalog(ctx, dst), "AcroForm/Fields");
            for (int i = 0, n = pdf_array_len(ctx, fields); i < n; ++i)
                if (pdf_to_num(ctx, pdf_array_get(ctx, fields, i)) == num)
                    return;
            pdf_array_push_drop(ctx, fields, pdf_new_indirect(ctx, dst, num, 0));
        });
        RenameOnClash(ctx, dst, num, taken, &renamed);
    }
}

// A destination's explicit array (in a /D dictionary or on its own), or null.
pdf_obj* ExplicitDest(fz_context* ctx, pdf_obj* dest)
{
    if (pdf_is_dict(ctx, dest))
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    return pdf_is_array(ctx, dest) ? dest : nullptr;
}

// Every named destination of a document (the old dictionary and the name tree) as name -> value,
// the tree's first definition of a name winning. Runs inside fz_try.
void ReadNamedDests(fz_context* ctx, pdf_document* doc, std::map<std::string, pdf_obj*>* out)
{
    pdf_obj* old = pdf_dict_get(ctx, Catalog(ctx, doc), PDF_NAME(Dests));
    for (int i = 0, n = pdf_dict_len(ctx, old); i < n; ++i)
        out->emplace(pdf_to_name(ctx, pdf_dict_get_key(ctx, old, i)), pdf_dict_get_val(ctx, old, i));
}

// The source's named destinations that lead into the copied pages come along, each under a name
// the destination document does not use yet ("name+1" when it does): links of the copied pages
// that go to them are renamed with them, so they lead to the copied pages and never to the
// document's own destinations of the same name; a link to a name that leads outside the copied
// pages loses its destination. The document's name tree is written anew, flat and in order.
void CopyNamedDests(fz_context* ctx, pdf_document* dst, pdf_document* src, const GraftedPages& pages)
{
    Owned<pdf_obj> srcTree(ctx), dstTree(ctx);
    Call(ctx, [&] {
        srcTree.reset(pdf_load_name_tree(ctx, src, PDF_NAME(Dests)));
        dstTree.reset(pdf_load_name_tree(ctx, dst, PDF_NAME(Dests)));
    });
    std::map<std::string, pdf_obj*> srcDests, dstDests; // borrowed values
    Call(ctx, [&] {
        for (int i = 0, n = pdf_dict_len(ctx, srcTree); i < n; ++i)
            srcDests.emplace(pdf_to_name(ctx, pdf_dict_get_key(ctx, srcTree, i)), pdf_dict_get_val(ctx, srcTree, i));
        ReadNamedDests(ctx, src, &srcDests);
        for (int i = 0, n = pdf_dict_len(ctx, dstTree); i < n; ++i)
            dstDests.emplace(pdf_to_name(ctx, pdf_dict_get_key(ctx, dstTree, i)), pdf_dict_get_val(ctx, dstTree, i));
        ReadNamedDests(ctx, dst, &dstDests);
    });
    // The copies of the source's destinations into the copied pages, under their new names.
    std::map<std::string, std::string> renamed;
    std::map<std::string, Owned<pdf_obj>> added;
    for (const auto& [name, value] : srcDests) {
        Owned<pdf_obj> dest(ctx);
        const pdf_obj* borrowed = value;
        Call(ctx, [&] {
            pdf_obj* found = ExplicitDest(ctx, const_cast<pdf_obj*>(borrowed));
            const int pageNum = pdf_to_num(ctx, pdf_array_get(ctx, found, 0));
            int target = -1;
            for (size_t k = 0; found && k < pages.srcNums.size(); ++k)
                if (pages.srcNums[k] == pageNum)
                    target = int(k);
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
        std::string fresh = name;
        for (int k = 1; dstDests.count(fresh) || added.count(fresh); ++k)
            fresh = name + "+" + std::to_string(k);
        renamed[name] = fresh;
        added.emplace(fresh, std::move(dest));
    }
    // The copied links follow their destinations' new names.
    for (const auto& copy : pages.annotCopies) {
        const int num = copy.second;
        Owned<pdf_obj> annot(ctx);
        Call(ctx, [&] { annot.reset(pdf_load_object(ctx, dst, num)); });
        pdf_obj* holder = nullptr;
        pdf_obj* key = nullptr;
        std::string name;
        Call(ctx, [&] {
            pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
            holder = pdf_dict_get(ctx, annot, PDF_NAME(Dest)) ? annot.get() : action;
            key = holder == annot.get() ? PDF_NAME(Dest) : PDF_NAME(D);
            if (holder == action && !pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
                holder = nullptr;
            pdf_obj* dest = holder ? pdf_dict_get(ctx, holder, key) : nullptr;
            if (pdf_is_name(ctx, dest))
                name = pdf_to_name(ctx, dest);
            else if (pdf_is_string(ctx, dest))
                name.assign(pdf_to_str_buf(ctx, dest), pdf_to_str_len(ctx, dest));
            else
                holder = nullptr;
        });
        if (!holder)
            continue;
        auto it = renamed.find(name);
        Call(ctx, [&] {
            if (it == renamed.end())
                pdf_dict_del(ctx, holder, key); // its page stayed behind
            else
                pdf_dict_put_drop(ctx, holder, key, pdf_new_string(ctx, it->second.data(), it->second.size()));
        });
    }
    if (added.empty())
        return;
    Call(ctx, [&] {
        pdf_obj* root = Catalog(ctx, dst);
        pdf_obj* namesDict = pdf_dict_get(ctx, root, PDF_NAME(Names));
        if (!pdf_is_dict(ctx, namesDict))
            namesDict = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 1);
        pdf_obj* tree = pdf_dict_put_dict(ctx, namesDict, PDF_NAME(Dests), 1);
        pdf_obj* list = pdf_dict_put_array(ctx, tree, PDF_NAME(Names), int(dstDests.size() + added.size()) * 2);
        // A name tree's leaf lists its keys in byte order; the old dictionary keeps its own names.
        pdf_obj* old = pdf_dict_get(ctx, root, PDF_NAME(Dests));
        auto a = dstDests.begin();
        auto b = added.begin();
        while (a != dstDests.end() || b != added.end()) {
            const bool fromAdded = a == dstDests.end() || (b != added.end() && b->first < a->first);
            const std::string& key = fromAdded ? b->first : a->first;
            pdf_obj* value = fromAdded ? b->second.get() : a->second;
            const bool inTree =
                fromAdded || !pdf_dict_gets(ctx, old, key.c_str()) || pdf_dict_gets(ctx, dstTree, key.c_str());
            if (inTree) {
                pdf_array_push_drop(ctx, list, pdf_new_string(ctx, key.data(), key.size()));
                pdf_array_push(ctx, list, value);
            }
            if (fromAdded)
                ++b;
            else
                ++a;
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
