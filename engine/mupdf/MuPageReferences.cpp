#include "engine/mupdf/MuPageReferences.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuObjectChange.h"
#include <cstring>
#include <map>
#include <set>

namespace mu {

namespace {

constexpr int kDeepestWalk = 64;

// The pages leaving and what the mending needs to know. Its functions run inside fz_try.
struct Leaving {
    fz_context* ctx;
    pdf_document* doc;
    std::map<int, int> successor; // leaving page -> the page taking its place (0: none)
    std::vector<int> pageNumbers; // every page's object number, in page order, before the change
    std::set<int> leavingObjects; // the leaving pages and their annotations
    std::set<int> removedFields;  // fields taken out of the form
    std::set<int> structureKeys;  // the parent-tree keys of the leaving pages' content
    std::set<int> seen;           // guards the walks of trees against cycles

    bool Leaves(int num) const { return successor.count(num) > 0; }

    // The page object a destination names (an array, or a dictionary holding one in /D); 0 when it
    // names none. A page number stands for the page at that place.
    int PageOf(pdf_obj* dest) const
    {
        if (pdf_is_dict(ctx, dest))
            dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
        if (!pdf_is_array(ctx, dest))
            return 0;
        pdf_obj* first = pdf_array_get(ctx, dest, 0);
        if (pdf_is_int(ctx, first)) {
            const int index = pdf_to_int(ctx, first);
            return index >= 0 && index < int(pageNumbers.size()) ? pageNumbers[size_t(index)] : 0;
        }
        return pdf_is_indirect(ctx, first) ? pdf_to_num(ctx, first) : 0;
    }

    // Points an explicit destination at its page object (a page number becomes the page itself),
    // or at the page that replaced it. False when the page leaves with no successor.
    bool Mend(pdf_obj* dest)
    {
        if (pdf_is_dict(ctx, dest))
            dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
        const int page = PageOf(dest);
        if (page <= 0)
            return true;
        int target = page;
        if (Leaves(page)) {
            target = successor[page];
            if (target <= 0)
                return false;
        }
        pdf_obj* first = pdf_array_get(ctx, dest, 0);
        if (pdf_is_int(ctx, first) || pdf_to_num(ctx, first) != target)
            pdf_array_put_drop(ctx, dest, 0, pdf_new_indirect(ctx, doc, target, 0));
        return true;
    }

    // The destination of `holder`'s `key` (/Dest, /A or /OpenAction): mended, or taken away when its
    // page leaves (a named one when its name no longer resolves).
    void MendHolder(pdf_obj* holder, const char* key)
    {
        pdf_obj* value = pdf_dict_gets(ctx, holder, key);
        pdf_obj* dest = value;
        if (pdf_is_dict(ctx, value)) {
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, value, PDF_NAME(S)), PDF_NAME(GoTo)))
                return;
            dest = pdf_dict_get(ctx, value, PDF_NAME(D));
        }
        bool keep = true;
        if (pdf_is_array(ctx, dest))
            keep = Mend(dest);
        else if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
            keep = pdf_lookup_dest(ctx, doc, dest) != nullptr;
        if (!keep)
            pdf_dict_dels(ctx, holder, key);
    }

    void MendOutline(pdf_obj* item, int depth)
    {
        for (int steps = 0; pdf_is_dict(ctx, item) && depth < kDeepestWalk; ++steps) {
            if (pdf_is_indirect(ctx, item) && !seen.insert(pdf_to_num(ctx, item)).second)
                return;
            MendHolder(item, "Dest");
            MendHolder(item, "A");
            MendOutline(pdf_dict_get(ctx, item, PDF_NAME(First)), depth + 1);
            item = pdf_dict_get(ctx, item, PDF_NAME(Next));
        }
    }

    // Named destinations of the old dictionary and of the name tree whose page leaves go (or go to
    // the page that replaced it).
    void MendNamedDests()
    {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
        for (int i = pdf_dict_len(ctx, dests) - 1; i >= 0; --i)
            if (!Mend(pdf_dict_get_val(ctx, dests, i)))
                pdf_dict_del(ctx, dests, pdf_dict_get_key(ctx, dests, i));
        MendNameTree(pdf_dict_getp(ctx, root, "Names/Dests"), 0);
    }

    void MendNameTree(pdf_obj* node, int depth)
    {
        if (!pdf_is_dict(ctx, node) || depth > kDeepestWalk ||
            (pdf_is_indirect(ctx, node) && !seen.insert(pdf_to_num(ctx, node)).second))
            return;
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        for (int i = (pdf_array_len(ctx, names) / 2 - 1) * 2; i >= 0; i -= 2) {
            if (!Mend(pdf_array_get(ctx, names, i + 1))) {
                pdf_array_delete(ctx, names, i + 1);
                pdf_array_delete(ctx, names, i);
            }
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i)
            MendNameTree(pdf_array_get(ctx, kids, i), depth + 1);
    }

    static void RemoveFrom(fz_context* ctx, pdf_obj* array, int num)
    {
        for (int i = pdf_array_len(ctx, array) - 1; i >= 0; --i)
            if (pdf_to_num(ctx, pdf_array_get(ctx, array, i)) == num)
                pdf_array_delete(ctx, array, i);
    }

    // Takes a widget or field out of the form; a parent left without kids goes too.
    void RemoveField(pdf_obj* field, int depth)
    {
        const int num = pdf_to_num(ctx, field);
        if (num <= 0 || depth > kDeepestWalk || !removedFields.insert(num).second)
            return;
        pdf_obj* parent = pdf_dict_get(ctx, field, PDF_NAME(Parent));
        if (pdf_is_dict(ctx, parent)) {
            pdf_obj* kids = pdf_dict_get(ctx, parent, PDF_NAME(Kids));
            RemoveFrom(ctx, kids, num);
            if (pdf_array_len(ctx, kids) == 0)
                RemoveField(parent, depth + 1);
            return;
        }
        pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm");
        RemoveFrom(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields)), num);
    }

    void RemoveLeavingFields()
    {
        for (const auto& [page, next] : successor) {
            pdf_obj* pageObj = pdf_new_indirect(ctx, doc, page, 0);
            fz_try(ctx)
            {
                pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
                for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
                    pdf_obj* annot = pdf_array_get(ctx, annots, i);
                    if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget)))
                        RemoveField(annot, 0);
                }
            }
            fz_always(ctx) pdf_drop_obj(ctx, pageObj); // by hand: a longjmp skips holders
            fz_catch(ctx) fz_rethrow(ctx);
        }
        pdf_obj* order = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/CO");
        for (int num : removedFields)
            RemoveFrom(ctx, order, num);
    }

    // Whether a kid of a structure element (in whose page `page` its marked-content numbers lie) is
    // all on leaving pages; element kids are cleaned first.
    bool KidLeaves(pdf_obj* kid, int page, int depth)
    {
        if (pdf_is_int(ctx, kid))
            return Leaves(page);
        if (!pdf_is_dict(ctx, kid))
            return false;
        pdf_obj* own = pdf_dict_gets(ctx, kid, "Pg");
        const int kidPage = pdf_is_indirect(ctx, own) ? pdf_to_num(ctx, own) : page;
        pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
        if (pdf_is_name(ctx, type) &&
            (!strcmp(pdf_to_name(ctx, type), "MCR") || !strcmp(pdf_to_name(ctx, type), "OBJR")))
            return Leaves(kidPage);
        if (pdf_is_indirect(ctx, kid) && !seen.insert(pdf_to_num(ctx, kid)).second)
            return false;
        const bool emptied = CleanElement(kid, kidPage, depth + 1);
        if (!emptied && Leaves(kidPage) && pdf_is_indirect(ctx, own))
            pdf_dict_dels(ctx, kid, "Pg");
        return emptied;
    }

    // Removes the element's kids that lie on leaving pages; true when it had content and none is left.
    bool CleanElement(pdf_obj* element, int page, int depth)
    {
        if (depth > kDeepestWalk)
            return false;
        pdf_obj* kids = pdf_dict_get(ctx, element, PDF_NAME(K));
        if (pdf_is_array(ctx, kids)) {
            const int n = pdf_array_len(ctx, kids);
            for (int i = n - 1; i >= 0; --i)
                if (KidLeaves(pdf_array_get(ctx, kids, i), page, depth))
                    pdf_array_delete(ctx, kids, i);
            return n > 0 && pdf_array_len(ctx, kids) == 0;
        }
        if (kids && KidLeaves(kids, page, depth)) {
            pdf_dict_del(ctx, element, PDF_NAME(K));
            return true;
        }
        return !kids && Leaves(page);
    }

    void MendStructure()
    {
        pdf_obj* tree = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/StructTreeRoot");
        if (!pdf_is_dict(ctx, tree))
            return;
        CleanElement(tree, 0, 0);
        RemoveParentTreeKeys(pdf_dict_gets(ctx, tree, "ParentTree"), 0);
    }

    void RemoveParentTreeKeys(pdf_obj* node, int depth)
    {
        if (!pdf_is_dict(ctx, node) || depth > kDeepestWalk || structureKeys.empty())
            return;
        pdf_obj* nums = pdf_dict_get(ctx, node, PDF_NAME(Nums));
        for (int i = (pdf_array_len(ctx, nums) / 2 - 1) * 2; i >= 0; i -= 2) {
            if (structureKeys.count(pdf_to_int(ctx, pdf_array_get(ctx, nums, i)))) {
                pdf_array_delete(ctx, nums, i + 1);
                pdf_array_delete(ctx, nums, i);
            }
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i)
            RemoveParentTreeKeys(pdf_array_get(ctx, kids, i), depth + 1);
    }

    // The leaving pages' annotations and structure keys.
    void CollectLeaving()
    {
        for (const auto& [page, next] : successor) {
            leavingObjects.insert(page);
            pdf_obj* pageObj = pdf_new_indirect(ctx, doc, page, 0);
            fz_try(ctx)
            {
                pdf_obj* key = pdf_dict_get(ctx, pageObj, PDF_NAME(StructParents));
                if (pdf_is_int(ctx, key))
                    structureKeys.insert(pdf_to_int(ctx, key));
                pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
                for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
                    pdf_obj* annot = pdf_array_get(ctx, annots, i);
                    if (pdf_is_indirect(ctx, annot))
                        leavingObjects.insert(pdf_to_num(ctx, annot));
                    pdf_obj* annotKey = pdf_dict_get(ctx, annot, PDF_NAME(StructParent));
                    if (pdf_is_int(ctx, annotKey))
                        structureKeys.insert(pdf_to_int(ctx, annotKey));
                }
            }
            fz_always(ctx) pdf_drop_obj(ctx, pageObj); // by hand: a longjmp skips holders
            fz_catch(ctx) fz_rethrow(ctx);
        }
    }

    // What still names a leaving page or annotation after the mending above (a thread bead, a
    // reply, an unknown key): a dictionary loses the entry, an array holds null in its place.
    void Sever(pdf_obj* obj, int depth)
    {
        if (depth > kDeepestWalk)
            return;
        const bool dict = pdf_is_dict(ctx, obj);
        if (!dict && !pdf_is_array(ctx, obj))
            return;
        for (int i = (dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj)) - 1; i >= 0; --i) {
            pdf_obj* value = dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i);
            if (pdf_is_indirect(ctx, value)) {
                if (!leavingObjects.count(pdf_to_num(ctx, value)))
                    continue;
                if (dict)
                    pdf_dict_del(ctx, obj, pdf_dict_get_key(ctx, obj, i));
                else
                    pdf_array_put(ctx, obj, i, PDF_NULL);
            } else {
                Sever(value, depth + 1);
            }
        }
    }
};

} // namespace

void ForgetPages(fz_context* ctx, pdf_document* doc, const std::vector<int>& pages, const std::vector<int>& gone,
                 const std::vector<int>& successors)
{
    Leaving leaving{ctx, doc, {}, pages, {}, {}, {}, {}};
    for (size_t k = 0; k < gone.size(); ++k)
        leaving.successor[gone[k]] = k < successors.size() ? successors[k] : 0;
    Call(ctx, [&] { leaving.CollectLeaving(); });
    Call(ctx, [&] {
        leaving.MendNamedDests();
        leaving.seen.clear();
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        leaving.MendOutline(pdf_dict_getp(ctx, root, "Outlines/First"), 0);
        leaving.MendHolder(root, "OpenAction");
    });
    // Links and actions on the pages that stay.
    for (int page : leaving.pageNumbers) {
        if (leaving.Leaves(page))
            continue;
        Call(ctx, [&] {
            pdf_obj* pageObj = pdf_new_indirect(ctx, doc, page, 0);
            fz_try(ctx)
            {
                pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
                for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
                    pdf_obj* annot = pdf_array_get(ctx, annots, i);
                    leaving.MendHolder(annot, "Dest");
                    leaving.MendHolder(annot, "A");
                }
            }
            fz_always(ctx) pdf_drop_obj(ctx, pageObj); // by hand: a longjmp skips holders
            fz_catch(ctx) fz_rethrow(ctx);
        });
    }
    Call(ctx, [&] { leaving.RemoveLeavingFields(); });
    Call(ctx, [&] {
        leaving.seen.clear();
        leaving.MendStructure();
    });
    // Whatever else still names them, outside the page tree and the leaving pages themselves.
    for (int num : ReachableObjects(ctx, doc)) {
        if (leaving.leavingObjects.count(num))
            continue;
        Call(ctx, [&] {
            pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
            fz_try(ctx)
            {
                pdf_obj* obj = pdf_resolve_indirect(ctx, ref);
                // Page tree nodes keep their kids: the pages leave the tree by its own means.
                if (!pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Pages)))
                    leaving.Sever(obj, 0);
            }
            fz_always(ctx) pdf_drop_obj(ctx, ref); // by hand: a longjmp skips holders
            fz_catch(ctx) fz_rethrow(ctx);
        });
    }
}

} // namespace mu
