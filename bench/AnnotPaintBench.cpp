// One paint of a page carrying 2,000 annotations at 150 % and one hit test on it, done the way the
// page view does them (walk the page's annotation list by index, skip those outside the area,
// draw each in turn; hit test from the top one down), beside `mutool draw` of the same page at
// the same resolution in the same run. Run by hand: bench_AnnotPaintBench [count].

#include "BenchSupport.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfBitmap.h"
#include "engine/PdfEngine.h"
#include "engine/PdfMatrix.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr float kPageW = 612, kPageH = 792;
constexpr float kZoom = 1.5f;

bool MakeFixture(const QString& blank, const QString& out, int count)
{
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    bool ok = doc->Load(blank, 0) == kPdfLoadOk;
    IPdfEnginePage* page = ok ? doc->GetPage(0) : nullptr;
    IPdfEngineAnnotList* list = page ? page->GetAnnotList() : nullptr;
    ok = list != nullptr;
    for (int i = 0; ok && i < count; ++i) {
        // A grid of small boxes, alternating squares and circles, overlapping their neighbours.
        const float x = 20 + float(i % 50) * 11.5f, y = 30 + float(i / 50) * 18.5f;
        IPdfEngineAnnot* a = list->Create(i % 2 ? kPdfAnnotCircle : kPdfAnnotSquare);
        ok =
            a && a->SetRect({x, y, x + 16, y + 22}) && a->SetColor(i * 2654435761u & 0xFFFFFF) && a->UpdateAppearance();
    }
    if (ok) {
        IPdfEngineCreator* creator = PDSDK_NewCreator();
        ok = creator->Begin(doc, 0) && creator->SaveAs(out, nullptr, nullptr);
        creator->Release();
    }
    if (list)
        list->Release();
    if (page)
        page->Release();
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    PDF_LoadSDK();
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    QTemporaryDir dir;
    const QString txt = dir.filePath("blank.txt"), blank = dir.filePath("blank.pdf"), pdf = dir.filePath("annots.pdf");
    {
        QFile f(txt);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("%%MediaBox 0 0 612 792\n");
    }
    if (!bench::RunTool("mutool", {"create", "-o", blank, txt}) || !MakeFixture(blank, pdf, count))
        return 1;

    IPdfEngineDocument* doc = PDSDK_NewDocument();
    if (doc->Load(pdf, 0) != kPdfLoadOk)
        return 1;
    IPdfEnginePage* page = doc->GetPage(0);
    IPdfEngineAnnotList* list = page->GetAnnotList();
    IPdfEngineBitmap* bitmap = PDSDK_NewDIBitmap(kPdfBitmapIcon, int(kPageW * kZoom), int(kPageH * kZoom));
    IPdfEngineMatrix* matrix = PDSDK_NewMatrix(kZoom, 0, 0, -kZoom, 0, kPageH * kZoom);
    const PdfRectF visible{0, 0, kPageW, kPageH};

    constexpr int kRuns = 7;
    int drawn = 0;
    const double paint = bench::TimeIt(kRuns, [&] {
        bitmap->Fill(0xFFFFFFFF);
        drawn = 0;
        const int n = list->GetCount();
        for (int i = 0; i < n; ++i) {
            IPdfEngineAnnot* a = list->GetAt(i);
            PdfRectF r;
            if (!a || !a->GetRect(&r) || r.right < visible.left || r.left > visible.right || r.top < visible.bottom ||
                r.bottom > visible.top)
                continue;
            drawn += a->DrawToBitmap(page, bitmap, matrix, 0) ? 1 : 0;
        }
        return drawn > 0;
    });
    // A point under the first annotation only: the walk from the top goes through every one.
    int hitId = 0;
    const double hit = bench::TimeIt(kRuns, [&] {
        hitId = 0;
        for (int i = list->GetCount() - 1; i >= 0 && !hitId; --i) {
            IPdfEngineAnnot* a = list->GetAt(i);
            if (a && a->HitTest(21, 31))
                hitId = a->GetId();
        }
        return hitId != 0;
    });
    const double reference = bench::TimeIt(kRuns, [&] {
        return bench::RunTool(
            "mutool", {"draw", "-q", "-r", QString::number(72 * kZoom), "-o", dir.filePath("ref.pnm"), pdf, "1"});
    });
    std::printf("%d annotations, %d drawn, %.0f %% zoom, median of %d runs\n", count, drawn, kZoom * 100, kRuns);
    std::printf("%-40s %9s %9s %8s\n", "", "ours", "mutool", "ratio");
    bench::Row("paint (list walk + draw each)", paint, reference);
    bench::Row("hit test (top down, bottom one hit)", hit, reference);
    matrix->Release();
    bitmap->Release();
    list->Release();
    page->Release();
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return 0;
}
