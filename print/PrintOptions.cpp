/*
 * Edits the page list and works out the grid, paper and rotation answers from the record's fields.
 * The list owns its entries, so pointers to them end with ClearPages. GetPresetGrid only reports a
 * grid; the caller stores it in m_nColumns and m_nRows, from which GetGrid answers.
 */
#include "print/PrintOptions.h"

#include <algorithm>
#include <climits>

CPrintOptions::CPrintOptions() = default;
CPrintOptions::~CPrintOptions() = default;

void CPrintOptions::ClearPages() { m_arrPages.clear(); }

void CPrintOptions::AddPage(int page) { m_arrPages.push_back(std::make_unique<CPrintPageEntry>(page)); }

void CPrintOptions::InsertBlank(int index)
{
    // Out of range positions move to the nearest end: with three entries, 9 appends and -2 goes to
    // the front.
    index = std::clamp(index, 0, int(m_arrPages.size()));
    m_arrPages.insert(m_arrPages.begin() + index, std::make_unique<CPrintPageEntry>(-1));
}

int CPrintOptions::GetGrid(int what) const
{
    if (!m_bMultiple)
        return 1;
    switch (what) {
    case 0:
        return m_nColumns;
    case 1:
        return m_nRows;
    case 2: {
        // A typed grid never overflows into a negative page count.
        const long long n = static_cast<long long>(m_nColumns) * m_nRows;
        return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
    }
    default:
        return 0;
    }
}

// An unknown choice leaves both outputs as they were, so the caller sets them beforehand. Choice 2
// gives 2 x 3 in portrait and 3 x 2 otherwise.
void CPrintOptions::GetPresetGrid(int multiple, int choice, int* columns, int* rows) const
{
    if (!multiple) {
        *columns = 1;
        *rows = 1;
        return;
    }
    switch (choice) {
    case 0:
        *columns = m_nTwoUpOrientation == 1 ? 1 : 2;
        *rows = m_nTwoUpOrientation == 1 ? 2 : 1;
        break;
    case 1:
        *columns = *rows = 2;
        break;
    case 2:
        *columns = m_nOrientation == 1 ? 2 : 3;
        *rows = m_nOrientation == 1 ? 3 : 2;
        break;
    case 3:
        *columns = *rows = 3;
        break;
    case 4:
        *columns = *rows = 4;
        break;
    case 5:
        *columns = m_nColumns;
        *rows = m_nRows;
        break;
    default:
        break;
    }
}

int CPrintOptions::RotateQuarter(int current, int request)
{
    switch (request) {
    case 0:
        return 0;
    case 1:
        // The mask keeps the turn in 0..3; adding 3 below is one quarter back, so 0 becomes 3.
        return (current + 1) & 3;
    case 2:
        return (current + 3) & 3;
    default:
        return current;
    }
}

int CPrintOptions::UsesChosenPaper() const
{
    return (m_nLayout >= kLayoutActualSize && m_nLayout <= kLayoutShrink) ? m_bChoosePaperBySize : 0;
}

void CPrintOptions::SetLayout(int layout)
{
    m_nLayout = layout;
    if (layout == kLayoutMultiple) {
        m_nScaleMode = kLayoutFit;
        m_bMultiple = 1;
    } else {
        // The other layouts double as scale modes, sharing the enum's numbers.
        m_nScaleMode = layout;
    }
}
