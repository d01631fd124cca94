#pragma once
// An object of a document, with everything it refers to, copied into a document of its own, so
// that it can be put back after its document lost it: a save leaves out what nothing uses (a font
// or an image the editor added and an edit left unused) and reads the document again from the
// saved file, where an undo may still need it.

#include "engine/mupdf/MuPdf.h"
#include <memory>

namespace mu {

class KeptObject {
public:
    // The copy of `obj`, or null on library failure.
    static std::shared_ptr<const KeptObject> Of(fz_context* ctx, pdf_obj* obj);
    KeptObject(const KeptObject&) = delete;
    KeptObject& operator=(const KeptObject&) = delete;
    ~KeptObject();

    // The object as kept (of the keeping document: read it, do not put it into another).
    pdf_obj* Get() const { return m_obj; }
    // A copy of the object for `doc` (a new reference). Runs inside fz_try.
    pdf_obj* CopyInto(fz_context* ctx, pdf_document* doc) const;

private:
    KeptObject() = default;
    pdf_document* m_store = nullptr;
    pdf_obj* m_obj = nullptr;
};

} // namespace mu
