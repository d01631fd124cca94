// Sheet geometry of the print job: measurements, page sizes and turning, cells, centring, the
// current-view rectangle and the paper for a page.
#include "print/PrintJob.h"

#include "docview/ViewHost.h"
#include "engine/EngineHandles.h"
#include "engine/PdfMatrix.h"
#include "engine/PdfPage.h"
#include "print/PrintDocSource.h"
#include "print/PrintUnits.h"

#include <algorithm>
#include <cmath>

// Works out the sheet in device pixels and gives each listed page its size, turn and sheet number.
// Bind stores the borrowed options, source and host, and SetDeviceMetrics supplies the
// measurements the pixel sizes are based on. SetPageSizes then writes sizes and rotations into the
// entries, and AutoRotate corrects them to suit the sheet. Cell, content and centring sizes are
// read back from those entries and their scales, so they mean something only once the scales are
// set. Most methods use m_pOptions unchecked, so Init or Bind has to come first.
CPrintJob::CPrintJob() { Reset(); }

CPrintJob::~CPrintJob() { Reset(); }

// Unlike Bind alone, this also drops the pending reverse and booklet flags of an earlier use.
void CPrintJob::Init(CPrintOptions* options, CPrintDocSource* source, IViewHost* host)
{
    Reset();
    Bind(options, source, host);
}

IPdfEngineDocument* CPrintJob::Bind(CPrintOptions* options, CPrintDocSource* source, IViewHost* host)
{
    m_pOptions = options;
    m_pSource = source;
    m_pHost = host;
    // The visible rectangle is a snapshot taken here; later scrolling in the view has no effect
    // until the next Bind. The page number is read first because the rectangle is asked for that
    // page.
    if (host) {
        m_nViewPage = host->GetCurrentPage();
        host->GetVisiblePageRect(&m_rcView, m_nViewPage);
    } else {
        m_rcView = PdfRectF{};
        m_nViewPage = 0;
    }
    return source ? source->GetDocument() : nullptr;
}

// Only clears pointers and deletes nothing, as the job owns none of these objects. The device
// measurements, m_pSink and m_bQuick stay as they were.
void CPrintJob::Reset()
{
    m_pOptions = nullptr;
    m_pSource = nullptr;
    m_pHost = nullptr;
    m_bReversePending = 0;
    m_bBookletPending = 0;
    m_bRememberLayout = 1;
    m_nViewPage = -1;
    m_rcView = PdfRectF{};
}

// The measurements are kept even without an options record, but a record bound later is not filled
// until this is called again. Scales already in the entries are not touched; RescaleEntry or
// ComputePrintScales renews them.
void CPrintJob::SetDeviceMetrics(const DeviceMetrics& metrics)
{
    m_device = metrics;
    if (!m_pOptions)
        return;
    m_pOptions->m_nPrinterDpiY = metrics.dpiY;
    m_pOptions->m_nPrinterDpiX = metrics.dpiX;
    m_pOptions->m_nPaperWidth = metrics.sheetWidth;
    m_pOptions->m_nPaperHeight = metrics.sheetHeight;
    m_pOptions->m_nOffsetX = metrics.printable.left();
    m_pOptions->m_nOffsetY = metrics.printable.top();
}

// Entry answers null without options, which also guards the switch below. Scale modes not listed
// keep the scale the entry already has.
void CPrintJob::RescaleEntry(int index)
{
    CPrintPageEntry* entry = Entry(index);
    if (!entry || !entry->m_bPrintable)
        return;
    switch (m_pOptions->m_nScaleMode) {
    case kLayoutActualSize:
        entry->m_dScale = 1;
        break;
    case kLayoutFit:
    case kLayoutShrink:
        entry->m_dScale = IsCurrentView() ? GetCurrentViewFitScale() : GetFitScale(*entry);
        break;
    default:
        break;
    }
}

// The entry still belongs to the list, so the pointer dies when the list drops that entry, for
// example in the odd/even filter.
CPrintPageEntry* CPrintJob::Entry(int index) const
{
    if (!m_pOptions || index < 0 || index >= int(m_pOptions->m_arrPages.size()))
        return nullptr;
    return m_pOptions->m_arrPages[index].get();
}

bool CPrintJob::IsCurrentView() const { return m_pOptions && m_pOptions->m_nRange == kRangeCurrentView; }

bool CPrintJob::IsPoster() const { return m_pOptions && m_pOptions->m_nScaleMode == kLayoutPoster; }

// Margins and gap are held in inches: 0.25 at 600 dpi gives 150 pixels. The one gap value serves
// both axes, so at 600 x 300 dpi it becomes 150 pixels across but 75 down.
int CPrintJob::GetMarginXPixels() const { return TruncToInt(double(m_device.dpiX) * m_pOptions->m_fMarginX); }
int CPrintJob::GetMarginYPixels() const { return TruncToInt(double(m_device.dpiY) * m_pOptions->m_fMarginY); }
int CPrintJob::GetGapXPixels() const { return TruncToInt(double(m_device.dpiX) * m_pOptions->m_fCellGap); }
int CPrintJob::GetGapYPixels() const { return TruncToInt(double(m_device.dpiY) * m_pOptions->m_fCellGap); }

// Gaps lie only between cells: three columns with 150 pixel gaps take 300, a single column none.
// Raising the grid to at least 1 keeps the total from going negative.
CSize CPrintJob::GetGapTotals() const
{
    const int c = std::max(1, m_pOptions->GetGrid(0));
    const int r = std::max(1, m_pOptions->GetGrid(1));
    return {TruncToInt(double(GetGapXPixels()) * (c - 1)), TruncToInt(double(GetGapYPixels()) * (r - 1))};
}

CSize CPrintJob::GetFrameSize() const
{
    const CSize gaps = GetGapTotals();
    return {TruncToInt(double(gaps.cx) + 2.0 * GetMarginXPixels()),
            TruncToInt(double(gaps.cy) + 2.0 * GetMarginYPixels())};
}

int CPrintJob::GetPageWidthPixels(const CPrintPageEntry& e) const { return PointsToPixels(e.m_fWidth, m_device.dpiX); }
int CPrintJob::GetPageHeightPixels(const CPrintPageEntry& e) const
{
    return PointsToPixels(e.m_fHeight, m_device.dpiY);
}

// Never below 1, because the sheet arithmetic divides by it.
int CPrintJob::PagesPerSheet() const { return std::max(1, m_pOptions->GetGrid(2)); }

// Overwrites whatever turn AutoRotate made before, so AutoRotate has to run after this, as
// LayOutSheets does.
void CPrintJob::SetPageSizes()
{
    auto& pages = m_pOptions->m_arrPages;
    const int extra = m_pOptions->m_nExtraRotation & 3;
    if (IsCurrentView()) {
        if (pages.empty())
            return;
        CPrintPageEntry& e = *pages.front();
        // Quarter turns wrap at four: a view turned by 3 plus 2 extra gives 5, kept as 1. An odd
        // result swaps width and height below.
        const int d = ((m_pHost ? m_pHost->GetViewRotation() : 0) + extra) & 3;
        const float w = m_pSource->GetPageWidth(e.m_nPage);
        const float h = m_pSource->GetPageHeight(e.m_nPage);
        e.m_fWidth = (d & 1) ? h : w;
        e.m_fHeight = (d & 1) ? w : h;
        e.m_nRotation = d;
        e.m_nSheet = 0;
        return;
    }
    for (int i = 0; i < int(pages.size()); ++i) {
        CPrintPageEntry& e = *pages[i];
        // Set before the blank test, so blank slots carry their sheet number too.
        e.m_nSheet = GetSheetOfEntry(i);
        if (e.IsBlank())
            continue;
        const float w = m_pSource->GetPageWidth(e.m_nPage);
        const float h = m_pSource->GetPageHeight(e.m_nPage);
        e.m_fWidth = (extra & 1) ? h : w;
        e.m_fHeight = (extra & 1) ? w : h;
        e.m_nRotation = extra;
    }
}

void CPrintJob::AutoRotate()
{
    // A rotation chosen in the options wins over the automatic one, and poster pages are turned
    // through their tile counts instead.
    if (!m_pOptions->m_bAutoRotate || m_pOptions->m_nExtraRotation != 0 || IsPoster())
        return;
    bool uprightArea;
    // In a grid the shape of one cell counts, not that of the sheet: 4960 x 7016 with one column
    // and two rows gives cells of 4960 x 3508, so upright pages are turned. Equal sides count as
    // not upright.
    if (m_pOptions->m_bMultiple) {
        const int c = std::max(1, m_pOptions->GetGrid(0));
        const int r = std::max(1, m_pOptions->GetGrid(1));
        uprightArea = m_device.sheetWidth / c < m_device.sheetHeight / r;
    } else {
        uprightArea = m_device.sheetWidth < m_device.sheetHeight;
    }
    for (auto& ptr : m_pOptions->m_arrPages) {
        CPrintPageEntry& e = *ptr;
        if (e.IsBlank())
            continue;
        if (IsCurrentView()) {
            // The visible rectangle is in page points, before any turn, so the page's own rotation
            // is added to learn how it will appear. A 300 x 200 part under one quarter turn
            // appears 200 x 300 and counts as upright.
            const int turns = (e.m_nRotation + m_pSource->GetPageRotation(e.m_nPage)) & 3;
            const float w = std::abs(m_rcView.Width());
            const float h = std::abs(m_rcView.Height());
            const bool across = turns & 1;
            const bool landscape = across ? w < h : h < w;
            const bool upright = across ? h < w : w < h;
            if ((landscape && uprightArea) || (upright && !uprightArea)) {
                // Adding 3 is a quarter turn back, without passing through a negative number.
                e.m_nRotation = (e.m_nRotation + 3) & 3;
                const float oldWidth = e.m_fWidth;
                e.m_fWidth = std::trunc(e.m_fHeight);
                e.m_fHeight = oldWidth;
            }
            continue;
        }
        // Strict comparisons leave square pages alone. The extra rotation is 0 here, so the turn
        // can be set outright instead of added to an earlier one.
        const bool turn = uprightArea ? e.m_fHeight < e.m_fWidth : e.m_fHeight > e.m_fWidth;
        if (turn) {
            e.m_nRotation = 3;
            std::swap(e.m_fWidth, e.m_fHeight);
        }
    }
}

CSize CPrintJob::GetCellSize(int sheet) const
{
    const auto& pages = m_pOptions->m_arrPages;
    const int n = PagesPerSheet();
    // The largest placed page of the sheet, measured in device pixels exactly as it is placed, so a
    // page never spills past its cell. The entries of a sheet are the n entries from index sheet x n
    // (the sheet of an entry is its index / n); without a grid only the first one counts.
    int cw = 0, ch = 0;
    // Computed in 64 bits so that sheet times n cannot overflow. The end is capped by the list: of
    // 6 entries at 4 per sheet, sheet 1 covers only entries 4 and 5.
    const long long first = IsCurrentView() ? 0 : static_cast<long long>(sheet) * n;
    const long long end = std::min<long long>(pages.size(), first + (m_pOptions->m_bMultiple ? n : 1));
    for (long long i = std::max<long long>(first, 0); i < end; ++i) {
        const CPrintPageEntry& e = *pages[i];
        if (e.IsBlank())
            continue;
        // Width and height are taken separately and may come from different pages: 1000 x 700 and
        // 800 x 900 make a cell of 1000 x 900.
        cw = std::max(cw, TruncToInt(GetPageWidthPixels(e) * e.m_dScale));
        ch = std::max(ch, TruncToInt(GetPageHeightPixels(e) * e.m_dScale));
    }
    return {cw, ch};
}

// Counts the full grid even when the last sheet is partly filled, so its pages keep the same
// places. Gaps are left out; GetFrameSize holds them.
CSize CPrintJob::GetContentSize(int sheet) const
{
    const CSize cell = GetCellSize(sheet);
    return {TruncToInt(double(std::max(1, m_pOptions->GetGrid(0))) * cell.cx),
            TruncToInt(double(std::max(1, m_pOptions->GetGrid(1))) * cell.cy)};
}

CPoint CPrintJob::GetCenterOffset(int sheet) const
{
    if (!m_pOptions->m_bAutoCenter)
        return {0, 0};
    CSize content;
    if (IsCurrentView()) {
        const QRectF v = GetViewRectOnSheet();
        const double s = m_pOptions->m_arrPages.empty() ? 1.0 : m_pOptions->m_arrPages.front()->m_dScale;
        content = {TruncToInt(v.width() * s), TruncToInt(v.height() * s)};
    } else {
        content = GetContentSize(sheet);
    }
    const CSize frame = GetFrameSize();
    // Half of what is left becomes the offset: 4800 printable less 600 frame and 2200 content
    // leaves 2000, so 1000. It turns negative when the content is larger than the area, which
    // callers have to expect.
    const double freeX = double(m_device.printable.width()) - frame.cx - content.cx;
    const double freeY = double(m_device.printable.height()) - frame.cy - content.cy;
    return {TruncToInt(freeX / 2), TruncToInt(freeY / 2)};
}

namespace {
// The visible rectangle of a page mapped into a page rectangle of width x height pixels.
QRectF MapViewRect(IPdfEnginePage* page, const PdfRectF& view, int width, int height, int rotation)
{
    if (!page || view.IsEmpty())
        return {};
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, rotation);
    // TransformRect writes into its argument, so it gets a copy.
    PdfRectF r = view;
    matrix->TransformRect(&r);
    // Device y grows downward: the smaller y of the bounds is the top.
    r = r.Normalised();
    return QRectF(QPointF(r.left, r.bottom), QPointF(r.right, r.top));
}
} // namespace

// The result is at scale 1, so callers multiply by the entry's scale. Size and rotation come from
// the first entry, but the page is the one noted in Bind.
QRectF CPrintJob::GetViewRectOnSheet() const
{
    const auto& pages = m_pOptions->m_arrPages;
    if (pages.empty() || !m_pSource)
        return {};
    const CPrintPageEntry& e = *pages.front();
    return MapViewRect(m_pSource->GetPage(m_nViewPage), m_rcView, GetPageWidthPixels(e), GetPageHeightPixels(e),
                       e.m_nRotation);
}

CRect CPrintJob::GetViewClipRect() const
{
    const auto& pages = m_pOptions->m_arrPages;
    if (pages.empty() || pages.front()->IsBlank())
        return {};
    const CPrintPageEntry& e = *pages.front();
    const CPoint offset = GetCenterOffset(e.m_nSheet);
    const QRectF v = GetViewRectOnSheet();
    // A view larger than the area has a negative offset; the clip then starts at the printable
    // edge.
    const int left = std::max(offset.x, 0);
    const int top = std::max(offset.y, 0);
    return {left, top, TruncToInt(left + v.width() * e.m_dScale), TruncToInt(top + v.height() * e.m_dScale)};
}

int CPrintJob::ChoosePaperForPage(const std::vector<PrintPaper>& papers, int page)
{
    if (!m_pSource)
        return -1;
    // The leading :: picks the free function; without it the name would mean this method. A
    // negative code is not stored, so an earlier choice for the page survives.
    const int code = ::ChoosePaperForPage(papers, m_pSource->GetPageWidth(page), m_pSource->GetPageHeight(page));
    if (code >= 0)
        m_pSource->SetPaperSize(page, code);
    return code;
}

IPdfEnginePage* CPrintJob::GetPage(int index) { return m_pSource ? m_pSource->GetPage(index) : nullptr; }
