#include "engine/mupdf/search/MuSearchContext.h"

#include "engine/mupdf/MuContext.h"

namespace {

// Fonts and images are cached in the thread's own store. Reading pages in turn needs room for
// one page's fonts; several threads each with the base context's size would multiply the
// program's memory during a search of a scanned book (its images are read, not drawn).
constexpr size_t kSearchStore = 16u << 20;

// The open document already reported what is wrong with its file; a search thread reading the
// same file would only repeat it.
void Quiet(void*, const char*) {}

} // namespace

MuSearchContext::MuSearchContext()
{
    fz_context* base = mu::BaseContext();
    if (!base)
        return;
    m_base = base->locks;
    m_locks.user = this;
    m_locks.lock = Lock;
    m_locks.unlock = Unlock;
    m_ctx = fz_new_context(nullptr, &m_locks, kSearchStore);
    if (!m_ctx)
        return;
    fz_set_warning_callback(m_ctx, Quiet, nullptr);
    fz_set_error_callback(m_ctx, Quiet, nullptr);
}

MuSearchContext::~MuSearchContext()
{
    if (m_ctx)
        fz_drop_context(m_ctx); // by hand: a context, which holders need
}

void MuSearchContext::Lock(void* user, int lock)
{
    auto* self = static_cast<MuSearchContext*>(user);
    if (lock == FZ_LOCK_FREETYPE && !self->m_ownFontLock)
        self->m_base.lock(self->m_base.user, lock);
    else
        self->m_own[lock].lock();
}

void MuSearchContext::Unlock(void* user, int lock)
{
    auto* self = static_cast<MuSearchContext*>(user);
    if (lock == FZ_LOCK_FREETYPE && !self->m_ownFontLock)
        self->m_base.unlock(self->m_base.user, lock);
    else
        self->m_own[lock].unlock();
}
