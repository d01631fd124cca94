// Compression and page-image export beside the reference tools, in the same run:
//   sizes and times of our compressor at levels 0-3 against `qpdf --object-streams=generate
//   --recompress-flate` and `mutool clean -gggz` on three generated inputs (300-dpi scans, text
//   with an embedded font, a mix), and 100 pages exported as PNG against `mutool draw -r 96`, 50
//   of them against `mutool draw` and `pdftoppm` at 150 and 96 dpi (BENCH_EXPORT_ONLY=1: these alone).
//   Real manuals named in BENCH_MANUALS (paths separated by ':'; compare.sh takes them from Debian
//   documentation packages) are compressed at levels 3 (the compress command's) and 0 beside
//   `mutool clean -gz` and `qpdf --recompress-flate --object-streams=generate`; with BENCH_OURS_LEVEL
//   set, only our compress of each at that level, once (for a profiler).
// Usage: bench_CompressExportBench [runs]   (prints one table; not run by CI)
#include "BenchSupport.h"
#include "engine/PdfCompressor.h"
#include "engine/PdfEngine.h"
#include "export/PageImageExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QImage ScanImage(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(245, 240, 225));
    g.setColorAt(1, QColor(200, 205, 215));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::black, w / 600.0));
    QFont f("DejaVu Sans");
    f.setPixelSize(h / 60);
    p.setFont(f);
    for (int line = 0; line < 45; ++line)
        p.drawText(w / 12, h / 10 + line * h / 55,
                   QStringLiteral("Scanned line %1 of a printed page, seed %2").arg(line).arg(seed));
    p.end();
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(13)) - 6;
            row[x] = qRgb(std::clamp(qRed(row[x]) + n, 0, 255), std::clamp(qGreen(row[x]) + n, 0, 255),
                          std::clamp(qBlue(row[x]) + n, 0, 255));
        }
    }
    return img.convertToFormat(QImage::Format_RGB888);
}

// Pages from content streams through mutool create; `header` names the fonts, `images` the image
// each page shows (one line per page, empty for none).
bool Create(const QString& out, const QStringList& pages, const QString& header, const QString& dir,
            const QStringList& images = {})
{
    QStringList args{"create", "-o", out};
    for (int i = 0; i < pages.size(); ++i) {
        const QString file = QDir(dir).filePath(QStringLiteral("%1.p%2.txt").arg(QFileInfo(out).baseName()).arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QTextStream(&f) << "%%MediaBox 0 0 612 792\n" << header << images.value(i) << pages[i] << "\n";
        args << file;
    }
    return bench::RunTool("mutool", args);
}

struct Input {
    const char* name;
    QString path;
};

bool Compress(const QString& in, const QString& out, int level)
{
    VPDCMPSDK_InitEnv();
    VPDCMPSDK_Document doc = VPDCMPSDK_OpenDocument(in, nullptr);
    int status = 0;
    if (doc) {
        QFile::remove(out);
        status = VPDCMPSDK_DoOptimze(doc, {}, out, level, nullptr, nullptr);
        VPDCMPSDK_CloseDocument(doc);
    }
    VPDCMPSDK_FreeEnv();
    return status > 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    // BENCH_KEEP=1 keeps the generated inputs and outputs for a look.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    if (!dir.autoRemove())
        std::printf("files in %s\n", qPrintable(dir.path()));
    PDF_LoadSDK();

    // Real manuals beside both reference tools: time and size, and our time over the faster one.
    const QStringList manuals = qEnvironmentVariable("BENCH_MANUALS").split(':', Qt::SkipEmptyParts);
    // BENCH_OURS_LEVEL=n: each manual compressed once at level n and nothing else, for a profiler
    // or a whole-process measure (into BENCH_OURS_OUT when set).
    if (const QString level = qEnvironmentVariable("BENCH_OURS_LEVEL"); !level.isEmpty()) {
        bool done = true;
        for (const QString& manual : manuals)
            done =
                Compress(manual, qEnvironmentVariable("BENCH_OURS_OUT", dir.filePath("mo.pdf")), level.toInt()) && done;
        PDF_UnLoadSDK();
        return done ? 0 : 1;
    }
    if (!manuals.isEmpty())
        std::printf("%-44s %12s %10s %8s\n", "compress a manual: tool", "bytes", "seconds", "ratio");
    for (const QString& manual : manuals) {
        std::printf("%s: %lld bytes\n", qPrintable(QFileInfo(manual).fileName()), QFileInfo(manual).size());
        const QString q = dir.filePath("mq.pdf"), m = dir.filePath("mm.pdf"), o = dir.filePath("mo.pdf");
        const double tq = bench::TimeIt(runs, [&] {
            return bench::RunTool("qpdf", {"--recompress-flate", "--object-streams=generate", manual, q});
        });
        const double tm = bench::TimeIt(runs, [&] { return bench::RunTool("mutool", {"clean", "-gz", manual, m}); });
        std::printf("  %-42s %12lld %10.3f\n", "qpdf --recompress-flate --object-streams", QFileInfo(q).size(), tq);
        std::printf("  %-42s %12lld %10.3f\n", "mutool clean -gz", QFileInfo(m).size(), tm);
        for (int level : {3, 0}) {
            const double t = bench::TimeIt(runs, [&] { return Compress(manual, o, level); });
            std::printf("  ours, level %d %-28s %12lld %10.3f %8.2f\n", level, "", QFileInfo(o).size(), t,
                        t / std::min(tq, tm));
        }
    }

    // BENCH_MANUALS_ONLY=1: the manuals alone.
    if (!qEnvironmentVariableIsEmpty("BENCH_MANUALS_ONLY")) {
        PDF_UnLoadSDK();
        return 0;
    }
    std::printf("\n");

    const QString font = "%%Font F1 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n";
    QStringList scanPages, textPages, mixedPages;
    QStringList scanImages, mixedImages;
    const int scans = qEnvironmentVariableIntValue("BENCH_SCANS") > 0 ? qEnvironmentVariableIntValue("BENCH_SCANS") : 4;
    for (int i = 0; i < scans; ++i) {
        const QString png = dir.filePath(QStringLiteral("scan%1.png").arg(i));
        ScanImage(2550, 3300, i).save(png);
        scanImages << QStringLiteral("%%Image Im%1 %2\n").arg(i).arg(png);
        scanPages << QStringLiteral("q 612 0 0 792 0 0 cm /Im%1 Do Q").arg(i);
    }
    for (int i = 0; i < 200; ++i)
        textPages << QStringLiteral("BT /F1 11 Tf 50 740 Td 14 TL (Page %1: text set in an embedded font.) Tj T* "
                                    "(The quick brown fox jumps over the lazy dog, again and again.) Tj ET")
                         .arg(i + 1);
    for (int i = 0; i < 20; ++i) {
        if (i % 4 == 0) {
            const QString png = dir.filePath(QStringLiteral("photo%1.png").arg(i));
            ScanImage(1275, 825, 100 + i).save(png);
            mixedImages << QStringLiteral("%%Image P%1 %2\n").arg(i).arg(png);
            mixedPages << QStringLiteral(
                              "q 612 0 0 396 0 396 cm /P%1 Do Q BT /F1 12 Tf 50 300 Td (Mixed page %2) Tj ET")
                              .arg(i)
                              .arg(i + 1);
        } else {
            mixedImages << QString();
            mixedPages << QStringLiteral("BT /F1 12 Tf 50 700 Td (Mixed page %1 with text only.) Tj ET").arg(i + 1);
        }
    }
    const Input inputs[] = {{"scans (300 dpi)", dir.filePath("scans.pdf")},
                            {"text (200 pages, embedded font)", dir.filePath("text.pdf")},
                            {"mixed (20 pages, 5 photos)", dir.filePath("mixed.pdf")}};
    // BENCH_EXPORT_ONLY=1: the exports alone.
    const bool exportOnly = !qEnvironmentVariableIsEmpty("BENCH_EXPORT_ONLY");
    if (!exportOnly && (!Create(inputs[0].path, scanPages, font, dir.path(), scanImages) ||
                        !Create(inputs[1].path, textPages, font, dir.path()) ||
                        !Create(inputs[2].path, mixedPages, font, dir.path(), mixedImages)))
        return 1;

    if (!exportOnly)
        std::printf("%-36s %12s %10s\n", "compress: input / tool", "bytes", "seconds");
    for (const Input& in : inputs) {
        if (exportOnly)
            break;
        std::printf("%s: %lld bytes\n", in.name, QFileInfo(in.path).size());
        const QString q = dir.filePath("q.pdf"), m = dir.filePath("m.pdf"), o = dir.filePath("o.pdf");
        const double tq = bench::TimeIt(runs, [&] {
            return bench::RunTool("qpdf", {"--object-streams=generate", "--recompress-flate", in.path, q});
        });
        const double tm = bench::TimeIt(runs, [&] { return bench::RunTool("mutool", {"clean", "-gggz", in.path, m}); });
        std::printf("  %-34s %12lld %10.3f\n", "qpdf --object-streams=generate", QFileInfo(q).size(), tq);
        std::printf("  %-34s %12lld %10.3f\n", "mutool clean -gggz", QFileInfo(m).size(), tm);
        const qint64 smaller = std::min(QFileInfo(q).size(), QFileInfo(m).size());
        for (int level = 0; level <= 3; ++level) {
            const double t = bench::TimeIt(runs, [&] { return Compress(in.path, o, level); });
            const qint64 size = QFileInfo(o).size();
            std::printf("  level %d %-26s %12lld %10.3f  (size / smaller reference %.3f)\n", level, "", size, t,
                        double(size) / double(smaller));
        }
    }

    // 100 text pages as PNG at 96 dpi.
    QStringList hundred = textPages.mid(0, 100);
    const QString book = dir.filePath("book.pdf");
    if (!Create(book, hundred, font, dir.path()))
        return 1;
    const double ours = bench::TimeIt(runs, [&] {
        CPageImageExporter exporter;
        exporter.m_strFilePath = book;
        exporter.m_strOutputFolder = dir.filePath("ours");
        exporter.m_nImageFormat = kImagePng;
        return exporter.Run(nullptr).written == 100;
    });
    QDir().mkpath(dir.filePath("ref"));
    const double reference = bench::TimeIt(runs, [&] {
        return bench::RunTool("mutool", {"draw", "-r", "96", "-o", dir.filePath("ref/page%d.png"), book});
    });
    // 50 of them, beside both reference tools at 150 dpi. The export draws at 96 pixels per inch
    // only (what the page shows at 100 %), so the same tools at 96 dpi are the like-for-like row.
    const QString fifty = dir.filePath("fifty.pdf");
    if (!Create(fifty, textPages.mid(0, 50), font, dir.path()))
        return 1;
    const double ours50 = bench::TimeIt(runs, [&] {
        CPageImageExporter exporter;
        exporter.m_strFilePath = fifty;
        exporter.m_strOutputFolder = dir.filePath("ours50");
        exporter.m_nImageFormat = kImagePng;
        return exporter.Run(nullptr).written == 50;
    });
    auto mutoolAt = [&](const char* dpi) {
        return bench::TimeIt(runs, [&] {
            return bench::RunTool("mutool", {"draw", "-r", dpi, "-o", dir.filePath("ref/fifty%d.png"), fifty});
        });
    };
    auto pdftoppmAt = [&](const char* dpi) {
        return bench::TimeIt(runs, [&] {
            return bench::RunTool("pdftoppm", {"-r", dpi, "-png", fifty, dir.filePath("ref/fifty")});
        });
    };
    const double mutool150 = mutoolAt("150"), pdftoppm150 = pdftoppmAt("150");
    const double mutool96 = mutoolAt("96"), pdftoppm96 = pdftoppmAt("96");
    std::printf("\n%-52s %11s %11s %8s\n", "export", "ours", "reference", "ratio");
    bench::Row("100 pages as PNG at 96 dpi (mutool draw)", ours, reference, 52);
    bench::Row("50 pages as PNG, ours at 96 dpi (mutool draw -r 150)", ours50, mutool150, 52);
    bench::Row("50 pages as PNG, ours at 96 dpi (pdftoppm -r 150)", ours50, pdftoppm150, 52);
    bench::Row("50 pages as PNG at 96 dpi (mutool draw -r 96)", ours50, mutool96, 52);
    bench::Row("50 pages as PNG at 96 dpi (pdftoppm -r 96)", ours50, pdftoppm96, 52);
    PDF_UnLoadSDK();
    return 0;
}
