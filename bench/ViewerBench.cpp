// Viewer benchmark (built, not run by CI): on a 1,000-page file made here from a real document,
// the time from opening it and creating a viewer to the first page drawn at full resolution,
// beside `mutool draw` of page 1 at the same resolution in the same run; then the peak memory and
// cache size while scrolling through every page.
//
//   bench_ViewerBench [source.pdf]   (default: a manual shipped with Debian, else drawn pages)

#include "engine/PdfEngine.h"
#include "engine/PdfEngineViewer.h"
#include "engine/mupdf/viewer/MuViewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

// Hands the viewer its pages and keeps what it fetched. The document is borrowed, while the pages
// belong to this object until its destructor, so it has to outlive the viewer that calls it and be
// gone before the document is closed.
class BenchCallback : public IPDFViewerCallback {
public:
    explicit BenchCallback(IPdfEngineDocument* doc) : doc_(doc) {}
    // Slots that were never asked for, or whose fetch failed, are still null and are skipped.
    ~BenchCallback() override
    {
        for (IPdfEnginePage* p : pages_)
            if (p)
                p->Release();
    }
    IPdfEngineDocument* GetDocument() override { return doc_; }
    IPdfEnginePage* GetPage(int index) override
    {
        if (index < 0 || index >= doc_->GetPageCount())
            return nullptr;
        // The table gets its full size on the first valid request and is not resized later, so an
        // index keeps its slot. A page is fetched once and the same pointer is returned from then
        // on; a fetch that gave null is tried again at the next call.
        if (pages_.empty())
            pages_.resize(size_t(doc_->GetPageCount()), nullptr);
        if (!pages_[size_t(index)])
            pages_[size_t(index)] = doc_->GetPage(index);
        return pages_[size_t(index)];
    }
    // Goes through GetPage, so an index out of range gives 0, just as a failed load does.
    int LoadPage(int index) override
    {
        IPdfEnginePage* p = GetPage(index);
        return p && p->Load() ? 1 : 0;
    }
    int GetSpareValue() override { return 0; }
    std::uint32_t GetTickCount() override { return 0; }
    void OnSpareNoticeA(int) override {}
    void OnSpareNoticeB(int) override {}
    void FillBackground(IPdfEngineBitmap* bitmap) override { bitmap->Fill(0xE6E6E6); }
    void DrawPageOverlay(IPdfEngineBitmap*, int) override {}
    void OnPageLoaded(int, int) override {}
    void OnSpareNoticeC(int) override {}
    void RequestRender() override {}
    void CancelRender() override {}
    void OnSpareNoticeD() override {}
    void OnLayoutChanged(int) override {}
    void OnRedraw(int) override {}

private:
    IPdfEngineDocument* doc_;
    std::vector<IPdfEnginePage*> pages_;
};

// Drives the viewer by hand: each pass calls OnTimer, asks whether the view is complete, and
// otherwise lets events run. The time limit is checked only between passes, so a slow pass can run
// beyond boundMs before false is returned.
bool RenderUntilComplete(vorel::viewer::MuViewer& v, int boundMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs) {
        v.OnTimer();
        if (v.IsComplete())
            return true;
        // WaitForMoreEvents sleeps until some event arrives. This timer makes sure one does within
        // about 100 ms, so the loop gets back to its clock even when nothing else happens.
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(100);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return false;
}

// Reads the kernel's high-water mark of resident memory in kB, or -1 when it cannot be read. It
// covers the whole life of this process, so the opening rounds count as well as the scrolling; the
// mutool child processes do not.
long PeakRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // For a line such as "VmHWM:   12345 kB", mid(6) drops the label, trimmed() the padding, and
    // the first word left is 12345.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The resident size at this moment, in kB, which unlike the high-water mark can fall again; -1
// when it cannot be read.
long CurrentRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A 1,000-page file from a real document's pages, repeated (qpdf), or drawn pages when no
// document or qpdf is at hand.
QString MakeThousandPages(const QTemporaryDir& dir, const QString& source)
{
    const QString out = dir.filePath("thousand.pdf");
    if (!source.isEmpty()) {
        QProcess info;
        info.start("qpdf", {"--show-npages", source});
        info.waitForFinished(60000);
        // toInt gives 0 for output that is not a number, including none at all when qpdf is not
        // installed, and the function then falls through to the drawn pages.
        const int n = info.readAllStandardOutput().trimmed().toInt();
        if (n > 0) {
            QStringList args{"--empty", "--pages"};
            // Repeats the source until 1,000 pages are reached and cuts the last range short: 300
            // pages give 1-300 three times and then 1-100, while 1,500 pages give 1-1000 once.
            for (int have = 0; have < 1000; have += n)
                args << source << QString("1-%1").arg(std::min(n, 1000 - have));
            args << "--" << out;
            QProcess qpdf;
            qpdf.start("qpdf", args);
            qpdf.waitForFinished(300000);
            // qpdf exits with 3 when it wrote the file but had warnings, which is good enough
            // here.
            if (qpdf.exitCode() == 0 || qpdf.exitCode() == 3)
                return out;
        }
    }
    QStringList args{"create", "-o", out};
    for (int i = 0; i < 1000; ++i) {
        QString page = dir.filePath(QString("p%1.txt").arg(i));
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // QString::arg replaces only %1 and leaves the double percent sign that mutool create
        // expects before MediaBox. The red value repeats every ten pages: page index 13 gets 0.3.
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

// Wall time of a whole mutool process, from its start to its exit with the picture written, or -1
// when it exits with an error.
double MutoolDrawMs(const QTemporaryDir& dir, const QString& pdf, double dpi)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start("mutool", {"draw", "-q", "-r", QString::number(dpi), "-o", dir.filePath("ref.pnm"), pdf, "1"});
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? t.nsecsElapsed() / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plug-in while the application object is built, so this has to come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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

    const int clientW = 1000, clientH = 1300, dpi = 96;
    const int rounds = 5;
    std::vector<double> ours, theirs, opens, inits;
    double pageDpi = 0;
    for (int round = 0; round < rounds; ++round) {
        // The page is shown at 100 %: the resolution mutool is asked for is the same.
        QElapsedTimer t;
        // One clock serves the whole round, so the three figures are cumulative: the layout time
        // includes opening, and the first-page time includes both.
        t.start();
        IPdfEngineDocument* doc = PDSDK_NewDocument();
        doc->SetStaysOpen(); // shown as a tab's document is
        if (doc->Load(pdf, 0) != kPdfLoadOk) {
            std::fprintf(stderr, "engine could not open the file\n");
            return 1;
        }
        opens.push_back(t.nsecsElapsed() / 1e6);
        {
            // The inner block makes cb release its pages before the document is closed below. The
            // viewer is released by hand inside it, while its callback still exists.
            BenchCallback cb(doc);
            auto* v = static_cast<vorel::viewer::MuViewer*>(PDSDK_NewViewer());
            v->SetCallback(&cb, 0);
            v->SetClientSize(clientW, clientH);
            v->Init(dpi, dpi, ViewerOptions::ForZoom(1.0f));
            v->GotoPage(0, 0);
            inits.push_back(t.nsecsElapsed() / 1e6);
            if (!RenderUntilComplete(*v)) {
                std::fprintf(stderr, "first page did not complete\n");
                return 1;
            }
            ours.push_back(t.nsecsElapsed() / 1e6);
            // Read before the viewer is released. A zoom of 1.0 at 96 dpi asks mutool for 96.
            pageDpi = v->GetZoom() * dpi;
            v->Release();
        }
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
        theirs.push_back(MutoolDrawMs(dir, pdf, pageDpi));
    }
    // With five rounds, index 5 / 2 = 2 is the third sorted value, the median. Each list is sorted
    // on its own, so the medians need not come from the same round.
    for (auto* list : {&ours, &theirs, &opens, &inits})
        std::sort(list->begin(), list->end());
    std::printf("  of which: document open %.1f ms, viewer created and laid out at %.1f ms\n", opens[rounds / 2],
                inits[rounds / 2]);
    std::printf("first full-resolution page (open + viewer + page 1 at %.0f dpi), median of %d: %.1f ms\n", pageDpi,
                rounds, ours[rounds / 2]);
    std::printf("mutool draw -r %.0f page 1 (process, open, render, write), median of %d: %.1f ms\n", pageDpi, rounds,
                theirs[rounds / 2]);
    std::printf("ratio viewer / mutool: %.2f\n", ours[rounds / 2] / theirs[rounds / 2]);

    // Scrolling through every page, waiting at each screen for full resolution.
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    doc->SetStaysOpen(); // shown as a tab's document is
    doc->Load(pdf, 0);
    // Taken with the document loaded but before this viewer exists; whatever the earlier rounds
    // left resident is part of it.
    const long rssBefore = CurrentRssKb();
    int64_t peakCache = 0;
    int screens = 0;
    QElapsedTimer t;
    t.start();
    {
        BenchCallback cb(doc);
        auto* v = static_cast<vorel::viewer::MuViewer*>(PDSDK_NewViewer());
        v->SetCallback(&cb, 0);
        v->SetClientSize(clientW, clientH);
        v->Init(dpi, dpi, ViewerOptions::ForZoom(1.0f));
        v->SetZoom(kViewerZoomFitWidth, 1.0f, -1, -1, 1);
        v->GotoPage(0, 0);
        int docW = 0, docH = 0;
        // Asked for after the change to fit width, because the zoom decides how tall the document
        // is.
        v->GetDocExtent(&docW, &docH);
        // Steps by one window height: an extent of 3,000 with a 1,300 window stops at 0, 1300 and
        // 2600, three screens.
        for (int y = 0; y < docH; y += clientH) {
            v->SetScrollY(y);
            RenderUntilComplete(*v);
            v->OnViewSettled();
            // Sampled once per settled screen, so a brief rise between two samples does not show.
            peakCache = std::max(peakCache, v->GetStats().cacheBytes);
            ++screens;
        }
        v->Release();
    }
    const double scrollMs = t.nsecsElapsed() / 1e6;
    std::printf("scrolled %d screens (%dx%d, fit width) in %.0f ms, %.1f ms per screen\n", screens, clientW, clientH,
                scrollMs, scrollMs / screens);
    std::printf("peak tile cache: %.1f MB (budget 256 MB); resident before scrolling %.0f MB, peak resident %.0f MB\n",
                peakCache / 1048576.0, rssBefore / 1024.0, PeakRssKb() / 1024.0);
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    PDF_UnLoadSDK();
    return 0;
}
