#include "engine/mupdf/annot/MuRemovedAnnots.h"

#include "engine/mupdf/MuContext.h"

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
        pdf_drop_obj(ctx, obj);
    m_kept.clear();
    pdf_drop_document(ctx, m_scratch);
    m_scratch = nullptr;
}

void MuRemovedAnnots::KeepAll(fz_context* ctx, pdf_document* doc)
{
    for (int id : m_removed) {
        if (m_kept.count(id) || id <= 0)
            continue;
        pdf_obj* kept = nullptr;
        mu::TryCall(ctx, [&] {
            if (id >= pdf_xref_len(ctx, doc))
                return;
            if (!m_scratch)
                m_scratch = pdf_create_document(ctx);
            pdf_obj* ref = pdf_new_indirect(ctx, doc, id, 0);
            pdf_obj* shallow = nullptr;
            pdf_obj* copy = nullptr;
            fz_var(shallow);
            fz_var(copy);
            fz_try(ctx)
            {
                if (IsAnnotDict(ctx, ref)) {
                    // Without these keys the copy would drag in the page, the whole page tree
                    // and the other annotations.
                    shallow = pdf_copy_dict(ctx, ref);
                    static const char* const kLinks[] = {"P", "Popup", "Parent", "IRT", "StructParent"};
                    for (const char* key : kLinks)
                        pdf_dict_dels(ctx, shallow, key);
                    copy = pdf_graft_object(ctx, m_scratch, shallow);
                    kept = pdf_add_object(ctx, m_scratch, copy);
                }
            }
            fz_always(ctx)
            {
                pdf_drop_obj(ctx, copy);
                pdf_drop_obj(ctx, shallow);
                pdf_drop_obj(ctx, ref);
            }
            fz_catch(ctx) { fz_rethrow(ctx); }
        });
        if (kept)
            m_kept[id] = kept;
    }
}

bool MuRemovedAnnots::Restore(fz_context* ctx, pdf_document* doc, int id)
{
    auto it = m_kept.find(id);
    if (it == m_kept.end())
        return false;
    bool restored = false;
    mu::TryCall(ctx, [&] {
        const int len = pdf_xref_len(ctx, doc);
        if (id < len) {
            pdf_obj* ref = pdf_new_indirect(ctx, doc, id, 0);
            const bool taken = !pdf_is_null(ctx, ref);
            pdf_drop_obj(ctx, ref);
            if (taken)
                return;
        } else if (id - len > kMaxTableGrowth) {
            return;
        }
        while (pdf_xref_len(ctx, doc) <= id)
            pdf_create_object(ctx, doc);
        pdf_obj* copy = pdf_graft_object(ctx, doc, pdf_resolve_indirect(ctx, it->second));
        fz_try(ctx) { pdf_update_object(ctx, doc, id, copy); }
        fz_always(ctx) { pdf_drop_obj(ctx, copy); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        restored = true;
    });
    if (restored) {
        pdf_drop_obj(ctx, it->second);
        m_kept.erase(it);
    }
    return restored;
}
