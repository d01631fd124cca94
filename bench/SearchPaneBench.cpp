// Search pane and advanced search benchmark (built, not run by CI), each beside a reference tool
// in the same run:
//  1. every row of a word that is on every page of a 1,000-page file, filled into the search
//     pane's results list, beside `mutool draw -F txt` piped into `grep -c`; with the longest
//     stall of the window's event loop while the rows arrive;
//  2. the advanced search of a folder of 200 PDF files, beside `pdftotext` of each file piped
//     into `grep`.
// Prints the times, the counts and the ratios.
//
//   bench_SearchPaneBench [word]   (default "kestrel")

#include "BenchSupport.h"

#include "document/VorelPDFDoc.h"
#include "docview/DialogPrompts.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "navpanes/search/AdvSearchRun.h"
#include "navpanes/search/FindResultView.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

constexpr int kPages = 1000, kFiles = 200, kFilePages = 5;

const char* const kWords[] = {"alpha",  "river",  "stone",   "quiet",  "lantern", "meadow", "copper", "signal",
                              "harbor", "timber", "violet",  "ember",  "glacier", "orbit",  "falcon", "willow",
                              "matrix", "cobalt", "prairie", "summit", "thistle", "canyon", "beacon", "thimble"};

// Writes `pages` pages of 40 lines of words with the needle once on every page (everyPage) or now
// and then, joined by mutool create.
bool MakePdf(const QString& dir, const QString& name, int pages, const QString& needle, bool everyPage,
             QRandomGenerator& rng)
{
    QStringList inputs;
    for (int p = 0; p < pages; ++p) {
        QString content = "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 10 Tf 12 TL 40 760 Td\n";
        const int needleLine = everyPage ? int(rng.bounded(40)) : -1;
        for (int line = 0; line < 40; ++line) {
            QStringList words;
            for (int w = 0; w < 12; ++w)
                words << kWords[rng.bounded(int(std::size(kWords)))];
            if (line == needleLine || (!everyPage && rng.bounded(20) == 0))
                words[rng.bounded(12)] = needle;
            content += "(" + words.join(' ') + ") Tj T*\n";
        }
        content += "ET\n";
        const QString path = QString("%1/%2-p%3.txt").arg(dir, name).arg(p, 4, 10, QChar('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(content.toLatin1());
        inputs << path;
    }
    const bool ok = bench::RunTool("mutool", QStringList{"create", "-o", dir + "/" + name + ".pdf"} + inputs);
    for (const QString& input : inputs)
        QFile::remove(input);
    return ok;
}

long long Shell(const QString& command)
{
    QProcess shell;
    shell.start("sh", {"-c", command});
    if (!shell.waitForFinished(600000))
        return -1;
    return shell.readAllStandardOutput().trimmed().toLongLong();
}

class CountingSink : public IAdvSearchSink {
public:
    std::atomic<long long> hits{0};
    std::atomic<int> opened{0};
    void AskPassword(std::shared_ptr<CAdvPasswordRequest> request) override { request->Answer(false, QString()); }
    void OnDocumentOpened(int, const QString&) override { ++opened; }
    void OnPageHits(int, const QString&, PdfSearchPageHits&& page) override { hits += (long long)page.hits.size(); }
    void OnFileNotRead(const QString&) override {}
    void OnFinished() override {}
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    CWinApp app(QStringLiteral("VorelPDFBench"));
    const QString needle = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kestrel");
    QTemporaryDir dir;
    QRandomGenerator rng(4242);
    const QString folder = dir.filePath("folder");
    QDir().mkpath(folder);
    bool made = MakePdf(dir.path(), "big", kPages, needle, true, rng);
    for (int i = 0; made && i < kFiles; ++i)
        made = MakePdf(folder, QString("f%1").arg(i, 3, 10, QChar('0')), kFilePages, needle, false, rng);
    if (!made) {
        std::fprintf(stderr, "could not make the test files (is mutool installed?)\n");
        return 1;
    }
    if (!PDF_LoadSDK())
        return 1;
    MuInstallTextAndAnnotMakers();
    const QString big = dir.filePath("big.pdf");

    // 1. The results list over the 1,000-page file.
    qint64 listMs = -1;
    int rows = 0;
    QString stalls;
    {
        CVorelPDFDoc doc;
        doc.SetPrompts(CreateDialogPrompts());
        if (!doc.OnOpenDocument(big))
            return 1;
        CBrxEdt_FindResultView view;
        view.SetDocument(&doc);
        view.resize(260, 800);
        view.show();
        bench::StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        view.StartSearch(needle, false, false, false);
        while (view.IsSearching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        listMs = clock.elapsed();
        stalls = probe.Summary();
        rows = view.GetRowCount();
    }
    QElapsedTimer clock;
    clock.start();
    const long long lines = Shell(QString("mutool draw -q -F txt -o - '%1' | grep -c '%2'").arg(big, needle));
    const qint64 mutoolMs = clock.elapsed();

    // 2. The advanced search of the folder.
    CountingSink sink;
    clock.restart();
    {
        auto run = CAdvSearchRun::StartFolder(folder, {needle, 0, false}, &sink);
        while (run->IsRunning())
            QThread::msleep(1);
    }
    const qint64 folderMs = clock.elapsed();
    clock.restart();
    const long long theirs = Shell(
        QString("for f in '%1'/*.pdf; do pdftotext \"$f\" -; done | grep -o -i '%2' | wc -l").arg(folder, needle));
    const qint64 pdftotextMs = clock.elapsed();

    std::printf("results list, %d pages with \"%s\" : %6lld ms, %d rows\n", kPages, qPrintable(needle),
                (long long)listMs, rows);
    std::printf("  %s\n", qPrintable(stalls));
    std::printf("mutool draw -F txt | grep -c         : %6lld ms, %lld line(s)\n", (long long)mutoolMs, lines);
    std::printf("ratio results list / mutool          : %.2f (target 1.5 at most)\n",
                mutoolMs > 0 ? double(listMs) / double(mutoolMs) : 0.0);
    std::printf("advanced search, %d files of %d pages : %6lld ms, %d documents, %lld hits\n", kFiles, kFilePages,
                (long long)folderMs, sink.opened.load(), sink.hits.load());
    std::printf("pdftotext each | grep                : %6lld ms, %lld hits\n", (long long)pdftotextMs, theirs);
    std::printf("ratio advanced search / pdftotext    : %.2f (target 1 at most)\n",
                pdftotextMs > 0 ? double(folderMs) / double(pdftotextMs) : 0.0);
    PDF_UnLoadSDK();
    return rows >= kPages && sink.opened == kFiles ? 0 : 2;
}
