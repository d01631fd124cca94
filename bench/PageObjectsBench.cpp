// The page object model beside the reference command-line tool in the same run:
//  - parse and write back every page (open, parse, regenerate, save) of a text-heavy and a
//    vector-heavy file, beside `mutool clean -s -z` of the same pages (both write compressed
//    streams; target: within 1.5x);
//  - building one page's model from a freshly opened file, beside `mutool draw` of that page.
// Prints seconds (median of 5) and the ratio ours / reference.
//
//   bench_PageObjectsBench [text-heavy.pdf] [pages]

#include "BenchSupport.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPageObject.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::RunTool;
using bench::TimeIt;

void Row(const char* what, double ours, double reference) { bench::Row(what, ours, reference, 44); }

// Opens, parses every page of [0, pages), forces each to be written back, saves.
bool ParseAndRegenerate(const QString& in, int pages, const QString& out, double* modelOnly)
{
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    bool ok = doc->Load(in, 0) == kPdfLoadOk;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; ok && i < std::min(pages, doc->GetPageCount()); ++i) {
        IPdfEnginePage* page = doc->GetPage(i);
        for (int k = 0; k < page->GetObjectCount(); ++k)
            if (!page->GetObject(k)->IsExcluded()) {
                page->GetObject(k)->Translate(0, 0); // marks the page changed: all of it is written
                break;
            }
        ok = page->Regenerate() != 0;
        page->Release();
    }
    if (modelOnly)
        *modelOnly = double(timer.nsecsElapsed()) / 1e9;
    IPdfEngineCreator* creator = PDSDK_NewCreator();
    ok = ok && creator->Begin(doc, 12) && creator->SaveAs(out, nullptr, nullptr);
    creator->Release();
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return ok;
}

bool BuildModel(const QString& in, int pageIndex)
{
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    bool ok = doc->Load(in, 0) == kPdfLoadOk;
    if (ok) {
        IPdfEnginePage* page = doc->GetPage(pageIndex);
        ok = page->GetObjectCount() > 0;
        page->Release();
    }
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return ok;
}

// Pages full of short strokes and filled shapes in several colours.
QString MakeVectorFile(const QString& dir, int pages)
{
    const QString pdf = dir + QStringLiteral("/vector.pdf");
    QStringList args{QStringLiteral("create"), QStringLiteral("-o"), pdf};
    QRandomGenerator rng(17);
    for (int p = 0; p < pages; ++p) {
        const QString txt = dir + QStringLiteral("/vector-%1.txt").arg(p);
        QFile f(txt);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        out << "%%MediaBox 0 0 612 792\n";
        for (int i = 0; i < 4000; ++i) {
            out << rng.bounded(100) / 100.0 << " " << rng.bounded(100) / 100.0 << " 0.3 RG " << rng.bounded(3) + 0.5
                << " w " << rng.bounded(612) << " " << rng.bounded(792) << " m " << rng.bounded(612) << " "
                << rng.bounded(792) << " l S\n";
            if (i % 4 == 0)
                out << "0.2 " << rng.bounded(100) / 100.0 << " 0.6 rg " << rng.bounded(600) << " " << rng.bounded(780)
                    << " 12 8 re f\n";
        }
        args << txt;
    }
    return RunTool(QStringLiteral("mutool"), args) ? pdf : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString text = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/doc/libtasn1-doc/libtasn1.pdf");
    const int pages = args.size() > 2 ? args[2].toInt() : 20;
    if (!QFileInfo::exists(text)) {
        std::fprintf(stderr, "no source PDF: %s (pass one as the first argument)\n", qPrintable(text));
        return 2;
    }
    PDF_LoadSDK();
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    QTemporaryDir dir;
    const QString vector = MakeVectorFile(dir.path(), pages);
    if (vector.isEmpty())
        return 2;
    std::printf("%-44s %11s %11s %8s\n", "", "ours", "mutool", "ratio");
    for (const auto& [name, file] : {std::pair{"text-heavy", text}, std::pair{"vector-heavy", vector}}) {
        const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.pdf"));
        double model = 0;
        const double a = TimeIt(5, [&] { return ParseAndRegenerate(file, pages, ours, &model); });
        const double b = TimeIt(5, [&] {
            return RunTool(QStringLiteral("mutool"),
                           {QStringLiteral("clean"), QStringLiteral("-s"), QStringLiteral("-z"), file, theirs,
                            QStringLiteral("1-%1").arg(pages)});
        });
        Row(qPrintable(QStringLiteral("%1: parse + write back %2 pages").arg(name).arg(pages)), a, b);
        std::printf("%-44s %9.4f s (%.2f ms per page)\n", "  of which parse + regenerate", model, model * 1000 / pages);
        const double c = TimeIt(5, [&] { return BuildModel(file, 0); });
        const double d = TimeIt(5, [&] {
            return RunTool(QStringLiteral("mutool"),
                           {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("96"),
                            QStringLiteral("-o"), dir.filePath(QStringLiteral("p.png")), file, QStringLiteral("1")});
        });
        Row(qPrintable(QStringLiteral("%1: open + model of page 1").arg(name)), c, d);
    }
    return 0;
}
