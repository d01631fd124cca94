#pragma once
// Holds the document lock and the calling thread's context for one annotation operation; `ok`
// is false when the engine is not loaded or the list's document or page is gone. Also the
// annotation's read and edit helpers built on it.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/annot/MuAnnot.h"
#include <mutex>
#include <optional>

class MuAnnotList;

class MuAnnotScope {
public:
    // A `change` calls off the document's recordings before it takes the lock (DocChange).
    explicit MuAnnotScope(const MuAnnotList* list, bool change = false);
    MuAnnotScope(const MuAnnotScope&) = delete;
    MuAnnotScope& operator=(const MuAnnotScope&) = delete;

    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    pdf_page* page = nullptr;
    bool ok = false;

private:
    std::optional<RecordingsHeldOff> m_off;
    std::unique_lock<MuDocMutex> m_lock;
};

// Runs a change on the dictionary under the document lock; `dirty` asks the library to rebuild
// the appearance on the next update or draw.
template <class F> bool MuAnnot::Edit(F&& f, bool dirty)
{
    MuAnnotScope s(m_list, true);
    if (!s.ok)
        return false;
    pdf_annot* live = Live(s.ctx);
    return mu::TryCall(s.ctx, [&] {
        f(s.ctx, s.doc);
        if (dirty && live)
            pdf_dirty_annot(s.ctx, live);
    });
}

template <class F> bool MuAnnot::Read(F&& f) const
{
    MuAnnotScope s(m_list);
    return s.ok && mu::TryCall(s.ctx, [&] { f(s.ctx, s.doc); });
}
