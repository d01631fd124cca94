// Cut marks, overlap marks, tile labels and page borders of the print job, as drawing commands.
#include "print/PrintJob.h"

#include "app/Language.h"
#include "print/PrintDocSource.h"
#include "print/PrintUnits.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>
#include <QFont>

#include <algorithm>

namespace {
// Label text height when the dialog gave no font: small print, 6 points.
constexpr double kLabelPoints = 6.0;
} // namespace

// Turns cut marks, labels and borders into line and text commands appended to the caller's list,
// with coordinates counted from the corner of the printable area. For cut marks, the corners come
// first, then GetTileOf finds the tile shown on the sheet, which decides the edges that get
// overlap marks. Marks and label positions are measured on the sheet SheetFor returns, so a turned
// poster sheet gets them in the right places, while the page border uses the plain device
// measurements.
void CPrintJob::DrawCutMarks(PrintDrawList* out, int index, int tileSheet) const
{
    const CPrintPageEntry* e = Entry(index);
    if (!m_pOptions->m_bCutMarks || !e || e->IsBlank())
        return;
    DrawCornerMarks(out, *e);
    const CPoint tile = GetTileOf(index, tileSheet);
    DrawOverlapMarks(out, *e, tile.x, tile.y);
}

// Each corner is an L whose two lines meet one pixel inside the band's inner corner, so the marks
// stay within the band. With bands of 100 on a 4800 x 6800 area, the bottom right L meets at 4701,
// 6701.
void CPrintJob::DrawCornerMarks(PrintDrawList* out, const CPrintPageEntry& entry) const
{
    const DeviceMetrics m = SheetFor(entry);
    const double d = BandX(m) - 1, e = BandY(m) - 1;
    const double p = m.printable.width(), q = m.printable.height();
    const auto corner = [out](double x0, double y0, double x1, double y1, double x2, double y2) {
        AddLine(out, x0, y0, x1, y1);
        AddLine(out, x1, y1, x2, y2);
    };
    corner(0, e, d, e, d, 0);
    corner(p, e, p - d, e, p - d, 0);
    corner(p, q - e, p - d, q - e, p - d, q);
    corner(0, q - e, d, q - e, d, q);
}

void CPrintJob::DrawOverlapMarks(PrintDrawList* out, const CPrintPageEntry& entry, int tileColumn, int tileRow) const
{
    const DeviceMetrics m = SheetFor(entry);
    const int vx = OverlapX(m), vy = OverlapY(m);
    // Without overlap on both axes there is nothing to mark, so one missing overlap drops all of
    // them.
    if (vx == 0 || vy == 0)
        return;
    const int d = BandX(m) - 1, e = BandY(m) - 1;
    // Tick lengths are a third of the band that lies along the edge: a band of 100 gives 99 and
    // ticks of 33.
    const int u = e / 3, w = d / 3;
    const double p = m.printable.width(), q = m.printable.height();
    const double midX = p / 2, midY = q / 2;

    // Marks along one left edge, described with x across the edge and y along it; `flipX` mirrors
    // across the edge (right side), `swap` exchanges the axes (top and bottom edges).
    const auto edge = [&](int band, int bandAlong, int overlap, int tick, double extentAlong, double middle,
                          double mirror, bool flipX, bool swap) {
        // Mirroring has to come before the axis swap, because `mirror` is measured across the
        // edge, whichever device axis that turns out to be.
        const auto line = [&](double x1, double y1, double x2, double y2) {
            if (flipX) {
                x1 = mirror - x1;
                x2 = mirror - x2;
            }
            if (swap)
                AddLine(out, y1, x1, y2, x2);
            else
                AddLine(out, x1, y1, x2, y2);
        };
        // The overlap is an integer, so an odd one rounds down here. With band 99 and overlap 60
        // the middle of the overlap is at 129 and its inner side at 159.
        const double half = overlap / 2;
        const double inner = band + overlap;
        for (const bool far : {false, true}) {
            // Ticks at the start of the edge, and the same pair mirrored at its far end.
            const auto y = [&](double v) { return far ? extentAlong - v : v; };
            // The tick in the middle of the overlap is shorter than the one on its inner side:
            // with tick 33 and a band of 99 along the edge they run from 66 to 99 and from 33 to
            // 99. The third line then leads from the inner one towards the page.
            line(band + half, y(2 * tick), band + half, y(bandAlong));
            line(inner, y(tick), inner, y(bandAlong));
            line(inner, y(bandAlong), inner + tick, y(bandAlong));
        }
        // A T at the middle of the edge: a stem across half the overlap, and a bar four ticks
        // long.
        line(band + 1, middle, band + half + 1, middle);
        line(band + half + 1, middle - 2 * tick, band + half + 1, middle + 2 * tick);
    };
    const int columns = std::max(1, entry.m_nTileColumns), rows = std::max(1, entry.m_nTileRows);
    // Only edges shared with a neighbouring tile are marked. Of three columns, the first gets
    // marks on its right, the middle one on both sides, the last on its left; a single tile gets
    // none.
    if (tileColumn > 0)
        edge(d, e, vx, u, q, midY, 0, false, false);
    if (tileColumn < columns - 1)
        edge(d, e, vx, u, q, midY, p, true, false);
    // For top and bottom edges the two bands and ticks trade places, since y now runs across the
    // edge.
    if (tileRow > 0)
        edge(e, d, vy, w, p, midX, 0, false, true);
    if (tileRow < rows - 1)
        edge(e, d, vy, w, p, midX, q, true, true);
}

// A font sized in pixels reports a point size of -1 and so falls back to the default: 6 points at
// 600 dpi are 50 pixels. The dpi is held at 1 or more, so the height stays positive before any
// measurements are set.
double CPrintJob::GetLabelFontPixels() const
{
    const double points = (m_pOptions->m_pLabelFont && m_pOptions->m_pLabelFont->pointSizeF() > 0)
                              ? m_pOptions->m_pLabelFont->pointSizeF()
                              : kLabelPoints;
    return points * std::max(m_device.dpiY, 1) / 72.0;
}

void CPrintJob::DrawTileLabel(PrintDrawList* out, int index, int tileSheet, const QDateTime& now) const
{
    const CPrintPageEntry* e = Entry(index);
    if (!m_pOptions->m_bLabels || !e || e->IsBlank())
        return;
    const DeviceMetrics m = SheetFor(*e);
    const CPoint tile = GetTileOf(index, tileSheet);
    const QDate date = now.date();
    const QTime time = now.time();
    // Tile column and row count from 1, and the number between dashes is the entry's place in the
    // list, not its page number: entry 4, first column, second row of plan.pdf starts with "(1,2)
    // -5- plan.pdf". Date and time follow without leading zeros.
    const QString text = QStringLiteral("(%1,%2) -%3- %4 %5-%6-%7 %8:%9:%10")
                             .arg(tile.x + 1)
                             .arg(tile.y + 1)
                             .arg(index + 1)
                             .arg(GetFileTitle())
                             .arg(date.year())
                             .arg(date.month())
                             .arg(date.day())
                             .arg(time.hour())
                             .arg(time.minute())
                             .arg(time.second());
    // 0.2 inch plus the overlap from the left, 0.02 inch from the top of the printable area.
    PrintDrawCommand label;
    label.kind = PrintDrawCommand::kText;
    // At 600 dpi with an overlap of 60 the text starts 180 pixels in and 12 down.
    label.from = QPointF(0.2 * m.dpiX + OverlapX(m), 0.02 * m.dpiY);
    label.text = text;
    label.fontPixels = GetLabelFontPixels();
    out->push_back(label);
}

void CPrintJob::DrawPageBorder(PrintDrawList* out, const CRect& placed) const
{
    if (!m_pOptions->m_bPrintBorder || placed.IsRectEmpty())
        return;
    // A side on or beyond the printable edge is drawn one pixel inside it, so the frame shows.
    CRect r = placed;
    // On an area 4800 wide, a right side at 4800 moves to 4799 and a left side at 0 to 1. Only the
    // copy changes, not the page's placement.
    const int p = m_device.printable.width(), q = m_device.printable.height();
    if (r.left < 1)
        r.left = 1;
    if (r.top < 1)
        r.top = 1;
    if (r.right >= p)
        r.right = p - 1;
    if (r.bottom >= q)
        r.bottom = q - 1;
    DrawFrame(out, r);
}

void CPrintJob::DrawFrame(PrintDrawList* out, const CRect& r)
{
    AddLine(out, r.left, r.top, r.right, r.top);
    AddLine(out, r.right, r.top, r.right, r.bottom);
    AddLine(out, r.right, r.bottom, r.left, r.bottom);
    AddLine(out, r.left, r.bottom, r.left, r.top);
}

// A source without a path, or no source at all, gets the fixed text from the language resources;
// otherwise the folder is dropped and the extension stays.
QString CPrintJob::GetFileTitle() const
{
    if (!m_pSource || m_pSource->GetPath().isEmpty())
        return LoadLangString(IDS_PRINT_NO_FILE_TITLE);
    return QFileInfo(m_pSource->GetPath()).fileName();
}
