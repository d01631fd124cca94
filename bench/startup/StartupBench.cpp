// Time from creating the main window to its first paint (title bar, tool pane and every icon
// rendered from the skin through the engine), against a bare Qt window shown the same way.

#include "engine/PdfEngine.h"
#include "frame/MainFrame.h"
#include "ui/SkinImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows w and runs the event loop until it has painted once.
void ShowAndWaitForPaint(QWidget* w)
{
    FirstPaint watch;
    w->installEventFilter(&watch);
    w->show();
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w->removeEventFilter(&watch);
}

void BM_BareQtWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget w;
        w.resize(1280, 800);
        ShowAndWaitForPaint(&w);
    }
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond);

void BM_MainFrameFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh skin cache each time: every picture is read and rendered again.
        CSkinImageManager::Release();
        CSkinImageManager::Instance()->SetSkinFolder(QStringLiteral(VOREL_SKIN_DIR));
        CMainFrame frame;
        frame.LoadFrame();
        frame.resize(1280, 800);
        ShowAndWaitForPaint(&frame);
    }
}
BENCHMARK(BM_MainFrameFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PDF_LoadSDK();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PDF_UnLoadSDK();
    return 0;
}
