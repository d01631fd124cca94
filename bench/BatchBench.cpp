// The batch tool beside the reference tools, in the same run:
//   combining 50 generated 10-page files against `qpdf --empty --pages f1.pdf ... f50.pdf -- out.pdf`
//   (target: within 2x), and a batch compress of 20 files against 20 single compress calls of the
//   same library (target: overhead under 10 %).
// Usage: bench_BatchBench [runs]   (prints one table; not run by CI)
#include "BenchSupport.h"
#include "batchrun/BatchRun.h"
#include "batchrun/BatchTasks.h"
#include "engine/PdfCompressor.h"
#include "engine/PdfEngine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// A report that says nothing: the run alone is measured.
class QuietReport : public IBatchReport {
public:
    void Current(int, int, const QString&) override {}
    void Progress(int) override {}
    void Status(int, int status, const QString& reason) override
    {
        if (status == kBatchFailed)
            std::fprintf(stderr, "failed: %s\n", qPrintable(reason));
    }
    void OutputFolder(const QString&) override {}
    void ResultPath(const QString&) override {}
    bool AskPassword(const QString&, QString*) override { return false; }
    QString DesignOpenDocument(const QString&, int, int) override { return QStringLiteral("no editor"); }
};

// A 10-page file of text pages with a filled shape each.
bool MakeInput(const QString& out, int seed, const QString& dir)
{
    QStringList args{"create", "-o", out};
    for (int i = 0; i < 10; ++i) {
        const QString file = QDir(dir).filePath(QStringLiteral("in%1.p%2.txt").arg(seed).arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QTextStream t(&f);
        t << "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\n";
        t << "0." << (seed % 9) << " 0.4 0.6 rg 60 60 " << 200 + i * 10 << " 300 re f 0 g\n";
        for (int line = 0; line < 40; ++line)
            t << "BT /F1 11 Tf 72 " << 740 - line * 17 << " Td (File " << seed << " page " << i + 1 << " line " << line
              << " of a generated report for the batch benchmark.) Tj ET\n";
        args << file;
    }
    return bench::RunTool("mutool", args);
}

BatchSummary RunOnce(const QStringList& paths, const BatchOptions& o)
{
    std::vector<BatchFile> files;
    for (const QString& p : paths)
        files.push_back({p, {}});
    std::atomic<bool> cancel{false};
    QuietReport report;
    return RunBatch(files, o, cancel, report);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    PDF_LoadSDK();

    QStringList inputs;
    for (int i = 1; i <= 50; ++i) {
        inputs << dir.filePath(QStringLiteral("f%1.pdf").arg(i));
        if (!MakeInput(inputs.back(), i, dir.path()))
            return 1;
    }
    std::printf("%-40s %11s %11s %8s\n", "work", "ours", "reference", "ratio");

    // Combine: each run writes a new numbered file; the folder is emptied between runs.
    const QString combineOut = dir.filePath("combined");
    BatchOptions combine;
    combine.mode = kBatchCombine;
    combine.operation = QStringLiteral("combin");
    combine.folder = combineOut;
    const double ours = bench::TimeIt(runs, [&] {
        QDir(combineOut).removeRecursively();
        QDir().mkpath(combineOut);
        return RunOnce(inputs, combine).done == 50;
    });
    QStringList qpdfArgs{"--empty", "--pages"};
    qpdfArgs << inputs << "--" << dir.filePath("qpdf-combined.pdf");
    const double reference = bench::TimeIt(runs, [&] { return bench::RunTool("qpdf", qpdfArgs); });
    bench::Row("combine 50 files of 10 pages", ours, reference);

    // Compress: one batch of 20 files against 20 single runs of the library as the compress dialog
    // drives it.
    const QStringList twenty = inputs.mid(0, 20);
    const QString batchOut = dir.filePath("batch"), singleOut = dir.filePath("single");
    BatchOptions compress;
    compress.mode = kBatchCompress;
    compress.operation = QStringLiteral("compress");
    compress.folder = batchOut;
    compress.compressLevel = 2;
    const double batch = bench::TimeIt(runs, [&] {
        QDir(batchOut).removeRecursively();
        QDir().mkpath(batchOut);
        return RunOnce(twenty, compress).done == 20;
    });
    const double single = bench::TimeIt(runs, [&] {
        QDir(singleOut).removeRecursively();
        QDir().mkpath(singleOut);
        for (const QString& in : twenty) {
            VPDCMPSDK_InitEnv();
            VPDCMPSDK_Document doc = VPDCMPSDK_OpenDocument(in, nullptr);
            const int status =
                doc ? VPDCMPSDK_DoOptimze(doc, QString(), QDir(singleOut).filePath(QFileInfo(in).fileName()), 2,
                                          nullptr, nullptr)
                    : 0;
            VPDCMPSDK_CloseDocument(doc);
            VPDCMPSDK_FreeEnv();
            if (status != kCompressSmaller && status != kCompressAlreadyCompact)
                return false;
        }
        return true;
    });
    bench::Row("batch compress of 20 files (vs 20 single)", batch, single);
    PDF_UnLoadSDK();
    return 0;
}
