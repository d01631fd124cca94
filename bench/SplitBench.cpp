// Splitting beside the reference tool, in the same run: a 1,000-page file into one-page parts and
// every 10 pages against `qpdf --split-pages=1` and `=10`, and the size split of the same file at 1 MB against our
// page-count split (the size probes must not grow with the square of the part length). Usage: bench_SplitBench [runs]
// (prints one table; not run by CI)
#include "BenchSupport.h"
#include "engine/PdfEngine.h"
#include "pages/SplitEngines.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    PDF_LoadSDK();

    // 1,000 text pages in an embedded font, each with some vector drawing and noise.
    const QString source = dir.filePath("thousand.pdf");
    QStringList args{"create", "-o", source};
    for (int i = 0; i < 1000; ++i) {
        const QString file = dir.filePath(QStringLiteral("p%1.txt").arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QTextStream out(&f);
        out << "%%MediaBox 0 0 612 792\n%%Font F1 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n";
        out << "BT /F1 11 Tf 50 740 Td 14 TL";
        for (int line = 0; line < 40; ++line)
            out << " (Page " << i + 1 << ", line " << line + 1
                << ": the quick brown fox jumps over the lazy dog.) Tj T*";
        out << " ET\n0.2 0.4 0.8 RG 2 w 50 100 m 560 100 l S\n";
        // About 10 KB of data that compresses poorly, so that the file is about 10 MB and a 1 MB
        // part holds about a hundred pages.
        out << "%";
        quint32 x = 2654435761u * quint32(i + 1);
        for (int j = 0; j < 3000; ++j) {
            x = x * 1103515245u + 12345u;
            out << ' ' << (x >> 8) % 1000;
        }
        out << "\n";
        args << file;
    }
    if (!bench::RunTool("mutool", args))
        return 1;
    std::printf("input: 1,000 pages, %lld bytes\n\n", QFileInfo(source).size());

    int round = 0;
    auto fresh = [&] {
        const QString out = dir.filePath(QStringLiteral("out%1").arg(round++));
        QDir().mkpath(out);
        return out;
    };
    const double reference = bench::TimeIt(runs, [&] {
        const QString out = fresh();
        return bench::RunTool("qpdf", {"--split-pages=10", source, out + "/out-%d.pdf"});
    });
    int parts = 0;
    const double byCount = bench::TimeIt(runs, [&] {
        SplitNaming naming;
        naming.folder = fresh();
        naming.baseName = "thousand";
        const SplitOutcome r = SplitByPageCount(source, {}, 10, naming);
        parts = int(r.parts.size());
        return r.Ok() && parts == 100;
    });
    int sizeParts = 0;
    const double bySize = bench::TimeIt(runs, [&] {
        SplitNaming naming;
        naming.folder = fresh();
        naming.baseName = "thousand";
        const SplitOutcome r = SplitByFileSize(source, {}, 1, naming);
        sizeParts = int(r.parts.size());
        return r.Ok() && sizeParts > 0;
    });
    // One part a page: the cost of each part's own writing, naming and putting on the disk.
    const double onePageReference = bench::TimeIt(runs, [&] {
        const QString out = fresh();
        return bench::RunTool("qpdf", {"--split-pages=1", source, out + "/out-%d.pdf"});
    });
    const double onePage = bench::TimeIt(runs, [&] {
        SplitNaming naming;
        naming.folder = fresh();
        naming.baseName = "thousand";
        const SplitOutcome r = SplitByPageCount(source, {}, 1, naming);
        return r.Ok() && r.parts.size() == 1000;
    });
    std::printf("%-40s %11s %11s %8s\n", "split", "ours", "reference", "ratio");
    bench::Row("every page (qpdf --split-pages=1)", onePage, onePageReference);
    bench::Row("every 10 pages (qpdf --split-pages=10)", byCount, reference);
    bench::Row("at 1 MB (our split every 10 pages)", bySize, byCount);
    std::printf("\n%d parts by count, %d parts by size\n", parts, sizeParts);
    PDF_UnLoadSDK();
    return 0;
}
