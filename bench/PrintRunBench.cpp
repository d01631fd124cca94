// Print run speed beside the reference command-line tool doing the same work in the same run:
// 100 pages printed into a PDF file against `mutool draw -o out.pdf`, 20 pages through Qt's
// printer at 300 dpi against `mutool draw -r 300`, 3 A5 pages in grayscale at 1200 dpi (the generic
// PDF queue's resolution) through Qt's printer against `mutool draw -r 1200 -c gray`, with the CPU
// time each takes, and how soon a cancelled 600 dpi run ends.
// Prints seconds and the ratio ours / reference.
//
//   bench_PrintRunBench [source.pdf [folder]]   (the folder keeps the A5 job's PDF, to compare)

#include "engine/PdfEngine.h"
#include "print/PdfFileSheetSink.h"
#include "print/PrintDocSource.h"
#include "print/PrintJob.h"
#include "print/QtSheetSink.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace {

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

bool Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Prepares `pages` pages of `source` for one page per sheet at actual size on `metrics`.
void Prepare(CPrintOptions& options, CPrintJob& job, CPrintDocSource& source, int pages, const DeviceMetrics& metrics,
             bool grayscale = false)
{
    options.m_bGrayscale = grayscale ? 1 : 0;
    job.Init(&options, &source, nullptr);
    job.SetDeviceMetrics(metrics);
    options.SetLayout(kLayoutFit);
    for (int i = 0; i < pages; ++i)
        options.AddPage(i);
    job.PreparePageList();
    job.SetPageSizes();
    job.AutoRotate();
    job.ComputePrintScales();
}

double TimeRun(CPrintDocSource& source, int pages, SheetSink& sink, const DeviceMetrics& metrics,
               const PrinterSettings& settings = {})
{
    CPrintOptions options;
    CPrintJob job;
    Prepare(options, job, source, pages, metrics, !settings.color);
    source.RebuildPageCache();
    QElapsedTimer t;
    t.start();
    const int result = job.Print(sink, settings);
    if (result != 1)
        std::fprintf(stderr, "run failed: %s\n", qPrintable(job.GetErrorText()));
    return Seconds(t);
}

// CPU seconds of this process so far, and of the children waited for.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString given = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/doc/libtasn1-doc/libtasn1.pdf");
    if (!QFileInfo::exists(given)) {
        std::fprintf(stderr, "no source PDF: %s (pass one as the first argument)\n", qPrintable(given));
        return 1;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath("source.pdf");
    // At least 100 pages: the given file repeated.
    if (!Tool("qpdf", {"--empty", "--pages", given, given, given, "--", source})) {
        std::fprintf(stderr, "qpdf cannot build the input\n");
        return 1;
    }
    PDF_LoadSDK();
    CPrintDocSource doc;
    if (!doc.Open(source, {}) || doc.GetPageCount() < 100) {
        std::fprintf(stderr, "the input has fewer than 100 pages\n");
        return 1;
    }
    const QPageSize a4(QPageSize::A4);

    // 100 pages into a PDF file.
    const QString ours = dir.filePath("ours.pdf");
    PdfFileSheetSink file([ours] { return ours; });
    const double oursPdf = TimeRun(doc, 100, file, PdfFileSheetSink::SheetMetrics(a4, 1));
    QElapsedTimer t;
    t.start();
    Tool("mutool", {"draw", "-o", dir.filePath("ref.pdf"), source, "1-100"});
    const double refPdf = Seconds(t);
    std::printf("100 pages into a PDF file: ours %.3f s, mutool draw -o out.pdf %.3f s, ratio %.2f (target <= 1.5)\n",
                oursPdf, refPdf, oursPdf / refPdf);

    // 20 pages through Qt's printer at 300 dpi (its PDF output, so no printer is needed).
    QtSheetSink qt(QString(), dir.filePath("qt.pdf"), false, 300);
    const double oursQt = TimeRun(doc, 20, qt, DeviceMetrics::ForSheet(8.27, 11.69, 300, 300, 0.17));
    t.restart();
    Tool("mutool", {"draw", "-r", "300", "-o", dir.filePath("ref%d.pnm"), source, "1-20"});
    const double refQt = Seconds(t);
    std::printf("20 pages at 300 dpi through Qt: ours %.3f s, mutool draw -r 300 %.3f s, ratio %.2f (target <= 1.5)\n",
                oursQt, refQt, oursQt / refQt);

    // 3 A5 pages in grayscale at 1200 dpi through Qt's printer, as a job to the generic PDF queue.
    {
        PrinterSettings gray;
        gray.color = false;
        gray.pageSize = QPageSize(QPageSize::A5);
        QtSheetSink a5(QString(), dir.filePath("a5.pdf"), false, 1200);
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const double wall = TimeRun(doc, 3, a5, DeviceMetrics::ForSheet(5.83, 8.27, 1200, 1200, 0.17), gray);
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
        const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
        t.restart();
        Tool("mutool", {"draw", "-r", "1200", "-c", "gray", "-o", dir.filePath("a5-%d.pgm"), source, "1-3"});
        const double refWall = Seconds(t);
        const double refCpu = CpuSeconds(RUSAGE_CHILDREN) - childBefore;
        if (args.size() > 2)
            QFile::copy(dir.filePath("a5.pdf"), QDir(args[2]).filePath("a5.pdf"));
        std::printf("3 A5 pages in grayscale at 1200 dpi through Qt: ours %.3f s (CPU %.3f s), mutool draw -r 1200 -c "
                    "gray %.3f s (CPU %.3f s), CPU ratio %.2f\n",
                    wall, cpu, refWall, refCpu, cpu / refCpu);
    }

    // Cancel: how long a 600 dpi run takes to end once asked.
    {
        CPrintOptions options;
        CPrintJob job;
        Prepare(options, job, doc, 20, DeviceMetrics::ForSheet(8.27, 11.69, 600, 600, 0.17));
        doc.RebuildPageCache();
        QtSheetSink slow(QString(), dir.filePath("cancelled.pdf"), false, 600);
        QElapsedTimer asked;
        std::atomic<int> sheets{0};
        struct Count : IPrintProgressSink {
            std::atomic<int>* n;
            void OnProgress(int, int) override { ++*n; }
        } count;
        count.n = &sheets;
        job.m_pSink = &count;
        int result = -1;
        std::thread worker([&] { result = job.Print(slow, PrinterSettings{}); });
        // Cancel inside the second sheet's rendering.
        while (sheets.load() < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        asked.start();
        job.Cancel();
        worker.join();
        std::printf("cancel at 600 dpi during sheet 2: the run ended %.1f ms after the request, result %d, "
                    "%d sheets done (target < 200 ms)\n",
                    double(asked.nsecsElapsed()) / 1e6, result, sheets.load());
    }
    return 0;
}
