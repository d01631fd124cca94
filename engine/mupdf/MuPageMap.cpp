/*
 * Caches the page order as object numbers and answers lookups in both directions from it. Each
 * lookup first passes through Ready, which walks the tree when nothing is cached and remembers a
 * refusal until Invalidate or Fill.
 */
#include "engine/mupdf/MuPageMap.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuPageTreeRepair.h"

bool MuPageMap::Ready(fz_context* ctx, pdf_document* doc)
{
    if (!doc)
        return false;
    if (m_state == State::Mapped) {
        // A page count that no longer matches means a change nobody reported: walk again rather
        // than hand out a page that moved.
        int count = -1;
        // If counting fails, count stays -1 and the map is rebuilt. A move keeps the count, so
        // only Invalidate can report it.
        mu::TryCall(ctx, [&] { count = pdf_count_pages(ctx, doc); });
        if (count == int(m_numbers.size()))
            return true;
        Invalidate();
    }
    if (m_state == State::Unmappable)
        return false;
    if (!mu::ListPagesKeptByTheBook(ctx, doc, &m_numbers)) {
        m_state = State::Unmappable;
        return false;
    }
    Fill(std::move(m_numbers));
    return true;
}

void MuPageMap::Fill(std::vector<int> numbers)
{
    m_numbers = std::move(numbers);
    m_index.clear();
    m_index.reserve(m_numbers.size());
    // emplace keeps the first index should a number appear twice.
    for (size_t i = 0; i < m_numbers.size(); ++i)
        m_index.emplace(m_numbers[i], int(i));
    m_state = State::Mapped;
}

int MuPageMap::ObjectNumber(fz_context* ctx, pdf_document* doc, int index)
{
    // Zero can mean no answer because object 0 is never a page.
    if (index < 0 || !Ready(ctx, doc) || size_t(index) >= m_numbers.size())
        return 0;
    return m_numbers[size_t(index)];
}

int MuPageMap::IndexOf(fz_context* ctx, pdf_document* doc, int objectNumber)
{
    if (!Ready(ctx, doc))
        return kUnknown;
    const auto it = m_index.find(objectNumber);
    return it == m_index.end() ? -1 : it->second;
}

void MuPageMap::Invalidate()
{
    m_state = State::Empty;
    m_numbers.clear();
    m_index.clear();
}
