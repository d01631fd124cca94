#include "engine/mupdf/annot/MuAnnotList.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/annot/MuAnnot.h"
#include "engine/mupdf/annot/MuAnnotScope.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"

// Exported by the library but not declared in its headers: builds the library's annotation
// objects for the dictionaries of an array and appends them to the page's list. Re-inserting an
// annotation needs it, since the library reads /Annots only when it loads a page.
extern "C" void pdf_load_annots(fz_context* ctx, pdf_page* page, pdf_obj* annots);

MuAnnotScope::MuAnnotScope(const MuAnnotList* list, bool change)
{
    if (!list)
        return;
    if (change)
        m_off.emplace(&list->Page().DocMutex());
    m_lock = std::unique_lock<MuDocMutex>(list->Page().DocMutex());
    try {
        ctx = mu::Ctx();
    } catch (const std::exception&) {
        return;
    }
    list->BindOnFirstUse();
    doc = list->Page().Doc().Pdf();
    if (!doc || doc != list->BoundDocument() || list->Page().Detached())
        return;
    page = list->Page().Pdf();
    ok = page != nullptr;
}

MuDocMutex* MuAnnot::ChangeMutex() const { return m_list ? &m_list->Page().DocMutex() : nullptr; }

namespace {

int FindInArray(fz_context* ctx, pdf_obj* array, int num)
{
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i < n; ++i) {
        if (pdf_to_num(ctx, pdf_array_get(ctx, array, i)) == num)
            return i;
    }
    return -1;
}

} // namespace

MuAnnotList::MuAnnotList(MuPage& page) : m_page(page)
{
    m_page.AddRef();
    // The window makes a page's list at the page's first paint, perhaps while a worker records that
    // page: it is read then at its first use (a paint that does not wait finds it unread).
    std::unique_lock<MuDocMutex> free(m_page.DocMutex(), std::try_to_lock);
    if (!free.owns_lock())
        return;
    MuAnnotScope s(this);
    if (s.ok)
        Sync(s.ctx);
}

void MuAnnotList::BindOnFirstUse() const
{
    if (m_bound)
        return;
    m_bound = true;
    m_doc = m_page.Doc().Pdf();
}

MuAnnotList::~MuAnnotList()
{
    // The annotations' references free without their document: a view closing while a worker
    // holds the document does not wait for it.
    m_order.clear();
    m_byId.clear();
    m_page.Release();
}

void MuAnnotList::Release() { delete this; }

MuAnnot* MuAnnotList::Wrap(fz_context* ctx, pdf_obj* obj)
{
    const int id = pdf_to_num(ctx, obj);
    if (id <= 0)
        return nullptr;
    auto it = m_byId.find(id);
    if (it != m_byId.end())
        return it->second.get();
    auto annot = std::make_unique<MuAnnot>(this, ctx, obj);
    MuAnnot* raw = annot.get();
    m_byId.emplace(id, std::move(annot));
    return raw;
}

MuAnnotList::Snapshot MuAnnotList::Current(fz_context* ctx) const
{
    Snapshot now;
    now.edition = m_page.Doc().AnnotsEdition();
    pdf_obj* pageObj = m_page.PageObject();
    if (!pageObj)
        return now;
    mu::TryCall(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        now.array = annots;
        now.length = pdf_array_len(ctx, annots);
        if (now.length > 0) {
            now.firstNum = pdf_to_num(ctx, pdf_array_get(ctx, annots, 0));
            now.lastNum = pdf_to_num(ctx, pdf_array_get(ctx, annots, now.length - 1));
        }
    });
    return now;
}

void MuAnnotList::Sync(fz_context* ctx)
{
    if (m_synced.edition != 0 && Current(ctx) == m_synced)
        return;
    Resync(ctx);
}

void MuAnnotList::Resync(fz_context* ctx)
{
    m_synced = Current(ctx);
    pdf_obj* pageObj = m_page.PageObject();
    int count = 0;
    if (!pageObj ||
        !mu::TryCall(ctx, [&] { count = pdf_array_len(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Annots))); })) {
        m_order.clear();
        return;
    }
    // Only dictionaries that are objects of their own have a stable identity.
    std::vector<pdf_obj*> objs(size_t(count), nullptr);
    mu::TryCall(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        for (int i = 0; i < count; ++i) {
            pdf_obj* o = pdf_array_get(ctx, annots, i);
            if (pdf_is_indirect(ctx, o) && pdf_is_dict(ctx, o))
                objs[size_t(i)] = o;
        }
    });
    m_order.clear();
    for (pdf_obj* o : objs) {
        if (MuAnnot* a = o ? Wrap(ctx, o) : nullptr)
            m_order.push_back(a);
    }
}

int MuAnnotList::GetCount()
{
    MuAnnotScope s(this);
    if (!s.ok)
        return 0;
    Sync(s.ctx);
    return int(m_order.size());
}

IPdfEngineAnnot* MuAnnotList::GetAt(int index)
{
    MuAnnotScope s(this);
    if (!s.ok)
        return nullptr;
    Sync(s.ctx);
    return index >= 0 && index < int(m_order.size()) ? m_order[size_t(index)] : nullptr;
}

IPdfEngineAnnot* MuAnnotList::Create(int type)
{
    MuAnnotScope s(this, true);
    if (!s.ok)
        return nullptr;
    fz_context* ctx = s.ctx;
    pdf_document* doc = s.doc;
    pdf_page* page = s.page;
    pdf_obj* pageObj = m_page.PageObject();
    enum pdf_annot_type libType = PDF_ANNOT_UNKNOWN;
    int id = 0;
    bool ok = false;
    mu::Owned<pdf_obj> dict(ctx), ref(ctx);
    mu::Owned<pdf_annot> annot(ctx);
    if (type == kPdfAnnotLink || type == kPdfAnnotPopup) {
        // The library makes neither without a rectangle and an action, so write the dictionary.
        ok = mu::TryCall(ctx, [&] {
            dict.reset(pdf_new_dict(ctx, doc, 6));
            pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Annot));
            pdf_dict_put(ctx, dict, PDF_NAME(Subtype), type == kPdfAnnotLink ? PDF_NAME(Link) : PDF_NAME(Popup));
            pdf_dict_put_rect(ctx, dict, PDF_NAME(Rect), fz_rect{0, 0, 0, 0});
            pdf_dict_put(ctx, dict, PDF_NAME(P), pageObj);
            if (type == kPdfAnnotLink) {
                // Without /Border a link gets a one-point black frame in many readers.
                pdf_obj* border = pdf_dict_put_array(ctx, dict, PDF_NAME(Border), 3);
                pdf_array_push_int(ctx, border, 0);
                pdf_array_push_int(ctx, border, 0);
                pdf_array_push_int(ctx, border, 0);
            }
            ref.reset(pdf_add_object(ctx, doc, dict));
            pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
            if (!pdf_is_array(ctx, annots))
                annots = pdf_dict_put_array(ctx, pageObj, PDF_NAME(Annots), 1);
            pdf_array_push(ctx, annots, ref);
            id = pdf_to_num(ctx, ref);
        });
    } else if (MuAnnotCreatableType(type, &libType)) {
        ok = mu::TryCall(ctx, [&] {
            annot.reset(pdf_create_annot(ctx, page, libType));
            pdf_obj* obj = pdf_annot_obj(ctx, annot);
            id = pdf_to_num(ctx, obj);
            // The library gives some types a pop-up of its own; callers make theirs.
            pdf_obj* popup = pdf_dict_get(ctx, obj, PDF_NAME(Popup));
            if (popup) {
                pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
                const int at = FindInArray(ctx, annots, pdf_to_num(ctx, popup));
                if (at >= 0)
                    pdf_array_delete(ctx, annots, at);
                pdf_dict_del(ctx, obj, PDF_NAME(Popup));
            }
        });
    }
    if (!ok || id <= 0)
        return nullptr;
    m_page.Doc().BumpAnnotsEdition();
    Sync(ctx);
    auto it = m_byId.find(id);
    return it != m_byId.end() ? it->second.get() : nullptr;
}

MuAnnot* MuAnnotList::Own(const IPdfEngineAnnot* annot) const
{
    if (!annot)
        return nullptr;
    auto it = m_byId.find(annot->GetId());
    return it != m_byId.end() && it->second.get() == annot ? it->second.get() : nullptr;
}

int MuAnnotList::Remove(IPdfEngineAnnot* annot)
{
    MuAnnot* a = Own(annot);
    if (!a)
        return 0;
    MuAnnotScope s(this, true);
    if (!s.ok)
        return 0;
    fz_context* ctx = s.ctx;
    pdf_page* page = s.page;
    pdf_obj* pageObj = m_page.PageObject();
    pdf_annot* live = a->Live(ctx);
    const int id = a->GetId();
    int removed = 0;
    mu::TryCall(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        if (FindInArray(ctx, annots, id) < 0)
            return;
        if (live) {
            // Also takes the annotation out of the library's own list, so nothing draws it. The
            // library drops the pop-up from the page as well; it stays, as callers remove it
            // themselves when they mean to.
            pdf_obj* popup = pdf_dict_get(ctx, a->Object(), PDF_NAME(Popup));
            const int popupNum = pdf_to_num(ctx, popup);
            const int popupAt = popupNum > 0 ? FindInArray(ctx, annots, popupNum) : -1;
            pdf_delete_annot(ctx, page, live);
            if (popupAt >= 0 && FindInArray(ctx, annots, popupNum) < 0) {
                const int n = pdf_array_len(ctx, annots);
                pdf_array_insert(ctx, annots, popup, popupAt < n ? popupAt : n);
            }
        }
        const int at = FindInArray(ctx, annots, id);
        if (at >= 0)
            pdf_array_delete(ctx, annots, at);
        removed = 1;
    });
    if (removed) {
        m_page.Doc().RemovedAnnots().MarkRemoved(id);
        m_page.Doc().BumpAnnotsEdition();
    }
    Sync(ctx);
    return removed;
}

IPdfEngineAnnot* MuAnnotList::GetById(int id)
{
    MuAnnotScope s(this);
    if (!s.ok)
        return nullptr;
    Sync(s.ctx);
    for (MuAnnot* a : m_order) {
        if (a->GetId() == id)
            return a;
    }
    return nullptr;
}

int MuAnnotList::RemoveById(int id)
{
    IPdfEngineAnnot* a = GetById(id);
    return a ? Remove(a) : 0;
}

int MuAnnotList::ReinsertById(int position, int id)
{
    MuAnnotScope s(this, true);
    if (!s.ok || id <= 0)
        return 0;
    fz_context* ctx = s.ctx;
    pdf_document* doc = s.doc;
    pdf_page* page = s.page;
    pdf_obj* pageObj = m_page.PageObject();

    MuAnnot* a = nullptr;
    auto it = m_byId.find(id);
    if (it != m_byId.end()) {
        a = it->second.get();
    } else {
        // Removed through another list: find the dictionary by its number.
        mu::Owned<pdf_obj> ref(ctx);
        bool isAnnot = false;
        mu::TryCall(ctx, [&] {
            if (id >= pdf_xref_len(ctx, doc))
                return;
            ref.reset(pdf_new_indirect(ctx, doc, id, 0));
            isAnnot =
                pdf_is_dict(ctx, ref) && pdf_name_eq(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Type)), PDF_NAME(Annot));
        });
        // Gone from the document since it was re-bound to a saved file: bring back the copy kept.
        if (!isAnnot && m_page.Doc().RemovedAnnots().Restore(ctx, doc, id)) {
            ref.reset();
            mu::TryCall(ctx, [&] {
                ref.reset(pdf_new_indirect(ctx, doc, id, 0));
                isAnnot =
                    pdf_is_dict(ctx, ref) && pdf_name_eq(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Type)), PDF_NAME(Annot));
            });
        }
        if (ref && isAnnot)
            a = Wrap(ctx, ref);
    }
    if (!a)
        return 0;

    pdf_obj* obj = a->Object();
    const bool tracked = MuAnnotIsTracked(a->GetType());
    // The position counts the list's entries; /Annots may hold others (inline or broken ones).
    Sync(ctx);
    const int before = position < 0 ? 0 : position < int(m_order.size()) ? m_order[size_t(position)]->GetId() : 0;
    int inserted = 0;
    mu::Owned<pdf_obj> one(ctx);
    mu::TryCall(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        if (!pdf_is_array(ctx, annots))
            annots = pdf_dict_put_array(ctx, pageObj, PDF_NAME(Annots), 1);
        if (FindInArray(ctx, annots, id) >= 0)
            return;
        const int n = pdf_array_len(ctx, annots);
        const int found = before > 0 ? FindInArray(ctx, annots, before) : -1;
        const int at = position <= 0 ? 0 : found >= 0 ? found : n;
        pdf_array_insert(ctx, annots, obj, at);
        pdf_dict_put(ctx, obj, PDF_NAME(P), pageObj);
        inserted = 1;
        m_page.Doc().RemovedAnnots().MarkBack(id);
        m_page.Doc().BumpAnnotsEdition();
        if (tracked) {
            one.reset(pdf_new_array(ctx, doc, 1));
            pdf_array_push(ctx, one, obj);
            pdf_load_annots(ctx, page, one);
        }
    });
    Sync(ctx);
    return inserted;
}

int MuAnnotList::IndexOf(const IPdfEngineAnnot* annot)
{
    MuAnnotScope s(this);
    if (!s.ok)
        return -1;
    Sync(s.ctx);
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_order[i] == annot)
            return int(i);
    }
    return -1;
}

IPdfEngineAnnotList* MuNewAnnotList(MuPage& page) { return new MuAnnotList(page); }
