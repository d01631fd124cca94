/*
 * Reads a PDF's bookmark tree into memory and writes edits of it back to the file.
 * MuDocument::GetOutline finds the /Outlines dictionary and has Copy build one MuBookmark per
 * item, each keeping a reference to its dictionary. Navigation then walks these nodes without
 * touching the file, while edits go through MuOutline::Edit, which takes the document lock and
 * guards against library errors. Insert, Move and MoveBefore end in Place, which changes the
 * file's links, the node tree and the /Count entries together. Deleted nodes are set aside rather
 * than destroyed, so they can be moved back in.
 */
#include "engine/PdfOutline.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDestination.h"
#include "engine/mupdf/MuDocument.h"
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Declared ahead because each bookmark holds a pointer to its outline and runs its reads and edits
// through it.
class MuOutline;

// One node of the tree. A parent owns its children, while up and outline are plain back pointers,
// so a node must not be used after its outline is released.
class MuBookmark final : public IPdfEngineBookmark {
public:
    QString GetTitle() const override { return title; }
    // Answers from the page number kept in the node, without the document lock. Where there is no
    // destination it writes -1 and returns 0; out may be null when just the yes or no is wanted.
    int GetDestPage(int* out) const override
    {
        if (out)
            *out = page;
        return page >= 0 ? 1 : 0;
    }
    int GetDestination(PdfDestination* dest) const override;
    int SetTitle(const QString& text) override;
    int SetDestination(const PdfDestination& dest, IPdfEngineDocument* doc) override;
    int GetId() const override { return num; }
    ~MuBookmark() override
    {
        // No base context means the engine is unloaded, and then there is nothing left to drop the
        // reference with.
        if (obj && mu::BaseContext())
            pdf_drop_obj(mu::Ctx(), obj); // by hand: dropped by whichever thread ends it
    }

    MuOutline* outline = nullptr;
    pdf_obj* obj = nullptr; // kept indirect reference to the item's dictionary
    // Object number of the dictionary, which serves as the bookmark's id; 0 means it has none yet.
    int num = 0;
    QString title;
    // Zero-based page of the destination, or -1 for none. SetDestination keeps it in step with the
    // file.
    int page = -1;
    bool open = true;
    MuBookmark* up = nullptr; // the root node for a top-level item; null while taken out
    std::vector<std::unique_ptr<MuBookmark>> children;
};

// Owns the whole tree through root and m_takenOut. The caller ends it with Release, which also
// destroys every bookmark it handed out.
class MuOutline final : public IPdfEngineOutline {
public:
    MuOutline(MuDocument* doc, pdf_document* pdf) : m_doc(doc), m_pdf(pdf) { root.outline = this; }
    void Release() override { delete this; }
    IPdfEngineBookmark* GetFirstChild(IPdfEngineBookmark* parent) const override
    {
        // A null parent stands for the top level here, as it does in Insert, Move and MoveBefore.
        const auto& list = parent ? static_cast<MuBookmark*>(parent)->children : root.children;
        return list.empty() ? nullptr : list.front().get();
    }
    IPdfEngineBookmark* GetNextSibling(IPdfEngineBookmark* item) const override
    {
        auto* b = static_cast<MuBookmark*>(item);
        // A taken-out item has no parent, and so no siblings to look through.
        if (!b || !b->up)
            return nullptr;
        const size_t i = IndexOf(b);
        return i + 1 < b->up->children.size() ? b->up->children[i + 1].get() : nullptr;
    }
    IPdfEngineBookmark* GetParent(IPdfEngineBookmark* item) const override
    {
        auto* b = static_cast<MuBookmark*>(item);
        // The root node is internal: a top-level item reports null instead, which callers can pass
        // back as the parent.
        return b && b->up && b->up != &root ? b->up : nullptr;
    }
    IPdfEngineBookmark* FindById(int id) const override
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }
    IPdfEngineBookmark* Insert(const QString& title, IPdfEngineBookmark* parent, IPdfEngineBookmark* previous) override;
    int Delete(IPdfEngineBookmark* item) override;
    int Move(IPdfEngineBookmark* item, IPdfEngineBookmark* parent, IPdfEngineBookmark* previous) override;
    int MoveBefore(IPdfEngineBookmark* item, IPdfEngineBookmark* parent, IPdfEngineBookmark* next) override;

    // Runs an edit of the file under the document lock; false when the document was closed or
    // reloaded since the outline was read, or the library refused.
    template <class F> bool Edit(F&& f)
    {
        // Checked before the lock and before Ctx(), since neither is of use once the engine is
        // unloaded.
        if (!mu::BaseContext())
            return false;
        DocLock lock(m_doc->Mutex());
        if (m_doc->Pdf() != m_pdf || !m_pdf)
            return false;
        fz_context* ctx = mu::Ctx();
        return mu::TryCall(ctx, [&] { f(ctx, m_pdf); });
    }
    // Shares Edit's lock and checks. The cast is there because Edit is not const; f is expected to
    // leave the file as it is.
    template <class F> bool Read(F&& f) const { return const_cast<MuOutline*>(this)->Edit(std::forward<F>(f)); }

    void Register(MuBookmark* b)
    {
        if (b->num)
            m_byId[b->num] = b;
    }

    MuBookmark root; // stands for the /Outlines dictionary (obj null while the file has none)

private:
    // Position of b among its parent's children, by linear search. b->up must not be null; the
    // list's size is returned when b is not found.
    static size_t IndexOf(const MuBookmark* b)
    {
        const auto& list = b->up->children;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == b)
                return i;
        return list.size();
    }
    MuBookmark* Node(IPdfEngineBookmark* b) { return b ? static_cast<MuBookmark*>(b) : &root; }
    // Accepts null (the root) or a bookmark that belongs to this outline and is the one registered
    // under its number. Taken-out items pass too, which is what lets Move bring them back.
    bool Known(IPdfEngineBookmark* b) const
    {
        auto* m = static_cast<MuBookmark*>(b);
        return !b || (m->outline == this && m_byId.count(m->num) && m_byId.at(m->num) == m);
    }
    // Walks up from node, counting node itself as inside. The moves use it to refuse putting an
    // item under itself or a descendant, which would cut a closed loop off the tree.
    bool InSubtree(const MuBookmark* node, const MuBookmark* top) const
    {
        for (; node; node = node->up)
            if (node == top)
                return true;
        return false;
    }
    void EnsureRoot(fz_context* ctx, pdf_document* pdf);
    void Unlink(fz_context* ctx, MuBookmark* b);
    void Link(fz_context* ctx, MuBookmark* b, MuBookmark* up, size_t index);
    void Recount(fz_context* ctx, MuBookmark* from);
    int Place(MuBookmark* b, MuBookmark* up, size_t index);

    MuDocument* m_doc;
    pdf_document* m_pdf;
    // Looks up without owning. Entries stay after Delete, so FindById still finds a taken-out
    // item.
    std::unordered_map<int, MuBookmark*> m_byId;
    // Keeps deleted items, with their subtrees and dictionary references, alive until the outline
    // is released, so pointers callers hold stay valid. Insert also parks a new node here until
    // Place puts it in the tree.
    std::vector<std::unique_ptr<MuBookmark>> m_takenOut;
};

void MuOutline::EnsureRoot(fz_context* ctx, pdf_document* pdf)
{
    // Makes the /Outlines dictionary once. It must exist before Link, which writes root.obj as the
    // /Parent of a top-level item.
    if (root.obj)
        return;
    pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    pdf_obj* outlines = pdf_add_new_dict(ctx, pdf, 2);
    pdf_dict_put(ctx, outlines, PDF_NAME(Type), PDF_NAME(Outlines));
    pdf_dict_put(ctx, catalog, PDF_NAME(Outlines), outlines);
    root.obj = outlines;
    root.num = pdf_to_num(ctx, outlines);
}

void MuOutline::Unlink(fz_context* ctx, MuBookmark* b)
{
    // Joins the neighbours in the file around b. With children A, B, C, removing B sets A's /Next
    // to C and C's /Prev to A; removing an only child deletes the parent's /First and /Last.
    // Neighbours come from the node list, so this must run before b is erased from it.
    const size_t i = IndexOf(b);
    auto& list = b->up->children;
    MuBookmark* prev = i > 0 ? list[i - 1].get() : nullptr;
    MuBookmark* next = i + 1 < list.size() ? list[i + 1].get() : nullptr;
    pdf_obj* parent = b->up->obj;
    if (prev)
        next ? pdf_dict_put(ctx, prev->obj, PDF_NAME(Next), next->obj) : pdf_dict_del(ctx, prev->obj, PDF_NAME(Next));
    else
        next ? pdf_dict_put(ctx, parent, PDF_NAME(First), next->obj) : pdf_dict_del(ctx, parent, PDF_NAME(First));
    if (next)
        prev ? pdf_dict_put(ctx, next->obj, PDF_NAME(Prev), prev->obj) : pdf_dict_del(ctx, next->obj, PDF_NAME(Prev));
    else
        prev ? pdf_dict_put(ctx, parent, PDF_NAME(Last), prev->obj) : pdf_dict_del(ctx, parent, PDF_NAME(Last));
    // Link writes just the sides that have a neighbour, so stale links must be gone before b is
    // placed again.
    pdf_dict_del(ctx, b->obj, PDF_NAME(Prev));
    pdf_dict_del(ctx, b->obj, PDF_NAME(Next));
}

void MuOutline::Link(fz_context* ctx, MuBookmark* b, MuBookmark* up, size_t index)
{
    // Expects b not yet in the list: the item now at index becomes its next sibling, and an index
    // equal to the size means last.
    auto& list = up->children;
    MuBookmark* prev = index > 0 ? list[index - 1].get() : nullptr;
    MuBookmark* next = index < list.size() ? list[index].get() : nullptr;
    pdf_dict_put(ctx, b->obj, PDF_NAME(Parent), up->obj);
    if (prev) {
        pdf_dict_put(ctx, prev->obj, PDF_NAME(Next), b->obj);
        pdf_dict_put(ctx, b->obj, PDF_NAME(Prev), prev->obj);
    } else {
        pdf_dict_put(ctx, up->obj, PDF_NAME(First), b->obj);
    }
    if (next) {
        pdf_dict_put(ctx, next->obj, PDF_NAME(Prev), b->obj);
        pdf_dict_put(ctx, b->obj, PDF_NAME(Next), next->obj);
    } else {
        pdf_dict_put(ctx, up->obj, PDF_NAME(Last), b->obj);
    }
}

namespace {
// Counts the descendants shown when b is expanded. With two children, one open with 3 leaves and
// one closed with 4, the result is (1 + 3) + 1 = 5.
int Visible(const MuBookmark* b)
{
    int n = 0;
    for (const auto& c : b->children)
        n += 1 + (c->open ? Visible(c.get()) : 0);
    return n;
}
} // namespace

// /Count of every item from `from` up to the root: the visible descendants, negative when closed.
void MuOutline::Recount(fz_context* ctx, MuBookmark* from)
{
    // Every ancestor is rewritten, since a change below can alter each one's total. Visible reads
    // the node tree, so the nodes must already be in their new places.
    for (MuBookmark* b = from; b; b = b->up) {
        const int n = Visible(b);
        if (n == 0)
            pdf_dict_del(ctx, b->obj, PDF_NAME(Count));
        else
            pdf_dict_put_int(ctx, b->obj, PDF_NAME(Count), b == &root || b->open ? n : -n);
    }
}

// Puts `b` (in the tree or taken out) at `index` of `up`'s children.
int MuOutline::Place(MuBookmark* b, MuBookmark* up, size_t index)
{
    return Edit([&](fz_context* ctx, pdf_document* pdf) {
        EnsureRoot(ctx, pdf);
        std::unique_ptr<MuBookmark> owned;
        MuBookmark* oldUp = b->up;
        if (oldUp) {
            const size_t at = IndexOf(b);
            Unlink(ctx, b);
            owned = std::move(oldUp->children[at]);
            oldUp->children.erase(oldUp->children.begin() + long(at));
            // The index was counted with b still in the list. Moving A after C in A, B, C, D asks
            // for 3; once A is out, C's successor is at 2.
            if (oldUp == up && at < index)
                --index;
        } else {
            // A new or deleted item is owned by m_takenOut, so ownership is taken from there.
            for (auto it = m_takenOut.begin(); it != m_takenOut.end(); ++it)
                if (it->get() == b) {
                    owned = std::move(*it);
                    m_takenOut.erase(it);
                    break;
                }
        }
        index = std::min(index, up->children.size());
        Link(ctx, b, up, index);
        b->up = up;
        up->children.insert(up->children.begin() + long(index), std::move(owned));
        // Within one parent a single recount is enough.
        if (oldUp && oldUp != up)
            Recount(ctx, oldUp);
        Recount(ctx, up);
    })
               ? 1
               : 0;
}

IPdfEngineBookmark* MuOutline::Insert(const QString& title, IPdfEngineBookmark* parent, IPdfEngineBookmark* previous)
{
    if (!Known(parent) || !Known(previous))
        return nullptr;
    MuBookmark* up = Node(parent);
    auto* prev = static_cast<MuBookmark*>(previous);
    // The previous sibling must sit directly under the given parent, or the position would have no
    // meaning.
    if (prev && prev->up != up)
        return nullptr;
    auto node = std::make_unique<MuBookmark>();
    node->outline = this;
    node->title = title;
    // Converted outside the guarded block, because a library error leaves that block without
    // running destructors.
    const QByteArray utf8 = title.toUtf8();
    if (!Edit([&](fz_context* ctx, pdf_document* pdf) {
            pdf_obj* dict = pdf_add_new_dict(ctx, pdf, 4);
            // Stored before the title is written, so that the node's destructor drops the
            // reference if that write fails.
            node->obj = dict;
            node->num = pdf_to_num(ctx, dict);
            pdf_dict_put_text_string(ctx, dict, PDF_NAME(Title), utf8.constData());
        }))
        return nullptr;
    MuBookmark* b = node.get();
    Register(b);
    m_takenOut.push_back(std::move(node));
    // Without a previous sibling the item goes to the end, not the front.
    const size_t index = prev ? IndexOf(prev) + 1 : up->children.size();
    if (!Place(b, up, index))
        return nullptr;
    return b;
}

int MuOutline::Delete(IPdfEngineBookmark* item)
{
    auto* b = static_cast<MuBookmark*>(item);
    // An item already taken out has no parent and is refused.
    if (!item || !Known(item) || !b->up)
        return 0;
    return Edit([&](fz_context* ctx, pdf_document*) {
        MuBookmark* up = b->up;
        const size_t at = IndexOf(b);
        Unlink(ctx, b);
        // The dictionary is unlinked but not deleted from the file, and the children stay attached
        // to the node, so a later Move restores the whole subtree.
        m_takenOut.push_back(std::move(up->children[at]));
        up->children.erase(up->children.begin() + long(at));
        b->up = nullptr;
        Recount(ctx, up);
    })
               ? 1
               : 0;
}

int MuOutline::Move(IPdfEngineBookmark* item, IPdfEngineBookmark* parent, IPdfEngineBookmark* previous)
{
    auto* prev = static_cast<MuBookmark*>(previous);
    if (!item || !Known(item) || !Known(parent) || !Known(previous) || previous == item ||
        (prev && prev->up != Node(parent)))
        return 0;
    MuBookmark* up = Node(parent);
    if (InSubtree(up, static_cast<MuBookmark*>(item)))
        return 0;
    return Place(static_cast<MuBookmark*>(item), up, prev ? IndexOf(prev) + 1 : up->children.size());
}

int MuOutline::MoveBefore(IPdfEngineBookmark* item, IPdfEngineBookmark* parent, IPdfEngineBookmark* next)
{
    auto* nx = static_cast<MuBookmark*>(next);
    if (!item || !Known(item) || !Known(parent) || !Known(next) || next == item || (nx && nx->up != Node(parent)))
        return 0;
    MuBookmark* up = Node(parent);
    if (InSubtree(up, static_cast<MuBookmark*>(item)))
        return 0;
    // Taking the place of nx pushes it one further along; a null next means the end.
    return Place(static_cast<MuBookmark*>(item), up, nx ? IndexOf(nx) : up->children.size());
}

int MuBookmark::GetDestination(PdfDestination* dest) const
{
    int found = 0;
    // Read from the file each time, since the node keeps just the page. If Edit refuses, found
    // stays 0.
    outline->Read([&](fz_context* ctx, pdf_document* pdf) { found = mu::ReadDestination(ctx, pdf, obj, dest); });
    return found;
}

int MuBookmark::SetTitle(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!outline->Edit([&](fz_context* ctx, pdf_document*) {
            pdf_dict_put_text_string(ctx, obj, PDF_NAME(Title), utf8.constData());
        }))
        return 0;
    // Changed after the file accepted the text, so both agree when the edit fails.
    title = text;
    return 1;
}

int MuBookmark::SetDestination(const PdfDestination& dest, IPdfEngineDocument*)
{
    // Edit reports success even when the block returns early, so a page out of range needs its own
    // flag. With 10 pages, 0 to 9 are accepted.
    bool inRange = false;
    if (!outline->Edit([&](fz_context* ctx, pdf_document* pdf) {
            if (dest.page < 0 || dest.page >= pdf_count_pages(ctx, pdf))
                return;
            inRange = true;
            mu::WriteXyzDestination(ctx, pdf, obj, dest);
        }) ||
        !inRange)
        return 0;
    page = dest.page;
    return 1;
}

// Copies the /First-/Next chains below `first` into our own nodes. Loops and hostile depths end
// the walk; so does a damaged item.
void Copy(fz_context* ctx, pdf_document* doc, pdf_obj* first, MuBookmark* parent, int depth, std::set<int>& seen,
          MuOutline& outline)
{
    for (pdf_obj* item = first; item;) {
        // Library calls only inside the guarded block: a thrown error skips no destructor.
        const char* title = nullptr;
        int num = 0, isDict = 0, count = 0;
        PdfDestination dest;
        int hasDest = 0;
        pdf_obj *next = nullptr, *child = nullptr;
        if (!mu::TryCall(ctx,
                         [&] {
                             isDict = pdf_is_dict(ctx, item);
                             if (!isDict)
                                 return;
                             num = pdf_is_indirect(ctx, item) ? pdf_to_num(ctx, item) : 0;
                             title = pdf_dict_get_text_string(ctx, item, PDF_NAME(Title));
                             hasDest =
                                 mu::ReadDestination(ctx, doc, item, &dest) && dest.page < pdf_count_pages(ctx, doc);
                             count = pdf_dict_get_int(ctx, item, PDF_NAME(Count));
                             next = pdf_dict_get(ctx, item, PDF_NAME(Next));
                             child = pdf_dict_get(ctx, item, PDF_NAME(First));
                         }) ||
            !isDict)
            return;
        // Only items that are objects of their own can be edited in place; the rest end the walk.
        if (!num || !seen.insert(num).second || seen.size() > 100000)
            return;
        auto node = std::make_unique<MuBookmark>();
        node->outline = &outline;
        node->title = QString::fromUtf8(title ? title : "");
        node->page = hasDest ? dest.page : -1;
        // A negative /Count marks a closed item; a missing one reads as 0 and counts as open.
        node->open = count >= 0;
        node->num = num;
        node->obj = pdf_keep_obj(ctx, item);
        node->up = parent;
        // Items at depth 64 are still kept, but their children are not read, which bounds the
        // recursion.
        if (depth < 64)
            Copy(ctx, doc, child, node.get(), depth + 1, seen, outline);
        outline.Register(node.get());
        parent->children.push_back(std::move(node));
        item = next;
    }
}

} // namespace

IPdfEngineOutline* MuDocument::GetOutline()
{
    MuDocument* doc = this;
    if (!mu::BaseContext())
        return nullptr;
    DocLock lock(doc->Mutex());
    if (!doc->Pdf())
        return nullptr;
    fz_context* ctx = mu::Ctx();
    pdf_document* pdf = doc->Pdf();
    auto outline = std::make_unique<MuOutline>(doc, pdf);
    pdf_obj* outlines = nullptr;
    mu::TryCall(ctx, [&] {
        outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), PDF_NAME(Outlines));
        // Counts as no outline unless it is a dictionary with an object number of its own, as
        // edits work through kept references.
        if (!pdf_is_dict(ctx, outlines) || !pdf_is_indirect(ctx, outlines))
            outlines = nullptr;
    });
    // A file without bookmarks gets an empty outline; the first insert makes its /Outlines.
    if (!outlines)
        return outline.release();
    outline->root.obj = pdf_keep_obj(ctx, outlines);
    outline->root.num = pdf_to_num(ctx, outlines);
    std::set<int> seen;
    pdf_obj* first = nullptr;
    // If this fails, first stays null and Copy adds nothing.
    mu::TryCall(ctx, [&] { first = pdf_dict_get(ctx, outlines, PDF_NAME(First)); });
    // A damaged part of the tree ends the walk there; what was read so far stays.
    Copy(ctx, pdf, first, &outline->root, 0, seen, *outline);
    return outline.release();
}
