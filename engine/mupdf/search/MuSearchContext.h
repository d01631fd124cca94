#pragma once
// The library context of one search thread: a clone of the base context, so that it shares the
// base's locks, store and font library with every other thread (the font library and the JPEG
// 2000 decoder keep state that is only safe behind those locks). Warnings are silenced: the open
// document already reported what is wrong with its file. Use the context on one thread.

#include "engine/mupdf/MuPdf.h"

class MuSearchContext {
public:
    // Get() is null when the engine is not loaded or memory ran out.
    MuSearchContext();
    ~MuSearchContext();
    MuSearchContext(const MuSearchContext&) = delete;
    MuSearchContext& operator=(const MuSearchContext&) = delete;

    fz_context* Get() const { return m_ctx; }

private:
    fz_context* m_ctx = nullptr;
};
