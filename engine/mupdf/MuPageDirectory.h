#pragma once
// What the window thread needs of a page without waiting for its document's lock, which a worker
// may hold for a whole page's recording (seconds on a page of half a million paths): the object
// number of each page's dictionary, the page's geometry and what the window reads of its dictionary
// (rotation, boxes), as last read under the lock in the
// document's current generation. The document notes entries under its lock; a change to its pages
// (their order, their object numbers, their boxes or rotation) holds a Closed from before its first
// step to its end, which forgets every entry and keeps the directory from noting or answering
// meanwhile, so that nobody is handed the page that used to stand at a number. A reader without the
// lock uses an entry while holding the directory, so no such change begins meanwhile.

#include "engine/mupdf/MuPageFacts.h"
#include "engine/mupdf/MuPdf.h"
#include <functional>
#include <mutex>
#include <vector>

class MuPageDirectory {
public:
    struct Entry {
        int objectNumber = 0; // 0: not known
        fz_matrix pageToFz{};
        fz_rect bounds{};
        MuPageFacts facts{};
    };

    // Under the document lock.
    void Note(unsigned generation, int index, const Entry& entry);
    // Every entry at once (by page index; an object number 0 for a page not known).
    void NoteAll(unsigned generation, std::vector<Entry> entries);
    void Forget();
    // The entries known in `generation` (by page index), or none.
    std::vector<Entry> Entries(unsigned generation) const;

    // Forgets the directory and keeps it empty for as long as it lives (nested ones count).
    class Closed {
    public:
        explicit Closed(MuPageDirectory& directory) : m_directory(directory) { m_directory.Close(+1); }
        ~Closed() { m_directory.Close(-1); }
        Closed(const Closed&) = delete;
        Closed& operator=(const Closed&) = delete;

    private:
        MuPageDirectory& m_directory;
    };

    // The displayed sizes of pages first .. first + count - 1, known in `generation`, when the
    // directory knows every one of them (false, and nothing written, otherwise).
    bool Sizes(unsigned generation, int first, int count, float* widths, float* heights) const;
    // Calls `use` with page `index`'s entry, known in `generation`, holding the directory; false
    // (and no call) when the entry is not known.
    bool Use(unsigned generation, int index, const std::function<void(const Entry&)>& use) const;
    // The same for the page whose dictionary is object `objectNumber`, with its index.
    bool Locate(unsigned generation, int objectNumber, const std::function<void(int, const Entry&)>& use) const;

private:
    void Close(int step);

    mutable std::mutex m_guard;
    int m_closed = 0;
    unsigned m_generation = 0;
    std::vector<Entry> m_entries; // by page index
};
