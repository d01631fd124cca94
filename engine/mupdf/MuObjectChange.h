#pragma once
// What one change did to a document's objects, kept for undo and redo: every object the change
// altered, as it was before and as it is after, and every object the change took out of reach or
// brought into reach (from the trailer). Undo and redo write those values back into the same
// objects, so outline entries, links, named destinations and form fields that name a page find the
// very page again. A save leaves out what nothing reaches and the document is read again from the
// saved file (which keeps every other object's number); an object such a save dropped is made
// again under its own number.

#include "engine/mupdf/MuPdf.h"
#include <cstdint>
#include <map>
#include <vector>

namespace mu {

class ObjectChange {
public:
    ObjectChange() = default;
    ~ObjectChange();
    ObjectChange(const ObjectChange&) = delete;
    ObjectChange& operator=(const ObjectChange&) = delete;

    // Before the change: the document's objects as they are. Throws mu::Error.
    void Start(fz_context* ctx, pdf_document* doc);
    // After the change: keeps what differs from the start and forgets the rest. Throws.
    void Finish(fz_context* ctx, pdf_document* doc);
    // Puts the objects back as they were before the change (or, for `after`, as the change left
    // them). Throws; objects written until then stay written.
    void Apply(fz_context* ctx, pdf_document* doc, bool after) const;
    // How many objects differ (after Finish).
    int Size() const { return int(m_entries.size()); }

private:
    // One side of an object: its value (a copy bound to no live document), and for a stream its
    // data when that side needs it (as stored, or decoded when `raw` is false).
    struct State {
        bool exists = false;
        int gen = 0;
        pdf_obj* value = nullptr;
        bool stream = false;
        fz_buffer* data = nullptr;
        bool raw = true;
    };
    struct Entry {
        State before, after;
    };
    // The start of the change: where a stream's data was then (its buffer is kept, so no other
    // buffer takes its address meanwhile).
    struct Initial {
        pdf_obj* value = nullptr;
        int gen = 0;
        bool stream = false;
        fz_buffer* buffer = nullptr;
        int64_t offset = 0;
    };
    void Put(fz_context* ctx, pdf_document* doc, int num, const State& state, bool onlyIfGone) const;
    void DropStarts();

    std::map<int, Initial> m_start;
    std::map<int, Entry> m_entries;
};

// The object numbers reachable from the document's trailer, in ascending order. Throws.
std::vector<int> ReachableObjects(fz_context* ctx, pdf_document* doc);

} // namespace mu
