/*
 * Carries deleted annotations over a change of document by way of copies in a scratch PDF. The
 * marked ids tell KeepAll what to copy, and it must run while the old document is still open;
 * Restore looks only at the copies, not at the marks. The references in m_kept point into
 * m_scratch, so Clear drops them before the scratch document. A library failure is not reported:
 * the id is just not kept, or Restore returns false.
 */
#include "engine/mupdf/annot/MuRemovedAnnots.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"

namespace {

// The numbers beyond a document's table that re-creating an id may fill with free entries.
constexpr int kMaxTableGrowth = 1 << 20;

bool IsAnnotDict(fz_context* ctx, pdf_obj* obj)
{
    return pdf_is_dict(ctx, obj) && pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Annot));
}

} // namespace

MuRemovedAnnots::~MuRemovedAnnots() { Clear(); }

void MuRemovedAnnots::Clear()
{
    m_removed.clear();
    if (m_kept.empty() && !m_scratch)
        return;
    fz_context* ctx = nullptr;
    try {
        ctx = mu::Ctx();
    } catch (const std::exception&) {
        return;
    }
    for (auto& [id, obj] : m_kept)
        pdf_drop_obj(ctx, obj); // by hand: dropped by whichever thread ends it
    m_kept.clear();
    m_replyTo.clear();
    mu::DropPdfDocument(ctx, m_scratch); // by hand: dropped by whichever thread ends it
    m_scratch = nullptr;
}

void MuRemovedAnnots::KeepAll(fz_context* ctx, pdf_document* doc)
{
    for (int id : m_removed) {
        if (m_kept.count(id) || id <= 0)
            continue;
        mu::Owned<pdf_obj> ref(ctx), shallow(ctx), copy(ctx), kept(ctx);
        // One guarded call per id, so a failure on one annotation does not stop the others from
        // being kept.
        mu::TryCall(ctx, [&] {
            if (id >= pdf_xref_len(ctx, doc))
                return;
            if (!m_scratch)
                m_scratch = pdf_create_document(ctx);
            ref.reset(pdf_new_indirect(ctx, doc, id, 0));
            if (!IsAnnotDict(ctx, ref))
                return;
            // Without these keys the copy would drag in the page, the whole page tree and the
            // other annotations.
            if (pdf_obj* irt = pdf_dict_get(ctx, ref, PDF_NAME(IRT)); pdf_is_indirect(ctx, irt))
                m_replyTo[id] = pdf_to_num(ctx, irt);
            // A shallow copy, so that deleting keys leaves the open document's dictionary as it
            // is.
            shallow.reset(pdf_copy_dict(ctx, ref));
            static const char* const kLinks[] = {"P", "Popup", "Parent", "IRT", "StructParent"};
            for (const char* key : kLinks)
                pdf_dict_dels(ctx, shallow, key);
            copy.reset(pdf_graft_object(ctx, m_scratch, shallow));
            kept.reset(pdf_add_object(ctx, m_scratch, copy));
        });
        if (kept)
            m_kept[id] = kept.release();
    }
}

bool MuRemovedAnnots::Restore(fz_context* ctx, pdf_document* doc, int id)
{
    auto it = m_kept.find(id);
    if (it == m_kept.end())
        return false;
    bool restored = false;
    mu::Owned<pdf_obj> ref(ctx), copy(ctx), target(ctx);
    mu::TryCall(ctx, [&] {
        const int len = pdf_xref_len(ctx, doc);
        if (id < len) {
            ref.reset(pdf_new_indirect(ctx, doc, id, 0));
            if (!pdf_is_null(ctx, ref))
                return; // the number is taken
        } else if (id - len > kMaxTableGrowth) {
            return;
        }
        // Each call adds one entry at the end of the table: with a length of 100 and id 105,
        // entries 100 to 105 are made.
        while (pdf_xref_len(ctx, doc) <= id)
            pdf_create_object(ctx, doc);
        // Resolved first, because grafting a reference would give the annotation a new number
        // instead of a dictionary to store under id.
        copy.reset(pdf_graft_object(ctx, doc, pdf_resolve_indirect(ctx, it->second)));
        const auto to = m_replyTo.find(id);
        // The annotation replied to must already be in the document; otherwise the copy goes back
        // without /IRT.
        if (to != m_replyTo.end() && to->second > 0 && to->second < pdf_xref_len(ctx, doc)) {
            target.reset(pdf_new_indirect(ctx, doc, to->second, 0));
            if (IsAnnotDict(ctx, target))
                pdf_dict_put(ctx, copy, PDF_NAME(IRT), target);
        }
        pdf_update_object(ctx, doc, id, copy);
        restored = true;
    });
    // A failed attempt keeps the copy, so it can be tried again.
    if (restored) {
        pdf_drop_obj(ctx, it->second); // by hand: the store owns what it keeps
        m_kept.erase(it);
        m_replyTo.erase(id);
    }
    return restored;
}
