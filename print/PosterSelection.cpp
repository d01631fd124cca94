/*
 * Carries the selected poster tile over to a changed grid by its running number, counted row by
 * row from 1.
 */
#include "print/PosterSelection.h"

#include "print/PrintOptions.h"

#include <algorithm>

void RemapSelectedTile(CPrintOptions* o)
{
    if (o->m_nSelTileColumn == -1 && o->m_nSelTileRow == -1)
        return;
    const long long columns = std::max(1, o->m_nPosterColumns);
    const long long rows = std::max(1, o->m_nPosterRows);
    // With no earlier grid recorded, the current one stands in for it.
    if (o->m_nLastPosterColumns == 0 && o->m_nLastPosterRows == 0) {
        o->m_nLastPosterColumns = int(columns);
        o->m_nLastPosterRows = int(rows);
    }
    // Column 1, row 1 of a 3 x 3 grid is number 5; with 2 columns and 3 rows it becomes column 0,
    // row 2.
    const long long n = static_cast<long long>(o->m_nSelTileRow) * o->m_nLastPosterColumns + o->m_nSelTileColumn + 1;
    if (n > columns * rows || n < 1) {
        o->m_nSelTileColumn = int(columns - 1);
        o->m_nSelTileRow = int(rows - 1);
    } else {
        o->m_nSelTileColumn = int((n - 1) % columns);
        o->m_nSelTileRow = int((n - 1) / columns);
    }
    o->m_nLastPosterColumns = int(columns);
    o->m_nLastPosterRows = int(rows);
}
