// Saved states of an annotation for undo: its own entries, appearance streams included, copied
// into a small document of their own, since the library rewrites an appearance stream in place
// when it rebuilds it and the writer drops what nothing refers to.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/annot/MuAnnot.h"
#include "engine/mupdf/annot/MuAnnotScope.h"
#include <cstring>
#include <string>
#include <vector>

namespace {

// Entries that tie the annotation to other objects: they stay as they are. Copying them would
// also drag pages, the page tree or other annotations into the copy.
bool IsLinkKey(fz_context* ctx, pdf_obj* key)
{
    static const char* const kLinks[] = {"P",    "Popup", "Parent", "IRT",   "StructParent", "A",      "AA",
                                         "Dest", "OC",    "FS",     "Sound", "Movie",        "ExData", "Type"};
    const char* name = pdf_to_name(ctx, key);
    for (const char* link : kLinks) {
        if (std::strcmp(name, link) == 0)
            return true;
    }
    return false;
}

// The names of the keys of `dict` that `pick` chooses, to delete after the walk.
template <class Pick> std::vector<std::string> KeysOf(fz_context* ctx, pdf_obj* dict, Pick&& pick)
{
    std::vector<std::string> keys;
    for (int i = 0; i < pdf_dict_len(ctx, dict); ++i) {
        pdf_obj* key = pdf_dict_get_key(ctx, dict, i);
        if (pick(key))
            keys.emplace_back(pdf_to_name(ctx, key));
    }
    return keys;
}

class MuAnnotState final : public IPdfEngineAnnotState {
public:
    MuAnnotState(int code, pdf_document* scratch, pdf_obj* entries)
        : m_code(code), m_scratch(scratch), m_entries(entries)
    {
    }
    void Release() override { delete this; }
    int Code() const { return m_code; }
    pdf_obj* Entries() const { return m_entries; }

private:
    ~MuAnnotState() override
    {
        // Released on whichever thread ends the undo item: that thread's own context drops it.
        if (!mu::BaseContext())
            return;
        try {
            fz_context* ctx = mu::Ctx();
            pdf_drop_obj(ctx, m_entries);        // by hand: dropped by whichever thread ends it
            mu::DropPdfDocument(ctx, m_scratch); // by hand: dropped by whichever thread ends it
        } catch (...) {
            // No context for this thread (out of memory): the copy is left, not used unsafely.
        }
    }

    int m_code;
    pdf_document* m_scratch;
    pdf_obj* m_entries;
};

} // namespace

IPdfEngineAnnotState* MuAnnot::SaveState() const
{
    MuAnnotScope s(m_list);
    if (!s.ok)
        return nullptr;
    fz_context* ctx = s.ctx;
    mu::Owned<pdf_document> scratch(ctx);
    mu::Owned<pdf_obj> own(ctx), copy(ctx);
    const bool done = mu::TryCall(ctx, [&] {
        own.reset(pdf_copy_dict(ctx, m_obj));
        for (const std::string& key : KeysOf(ctx, own, [&](pdf_obj* k) { return IsLinkKey(ctx, k); }))
            pdf_dict_dels(ctx, own, key.c_str());
        scratch.reset(pdf_create_document(ctx));
        copy.reset(pdf_graft_object(ctx, scratch, own));
    });
    if (!done || !copy)
        return nullptr;
    return new MuAnnotState(m_code, scratch.release(), copy.release());
}

int MuAnnot::RestoreState(const IPdfEngineAnnotState* state)
{
    const auto* saved = dynamic_cast<const MuAnnotState*>(state);
    if (!saved || saved->Code() != m_code)
        return 0;
    MuAnnotScope s(m_list, true);
    if (!s.ok)
        return 0;
    fz_context* ctx = s.ctx;
    pdf_annot* live = Live(ctx);
    mu::Owned<pdf_obj> copy(ctx);
    return mu::TryCall(ctx,
                       [&] {
                           // A rebuild still pending would otherwise overwrite the appearance put back.
                           if (live)
                               pdf_update_annot(ctx, live);
                           copy.reset(pdf_graft_object(ctx, s.doc, saved->Entries()));
                           const auto added = [&](pdf_obj* k) {
                               return !IsLinkKey(ctx, k) && !pdf_dict_get(ctx, copy, k);
                           };
                           for (const std::string& key : KeysOf(ctx, m_obj, added))
                               pdf_dict_dels(ctx, m_obj, key.c_str());
                           for (int i = 0; i < pdf_dict_len(ctx, copy); ++i)
                               pdf_dict_put(ctx, m_obj, pdf_dict_get_key(ctx, copy, i), pdf_dict_get_val(ctx, copy, i));
                           // Taken as it stands: the library must not rebuild it.
                           pdf_clean_obj(ctx, m_obj);
                       })
               ? 1
               : 0;
}
