// Page view speed as a user feels it, on a 1,000-page file made here:
//  1. from the open command to the first fully painted page, beside `mutool draw` of page 1 at the same resolution;
//  2. the stalls of the user-interface thread while scrolling through 200 pages at 150 % (a 1 ms timer notes
//     the gaps between its ticks), beside the same loop without scrolling (the machine's own scheduling noise);
//  3. peak memory after scrolling through all 1,000 pages.
#include "app/AppServicesImpl.h"
#include "bench/BenchSupport.h"
#include "bench/inputs/BenchFiles.h"
#include "document/DocPrompts.h"
#include "document/SaveProgress.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "platform/ScrollBarCodes.h"
#include "platform/WinApp.h"

#include "../BenchSupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class BenchApp : public CWinApp, public CAppServices {
public:
    BenchApp() : CWinApp(QStringLiteral("VorelPDFBench")) {}
};

class SilentPrompts : public IDocPrompts {
public:
    bool AskOpenPassword(const QString&, QString*) override { return false; }
    bool AskPermissionPassword(QString*) override { return false; }
    void ShowOpenError(const QString& p) override { std::fprintf(stderr, "open error: %s\n", qPrintable(p)); }
    void ShowFileUnreadable(const QString& p) override { std::fprintf(stderr, "unreadable: %s\n", qPrintable(p)); }
    bool AskSaveTarget(const QString&, QString*) override { return false; }
    void ShowSaveFailed(const QString&, const QString&) override {}
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return nullptr; }
    void ShowProtected() override {}
};

long PeakRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

struct OpenedView {
    std::unique_ptr<CVorelPDFDoc> doc;
    std::unique_ptr<CVorelPDFView> host;
    CBrxEdt_PDFView* view = nullptr;
};

bool WaitRendered(CBrxEdt_PDFView* view)
{
    return QTest::qWaitFor([&] { return view->IsRenderComplete(); }, 60000);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    BenchApp app;
    PDF_LoadSDK();
    QTemporaryDir dir;
    const QString path = dir.filePath("thousand.pdf");
    if (!bench::MakeTextPdf(path, 1000))
        return 1;
    std::printf("file: 1000 pages, %.1f MB\n", QFileInfo(path).size() / 1048576.0);

    // 1. Open to first painted page.
    OpenedView v;
    QElapsedTimer clock;
    clock.start();
    v.doc = std::make_unique<CVorelPDFDoc>();
    v.doc->SetPrompts(std::make_unique<SilentPrompts>());
    if (!v.doc->OnOpenDocument(path))
        return 1;
    v.host = std::make_unique<CVorelPDFView>(v.doc.get());
    v.host->resize(1000, 800);
    v.host->show();
    v.host->OnInitialUpdate();
    v.view = v.host->GetPDFView();
    const bool rendered = WaitRendered(v.view);
    v.view->repaint();
    const qint64 ourMs = clock.elapsed();
    const double dpi = 96.0 * v.view->GetZoom();

    QElapsedTimer mu;
    mu.start();
    const int rc = QProcess::execute(
        "mutool", {"draw", "-q", "-o", dir.filePath("p1.pnm"), "-r", QString::number(dpi, 'f', 1), path, "1"});
    const qint64 mutoolMs = mu.elapsed();
    std::printf("open to first page (fit width, %.0f dpi): %lld ms%s; mutool draw page 1: %lld ms%s; ratio %.2f\n", dpi,
                ourMs, rendered ? "" : " (render did not finish)", mutoolMs, rc == 0 ? "" : " (mutool failed)",
                mutoolMs > 0 ? double(ourMs) / double(mutoolMs) : 0.0);
    std::fflush(stdout);

    // 2. Longest stall while scrolling through 200 pages at 150 %.
    v.view->SetZoomMode(kViewerZoomCustom, 1.5f);
    WaitRendered(v.view);
    CRect page;
    v.view->GetViewer()->GetPageRect(200, &page, 1);
    const int target = int(page.top);
    const int step = 120; // a fast wheel
    // The same loop without scrolling first: what this machine's scheduler alone costs the event loop.
    {
        bench::StallProbe idle;
        for (int y = 0; y < target; y += step)
            QTest::qWait(4);
        std::printf("reference, same loop without scrolling: %s\n", qPrintable(idle.Summary()));
    }
    bench::StallProbe stalls;
    QElapsedTimer scrollClock;
    scrollClock.start();
    for (int y = 0; y < target; y += step) {
        v.view->OnVScroll(SB_THUMBTRACK, y);
        QTest::qWait(4);
    }
    WaitRendered(v.view);
    std::printf("scroll through 200 pages at 150%%: %lld ms; %s\n", scrollClock.elapsed(),
                qPrintable(stalls.Summary()));
    std::fflush(stdout);

    // 3. Peak memory through all 1,000 pages.
    v.view->SetZoomMode(kViewerZoomFitWidth, v.view->GetViewer()->GetFitZoom(kViewerZoomFitWidth));
    int docW = 0, docH = 0;
    v.view->GetViewer()->GetDocExtent(&docW, &docH);
    for (int y = 0; y < docH; y += 400) {
        v.view->OnVScroll(SB_THUMBTRACK, y);
        QTest::qWait(2);
    }
    WaitRendered(v.view);
    std::printf("peak memory after scrolling 1000 pages: %.1f MB\n", PeakRssKb() / 1024.0);
    v.host.reset();
    v.doc.reset();
    return 0;
}
