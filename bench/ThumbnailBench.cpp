// Thumbnail benchmark (built, not run by CI): every thumbnail of a 1,000-page file rendered by the
// real page organiser (25 % at 96 dpi, so 24 dpi), screen by screen from the top to the bottom,
// beside `mutool draw -r 24` of the same pages in the same run; the longest stall of the
// user-interface thread while the organiser scrolls; the peak memory.
//
//   bench_ThumbnailBench [source.pdf]   (default: a manual shipped with Debian, else drawn pages)

#include "app/AppServicesImpl.h"
#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/viewer/MuViewer.h"
#include "navpanes/NavPageThumbnView.h"
#include "navpanes/NavPanesFactories.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class BenchApp : public CWinApp, public CAppServices {
public:
    BenchApp() : CWinApp(QStringLiteral("VorelPDFBench")) {}
};

long PeakRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QString MakeThousandPages(const QTemporaryDir& dir, const QString& source)
{
    const QString out = dir.filePath("thousand.pdf");
    if (!source.isEmpty()) {
        QProcess info;
        info.start("qpdf", {"--show-npages", source});
        info.waitForFinished(60000);
        const int n = info.readAllStandardOutput().trimmed().toInt();
        if (n > 0) {
            QStringList args{"--empty", "--pages"};
            for (int have = 0; have < 1000; have += n)
                args << source << QString("1-%1").arg(std::min(n, 1000 - have));
            args << "--" << out;
            QProcess qpdf;
            qpdf.start("qpdf", args);
            qpdf.waitForFinished(300000);
            if (qpdf.exitCode() == 0 || qpdf.exitCode() == 3)
                return out;
        }
    }
    QStringList args{"create", "-o", out};
    for (int i = 0; i < 1000; ++i) {
        const QString page = dir.filePath(QString("p%1.txt").arg(i));
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QString("%%MediaBox 0 0 612 792\n%1 0.3 0.6 rg 40 400 250 300 re f\n0 0 1 rg 330 60 240 500 re "
                        "f\n0 0.5 0 RG 6 w 20 20 m 590 770 l S\n")
                    .arg((i % 10) / 10.0)
                    .toUtf8());
        args << page;
    }
    QProcess mutool;
    mutool.start("mutool", args);
    mutool.waitForFinished(300000);
    return mutool.exitCode() == 0 ? out : QString();
}

double MutoolAllPagesMs(const QString& pdf)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    // -F pnm makes sure every page is rasterised even though nothing is kept.
    p.start("mutool", {"draw", "-q", "-r", "24", "-F", "pnm", "-o", "/dev/null", pdf});
    p.waitForFinished(600000);
    return p.exitCode() == 0 ? t.nsecsElapsed() / 1e6 : -1;
}

// Runs the event loop until the organiser has nothing left to render, recording the longest gap
// between two turns of the loop (a stall the user would feel).
bool Settle(CBrxEdt_NavPageThumbnView* view, qint64* longestStallNs)
{
    QElapsedTimer bound, turn;
    bound.start();
    turn.start();
    while (bound.elapsed() < 60000) {
        // Wait for the next event (a worker's result, a timer), at most 5 ms, without spinning.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(5);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        *longestStallNs = std::max(*longestStallNs, turn.nsecsElapsed());
        turn.restart();
        // Done when the view asks for no more turns and the viewer has every picture in view at
        // full resolution.
        auto* viewer = static_cast<vorel::viewer::MuViewer*>(view->GetViewer());
        if (!view->HasTimer(CBrxEdt_NavPageThumbnView::kTimerRender) && viewer->IsComplete())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    BenchApp app;
    QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (source.isEmpty() && QFile::exists("/usr/share/doc/libtasn1-doc/libtasn1.pdf"))
        source = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
    QTemporaryDir dir;
    const QString pdf = MakeThousandPages(dir, source);
    if (pdf.isEmpty()) {
        std::fprintf(stderr, "could not make the 1,000-page file\n");
        return 1;
    }
    std::printf("file: 1,000 pages from %s\n", source.isEmpty() ? "drawn pages" : qPrintable(source));
    PDF_LoadSDK();

    const int rounds = 3;
    std::vector<double> ours, theirs;
    qint64 longestStall = 0;
    int screens = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        auto doc = std::make_unique<CVorelPDFDoc>();
        if (!doc->OnOpenDocument(pdf)) {
            std::fprintf(stderr, "could not open the file\n");
            return 1;
        }
        auto host = std::make_unique<CVorelPDFView>(doc.get(), nullptr);
        host->SetOrganizerFactory(CreateOrganizer);
        host->resize(1280, 800);
        host->show();
        host->OnInitialUpdate();
        host->CreateOrganizer();
        host->ShowOrganizer();
        auto* view = qobject_cast<CBrxEdt_NavPageThumbnView*>(host->GetOrganizer());
        if (!view || !view->GetViewer()) {
            std::fprintf(stderr, "no organiser\n");
            return 1;
        }
        qint64 stall = 0;
        screens = 0;
        int docW = 0, docH = 0;
        view->GetViewer()->GetDocExtent(&docW, &docH);
        const int step = view->ViewClientRect().Height();
        for (int y = 0;; y += step) {
            view->GetViewer()->SetScrollY(y);
            view->GetViewer()->Refresh();
            view->update();
            if (!Settle(view, &stall)) {
                std::fprintf(stderr, "rendering did not finish\n");
                return 1;
            }
            ++screens;
            if (y + step >= docH)
                break;
        }
        ours.push_back(t.nsecsElapsed() / 1e6);
        longestStall = std::max(longestStall, stall);
        host.reset();
        doc.reset();
        theirs.push_back(MutoolAllPagesMs(pdf));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("organiser: open + every thumbnail at 24 dpi over %d screens (1280x800), median of %d: %.0f ms\n",
                screens, rounds, ours[rounds / 2]);
    std::printf("mutool draw -r 24 of the 1,000 pages, median of %d: %.0f ms\n", rounds, theirs[rounds / 2]);
    std::printf("ratio organiser / mutool: %.2f (target 1.5 or less)\n", ours[rounds / 2] / theirs[rounds / 2]);
    std::printf("longest user-interface stall while scrolling: %.1f ms\n", longestStall / 1e6);
    std::printf("peak resident memory: %.0f MB\n", PeakRssKb() / 1024.0);
    PDF_UnLoadSDK();
    return 0;
}
