#pragma once
// Where a page-design mark lives on a page: a form object registered in the page's resources
// as "VorelPD<kind>_<n>", drawn by a marked-content stream of its own (appended; prepended for the
// background) with the original content wrapped once in q/Q. Content that ends inside a token is
// moved into a form of its own first, so that its broken end cannot swallow the marks. The first
// mark records the page's own /Contents and /Resources inside the new resources; removing the last
// mark puts them back.

#include "engine/mupdf/design/MuDesignCache.h"

#include <map>
#include <string>

namespace mu::design {

// Streams every stamped page can share, made once per document.
class SharedStreams {
public:
    // The q / Q wrap streams and the drawing stream of a registered mark.
    pdf_obj* WrapBegin(fz_context* ctx, pdf_document* doc);
    pdf_obj* WrapEnd(fz_context* ctx, pdf_document* doc);
    // Draws the page's own content moved into a form.
    pdf_obj* ContentForm(fz_context* ctx, pdf_document* doc);
    pdf_obj* Invoke(fz_context* ctx, pdf_document* doc, int kind, const std::string& name);
    void Clear(fz_context* ctx);
    void ForgetDocument(fz_context* ctx, pdf_document* doc);
    ~SharedStreams();

private:
    pdf_obj* Find(fz_context* ctx, pdf_document* doc, const std::string& key);
    pdf_obj* Make(fz_context* ctx, pdf_document* doc, const std::string& key, int marker, const std::string& bytes);
    std::map<std::pair<pdf_document*, std::string>, MadeObject> m_streams;
};

// The first form of the kind on the page (resolved), or null.
pdf_obj* FindMark(fz_context* ctx, pdf_obj* page, int kind);
// Registers `form` on the page and draws it over the content, or under it when `behind`; returns
// the resource name used.
std::string AddMark(fz_context* ctx, pdf_document* doc, pdf_obj* page, int kind, pdf_obj* form, SharedStreams& shared,
                    bool behind);
// Removes every mark of the kind; true when one was removed.
bool RemoveMarks(fz_context* ctx, pdf_document* doc, pdf_obj* page, int kind);

// The optional-content group that shows a mark on screen and in print as asked (one per
// document and pair of choices), registered in the catalog so that readers apply its usage when
// they view and when they print. A form carrying it as /OC follows those states.
pdf_obj* VisibilityGroup(fz_context* ctx, pdf_document* doc, bool onScreen, bool onPrint);

} // namespace mu::design
