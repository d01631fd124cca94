// The print dialog's preview, as fast as a reader pages through it: sheets of 2 x 2 pages of a 1,000-page
// text file (made here) shown one after another, each until its four pages are drawn, beside
// `mutool draw` of the same pages at the preview's resolution in the same run; and the longest stall of
// the user-interface thread meanwhile (a 1 ms timer notes the gaps between its ticks), while the
// layout also changes under the renders.
#include "bench/inputs/BenchFiles.h"
#include "engine/PdfEngine.h"
#include "print/PrintPreviewCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSheets = 50;

struct PageRef {
    void operator()(IPdfEnginePage* p) const { p->Release(); }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString path = dir.filePath("text.pdf");
    if (!bench::MakeTextPdf(path, 1000))
        return 1;
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    if (!doc || doc->Load(path, 0) != kPdfLoadOk)
        return 1;
    doc->SetStaysOpen(); // a tab's document is printed
    std::vector<std::unique_ptr<IPdfEnginePage, PageRef>> pages;
    for (int i = 0; i < 4 * kSheets; ++i)
        pages.emplace_back(doc->GetPage(i));

    CPrintPreviewCtrl preview(nullptr);
    preview.resize(460, 600);
    preview.show();
    // An A4 sheet at 300 dpi with four Letter pages in its cells.
    auto sheet = [&](int n) {
        CPrintPreviewCtrl::Sheet s;
        s.size = QSize(2480, 3508);
        s.printable = QRect(50, 50, 2380, 3408);
        for (int k = 0; k < 4; ++k) {
            CPrintPreviewCtrl::SheetPage p;
            p.page = pages[size_t(4 * n + k)].get();
            p.rect = QRect((k % 2) * 1190, (k / 2) * 1704, 1190, 1540);
            s.pages.push_back(p);
        }
        return s;
    };

    // The stalls: gaps between the ticks of a 1 ms timer.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    auto waitDrawn = [&] {
        while (preview.RenderedCount() < 4)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    preview.SetSheet(sheet(0));
    waitDrawn();
    const int pageWidth = preview.PageRects().front().width();
    ticker.start();
    last = clock.elapsed();
    QElapsedTimer t;
    t.start();
    for (int n = 0; n < kSheets; ++n) {
        preview.SetSheet(sheet(n));
        // Half of the sheets change their layout while the renders run (as a setting changed in the dialog).
        if (n % 2) {
            QCoreApplication::processEvents();
            preview.resize(n % 4 == 1 ? 470 : 460, 600);
        }
        waitDrawn();
    }
    const double ours = double(t.nsecsElapsed()) / 1e9;
    ticker.stop();

    // mutool draws the same pages at the preview's resolution.
    const double dpi = 72.0 * pageWidth / 612.0;
    QProcess mutool;
    t.restart();
    mutool.start("mutool", {"draw", "-q", "-r", QString::number(dpi, 'f', 1), "-F", "pnm", "-o", "/dev/null", path,
                            QStringLiteral("1-%1").arg(4 * kSheets)});
    if (!mutool.waitForFinished(600000) || mutool.exitCode() != 0)
        return 1;
    const double theirs = double(t.nsecsElapsed()) / 1e9;
    std::printf(
        "preview sheets of 2 x 2 pages: %.1f per second (%.3f s for %d); mutool draw -r %.0f of the same %d pages: "
        "%.3f s; ratio per page %.2f\n",
        kSheets / ours, ours, kSheets, dpi, 4 * kSheets, theirs, ours / theirs);
    std::printf("longest stall of the user-interface thread while the preview rendered: %lld ms\n", longest);
    pages.clear();
    PDSDK_ReleaseDocument(doc);
    return 0;
}
