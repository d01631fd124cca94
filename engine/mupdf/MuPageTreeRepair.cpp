#include "engine/mupdf/MuPageTreeRepair.h"

#include "engine/mupdf/MuContext.h"
#include <set>
#include <unordered_set>

namespace mu {

namespace {

constexpr int kMaxDepth = 64;

struct Walk {
    fz_context* ctx;
    pdf_document* doc;
    std::set<int> path;   // the node being walked and its ancestors: a kid among them is a loop
    std::set<int> placed; // objects already hung in the tree: one named again is copied
    // Only looks: `mended` then says whether the tree's shape is faulty (a loop, an object named
    // twice, an entry that is no dictionary, a /Count other than the pages found).
    bool dry = false;
    bool mended = false;
};

// A second object with the content of `kid` (resolved), for a kid the tree names twice: readers
// that look a page up by its object find only one place for it. A node's /Kids is copied too, so
// the copy's walk mends its own kids.
pdf_obj* CopyOfKid(Walk& w, pdf_obj* kid)
{
    // Added first (the document then holds the copy), so that a failure further on leaks nothing.
    pdf_obj* ref = pdf_add_object_drop(w.ctx, w.doc, pdf_copy_dict(w.ctx, kid));
    pdf_obj* kids = pdf_dict_get(w.ctx, kid, PDF_NAME(Kids));
    if (pdf_is_array(w.ctx, kids))
        pdf_dict_put_drop(w.ctx, ref, PDF_NAME(Kids), pdf_copy_array(w.ctx, kids));
    return ref;
}

// A dictionary without kids that says it is something else than a page (an annotation, say): the
// view shows no such page. One without /Type is taken for a page, one with kids for a node (its
// /Type misspelt, perhaps).
bool TypedOtherThanPage(fz_context* ctx, pdf_obj* kid)
{
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    return pdf_is_name(ctx, type) && !pdf_name_eq(ctx, type, PDF_NAME(Page)) &&
           !pdf_is_array(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Kids)));
}

// Walks the kids of `node` (an indirect inner node not yet placed) and returns the number of pages
// below it. A kid that leads back to the node or an ancestor, an entry that is no dictionary and
// one typed as something else than a page or node, is taken out of /Kids (the loop's pages are reached once, where the
// walk first met them); a kid placed before is replaced by a copy; each kid's /Parent and each node's /Type and /Count
// are set to what the walk found. Nothing is written where the tree already holds it.
int WalkNode(Walk& w, pdf_obj* node, int depth)
{
    const int num = pdf_to_num(w.ctx, node);
    int said = 0, count = 0;
    Call(w.ctx, [&] {
        said = pdf_dict_get_int(w.ctx, node, PDF_NAME(Count));
        if (!w.dry && !pdf_name_eq(w.ctx, pdf_dict_get(w.ctx, node, PDF_NAME(Type)), PDF_NAME(Pages))) {
            pdf_dict_put(w.ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
            w.mended = true;
        }
        count = pdf_array_len(w.ctx, pdf_dict_get(w.ctx, node, PDF_NAME(Kids)));
    });
    if (depth > kMaxDepth)
        return said; // left as the file has it
    w.path.insert(num);
    w.placed.insert(num);
    int pages = 0;
    for (int i = 0; i < count;) {
        pdf_obj* kid = nullptr;
        bool inner = false, dropped = false, twice = false;
        Call(w.ctx, [&] {
            pdf_obj* kids = pdf_dict_get(w.ctx, node, PDF_NAME(Kids));
            kid = pdf_array_get(w.ctx, kids, i);
            const int kidNum = pdf_to_num(w.ctx, kid);
            if (!pdf_is_dict(w.ctx, kid) || TypedOtherThanPage(w.ctx, kid) ||
                (pdf_is_indirect(w.ctx, kid) && w.path.count(kidNum))) {
                if (!w.dry)
                    pdf_array_delete(w.ctx, kids, i);
                dropped = w.mended = true;
                return;
            }
            twice = pdf_is_indirect(w.ctx, kid) && w.placed.count(kidNum);
            if (w.dry)
                return;
            if (!pdf_is_indirect(w.ctx, kid) || twice) {
                // A page (or node) written inside its parent, or named twice: an object of its own.
                pdf_obj* ref = twice ? CopyOfKid(w, kid) : pdf_add_object(w.ctx, w.doc, kid);
                pdf_array_put_drop(w.ctx, kids, i, ref);
                kid = pdf_array_get(w.ctx, kids, i);
                w.mended = true;
            }
            pdf_obj* parent = pdf_dict_get(w.ctx, kid, PDF_NAME(Parent));
            if (!pdf_is_indirect(w.ctx, parent) || pdf_to_num(w.ctx, parent) != num) {
                pdf_dict_put(w.ctx, kid, PDF_NAME(Parent), node);
                w.mended = true;
            }
        });
        if (dropped) {
            if (w.dry)
                ++i;
            else
                --count;
            continue;
        }
        ++i;
        if (w.dry && twice) {
            // Read as the library reads it: its pages once more, walked no further.
            w.mended = true;
            continue;
        }
        // What the library's walk takes for a node: anything with kids that is not a page.
        Call(w.ctx, [&] {
            inner = pdf_is_array(w.ctx, pdf_dict_get(w.ctx, kid, PDF_NAME(Kids))) &&
                    !pdf_name_eq(w.ctx, pdf_dict_get(w.ctx, kid, PDF_NAME(Type)), PDF_NAME(Page));
        });
        if (inner) {
            pages += WalkNode(w, kid, depth + 1);
        } else {
            w.placed.insert(pdf_to_num(w.ctx, kid));
            ++pages;
        }
    }
    w.path.erase(num);
    if (pages != said) {
        if (!w.dry)
            Call(w.ctx, [&] { pdf_dict_put_int(w.ctx, node, PDF_NAME(Count), pages); });
        w.mended = true;
    }
    return pages;
}

// One walk over a tree kept by the book: every node an object of its own typed /Pages whose
// /Count is the number of pages below it, every page an object of its own typed /Page, every kid's
// /Parent the node it hangs from, no object twice. Both of the library's lookups (index to page and
// page to index) agree on such a tree, so it needs no per-page check; those lookups each walk the
// tree, which makes that check quadratic in the page count on the flat trees most writers make.
struct StrictWalk {
    fz_context* ctx;
    std::unordered_set<int> seen;
    std::vector<int>* pages; // the pages' object numbers in order, when asked for
    // When set, the kids of a node whose /Count equals their number are taken for pages unparsed;
    // each page's expected /Parent goes here (0 for a page checked by the walk).
    std::vector<int>* parents = nullptr;
};

// Takes the kids of node `num` for pages without parsing them: false when one is not an object of
// its own or was seen before.
bool TakeKidsUnparsed(StrictWalk& w, pdf_obj* kids, int len, int num)
{
    for (int i = 0; i < len; ++i) {
        int kidNum = 0;
        TryCall(w.ctx, [&] {
            pdf_obj* kid = pdf_array_get(w.ctx, kids, i);
            if (pdf_is_indirect(w.ctx, kid))
                kidNum = pdf_to_num(w.ctx, kid);
        });
        if (kidNum <= 0 || !w.seen.insert(kidNum).second)
            return false;
        w.pages->push_back(kidNum);
        w.parents->push_back(num);
    }
    return true;
}

// The number of pages below `node`, or -1 when the tree below it is not kept by the book.
int StrictCount(StrictWalk& w, pdf_obj* node, int depth)
{
    int len = 0, count = -1, num = 0;
    bool ok = false;
    TryCall(w.ctx, [&] {
        num = pdf_to_num(w.ctx, node);
        pdf_obj* countObj = pdf_dict_get(w.ctx, node, PDF_NAME(Count));
        pdf_obj* kids = pdf_dict_get(w.ctx, node, PDF_NAME(Kids));
        ok = pdf_is_indirect(w.ctx, node) &&
             pdf_name_eq(w.ctx, pdf_dict_get(w.ctx, node, PDF_NAME(Type)), PDF_NAME(Pages)) &&
             pdf_is_int(w.ctx, countObj) && pdf_is_array(w.ctx, kids);
        count = pdf_to_int(w.ctx, countObj);
        len = pdf_array_len(w.ctx, kids);
    });
    if (!ok || depth > kMaxDepth || !w.seen.insert(num).second)
        return -1;
    if (w.parents && count == len) {
        pdf_obj* kids = nullptr;
        TryCall(w.ctx, [&] { kids = pdf_dict_get(w.ctx, node, PDF_NAME(Kids)); });
        return TakeKidsUnparsed(w, kids, len, num) ? len : -1;
    }
    int total = 0;
    for (int i = 0; i < len; ++i) {
        enum { Bad, Page, Node } kind = Bad;
        pdf_obj* kid = nullptr;
        int kidNum = 0;
        TryCall(w.ctx, [&] {
            kid = pdf_array_get(w.ctx, pdf_dict_get(w.ctx, node, PDF_NAME(Kids)), i);
            pdf_obj* parent = pdf_dict_get(w.ctx, kid, PDF_NAME(Parent));
            if (!pdf_is_indirect(w.ctx, kid) || !pdf_is_indirect(w.ctx, parent) || pdf_to_num(w.ctx, parent) != num)
                return;
            kidNum = pdf_to_num(w.ctx, kid);
            pdf_obj* type = pdf_dict_get(w.ctx, kid, PDF_NAME(Type));
            if (pdf_name_eq(w.ctx, type, PDF_NAME(Pages)))
                kind = Node;
            else if (pdf_name_eq(w.ctx, type, PDF_NAME(Page)) && !pdf_dict_get(w.ctx, kid, PDF_NAME(Kids)) &&
                     !pdf_dict_get(w.ctx, kid, PDF_NAME(Count)))
                kind = Page;
        });
        if (kind == Bad)
            return -1;
        if (kind == Page) {
            if (!w.seen.insert(kidNum).second)
                return -1;
            if (w.pages)
                w.pages->push_back(kidNum);
            if (w.parents)
                w.parents->push_back(0);
            ++total;
            continue;
        }
        const int below = StrictCount(w, kid, depth + 1);
        if (below < 0)
            return -1;
        total += below;
    }
    return total == count ? total : -1;
}

bool KeptByTheBook(fz_context* ctx, pdf_document* doc, int pages, std::vector<int>* numbers = nullptr,
                   std::vector<int>* parents = nullptr)
{
    pdf_obj* root = nullptr;
    bool topmost = false;
    TryCall(ctx, [&] {
        root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
        topmost = root && !pdf_dict_get(ctx, root, PDF_NAME(Parent));
    });
    if (!topmost)
        return false;
    StrictWalk w{ctx, {}, numbers, parents};
    return StrictCount(w, root, 0) == pages;
}

// True when a page of the tree is not an object of its own or cannot be found again by it (the
// library's reverse walk checks each node's type and each parent's kids), or when the tree's shape
// loses pages for the library: a kid leading back to an ancestor, an object named twice, an entry
// that is no dictionary, a /Count other than the pages below, a root that names a parent.
bool Irregular(fz_context* ctx, pdf_document* doc, pdf_obj* root)
{
    int pages = 0;
    Call(ctx, [&] { pages = pdf_count_pages(ctx, doc); });
    if (KeptByTheBook(ctx, doc, pages))
        return false;
    Walk shape{ctx, doc, {}, {}, true, false};
    bool rootHasParent = false;
    Call(ctx, [&] { rootHasParent = pdf_dict_get(ctx, root, PDF_NAME(Parent)) != nullptr; });
    WalkNode(shape, root, 0);
    if (shape.mended || rootHasParent)
        return true;
    for (int i = 0; i < pages; ++i) {
        int index = -1;
        TryCall(ctx, [&] {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc, i);
            pdf_obj* parent = pdf_dict_get(ctx, page, PDF_NAME(Parent));
            // Readers that trust /Type lose the pages below a node whose type is wrong.
            if (pdf_is_indirect(ctx, page) &&
                pdf_name_eq(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Type)), PDF_NAME(Pages)))
                index = pdf_lookup_page_number(ctx, doc, page);
        });
        if (index != i)
            return true;
    }
    return false;
}

} // namespace

bool ListPagesKeptByTheBook(fz_context* ctx, pdf_document* doc, std::vector<int>* numbers)
{
    int pages = -1;
    numbers->clear();
    if (!TryCall(ctx, [&] { pages = pdf_count_pages(ctx, doc); }) || pages < 0)
        return false;
    numbers->reserve(size_t(pages));
    if (KeptByTheBook(ctx, doc, pages, numbers))
        return true;
    numbers->clear();
    return false;
}

bool ListPagesByTheirNodes(fz_context* ctx, pdf_document* doc, std::vector<int>* numbers, std::vector<int>* parents)
{
    int pages = -1;
    numbers->clear();
    parents->clear();
    if (!TryCall(ctx, [&] { pages = pdf_count_pages(ctx, doc); }) || pages < 0)
        return false;
    numbers->reserve(size_t(pages));
    parents->reserve(size_t(pages));
    if (KeptByTheBook(ctx, doc, pages, numbers, parents))
        return true;
    numbers->clear();
    parents->clear();
    return false;
}

bool PageKeptByTheBook(fz_context* ctx, pdf_obj* page, int parent)
{
    bool ok = false;
    TryCall(ctx, [&] {
        pdf_obj* up = pdf_dict_get(ctx, page, PDF_NAME(Parent));
        ok = pdf_name_eq(ctx, pdf_dict_get(ctx, page, PDF_NAME(Type)), PDF_NAME(Page)) &&
             !pdf_dict_get(ctx, page, PDF_NAME(Kids)) && !pdf_dict_get(ctx, page, PDF_NAME(Count)) &&
             pdf_is_indirect(ctx, up) && pdf_to_num(ctx, up) == parent;
    });
    return ok;
}

bool RepairPageTree(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* root = nullptr;
    Call(ctx, [&] { root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"); });
    if (!pdf_is_indirect(ctx, root) || !pdf_is_dict(ctx, root) || !Irregular(ctx, doc, root))
        return false;
    Walk w{ctx, doc, {}, {}, false, false};
    Call(ctx, [&] {
        // The root hangs from nothing; a reader that finds a /Parent on it looks for the tree above.
        if (pdf_dict_get(ctx, root, PDF_NAME(Parent))) {
            pdf_dict_del(ctx, root, PDF_NAME(Parent));
            w.mended = true;
        }
    });
    WalkNode(w, root, 0);
    return w.mended;
}

} // namespace mu
