#pragma once
// Annotations taken off their pages, kept so that undo can put them back after the document was
// saved and re-bound to the written file. The writer drops objects nothing refers to, so before
// the old document goes each removed annotation is copied, without its links to the page and its
// pop-up or parent, into a scratch document of its own; putting it back re-creates it under its
// old object number (its id) in the re-bound document, replying again to the annotation it
// replied to when that is there. Use under the document lock.

#include "engine/mupdf/MuPdf.h"
#include <map>
#include <set>

class MuRemovedAnnots {
public:
    MuRemovedAnnots() = default;
    ~MuRemovedAnnots();
    MuRemovedAnnots(const MuRemovedAnnots&) = delete;
    MuRemovedAnnots& operator=(const MuRemovedAnnots&) = delete;

    void MarkRemoved(int id) { m_removed.insert(id); }
    void MarkBack(int id) { m_removed.erase(id); }
    // Copies every removed annotation of `doc` that is not kept yet; `doc` is about to be closed.
    void KeepAll(fz_context* ctx, pdf_document* doc);
    // Re-creates a kept annotation in `doc` under its id; false when none is kept or the number
    // is taken.
    bool Restore(fz_context* ctx, pdf_document* doc, int id);
    // Forgets everything (another file was loaded).
    void Clear();

private:
    pdf_document* m_scratch = nullptr;
    std::set<int> m_removed;
    std::map<int, pdf_obj*> m_kept; // id -> the copy, an object of m_scratch
    std::map<int, int> m_replyTo;   // id -> the object number its /IRT named
};
