// Print layout speed: preparing, scaling and placing 5,000 pages at 4-up, as a booklet and as 3 x 3
// posters, the work a print run and its preview do before the first page renders. Prints the
// median milliseconds of each against the 20 ms that keeps the dialog responsive; list work that
// grows faster than the page count shows up here.
//
//   bench_PrintLayoutBench [pages]

#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "print/PrintDocSource.h"
#include "print/PrintJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times three page layouts on one shared in-memory document. For each, MedianMs repeatedly runs a
// closure that builds a new Layout, fills it through Begin, prepares the job and asks for the
// rectangles on every sheet. The timer surrounds the whole closure, so setup and teardown count
// too. The coordinates are summed into a checksum, which is printed at the end so that the
// placement results are used.
double MedianMs(int runs, const std::function<long long()>& work, long long* checksum)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *checksum += work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Nine sorted times give index 4, the true median; an even count gives the upper of the two
    // middle values. At least one run is needed, as an empty list has no element 0.
    return ms[ms.size() / 2];
}

// The job works on the options beside it through the pointer given in Begin, so a Layout has to
// stay where it was built. Members are destroyed in reverse order, so the job goes before its
// options.
struct Layout {
    CPrintOptions options;
    CPrintJob job;
};

void Begin(Layout& l, CPrintDocSource& source, int layout)
{
    l.job.Init(&l.options, &source, nullptr);
    l.job.SetDeviceMetrics(DeviceMetrics::ForSheet(8.5, 11, 600, 600, 0.17));
    l.options.SetLayout(layout);
    for (int i = 0; i < source.GetPageCount(); ++i)
        l.options.AddPage(i);
}

long long PlaceAllSheets(CPrintJob& job)
{
    long long sum = 0;
    const int sheets = job.GetSheetCount();
    for (int s = 0; s < sheets; ++s)
        for (const CRect& r : job.PlaceSheet(s))
            sum += r.left + r.bottom;
    return sum;
}

long long PrepareAndPlace(CPrintJob& job)
{
    job.PreparePageList();
    job.SetPageSizes();
    job.AutoRotate();
    job.ComputePrintScales();
    return PlaceAllSheets(job);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 in atoi and is raised to 1, so there is at least one
    // page to lay out.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    PDF_LoadSDK();
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    if (!doc || !doc->CreateNew(612, 792, pages)) {
        std::fprintf(stderr, "cannot make the document\n");
        return 1;
    }
    CPrintDocSource source;
    source.Attach(doc);
    long long checksum = 0;
    const int runs = 9;

    const double fourUp = MedianMs(
        runs,
        [&] {
            Layout l;
            Begin(l, source, kLayoutMultiple);
            return PrepareAndPlace(l.job);
        },
        &checksum);

    const double booklet = MedianMs(
        runs,
        [&] {
            Layout l;
            Begin(l, source, kLayoutBooklet);
            l.options.m_bMultiple = 1;
            l.options.m_nColumns = 2;
            l.options.m_nRows = 1;
            l.job.ApplyBooklet(1);
            return PrepareAndPlace(l.job);
        },
        &checksum);

    const double poster = MedianMs(
        runs,
        [&] {
            Layout l;
            Begin(l, source, kLayoutPoster);
            l.options.m_dScale = 2.9; // a Letter page on 3 x 3 Letter sheets
            l.job.PreparePageList();
            l.job.SetPageSizes();
            l.job.ComputeAllPosterTiles();
            l.job.ComputePrintScales();
            long long sum = 0;
            const int sheets = l.job.GetSheetCount();
            // The index only moves forward while the sheets ascend, so the search costs pages plus
            // sheets in total, not their product. With first tile sheets 0, 9 and 18, sheet 8
            // stays on index 0 and sheet 9 moves to index 1.
            int index = 0;
            for (int s = 0; s < sheets; ++s) {
                while (index + 1 < int(l.options.m_arrPages.size()) &&
                       l.options.m_arrPages[index + 1]->m_nFirstTileSheet <= s)
                    ++index;
                sum += l.job.GetPlacementRect(index, s).right + l.job.GetPosterPageRect(index, s).left;
            }
            return sum + sheets;
        },
        &checksum);

    std::printf("print layout of %d pages, median of %d runs (target under 20 ms each)\n", pages, runs);
    std::printf("  4-up     %8.2f ms\n", fourUp);
    std::printf("  booklet  %8.2f ms\n", booklet);
    std::printf("  poster   %8.2f ms\n", poster);
    std::printf("  (checksum %lld)\n", checksum);
    // The source was attached to this document, so it lets go before the document is closed and
    // released.
    source.Reset();
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return 0;
}
