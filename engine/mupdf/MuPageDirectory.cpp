/*
 * Keeps one vector of entries, indexed by page and stamped with a single document generation,
 * behind a mutex. Writers fill or replace it unless a close is outstanding. Readers get an answer
 * only when they ask for the generation it is stamped with; generation 0 means nothing is known,
 * so they refuse it outright.
 */
#include "engine/mupdf/MuPageDirectory.h"

void MuPageDirectory::Note(unsigned generation, int index, const Entry& entry)
{
    if (index < 0 || entry.objectNumber <= 0)
        return;
    std::lock_guard guard(m_guard);
    if (m_closed > 0)
        return;
    // Entries of two generations never mix: a note from another generation drops the pages noted
    // before.
    if (generation != m_generation) {
        m_entries.clear();
        m_generation = generation;
    }
    // Pages may be noted in any order: noting page 5 first leaves 0 to 4 with object number 0,
    // which lookups treat as unknown.
    if (size_t(index) >= m_entries.size())
        m_entries.resize(size_t(index) + 1);
    m_entries[size_t(index)] = entry;
}

void MuPageDirectory::NoteAll(unsigned generation, std::vector<Entry> entries)
{
    std::lock_guard guard(m_guard);
    if (m_closed > 0)
        return;
    m_entries = std::move(entries);
    m_generation = generation;
}

std::vector<MuPageDirectory::Entry> MuPageDirectory::Entries(unsigned generation) const
{
    std::lock_guard guard(m_guard);
    if (generation == 0 || generation != m_generation)
        return {};
    return m_entries;
}

void MuPageDirectory::Forget()
{
    std::lock_guard guard(m_guard);
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_generation = 0;
}

void MuPageDirectory::Close(int step)
{
    std::lock_guard guard(m_guard);
    // Both the opening and the closing step empty the entries, and notes are taken again only once
    // the count is back to 0.
    m_closed += step;
    m_entries.clear();
    m_generation = 0;
}

bool MuPageDirectory::Use(unsigned generation, int index, const std::function<void(const Entry&)>& use) const
{
    std::lock_guard guard(m_guard);
    if (generation == 0 || generation != m_generation || index < 0 || size_t(index) >= m_entries.size() ||
        m_entries[size_t(index)].objectNumber <= 0)
        return false;
    // Runs with m_guard held, and that mutex is not recursive: a callback that calls back into
    // this directory would deadlock.
    use(m_entries[size_t(index)]);
    return true;
}

bool MuPageDirectory::Locate(unsigned generation, int objectNumber,
                             const std::function<void(int, const Entry&)>& use) const
{
    std::lock_guard guard(m_guard);
    if (generation == 0 || generation != m_generation || objectNumber <= 0)
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].objectNumber == objectNumber) {
            use(int(i), m_entries[i]);
            return true;
        }
    return false;
}

bool MuPageDirectory::Sizes(unsigned generation, int first, int count, float* widths, float* heights) const
{
    std::lock_guard guard(m_guard);
    // Added as size_t because the int sum of a large first and count could overflow and pass the
    // check.
    if (generation == 0 || generation != m_generation || first < 0 || count <= 0 ||
        size_t(first) + size_t(count) > m_entries.size())
        return false;
    for (int i = first; i < first + count; ++i)
        if (m_entries[size_t(i)].objectNumber <= 0)
            return false;
    for (int i = 0; i < count; ++i) {
        const fz_rect& b = m_entries[size_t(first + i)].bounds;
        widths[i] = b.x1 - b.x0;
        heights[i] = b.y1 - b.y0;
    }
    return true;
}
