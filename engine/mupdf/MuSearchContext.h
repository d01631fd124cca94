#pragma once
// A library context of one search thread's own: its own store and no allocation lock, so that
// threads reading documents of their own do not queue on one another. The font library's lock is
// the base context's, shared with every other context, because the JPEG 2000 decoder keeps
// process-wide state behind it; for a document known to hold no such image it can be the
// context's own (SetOwnFontLock), which spares the per-glyph wait on the shared one. Use the
// context on one thread, for documents opened in it.

#include "engine/mupdf/MuPdf.h"

class MuSearchContext {
public:
    // Get() is null when the engine is not loaded or memory ran out.
    MuSearchContext();
    ~MuSearchContext();
    MuSearchContext(const MuSearchContext&) = delete;
    MuSearchContext& operator=(const MuSearchContext&) = delete;

    fz_context* Get() const { return m_ctx; }
    // Call only between library calls (no lock held): locking and unlocking must agree.
    void SetOwnFontLock(bool own) { m_ownFontLock = own; }

private:
    static void Lock(void* user, int lock);
    static void Unlock(void* user, int lock);

    fz_locks_context m_base{};  // the base context's locks (they outlive every context)
    fz_locks_context m_locks{}; // what this context uses; points at m_base
    fz_context* m_ctx = nullptr;
    bool m_ownFontLock = false;
};
