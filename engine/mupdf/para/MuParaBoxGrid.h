#pragma once
// Boxes on a page (page points) in a grid of cells, so that a question about an area looks only at
// the boxes whose cells it meets, not at every box of the page. A box is put in every cell it
// reaches; a box or an area beyond the grid's bounds goes in the cells at its edge, so nothing
// is ever out of reach: the grid can only hand out more keys than meet an area, never fewer.

#include <mupdf/fitz.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace mupara {

template <class Key> class BoxGrid {
public:
    // Drops every box; the cells are laid over `bounds` for about `count` boxes.
    void Reset(const fz_rect& bounds, size_t count)
    {
        m_boxes.clear();
        constexpr size_t kPerCell = 2, kMaxSide = 256;
        const size_t side = std::clamp(size_t(std::sqrt(double(count / kPerCell + 1))), size_t(1), kMaxSide);
        m_cols = m_rows = int(side);
        const bool usable = !fz_is_empty_rect(bounds) && !fz_is_infinite_rect(bounds) && std::isfinite(bounds.x0) &&
                            std::isfinite(bounds.x1) && std::isfinite(bounds.y0) && std::isfinite(bounds.y1);
        m_bounds = usable ? bounds : fz_make_rect(0, 0, 1, 1);
        m_cw = std::max((m_bounds.x1 - m_bounds.x0) / float(m_cols), 1e-3f);
        m_ch = std::max((m_bounds.y1 - m_bounds.y0) / float(m_rows), 1e-3f);
        m_cells.assign(size_t(m_cols) * size_t(m_rows), {});
    }

    // Puts `key` at `box`, where it stood before taken away. A box that meets nothing (empty, or
    // not a number) is kept out of the cells.
    void Put(const Key& key, const fz_rect& box)
    {
        Remove(key);
        if (!Meetable(box))
            return;
        const Span s = SpanOf(box);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                m_cells[size_t(r) * size_t(m_cols) + size_t(c)].push_back(key);
        m_boxes.emplace(key, s);
    }

    void Remove(const Key& key)
    {
        const auto it = m_boxes.find(key);
        if (it == m_boxes.end())
            return;
        const Span s = it->second;
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) {
                auto& cell = m_cells[size_t(r) * size_t(m_cols) + size_t(c)];
                cell.erase(std::find(cell.begin(), cell.end(), key));
            }
        m_boxes.erase(it);
    }

    // Calls `f(key)` for the keys whose cells meet `area`'s (a key reaching several of them may
    // come more than once) until it returns true; whether it did.
    template <class F> bool AnyNear(const fz_rect& area, F f) const
    {
        if (!Meetable(area) || m_cells.empty())
            return false;
        const Span s = SpanOf(area);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                for (const Key& key : m_cells[size_t(r) * size_t(m_cols) + size_t(c)])
                    if (f(key))
                        return true;
        return false;
    }

    size_t Size() const { return m_boxes.size(); }

private:
    struct Span {
        int c0, r0, c1, r1;
    };
    static bool Meetable(const fz_rect& r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }
    int Col(float x) const
    {
        const float c = std::floor((x - m_bounds.x0) / m_cw);
        return c < 0 ? 0 : c >= float(m_cols) ? m_cols - 1 : int(c);
    }
    int Row(float y) const
    {
        const float r = std::floor((y - m_bounds.y0) / m_ch);
        return r < 0 ? 0 : r >= float(m_rows) ? m_rows - 1 : int(r);
    }
    Span SpanOf(const fz_rect& r) const { return {Col(r.x0), Row(r.y0), Col(r.x1), Row(r.y1)}; }

    fz_rect m_bounds = fz_empty_rect;
    int m_cols = 0, m_rows = 0;
    float m_cw = 1, m_ch = 1;
    std::vector<std::vector<Key>> m_cells;
    std::unordered_map<Key, Span> m_boxes;
};

} // namespace mupara
