// Window-thread time of Select All + Delete, Undo and Redo with the touch-up tool in a real page
// view (built, not run by CI). Every event the window thread handles is timed, by the wall clock
// and by the thread's own CPU time (under load the wall time includes waiting for a core): for each
// press, the press itself and the longest event after it until the page is drawn again and the
// event loop is idle. Two pages: the pgf/TikZ page of the real-world corpus and 6,000 generated
// objects. Beside them, in the same run, `mutool clean` of the same page (read, parse, write once).
//
//   bench_TouchUpDeleteBench [rounds]   (default 5: each round deletes, undoes, redoes and undoes)
//   BENCH_WHICH=1 also names each event after a press that took over 2 ms of the thread's time.

#include "BenchSupport.h"
#include "TouchUpBenchSupport.h"

#include "app/UndoManager.h"
#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "edit/ContentSelection.h"
#include "edit/TouchUpTool.h"
#include "engine/PdfEngine.h"
#include "engine/PdfEngineViewer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double WallMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times every outermost event the window thread handles.
class TimedApp : public QApplication {
public:
    using QApplication::QApplication;
    struct Span {
        double wall = 0, cpu = 0;
    };
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool r = QApplication::notify(receiver, event);
            --m_depth;
            return r;
        }
        const double w = WallMs(), c = ThreadCpuMs();
        const bool r = QApplication::notify(receiver, event);
        const Span s{WallMs() - w, ThreadCpuMs() - c};
        --m_depth;
        if (m_recording && getenv("BENCH_WHICH") && s.wall > 2)
            std::fprintf(stderr, "  event %s type %d: %.1f ms, %.1f ms cpu\n", receiver->metaObject()->className(),
                         int(event->type()), s.wall, s.cpu);
        if (m_recording) {
            m_longest.wall = std::max(m_longest.wall, s.wall);
            m_longest.cpu = std::max(m_longest.cpu, s.cpu);
        }
        return r;
    }
    void StartRecording()
    {
        m_longest = {};
        m_recording = true;
    }
    Span StopRecording()
    {
        m_recording = false;
        return m_longest;
    }

private:
    int m_depth = 0;
    bool m_recording = false;
    Span m_longest;
};

// Runs events until the page is drawn whole and nothing has been handled for a while.
bool Settle(CBrxEdt_PDFView* view)
{
    const double limit = WallMs() + 60000;
    double quietSince = WallMs();
    while (WallMs() < limit) {
        if (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            quietSince = WallMs();
        else
            QThread::msleep(1);
        if (view->IsRenderComplete() && WallMs() - quietSince > 150)
            return true;
    }
    return false;
}

struct Press {
    TimedApp::Span press, after;
};

// One press: `act` timed as the event it is, then the events after it until the page is drawn.
bool Measure(TimedApp& qt, CBrxEdt_PDFView* view, const std::function<void()>& act, Press* out)
{
    const double w = WallMs(), c = ThreadCpuMs();
    act();
    out->press = {WallMs() - w, ThreadCpuMs() - c};
    qt.StartRecording();
    const bool drawn = Settle(view);
    out->after = qt.StopRecording();
    return drawn;
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(w, &release);
}

struct Figures {
    std::map<std::string, std::vector<Press>> presses; // by step name
};

bool RunPage(TimedApp& qt, bench::TouchUpApp& app, const QString& pdf, int rounds, Figures* figures, int* objects)
{
    CVorelPDFDoc doc;
    if (!doc.OnOpenDocument(pdf))
        return false;
    IDocServices* active = &doc;
    app.SetDocumentTemplate(std::make_unique<inputsetup::OneDocumentTemplate>(&active));
    bool ok = true;
    {
        CVorelPDFView host(&doc);
        host.resize(1000, 900);
        host.show();
        host.OnInitialUpdate();
        CBrxEdt_PDFView* view = host.GetPDFView();
        view->SetZoomMode(3, 0); // the page shown whole
        app.SetCurrentTool("EditPara", 1);
        auto* tool = dynamic_cast<CTouchUpTool*>(app.FindToolByName("EditPara"));
        view->setFocus();
        ok = tool && Settle(view);
        CBrxEdtPage* page = ok ? view->GetPage(0) : nullptr;
        CUndoManager* undo = doc.GetUndoManager();
        for (int round = 0; ok && round < rounds; ++round) {
            Press p;
            ok = Measure(
                qt, view, [&] { *objects = tool->SelectAll(page) ? tool->GetContentSelection()->Count() : 0; }, &p);
            figures->presses["Select All"].push_back(p);
            const int steps = undo->GetPosition();
            ok = ok && Measure(
                           qt, view, [&] { SendKey(view, Qt::Key_Delete); }, &p);
            figures->presses["Delete"].push_back(p);
            ok = ok && undo->GetPosition() == steps + 1;
            ok = ok && Measure(
                           qt, view, [&] { undo->Undo(); }, &p);
            figures->presses["Undo"].push_back(p);
            ok = ok && Measure(
                           qt, view, [&] { undo->Redo(); }, &p);
            figures->presses["Redo"].push_back(p);
            ok = ok && Measure(
                           qt, view, [&] { undo->Undo(); }, &p);
            figures->presses["Undo again"].push_back(p);
        }
        app.NotifyDocumentClosing(&doc);
    }
    app.SetDocumentTemplate(nullptr);
    return ok;
}

double MedianOf(const std::vector<Press>& v, double (*get)(const Press&))
{
    std::vector<double> x;
    for (const Press& p : v)
        x.push_back(get(p));
    return bench::Median(x);
}

double WorstOf(const std::vector<Press>& v, double (*get)(const Press&))
{
    double m = 0;
    for (const Press& p : v)
        m = std::max(m, get(p));
    return m;
}

void Print(const char* page, int objects, const Figures& f, double reference)
{
    std::printf("\n%s (%d entries selected), `mutool clean` of the page %.1f ms\n", page, objects, reference);
    std::printf("%-12s %23s %23s %23s %23s\n", "", "press wall med/worst", "press cpu med/worst",
                "after wall med/worst", "after cpu med/worst");
    for (const char* step : {"Select All", "Delete", "Undo", "Redo", "Undo again"}) {
        const std::vector<Press>& v = f.presses.at(step);
        auto row = [&](double (*get)(const Press&)) {
            return QStringLiteral("%1 / %2 ms").arg(MedianOf(v, get), 0, 'f', 1).arg(WorstOf(v, get), 0, 'f', 1);
        };
        std::printf("%-12s %23s %23s %23s %23s\n", step, qPrintable(row([](const Press& p) { return p.press.wall; })),
                    qPrintable(row([](const Press& p) { return p.press.cpu; })),
                    qPrintable(row([](const Press& p) { return p.after.wall; })),
                    qPrintable(row([](const Press& p) { return p.after.cpu; })));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::TouchUpBenchMain<TimedApp>(argc, argv, [&](TimedApp& qt, bench::TouchUpApp& app, const QString& dir) {
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
        const QString many = bench::MakeObjectsPage(dir, 6000, 10);
        const QString tikz = QStringLiteral(VOREL_SOURCE_DIR "/tests/fixtures/real/own-sources/tikz-pdftex.pdf");
        if (many.isEmpty() || !QFile::exists(tikz)) {
            std::fprintf(stderr, "could not make or find the pages (is mutool installed?)\n");
            return 1;
        }
        int status = 0;
        for (const auto& [name, pdf] : {std::pair<const char*, QString>{"pgf/TikZ page", tikz},
                                        std::pair<const char*, QString>{"6,000 objects", many}}) {
            Figures figures;
            int objects = 0;
            if (!RunPage(qt, app, pdf, rounds, &figures, &objects)) {
                std::fprintf(stderr, "%s: a press did not finish or was not recorded\n", name);
                status = 1;
                continue;
            }
            const QString out = dir + QStringLiteral("/clean.pdf");
            const double reference = bench::TimeIt(5, [&] {
                return bench::RunTool(QStringLiteral("mutool"),
                                      {QStringLiteral("clean"), pdf, out, QStringLiteral("1")});
            });
            Print(name, objects, figures, reference * 1e3);
        }
        return status;
    });
}
