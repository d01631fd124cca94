#pragma once
// Per-page state of the viewer, held only for the pages that were drawn or asked for: the pages
// of a long document nobody looked at cost nothing. Looks like a vector of `count` slots; a page
// without its own slot reads as a fresh one. Slots are not moved once made (references stay valid
// while others are added).

#include <cstddef>
#include <unordered_map>

namespace vorel::viewer {

template <class Slot> class SparseSlots {
public:
    // Forgets every slot; `count` pages from now on.
    void Reset(int count)
    {
        slots_.clear();
        count_ = count;
    }
    std::size_t size() const { return std::size_t(count_); }
    // The page's slot, made when it has none.
    Slot& operator[](std::size_t index) { return slots_[index]; }
    const Slot& operator[](std::size_t index) const
    {
        const auto it = slots_.find(index);
        return it == slots_.end() ? fresh_ : it->second;
    }
    std::size_t Held() const { return slots_.size(); }

private:
    std::unordered_map<std::size_t, Slot> slots_;
    int count_ = 0;
    Slot fresh_;
};

} // namespace vorel::viewer
