#pragma once
// The poster tile selected in the preview keeps its place in reading order when the tile grid
// changes.

class CPrintOptions;

// Maps the selected tile (m_nSelTileColumn, m_nSelTileRow) from the grid it was chosen on
// (m_nLastPosterColumns x m_nLastPosterRows) to the current one (m_nPosterColumns x
// m_nPosterRows): the same running number, or the last tile when the new grid has fewer. Nothing
// without a selection.
void RemapSelectedTile(CPrintOptions* options);
