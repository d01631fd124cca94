// Engine speed beside the reference command-line tool doing the same work in the same run:
// open, render at 96 and 192 dpi, and a full save of a 1,000-page file made here by repeating
// the pages of a real document. Prints seconds and the ratio ours / reference.
//
//   bench_EngineBench [source.pdf] [render-page-count]

#include "BenchSupport.h"
#include "engine/PdfEngine.h"
#include "platform/Rounding.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::Row;
using bench::RunTool;
using bench::TimeIt;

// Renders pages [0, count) of the file at dpi, the way the viewer does (page by page, onto white).
bool RenderPages(const QString& path, int count, int dpi)
{
    // Each call opens the file afresh, so loading is part of every measured run. A failed load or
    // a null image clears ok, which ends the loop, yet the releases below still run.
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    bool ok = doc->Load(path, 0) == kPdfLoadOk;
    IPdfEngineMatrix* m = PDSDK_NewMatrix();
    for (int i = 0; ok && i < count; ++i) {
        IPdfEnginePage* page = doc->GetPage(i);
        // Page sizes are in points, 72 to the inch: a 612 x 792 page becomes 816 x 1056 pixels at
        // 96 dpi and 1632 x 2112 at 192 dpi, four times as many pixels.
        const int w = RoundToInt(page->GetWidth() * dpi / 72), h = RoundToInt(page->GetHeight() * dpi / 72);
        page->GetDisplayMatrix(m, 0, 0, w, h, 0);
        ok = !PdfRenderPageToImage(page, m, QRect(0, 0, w, h), kPdfRenderWithAnnots).isNull();
        page->Release();
    }
    m->Release();
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString source = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/doc/libtasn1-doc/libtasn1.pdf");
    // Text that is not a number gives 0 here, and RenderPages then only opens and closes the file
    // and reports success.
    const int renderCount = args.size() > 2 ? args[2].toInt() : 50;
    if (!QFileInfo::exists(source)) {
        std::fprintf(stderr, "no source PDF: %s (pass one as the first argument)\n", qPrintable(source));
        return 2;
    }
    PDF_LoadSDK();
    // The empty hook takes engine log messages and prints none of them.
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    QTemporaryDir dir;
    const QString big = dir.filePath("thousand.pdf");

    // The 1,000-page file: the source's pages repeated.
    {
        IPdfEngineDocument* src = PDSDK_NewDocument();
        if (src->Load(source, 0) != kPdfLoadOk) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(source));
            return 2;
        }
        IPdfEngineDocument* doc = PDSDK_NewDocument();
        doc->CreateNew(612, 792, 0);
        IPdfEnginePageOrganizer* org = doc->GetPageOrganizer();
        const int n = src->GetPageCount();
        // Page indices 0 to n-1 in order; InsertPages reads only the first `take` of them, so a
        // shorter last round copies the leading pages.
        std::vector<int> all(n);
        for (int i = 0; i < n; ++i)
            all[i] = i;
        // The count is read from the document each round, so the total stops at exactly 1000. With
        // a 48-page source and an empty start, 20 rounds give 960 pages and the last one takes 40.
        while (doc->GetPageCount() < 1000) {
            const int take = std::min(n, 1000 - doc->GetPageCount());
            org->InsertPages(doc->GetPageCount(), src, all.data(), take);
        }
        org->Release();
        IPdfEngineCreator* creator = PDSDK_NewCreator();
        // The timed full save below passes the same 12, so keep the two in step.
        creator->Begin(doc, 12);
        if (!creator->SaveAs(big, nullptr, nullptr)) {
            std::fprintf(stderr, "cannot write the test file\n");
            return 2;
        }
        creator->Release();
        PDSDK_ReleaseDocument(doc);
        PDSDK_ReleaseDocument(src);
    }
    std::printf("source %s, 1000 pages, %lld bytes; rendering %d pages\n\n", qPrintable(source),
                (long long)QFileInfo(big).size(), renderCount);
    std::printf("%-40s %11s %11s %8s\n", "work", "engine", "mutool", "ratio");

    const int runs = 3;
    const QString last = QString::number(renderCount);
    // Both TimeIt calls are arguments of one Row call, and C++ leaves their order open: either
    // side may be measured first.
    Row("open + render first page, 96 dpi", TimeIt(runs, [&] { return RenderPages(big, 1, 96); }), TimeIt(runs, [&] {
            return RunTool("mutool", {"draw", "-q", "-r", "96", big, "1"});
        }));
    Row(qPrintable(QString("render %1 pages, 96 dpi").arg(renderCount)),
        TimeIt(runs, [&] { return RenderPages(big, renderCount, 96); }), TimeIt(runs, [&] {
            // mutool counts pages from 1 and includes both ends, so for 50 the range "1-50" covers
            // the same pages as indices 0 to 49 in RenderPages.
            return RunTool("mutool", {"draw", "-q", "-r", "96", big, "1-" + last});
        }));
    Row(qPrintable(QString("render %1 pages, 192 dpi").arg(renderCount)),
        TimeIt(runs, [&] { return RenderPages(big, renderCount, 192); }), TimeIt(runs, [&] {
            return RunTool("mutool", {"draw", "-q", "-r", "192", big, "1-" + last});
        }));
    const QString ours = dir.filePath("saved-engine.pdf"), theirs = dir.filePath("saved-mutool.pdf");
    Row("full save (collect garbage, compress)",
        TimeIt(runs,
               [&] {
                   IPdfEngineDocument* doc = PDSDK_NewDocument();
                   bool ok = doc->Load(big, 0) == kPdfLoadOk;
                   IPdfEngineCreator* creator = PDSDK_NewCreator();
                   // Begin and SaveAs are skipped once a step has failed, while the creator and
                   // then the document are released either way. Loading is inside the timed work,
                   // as it is for mutool clean, which also reads the file first.
                   ok = ok && creator->Begin(doc, 12) && creator->SaveAs(ours, nullptr, nullptr);
                   creator->Release();
                   PDSDK_ReleaseDocument(doc);
                   return ok;
               }),
        TimeIt(runs, [&] {
            return RunTool("mutool", {"clean", "-gz", big, theirs});
        }));
    std::printf("\nratio = engine / mutool (below 1 is faster); mutool times include starting the process.\n");
    PDF_UnLoadSDK();
    return 0;
}
