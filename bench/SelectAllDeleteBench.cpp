// Select All + Delete as the touch-up tool does it: the page captured for undo, every object and
// paragraph removed, the page written once and captured again. Two pages: 20,000 objects (16,000
// paths in many colours and 4,000 short text objects), and the real pgf/TikZ page of the test corpus
// (3,300 paths, 50 text objects, a pgfplots surface). Beside each, in the same run, `mutool clean`
// of that page (read, parse and write it once). Target: under a frame (16 ms) for 6,000 objects.
//
//   bench_SelectAllDeleteBench [--benchmark_repetitions=N ...]

#include "BenchSupport.h"

#include "engine/PdfEngine.h"
#include "engine/PdfPageObject.h"
#include "engine/PdfParagraph.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

QTemporaryDir* g_dir = nullptr;
QString g_input;
const QString g_tikz = QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/real/own-sources/tikz-pdftex.pdf");

template <class T> struct Releaser {
    void operator()(T* p) const
    {
        if (p)
            p->Release();
    }
};
template <class T> using Ref = std::unique_ptr<T, Releaser<T>>;

void SelectAllDelete(benchmark::State& state, const QString& input)
{
    for (auto _ : state) {
        state.PauseTiming();
        IPdfEngineDocument* doc = PDSDK_NewDocument();
        if (doc->Load(input, 0) != kPdfLoadOk) {
            state.SkipWithError("cannot open the input");
            PDSDK_ReleaseDocument(doc);
            return;
        }
        Ref<IPdfEnginePage> page(doc->GetPage(0));
        Ref<IPdfEngineStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
        analyser->Analyse(page.get()); // the tool has read the page before the user selects
        state.ResumeTiming();

        // Select All.
        std::vector<IPdfEnginePageObject*> objects;
        for (int i = 0; i < page->GetObjectCount(); ++i) {
            IPdfEnginePageObject* o = page->GetObject(i);
            if (!o->IsExcluded() && (o->AsImage() || o->AsPath()))
                objects.push_back(o);
        }
        std::vector<unsigned> paragraphs;
        for (int i = 0; i < analyser->GetParagraphCount(); ++i)
            if (analyser->GetParagraph(i)->GetEditability())
                paragraphs.push_back(analyser->GetParagraph(i)->GetId());
        // Delete, recorded for undo.
        Ref<IPdfEngineContentState> before(page->CaptureContent());
        page->RemoveObjects(objects.data(), int(objects.size()));
        analyser->RemoveParagraphs(paragraphs.data(), int(paragraphs.size()));
        page->Regenerate();
        Ref<IPdfEngineContentState> after(page->CaptureContent());

        state.PauseTiming();
        // Only what cannot be selected stays (the TikZ page's shaded ball is a form).
        bool left = false;
        for (int i = 0; i < page->GetObjectCount(); ++i) {
            IPdfEnginePageObject* o = page->GetObject(i);
            left |= !o->IsExcluded() && (o->AsImage() || o->AsPath());
        }
        after.reset();
        before.reset();
        analyser.reset();
        page.reset();
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
        if (left) {
            state.SkipWithError("objects left on the page");
            break;
        }
        state.ResumeTiming();
    }
}

void MutoolClean(benchmark::State& state, const QString& input)
{
    const QString out = g_dir->filePath(QStringLiteral("clean.pdf"));
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("mutool"), {QStringLiteral("clean"), input, out, QStringLiteral("1")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("mutool clean failed");
    }
}

void BM_SelectAllDelete(benchmark::State& state) { SelectAllDelete(state, g_input); }
void BM_MutoolCleanOfThePage(benchmark::State& state) { MutoolClean(state, g_input); }
void BM_SelectAllDeleteTikz(benchmark::State& state) { SelectAllDelete(state, g_tikz); }
void BM_MutoolCleanOfTheTikzPage(benchmark::State& state) { MutoolClean(state, g_tikz); }

BENCHMARK(BM_SelectAllDelete)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MutoolCleanOfThePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectAllDeleteTikz)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MutoolCleanOfTheTikzPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_input = bench::MakeObjectsPage(dir.path(), 20000, 5);
    if (g_input.isEmpty()) {
        std::fprintf(stderr, "could not make the input page with mutool create\n");
        return 2;
    }
    PDF_LoadSDK();
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
