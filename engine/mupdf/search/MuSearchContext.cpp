#include "engine/mupdf/search/MuSearchContext.h"

#include "engine/mupdf/MuContext.h"

namespace {

// The open document already reported what is wrong with its file; a search thread reading the
// same file would only repeat it.
void Quiet(void*, const char*) {}

} // namespace

MuSearchContext::MuSearchContext()
{
    fz_context* base = mu::BaseContext();
    if (!base)
        return;
    m_ctx = fz_clone_context(base);
    if (!m_ctx)
        return;
    fz_set_warning_callback(m_ctx, Quiet, nullptr);
    fz_set_error_callback(m_ctx, Quiet, nullptr);
}

MuSearchContext::~MuSearchContext()
{
    if (m_ctx)
        fz_drop_context(m_ctx);
}
