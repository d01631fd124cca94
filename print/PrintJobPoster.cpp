// Poster tiles: how many sheets a page takes, where the page lies on each tile and what each tile
// may show.
#include "print/PrintJob.h"

#include "print/PrintUnits.h"

#include <algorithm>
#include <cmath>

namespace {
// More tiles than this across or down is no poster anyone prints; it also keeps sheet counts finite
// when overlap and bands leave almost no room.
constexpr int kMaxTilesPerSide = 10000;

// Tiles needed to cover `content` pixels when each tile shows `room` pixels; 0 when there is no room.
int TilesFor(double content, double room)
{
    if (!(room > 0))
        return 0;
    // A hair of tolerance, so a page exactly n printable widths wide takes n tiles.
    const double tiles = std::ceil(content / room - 1e-9);
    return static_cast<int>(std::clamp(tiles, 1.0, double(kMaxTilesPerSide)));
}
} // namespace

double CPrintJob::PosterContentWidth(const CPrintPageEntry& e, const DeviceMetrics& m, double s) const
{
    if (IsCurrentView())
        return TruncToInt(GetViewRectOnSheet().width() * s);
    return PointsToPixels(std::floor(std::max(e.m_fWidth * s, 0.0) + 0.5), m.dpiX);
}

double CPrintJob::PosterContentHeight(const CPrintPageEntry& e, const DeviceMetrics& m, double s) const
{
    if (IsCurrentView())
        return TruncToInt(GetViewRectOnSheet().height() * s);
    return PointsToPixels(std::floor(std::max(e.m_fHeight * s, 0.0) + 0.5), m.dpiY);
}

bool CPrintJob::HasBand() const { return m_pOptions->m_bLabels || m_pOptions->m_bCutMarks; }
int CPrintJob::BandX(const DeviceMetrics& m) const { return HasBand() ? TruncToInt(m.dpiX * 0.2) : 0; }
int CPrintJob::BandY(const DeviceMetrics& m) const { return HasBand() ? TruncToInt(m.dpiY * 0.2) : 0; }

int CPrintJob::OverlapX(const DeviceMetrics& m) const
{
    return PointsToPixels(ConvertUnits(float(m_pOptions->m_dOverlap), kUnitInches, kUnitPoints), m.dpiX);
}

int CPrintJob::OverlapY(const DeviceMetrics& m) const
{
    return PointsToPixels(ConvertUnits(float(m_pOptions->m_dOverlap), kUnitInches, kUnitPoints), m.dpiY);
}

DeviceMetrics CPrintJob::SheetFor(const CPrintPageEntry& entry) const
{
    return (IsPoster() && entry.m_bTurnedSheet) ? m_device.Turned() : m_device;
}

PosterTiles CPrintJob::ComputePosterTiles(int index)
{
    CPrintPageEntry* e = Entry(index);
    PosterTiles result;
    if (!e || e->IsBlank())
        return result;
    // Counted at the printer's resolution with the same band and overlap pixels that place the
    // tiles, so the tiles always cover the page.
    auto count = [&](const DeviceMetrics& m, int* columns, int* rows, bool* tiled) {
        const double pw = PointsToPixels(e->m_fWidth, m.dpiX);
        const double ph = PointsToPixels(e->m_fHeight, m.dpiY);
        *tiled = !(m_pOptions->m_bTileLargeOnly && m.sheetWidth >= pw && m.sheetHeight >= ph);
        // The content size exactly as the origin and the page rectangles measure it.
        const double lw = PosterContentWidth(*e, m, *tiled ? m_pOptions->m_dScale : 1.0);
        const double lh = PosterContentHeight(*e, m, *tiled ? m_pOptions->m_dScale : 1.0);
        const double vx = OverlapX(m);
        const double vy = OverlapY(m);
        const double roomX = double(m.printable.width()) - 2.0 * BandX(m);
        const double roomY = double(m.printable.height()) - 2.0 * BandY(m);
        if (vx < lw && vy < lh) {
            *columns = TilesFor(lw - vx, roomX - vx);
            *rows = TilesFor(lh - vy, roomY - vy);
        } else {
            *columns = TilesFor(lw, roomX);
            *rows = TilesFor(lh, roomY);
        }
        return *columns > 0 && *rows > 0;
    };
    int columns = 0, rows = 0;
    bool tiled = true;
    result.ok = count(m_device, &columns, &rows, &tiled);
    result.turned = false;
    if (m_pOptions->m_bAutoRotate) {
        int tc = 0, tr = 0;
        bool turnedTiled = true;
        const bool turnedOk = count(m_device.Turned(), &tc, &tr, &turnedTiled);
        const long long here = static_cast<long long>(std::max(columns, 1)) * std::max(rows, 1);
        if (turnedOk && (!result.ok || static_cast<long long>(tc) * tr < here)) {
            columns = tc;
            rows = tr;
            tiled = turnedTiled;
            result.turned = true;
            result.ok = true;
        }
    }
    result.columns = std::max(columns, 1);
    result.rows = std::max(rows, 1);
    e->m_bTiled = tiled ? 1 : 0;
    e->m_bTurnedSheet = result.turned ? 1 : 0;
    e->m_nTileColumns = result.columns;
    e->m_nTileRows = result.rows;
    m_pOptions->m_nPosterColumns = result.columns;
    m_pOptions->m_nPosterRows = result.rows;
    return result;
}

bool CPrintJob::ComputeAllPosterTiles()
{
    bool ok = true;
    for (int i = 0; i < int(m_pOptions->m_arrPages.size()); ++i)
        ok = ComputePosterTiles(i).ok && ok;
    return ok;
}

CPoint CPrintJob::GetPosterOrigin(const CPrintPageEntry& e) const
{
    const DeviceMetrics m = SheetFor(e);
    const int bx = BandX(m), by = BandY(m);
    if (!m_pOptions->m_bAutoCenter)
        return {bx, by};
    const double s = e.m_dScale;
    const double columns = std::max(1, e.m_nTileColumns);
    const double rows = std::max(1, e.m_nTileRows);
    const double kx = PosterContentWidth(e, m, s) + double(OverlapX(m)) * (columns - 1);
    const double ky = PosterContentHeight(e, m, s) + double(OverlapY(m)) * (rows - 1);
    // The joined tiles show the printable parts inside the bands; the page is centred in them, so
    // neither the first nor the last tile cuts it.
    const double areaW = columns * (double(m.printable.width()) - 2.0 * bx);
    const double areaH = rows * (double(m.printable.height()) - 2.0 * by);
    const double fx = 2.0 * TruncToInt(double(m.dpiX) * m_pOptions->m_fMarginX);
    const double fy = 2.0 * TruncToInt(double(m.dpiY) * m_pOptions->m_fMarginY);
    return {bx + TruncToInt((areaW - fx - kx) / 2), by + TruncToInt((areaH - fy - ky) / 2)};
}

CPoint CPrintJob::GetTileOf(int index, int tileSheet) const
{
    const CPrintPageEntry* e = Entry(index);
    if (!e)
        return {0, 0};
    const int columns = std::max(1, e->m_nTileColumns);
    const int k = std::max(0, tileSheet - e->m_nFirstTileSheet);
    return {k % columns, k / columns};
}

CRect CPrintJob::GetPosterPageRect(int index, int tileSheet) const
{
    const CPrintPageEntry* e = Entry(index);
    if (!e || e->IsBlank())
        return {};
    const DeviceMetrics m = SheetFor(*e);
    const CPoint origin = GetPosterOrigin(*e);
    const CPoint tile = GetTileOf(index, tileSheet);
    const double s = e->m_dScale;
    double left = origin.x, top = origin.y;
    if (IsCurrentView()) {
        const QRectF v = GetViewRectOnSheet();
        left -= TruncToInt(v.left() * s);
        top -= TruncToInt(v.top() * s);
    }
    // Each further tile shows the page moved by one printable width less the overlap and both bands.
    left -= double(m.printable.width() - OverlapX(m) - 2 * BandX(m)) * tile.x;
    top -= double(m.printable.height() - OverlapY(m) - 2 * BandY(m)) * tile.y;
    const double w = IsCurrentView() ? PointsToPixels(e->m_fWidth, m.dpiX) * s : PosterContentWidth(*e, m, s);
    const double h = IsCurrentView() ? PointsToPixels(e->m_fHeight, m.dpiY) * s : PosterContentHeight(*e, m, s);
    return {TruncToInt(left), TruncToInt(top), TruncToInt(left + w), TruncToInt(top + h)};
}

CRect CPrintJob::GetPosterClipRect(int index, int tileSheet) const
{
    const CPrintPageEntry* e = Entry(index);
    const DeviceMetrics m = SheetFor(*e);
    const CPoint origin = GetPosterOrigin(*e);
    const CPoint tile = GetTileOf(index, tileSheet);
    CRect clip(tile.x == 0 ? origin.x : BandX(m), tile.y == 0 ? origin.y : BandY(m), m.printable.width(),
               m.printable.height());
    if (IsCurrentView()) {
        // Only the visible part of the page prints.
        const CRect page = GetPosterPageRect(index, tileSheet);
        clip.left = std::max({clip.left, page.left, 0});
        clip.top = std::max({clip.top, page.top, 0});
        clip.right = std::min(clip.right, page.right);
        clip.bottom = std::min(clip.bottom, page.bottom);
    }
    if (HasBand()) {
        clip.right = TruncToInt(clip.right - 0.2f * m.dpiX);
        clip.bottom = TruncToInt(clip.bottom - 0.2f * m.dpiY);
    }
    return clip;
}
