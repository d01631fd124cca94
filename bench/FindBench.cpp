// Find-pane benchmark (built, not run by CI): "Next" in the find pane of a real page view, from
// page 1 of a 1,000-page file made here whose word appears only on the last page, beside
// `mutool draw -F txt` piped into grep in the same run. Prints both times and the ratio, and the
// longest time the window's thread was kept from its events during the search.
//
//   bench_FindBench [word]   (default: "zanzibar")

#include "document/VorelPDFDoc.h"
#include "docview/FindPane.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "engine/PdfSearch.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kPages = 1000;

// One content file per page, 30 lines of filler; the needle on the last page only.
bool MakeDocument(const QString& dir, const QString& needle, QString* pdf)
{
    QStringList inputs;
    for (int p = 0; p < kPages; ++p) {
        QString content = "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 10 Tf 12 TL 40 760 Td\n";
        for (int line = 0; line < 30; ++line)
            content += QString("(Line %1 of page %2: plain words without the one we look for) Tj T*\n")
                           .arg(line + 1)
                           .arg(p + 1);
        if (p == kPages - 1)
            content += "(at last the " + needle + " shows up) Tj T*\n";
        content += "ET\n";
        const QString path = QString("%1/p%2.txt").arg(dir).arg(p, 4, 10, QChar('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(content.toLatin1());
        inputs << path;
    }
    *pdf = dir + "/find1000.pdf";
    QProcess mutool;
    mutool.start("mutool", QStringList{"create", "-o", *pdf} + inputs);
    return mutool.waitForFinished(600000) && mutool.exitCode() == 0;
}

// The page (1-based) of the first line holding the needle, as mutool's text output and grep see it.
long long FindWithMutool(const QString& pdf, const QString& needle)
{
    QProcess shell;
    shell.start("sh", {"-c", QString("mutool draw -q -F txt -o - '%1' | grep -c '%2'").arg(pdf, needle)});
    if (!shell.waitForFinished(600000))
        return -1;
    return shell.readAllStandardOutput().trimmed().toLongLong();
}

struct StepResult {
    bool found = false;
    qint64 ms = 0;
    qint64 longestBlockMs = 0; // the longest the event loop could not run
};

// One "Next", waiting for a step that goes on in the background, with a 1 ms timer watching the
// event loop.
StepResult TimeNext(CFindTextDlg* pane)
{
    StepResult result;
    QElapsedTimer clock;
    clock.start();
    result.found = pane->FindNext();
    result.longestBlockMs = clock.elapsed();
    if (!result.found && pane->IsSearching()) {
        QEventLoop loop;
        QObject::connect(pane, &CFindTextDlg::StepFinished, &loop, [&](bool found) {
            result.found = found;
            loop.quit();
        });
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { result.longestBlockMs = std::max(result.longestBlockMs, sinceTick.restart()); });
        watch.start();
        loop.exec();
        result.longestBlockMs = std::max(result.longestBlockMs, sinceTick.elapsed());
    }
    result.ms = clock.elapsed();
    return result;
}

// The counting threads alone over every page: milliseconds until the last page is counted.
qint64 TimeCounting(IPdfEngineDocument* doc, const QString& needle, int threads)
{
    PdfSearchRequest request;
    request.text = needle;
    request.threads = threads;
    for (int i = 0; i < doc->GetPageCount(); ++i)
        request.pages.push_back(i);
    std::atomic<int> left(int(request.pages.size()));
    QElapsedTimer clock;
    clock.start();
    IPdfEngineSearch* search = PDSDK_StartSearch(doc, request, [&](int, int) { --left; });
    if (!search)
        return -1;
    while (left > 0)
        std::this_thread::yield();
    const qint64 ms = clock.elapsed();
    search->Release();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    CWinApp app(QStringLiteral("VorelPDFBench"));
    const QString needle = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("zanzibar");
    QTemporaryDir dir;
    QString pdf;
    if (!MakeDocument(dir.path(), needle, &pdf)) {
        std::fprintf(stderr, "could not make the test document (is mutool installed?)\n");
        return 1;
    }
    if (!PDF_LoadSDK())
        return 1;
    MuInstallTextAndAnnotMakers();

    int foundOnPage = -1;
    StepResult ours;
    {
        CVorelPDFDoc doc;
        if (!doc.OnOpenDocument(pdf))
            return 1;
        CVorelPDFView host(&doc);
        host.resize(1000, 800);
        host.show();
        host.OnInitialUpdate();
        CBrxEdt_PDFView* view = host.GetPDFView();
        CFindTextDlg* pane = CPageViewInput::Of(view)->ShowFindPane();
        pane->SetSearchText(needle);

        ours = TimeNext(pane);
        foundOnPage = ours.found ? pane->GetSearchPage() + 1 : -1;
        for (int threads : {1, 2, 3, 4, 0})
            std::printf("counting threads (%s) alone : %6lld ms\n",
                        threads ? QByteArray::number(threads).constData() : "all",
                        (long long)TimeCounting(doc.GetEngineDocument(), needle, threads));
    }

    QElapsedTimer clock;
    clock.start();
    const long long lines = FindWithMutool(pdf, needle);
    const qint64 theirsMs = clock.elapsed();

    std::printf("pages %d, \"%s\" on page %d only\n", kPages, qPrintable(needle), kPages);
    std::printf("find pane Next from page 1 : %6lld ms, found on page %d\n", (long long)ours.ms, foundOnPage);
    std::printf("  window thread blocked    : %6lld ms at most\n", (long long)ours.longestBlockMs);
    std::printf("mutool draw -F txt | grep  : %6lld ms, %lld matching line(s)\n", (long long)theirsMs, lines);
    std::printf("ratio find pane / mutool   : %.2f\n", theirsMs > 0 ? double(ours.ms) / double(theirsMs) : 0.0);
    PDF_UnLoadSDK();
    return foundOnPage == kPages && lines == 1 ? 0 : 2;
}
