// Page-list preparation of the print job: odd/even filter, reversed sheets, booklet imposition and
// sheet counts.
#include "print/PrintJob.h"

#include <algorithm>
#include <climits>

// Rearranges the entry list in place and derives sheet numbers from positions in it: an entry's
// sheet is its index divided by the pages per sheet. Filtering, booklet order and reversing
// therefore have to be done before sizes and sheet numbers are set, an order LayOutSheets keeps.
// The odd/even filter looks at the page stored in the entry, not at its position, so running it
// again removes nothing more. Poster sheet counts instead add up tiles, which must have been
// computed before.
void CPrintJob::FilterOddEven()
{
    const int oddEven = m_pOptions->m_nOddEven;
    if (oddEven != 1 && oddEven != 2)
        return;
    // 1 keeps the odd page numbers (even indices), 2 the even ones; blank slots stay.
    const int drop = oddEven == 1 ? 1 : 0;
    auto& pages = m_pOptions->m_arrPages;
    // With 1 chosen, indices 0, 1, 2, 3 leave 0 and 2, which are pages 1 and 3. The rest keep
    // their order, and removed entries are destroyed.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [drop](const auto& e) { return !e->IsBlank() && (e->m_nPage & 1) == drop; }),
                pages.end());
}

int CPrintJob::PreparePageList()
{
    const int range = m_pOptions->m_nRange;
    // A booklet is filtered in ImposeBooklet instead; removing entries after imposition would
    // break up the pairs that share a side.
    if ((range == kRangeAll || range == kRangeCustom) && m_pOptions->m_nScaleMode != kLayoutBooklet)
        FilterOddEven();
    if (m_pOptions->m_bReverse && m_bReversePending) {
        ReverseSheets();
        // Cleared so that a second call does not turn the list back again.
        m_bReversePending = 0;
    }
    const long long n = PagesPerSheet();
    const long long first = m_pOptions->m_nPreviewFirst;
    auto& pages = m_pOptions->m_arrPages;
    for (long long i = 0; i < static_cast<long long>(pages.size()); ++i) {
        // Flags go by the final position, hence after the reversal. With first 4 and four pages
        // per sheet, entries 4 to 7 are shown.
        pages[i]->m_bInPreview = (i >= first && i <= first + n - 1) ? 1 : 0;
        pages[i]->m_bPrintable = 1;
    }
    return 1;
}

// Expects a booklet's list still in page order, since each call imposes it. Each step needs the
// one before: positions give sheet numbers, sizes decide the turn, and scales are worked out for
// the turned sizes.
void CPrintJob::LayOutSheets()
{
    const int layout = m_pOptions->m_nLayout;
    if (layout == kLayoutBooklet)
        ApplyBooklet(2);
    PreparePageList();
    SetPageSizes();
    AutoRotate();
    if (layout == kLayoutPoster)
        ComputeAllPosterTiles();
    ComputePrintScales();
}

void CPrintJob::ReverseSheets()
{
    auto& pages = m_pOptions->m_arrPages;
    const size_t n = PagesPerSheet();
    if (pages.empty())
        return;
    // Pad the last sheet, so the blank cells end up on the first sheet once reversed.
    if (pages.size() % n)
        for (size_t pad = n - pages.size() % n; pad > 0; --pad)
            pages.push_back(std::make_unique<CPrintPageEntry>(-1));
    // Whole sheets trade places while the order inside each stays. Six entries at four per sheet,
    // a to f, become e f and two blanks, then a b c d. With an odd number of sheets the middle one
    // stays put.
    const size_t sheets = pages.size() / n;
    for (size_t i = 0; i < sheets / 2; ++i)
        std::swap_ranges(pages.begin() + i * n, pages.begin() + (i + 1) * n, pages.begin() + (sheets - 1 - i) * n);
}

void CPrintJob::ApplyBooklet(int argument)
{
    if (argument == 1 || argument == 2)
        ImposeBooklet();
}

void CPrintJob::ImposeBooklet()
{
    const int range = m_pOptions->m_nRange;
    if (range == kRangeAll || range == kRangeCustom)
        FilterOddEven();
    auto& pages = m_pOptions->m_arrPages;
    const bool leftBinding = m_pOptions->m_nBookletBinding == 1;
    if (pages.size() == 1) {
        // One page makes one side: on the right half for left binding, the left half for right.
        m_pOptions->InsertBlank(leftBinding ? 0 : 1);
        return;
    }
    // One folded sheet holds four pages, so six pages get two blanks at the end, before any
    // reordering. An empty list stays empty.
    while (pages.size() % 4)
        pages.push_back(std::make_unique<CPrintPageEntry>(-1));
    if (pages.empty())
        return;

    const size_t k = pages.size();
    // The entries are moved out, leaving null pointers behind, so the list is cleared before it is
    // refilled.
    std::vector<std::unique_ptr<CPrintPageEntry>> source(std::make_move_iterator(pages.begin()),
                                                         std::make_move_iterator(pages.end()));
    pages.clear();
    pages.reserve(k);
    const int subset = m_pOptions->m_nBookletSubset;
    const size_t sides = k / 2;
    for (size_t j = 0; j < sides; ++j) {
        // Counting the sides 1, 2, 3 ... from the last one: front sides have an even count.
        const size_t countFromEnd = sides - j;
        // The number of sides is even, so side 0 is a front: of four sides, subset 1 keeps 0 and
        // 2, subset 2 keeps 1 and 3. Skipped entries are destroyed with `source`.
        if ((subset == 1 && countFromEnd % 2 == 1) || (subset == 2 && countFromEnd % 2 == 0))
            continue;
        // Pairs close in from both ends of the list, changing halves on each side. Eight pages
        // bound left give 8-1, 2-7, 6-3 and 4-5; otherwise each pair is swapped.
        size_t a = j % 2 == 0 ? k - 1 - j : j;
        size_t b = j % 2 == 0 ? j : k - 1 - j;
        if (!leftBinding)
            std::swap(a, b);
        pages.push_back(std::move(source[a]));
        pages.push_back(std::move(source[b]));
    }
}

// A negative index counts as sheet 0, and one far past the end gives the sheet count, one beyond
// the last sheet: with 6 entries at 4 per sheet, index 5 gives 1 and index 100 gives 2.
int CPrintJob::GetSheetOfEntry(int index) const
{
    const long long n = PagesPerSheet();
    const long long k = static_cast<long long>(m_pOptions->m_arrPages.size());
    const long long sheets = (k + n - 1) / n;
    return static_cast<int>(std::min<long long>(std::max(index, 0) / n, sheets));
}

int CPrintJob::GetSheetCount()
{
    auto& pages = m_pOptions->m_arrPages;
    if (IsPoster()) {
        long long sum = 0;
        for (auto& e : pages) {
            if (e->IsBlank())
                continue;
            // Counting also records where each poster page starts: pages of 2 x 3 and 1 x 1 tiles
            // start at sheets 0 and 6, for 7 in all. The 64-bit sum is capped to fit an int.
            e->m_nFirstTileSheet = static_cast<int>(std::min<long long>(sum, INT_MAX));
            sum += static_cast<long long>(std::max(1, e->m_nTileColumns)) * std::max(1, e->m_nTileRows);
        }
        return static_cast<int>(std::min<long long>(sum, INT_MAX));
    }
    if (m_pOptions->m_nRange == kRangeCurrentView || m_pOptions->m_nRange == kRangeCurrentPage)
        return 1;
    const long long n = PagesPerSheet();
    // Rounds up, so a partly filled last sheet counts: 6 entries at 4 per sheet make 2.
    return static_cast<int>((static_cast<long long>(pages.size()) + n - 1) / n);
}
