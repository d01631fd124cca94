#include "engine/PdfOutline.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include <memory>
#include <set>
#include <vector>

namespace {

class MuBookmark final : public IPdfEngineBookmark {
public:
    QString GetTitle() const override { return title; }
    int GetDestPage(int* out) const override
    {
        if (out)
            *out = page;
        return page >= 0 ? 1 : 0;
    }
    ~MuBookmark() override = default;

    QString title;
    int page = -1;
    MuBookmark* parent = nullptr;
    std::vector<std::unique_ptr<MuBookmark>> children;
};

class MuOutline final : public IPdfEngineOutline {
public:
    void Release() override { delete this; }
    IPdfEngineBookmark* GetFirstChild(IPdfEngineBookmark* parent) const override
    {
        const auto& list = parent ? static_cast<MuBookmark*>(parent)->children : root.children;
        return list.empty() ? nullptr : list.front().get();
    }
    IPdfEngineBookmark* GetNextSibling(IPdfEngineBookmark* item) const override
    {
        auto* b = static_cast<MuBookmark*>(item);
        if (!b)
            return nullptr;
        const auto& list = b->parent ? b->parent->children : root.children;
        for (size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i].get() == b)
                return list[i + 1].get();
        return nullptr;
    }

    MuBookmark root;
};

// The 0-based page an outline item goes to (its /Dest, or the /D of a GoTo action, named
// destinations resolved), -1 when it goes to no page of this document.
int DestinationPage(fz_context* ctx, pdf_document* doc, pdf_obj* item)
{
    pdf_obj* dest = pdf_dict_get(ctx, item, PDF_NAME(Dest));
    if (!dest) {
        pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            return -1;
        dest = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
        dest = pdf_lookup_dest(ctx, doc, dest);
    if (pdf_is_dict(ctx, dest))
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    pdf_obj* target = pdf_array_get(ctx, dest, 0);
    if (!pdf_is_indirect(ctx, target) || !pdf_is_dict(ctx, target))
        return -1;
    return pdf_lookup_page_number(ctx, doc, target);
}

// Copies the /First-/Next chains below `first` into our own nodes; items of depth 0 are top-level
// and have no parent bookmark. Loops and hostile depths end the walk; so does a damaged item.
void Copy(fz_context* ctx, pdf_document* doc, pdf_obj* first, MuBookmark* parent, int depth, std::set<int>& seen)
{
    for (pdf_obj* item = first; item;) {
        // Library calls only inside the guarded block: a thrown error skips no destructor.
        const char* title = nullptr;
        int page = -1, num = 0, isDict = 0;
        pdf_obj *next = nullptr, *child = nullptr;
        if (!mu::TryCall(ctx,
                         [&] {
                             isDict = pdf_is_dict(ctx, item);
                             if (!isDict)
                                 return;
                             num = pdf_is_indirect(ctx, item) ? pdf_to_num(ctx, item) : 0;
                             title = pdf_dict_get_text_string(ctx, item, PDF_NAME(Title));
                             page = DestinationPage(ctx, doc, item);
                             next = pdf_dict_get(ctx, item, PDF_NAME(Next));
                             child = pdf_dict_get(ctx, item, PDF_NAME(First));
                         }) ||
            !isDict)
            return;
        if ((num && !seen.insert(num).second) || seen.size() > 100000)
            return;
        auto node = std::make_unique<MuBookmark>();
        node->title = QString::fromUtf8(title ? title : "");
        node->page = page;
        node->parent = depth == 0 ? nullptr : parent;
        if (depth < 64)
            Copy(ctx, doc, child, node.get(), depth + 1, seen);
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
    pdf_obj* outlines = nullptr;
    mu::TryCall(ctx, [&] {
        outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), PDF_NAME(Outlines));
    });
    if (!pdf_is_dict(ctx, outlines))
        return nullptr;
    auto outline = std::make_unique<MuOutline>();
    std::set<int> seen;
    pdf_obj* first = nullptr;
    mu::TryCall(ctx, [&] { first = pdf_dict_get(ctx, outlines, PDF_NAME(First)); });
    // A damaged part of the tree ends the walk there; what was read so far stays.
    Copy(ctx, pdf, first, &outline->root, 0, seen);
    return outline.release();
}
