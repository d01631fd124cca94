#pragma once
// The library context of one search thread, made for documents the thread opens itself: its own
// allocation and glyph locks, its own store and its own font library instance, so that threads
// reading pages side by side do not queue on one another for every character (each character of
// a text page takes a reference to its font under the allocation lock, and its advance under the
// font library's lock: 1,000 text pages took as long on five threads sharing the base context's
// locks as on one).
//
// The font library's lock is the base context's, shared with every other context, until
// SetOwnFontLock: the JPEG 2000 decoder runs behind that lock with state of the library's that is
// process-wide, so a thread may take a lock of its own only for a document known to hold no such
// image. Warnings are silenced: the open document already reported what is wrong with its file.
// Use the context on one thread, for documents opened in it.

#include "engine/mupdf/MuPdf.h"

#include <mutex>

class MuSearchContext {
public:
    // Get() is null when the engine is not loaded or memory ran out.
    MuSearchContext();
    ~MuSearchContext();
    MuSearchContext(const MuSearchContext&) = delete;
    MuSearchContext& operator=(const MuSearchContext&) = delete;

    fz_context* Get() const { return m_ctx; }
    // Call only between library calls (no lock held), on the context's thread: a lock taken must
    // be released where it was taken.
    void SetOwnFontLock(bool own) { m_ownFontLock = own; }

private:
    static void Lock(void* user, int lock);
    static void Unlock(void* user, int lock);

    fz_locks_context m_base{};  // the base context's locks (they outlive every context)
    fz_locks_context m_locks{}; // what this context uses
    std::mutex m_own[FZ_LOCK_MAX];
    fz_context* m_ctx = nullptr;
    bool m_ownFontLock = false;
};
