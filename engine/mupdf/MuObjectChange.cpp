#include "engine/mupdf/MuObjectChange.h"

#include "engine/mupdf/MuContainerCopy.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include <algorithm>
#include <set>
#include <utility>

namespace mu {

namespace {

// Marks an indirect object met in `obj` and queues what it holds; direct containers are queued
// too. Queued objects are held (a repair of the file during the walk must not free them).
void Queue(fz_context* ctx, pdf_obj* obj, std::vector<char>& seen, std::vector<pdf_obj*>& todo, std::vector<int>& out)
{
    if (pdf_is_indirect(ctx, obj)) {
        const int num = pdf_to_num(ctx, obj);
        if (num <= 0 || num >= int(seen.size()) || seen[size_t(num)])
            return;
        seen[size_t(num)] = 1;
        pdf_obj* resolved = pdf_resolve_indirect(ctx, obj);
        if (!resolved || pdf_is_null(ctx, resolved))
            return;
        out.push_back(num);
        if (pdf_is_dict(ctx, resolved) || pdf_is_array(ctx, resolved))
            todo.push_back(pdf_keep_obj(ctx, resolved));
        return;
    }
    if (pdf_is_dict(ctx, obj) || pdf_is_array(ctx, obj))
        todo.push_back(pdf_keep_obj(ctx, obj));
}

// A copy of `obj` for `doc`: containers made anew, references naming `doc`'s objects of the same
// numbers, plain values shared. Runs inside fz_try.
pdf_obj* Rebind(fz_context* ctx, pdf_document* doc, pdf_obj* obj)
{
    if (pdf_is_indirect(ctx, obj))
        return pdf_new_indirect(ctx, doc, pdf_to_num(ctx, obj), pdf_to_gen(ctx, obj));
    if (!pdf_is_dict(ctx, obj) && !pdf_is_array(ctx, obj))
        return pdf_keep_obj(ctx, obj);
    return CopyContainer(ctx, doc, obj, [&](pdf_obj* entry) { return Rebind(ctx, doc, entry); });
}

// Gives `current` the entries of `fresh` without replacing the object itself: the library's
// parsed pages and annotations hold it. Runs inside fz_try.
void ReplaceContents(fz_context* ctx, pdf_obj* current, pdf_obj* fresh)
{
    if (pdf_is_dict(ctx, current)) {
        for (int i = pdf_dict_len(ctx, current) - 1; i >= 0; --i) {
            pdf_obj* key = pdf_dict_get_key(ctx, current, i);
            if (!pdf_dict_get(ctx, fresh, key))
                pdf_dict_del(ctx, current, key);
        }
        for (int i = 0, n = pdf_dict_len(ctx, fresh); i < n; ++i)
            pdf_dict_put(ctx, current, pdf_dict_get_key(ctx, fresh, i), pdf_dict_get_val(ctx, fresh, i));
        return;
    }
    for (int i = pdf_array_len(ctx, current) - 1; i >= 0; --i)
        pdf_array_delete(ctx, current, i);
    for (int i = 0, n = pdf_array_len(ctx, fresh); i < n; ++i)
        pdf_array_push(ctx, current, pdf_array_get(ctx, fresh, i));
}

// The library mends a stream's /Length when it reads the data: a dictionary that differs only
// there is the same, and its mended length is the one that holds.
bool SameStreamDict(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    if (!pdf_is_dict(ctx, a) || !pdf_is_dict(ctx, b))
        return pdf_objcmp(ctx, a, b) == 0;
    int counted = 0;
    for (int i = 0, n = pdf_dict_len(ctx, a); i < n; ++i) {
        pdf_obj* key = pdf_dict_get_key(ctx, a, i);
        if (pdf_name_eq(ctx, key, PDF_NAME(Length)))
            continue;
        ++counted;
        if (pdf_objcmp(ctx, pdf_dict_get_val(ctx, a, i), pdf_dict_get(ctx, b, key)) != 0)
            return false;
    }
    return counted == pdf_dict_len(ctx, b) - (pdf_dict_get(ctx, b, PDF_NAME(Length)) ? 1 : 0);
}

// An object kept in an object stream has generation 0 (its entry holds its place in the stream).
int GenerationOf(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    return entry->type == 'o' ? 0 : entry->gen;
}

bool Live(fz_context* ctx, pdf_document* doc, int num)
{
    if (num <= 0 || num >= pdf_xref_len(ctx, doc))
        return false;
    pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    return entry->type == 'n' || entry->type == 'o';
}

} // namespace

std::vector<int> ReachableObjects(fz_context* ctx, pdf_document* doc)
{
    std::vector<char> seen;
    std::vector<pdf_obj*> todo;
    std::vector<int> out;
    Call(ctx, [&] {
        seen.assign(size_t(std::max(pdf_xref_len(ctx, doc), 1)), 0);
        Queue(ctx, pdf_trailer(ctx, doc), seen, todo, out);
    });
    while (!todo.empty()) {
        Owned<pdf_obj> obj(ctx, todo.back());
        todo.pop_back();
        // An object the library cannot read is left out, as a save leaves it.
        TryCall(ctx, [&] {
            const bool dict = pdf_is_dict(ctx, obj);
            const int n = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
            for (int i = 0; i < n; ++i)
                Queue(ctx, dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i), seen, todo, out);
        });
    }
    std::sort(out.begin(), out.end());
    return out;
}

ObjectChange::~ObjectChange()
{
    fz_context* base = BaseContext();
    if (!base)
        return;
    DropStarts();
    for (auto& [num, entry] : m_entries) {
        for (State* s : {&entry.before, &entry.after}) {
            pdf_drop_obj(base, s->value);  // by hand: dropped by whichever thread ends the undo step
            fz_drop_buffer(base, s->data); // by hand: as above
        }
    }
}

void ObjectChange::DropStarts()
{
    fz_context* base = BaseContext();
    for (auto& [num, start] : m_start) {
        pdf_drop_obj(base, start.value);    // by hand: plain pointers in a map
        fz_drop_buffer(base, start.buffer); // by hand: as above
    }
    m_start.clear();
}

void ObjectChange::Start(fz_context* ctx, pdf_document* doc)
{
    DropStarts();
    for (int num : ReachableObjects(ctx, doc)) {
        Owned<pdf_obj> obj(ctx);
        if (!TryCall(ctx, [&] { obj.reset(pdf_load_object(ctx, doc, num)); }))
            continue; // unreadable: a save leaves it out too
        Initial& start = m_start[num];
        Call(ctx, [&] {
            start.value = pdf_deep_copy_obj(ctx, obj);
            start.gen = GenerationOf(ctx, doc, num);
            start.stream = pdf_obj_num_is_stream(ctx, doc, num);
            if (start.stream) {
                pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
                start.buffer = fz_keep_buffer(ctx, entry->stm_buf);
                start.offset = entry->stm_ofs;
            }
        });
    }
}

void ObjectChange::Finish(fz_context* ctx, pdf_document* doc)
{
    std::set<int> reached;
    for (int num : ReachableObjects(ctx, doc)) {
        reached.insert(num);
        Owned<pdf_obj> obj(ctx);
        if (!TryCall(ctx, [&] { obj.reset(pdf_load_object(ctx, doc, num)); }))
            continue;
        auto found = m_start.find(num);
        Initial* start = found != m_start.end() ? &found->second : nullptr;
        bool sameData = true, differs = true;
        Call(ctx, [&] {
            const bool stream = pdf_obj_num_is_stream(ctx, doc, num);
            if (start && stream && start->stream) {
                pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
                sameData = entry->stm_buf == start->buffer && entry->stm_ofs == start->offset;
            } else if (start) {
                sameData = stream == start->stream;
            }
            differs = !start || !sameData ||
                      (stream ? !SameStreamDict(ctx, start->value, obj) : pdf_objcmp(ctx, start->value, obj) != 0);
        });
        if (!differs)
            continue;
        Entry& entry = m_entries[num];
        if (start) {
            entry.before.exists = true;
            entry.before.gen = start->gen;
            entry.before.value = std::exchange(start->value, nullptr);
            entry.before.stream = start->stream;
            if (start->stream && !sameData) {
                // The data as it was: its buffer, or read again from the file where it lies.
                if (start->buffer) {
                    entry.before.data = fz_keep_buffer(ctx, start->buffer);
                } else {
                    Owned<fz_stream> in(ctx);
                    Call(ctx, [&] {
                        in.reset(pdf_open_stream_with_offset(ctx, doc, num, entry.before.value, start->offset));
                        entry.before.data = fz_read_all(ctx, in, 1024);
                    });
                    entry.before.raw = false;
                }
            }
        }
        Call(ctx, [&] {
            entry.after.exists = true;
            entry.after.gen = GenerationOf(ctx, doc, num);
            entry.after.value = pdf_deep_copy_obj(ctx, obj);
            entry.after.stream = pdf_obj_num_is_stream(ctx, doc, num);
            // A new object's data is kept too: a save after an undo drops it.
            if (entry.after.stream && (!start || !sameData))
                entry.after.data = pdf_load_raw_stream_number(ctx, doc, num);
        });
    }
    // What the change took out of reach: a save after it drops these, an undo needs them.
    for (auto& [num, start] : m_start) {
        if (reached.count(num) || !start.value)
            continue;
        Entry& entry = m_entries[num];
        entry.before.exists = true;
        entry.before.gen = start.gen;
        entry.before.value = std::exchange(start.value, nullptr);
        entry.before.stream = start.stream;
        if (start.stream) {
            const int number = num;
            TryCall(ctx, [&] { entry.before.data = pdf_load_raw_stream_number(ctx, doc, number); });
        }
    }
    DropStarts();
}

void ObjectChange::Put(fz_context* ctx, pdf_document* doc, int num, const State& state, bool onlyIfGone) const
{
    if (num <= 0 || num > PDF_MAX_OBJECT_NUMBER)
        return;
    Owned<pdf_obj> fresh(ctx), ref(ctx);
    Call(ctx, [&] {
        const bool live = Live(ctx, doc, num);
        if (live && onlyIfGone)
            return;
        while (pdf_xref_len(ctx, doc) <= num)
            pdf_create_object(ctx, doc);
        fresh.reset(Rebind(ctx, doc, state.value));
        ref.reset(pdf_new_indirect(ctx, doc, num, state.gen));
        pdf_obj* current = live ? pdf_resolve_indirect(ctx, ref) : nullptr;
        if (current && ((pdf_is_dict(ctx, current) && pdf_is_dict(ctx, fresh)) ||
                        (pdf_is_array(ctx, current) && pdf_is_array(ctx, fresh)))) {
            // Data left as it is keeps the length that measures it.
            if (state.stream && !state.data)
                if (pdf_obj* length = pdf_dict_get(ctx, current, PDF_NAME(Length)))
                    pdf_dict_put(ctx, fresh, PDF_NAME(Length), length);
            ReplaceContents(ctx, current, fresh);
        } else {
            pdf_update_object(ctx, doc, num, fresh);
            // What names it names it under the generation it had (a save that dropped it counted
            // the number's generation on).
            pdf_get_xref_entry_no_null(ctx, doc, num)->gen = state.gen;
        }
        if (state.stream && state.data)
            pdf_update_stream(ctx, doc, ref, state.data, state.raw ? 1 : 0);
    });
}

void ObjectChange::Apply(fz_context* ctx, pdf_document* doc, bool after) const
{
    for (const auto& [num, entry] : m_entries) {
        const State& state = after ? entry.after : entry.before;
        const State& other = after ? entry.before : entry.after;
        if (!state.exists)
            continue; // out of reach on that side: what named it is put back too
        // An object on one side only is the same object still, unless a save dropped it.
        Put(ctx, doc, num, state, !other.exists);
    }
}

} // namespace mu
