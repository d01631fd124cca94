// Text search benchmark (built, not run by CI): finds a word on every page of a 1,000-page file
// made here, with parallel workers that each open their own document, beside `mutool draw -F txt`
// piped into grep in the same run. Prints both times, both hit counts and the ratio.
//
//   bench_text_search [word] [workers]   (defaults: "kestrel", the number of cores)

#include "engine/PdfEngine.h"
#include "engine/PdfTextPage.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kPages = 1000;

const char* const kWords[] = {"alpha",  "river",  "stone",   "quiet",  "lantern", "meadow", "copper", "signal",
                              "harbor", "timber", "violet",  "ember",  "glacier", "orbit",  "falcon", "willow",
                              "matrix", "cobalt", "prairie", "summit", "thistle", "canyon", "beacon", "Kestrels"};

// Writes one content file per page (40 lines of words, the needle on some) and joins them with
// mutool create. Returns the number of needles written.
int MakeDocument(const QString& dir, const QString& needle, QString* pdf)
{
    QRandomGenerator rng(12345);
    QStringList inputs;
    int planted = 0;
    for (int p = 0; p < kPages; ++p) {
        QString content = "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 10 Tf 12 TL 40 760 Td\n";
        for (int line = 0; line < 40; ++line) {
            QStringList words;
            for (int w = 0; w < 12; ++w)
                words << kWords[rng.bounded(int(std::size(kWords)))];
            if (rng.bounded(10) == 0) {
                words[rng.bounded(12)] = needle;
                ++planted;
            }
            content += "(" + words.join(' ') + ") Tj T*\n";
        }
        content += "ET\n";
        const QString path = QString("%1/p%2.txt").arg(dir).arg(p, 4, 10, QChar('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        f.write(content.toLatin1());
        inputs << path;
    }
    *pdf = dir + "/search1000.pdf";
    QProcess mutool;
    mutool.start("mutool", QStringList{"create", "-o", *pdf} + inputs);
    if (!mutool.waitForFinished(600000) || mutool.exitCode() != 0)
        return -1;
    return planted;
}

// Each worker opens its own document (the library cannot share one across threads without a
// lock around every call) and searches every `stride`-th page.
long long SearchWithEngine(const QString& pdf, const QString& needle, int workers)
{
    std::atomic<long long> hits{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            IPdfEngineDocument* doc = PDSDK_NewDocument();
            if (doc->Load(pdf, 0) == kPdfLoadOk) {
                long long local = 0;
                for (int i = w; i < doc->GetPageCount(); i += workers) {
                    IPdfEnginePage* page = doc->GetPage(i);
                    if (!page)
                        continue;
                    if (IPdfEngineTextPage* text = page->GetTextPage()) {
                        if (text->Prepare())
                            local += text->FindFirst(needle, 0, kPdfFindForward);
                        text->Release();
                    }
                    page->Release();
                }
                hits += local;
            }
            doc->Close(0);
            PDSDK_ReleaseDocument(doc);
        });
    }
    for (std::thread& t : threads)
        t.join();
    return hits.load();
}

long long SearchWithMutool(const QString& pdf, const QString& needle)
{
    QProcess shell;
    shell.start("sh", {"-c", QString("mutool draw -q -F txt -o - '%1' | grep -o -i '%2' | wc -l").arg(pdf, needle)});
    if (!shell.waitForFinished(600000))
        return -1;
    return shell.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString needle = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("kestrel");
    const int workers = argc > 2 ? std::max(1, atoi(argv[2])) : int(std::max(1u, std::thread::hardware_concurrency()));

    QTemporaryDir dir;
    QString pdf;
    const int planted = MakeDocument(dir.path(), needle, &pdf);
    if (planted < 0) {
        std::fprintf(stderr, "could not make the test document (is mutool installed?)\n");
        return 1;
    }
    if (!PDF_LoadSDK())
        return 1;
    MuInstallTextAndAnnotMakers();

    QElapsedTimer clock;
    clock.start();
    const long long ours = SearchWithEngine(pdf, needle, workers);
    const qint64 oursMs = clock.elapsed();

    clock.restart();
    const long long theirs = SearchWithMutool(pdf, needle);
    const qint64 theirsMs = clock.elapsed();

    std::printf("pages %d, needle \"%s\" planted %d times (\"Kestrels\" also in the vocabulary)\n", kPages,
                qPrintable(needle), planted);
    std::printf("engine search, %d workers : %6lld ms, %lld hits\n", workers, (long long)oursMs, ours);
    std::printf("mutool draw -F txt | grep: %6lld ms, %lld hits\n", (long long)theirsMs, theirs);
    std::printf("ratio engine / mutool     : %.2f\n", theirsMs > 0 ? double(oursMs) / double(theirsMs) : 0.0);
    PDF_UnLoadSDK();
    return ours == theirs ? 0 : 2;
}
