// Touch-up typing benchmark (built, not run by CI): a key typed into a 2,000-character paragraph
// of a dense page shown at 150 % in a real page view with the touch-up tool, timed from the key
// event to the first paint after the page is drawn again, beside `mutool draw` of the same page at
// the same resolution in the same run. The target is no more than one render.
//
//   bench_TouchUpKeyBench [keys]   (default: 15 keys, the median is printed)

#include "BenchSupport.h"
#include "TouchUpBenchSupport.h"

#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "edit/ParaEditSession.h"
#include "edit/TouchUpTool.h"
#include "engine/PdfEngine.h"
#include "engine/PdfEngineViewer.h"
#include "engine/PdfParagraph.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr const char* kWords[] = {"lorem", "ipsum", "dolor", "sit",  "amet", "consectetur", "adipiscing",
                                  "elit",  "sed",   "do",    "eius", "modo", "tempor",      "incididunt"};

QString Filler(int chars, int seed)
{
    QString s;
    for (int i = seed; s.size() < chars; ++i)
        s += QString::fromLatin1(kWords[i % 14]) + ' ';
    return s.left(chars);
}

// A letter page: the 2,000-character paragraph at the top (25 lines of 80), and under it
// paragraphs of 8-point text to the bottom of the page.
bool MakeDocument(const QString& dir, QString* pdf)
{
    QString content = "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\n";
    content += "BT /F1 9 Tf 11 TL 40 760 Td\n";
    const QString big = Filler(2000, 0);
    for (int line = 0; line < 25; ++line)
        content += "(" + big.mid(line * 80, 80) + ") Tj T*\n";
    content += "ET\n";
    int y = 470;
    for (int para = 0; y > 40; ++para) {
        content += QString("BT /F1 8 Tf 10 TL 40 %1 Td\n").arg(y);
        for (int line = 0; line < 6 && y > 40; ++line, y -= 10)
            content += "(" + Filler(120, para * 7 + line) + ") Tj T*\n";
        content += "ET\n";
        y -= 14;
    }
    const QString page = dir + "/dense.txt";
    QFile f(page);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content.toLatin1());
    f.close();
    *pdf = dir + "/dense.pdf";
    return bench::RunTool("mutool", {"create", "-o", *pdf, page});
}

// Paints of the view, and whether the page was fully drawn at each.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(CBrxEdt_PDFView* view) : m_view(view) { view->installEventFilter(this); }
    bool completePaint = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && m_view->IsRenderComplete())
            completePaint = true;
        return false;
    }

private:
    CBrxEdt_PDFView* m_view;
};

bool WaitDrawn(CBrxEdt_PDFView* view, PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!(watch.completePaint && view->IsRenderComplete())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (limit.elapsed() > 20000)
            return false;
    }
    return true;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The key presses, the redraw alone and the reference; the exit status.
int Run(bench::TouchUpApp& app, const QString& dir, int keys)
{
    QString pdf;
    if (!MakeDocument(dir, &pdf)) {
        std::fprintf(stderr, "could not make the test document (is mutool installed?)\n");
        return 1;
    }
    double ours = -1, edit = -1, redraw = -1, scale = 0, zoom = 0;
    int chars = 0;
    {
        CVorelPDFDoc doc;
        if (!doc.OnOpenDocument(pdf))
            return 1;
        IDocServices* active = &doc;
        app.SetDocumentTemplate(std::make_unique<inputsetup::OneDocumentTemplate>(&active));
        CVorelPDFView host(&doc);
        // As the program closes a document, on every way out of this block.
        struct CloseDocument {
            bench::TouchUpApp& app;
            CVorelPDFDoc& doc;
            ~CloseDocument()
            {
                app.NotifyDocumentClosing(&doc);
                app.SetDocumentTemplate(nullptr);
            }
        } closeDocument{app, doc};
        host.resize(1400, 1300);
        host.show();
        host.OnInitialUpdate();
        CBrxEdt_PDFView* view = host.GetPDFView();
        view->SetZoomMode(1, 1.5f);
        app.SetCurrentTool("EditPara", 1);
        auto* tool = dynamic_cast<CTouchUpTool*>(app.FindToolByName("EditPara"));
        {
            PaintWatch first(view);
            if (!WaitDrawn(view, first))
                return 1;
        }
        CBrxEdtPage* page = view->GetPage(0);
        CRect shown;
        page->GetDeviceRect(&shown);
        scale = double(shown.Width()) / 612.0;
        zoom = view->GetZoom();
        // Into the big paragraph, after its third word.
        const CPoint at = page->PageToDevice(PdfPointF{80, 756});
        SendMouse(view, QEvent::MouseButtonPress, QPoint(at.x, at.y));
        SendMouse(view, QEvent::MouseButtonRelease, QPoint(at.x, at.y));
        QCoreApplication::processEvents();
        const auto session = tool ? tool->GetParaSession() : nullptr;
        IPdfEngineParagraph* para = session ? session->EnteredParagraph() : nullptr;
        if (!para) {
            std::fprintf(stderr, "the paragraph was not entered\n");
            return 1;
        }
        chars = para->GetCharCount();
        std::vector<double> seconds, edits;
        for (int i = 0; i < keys; ++i) {
            PaintWatch watch(view);
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(view, &press);
            edits.push_back(double(timer.nsecsElapsed()) / 1e9);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(view, &release);
            if (!WaitDrawn(view, watch)) {
                std::fprintf(stderr, "the page was not drawn again\n");
                return 1;
            }
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        ours = bench::Median(seconds);
        edit = bench::Median(edits);
        // The same page drawn again by the view with nothing changed: what the view's render
        // cycle costs on its own.
        redraw = bench::TimeIt(keys, [&] {
            PaintWatch watch(view);
            view->GetViewer()->InvalidatePage(0);
            view->update();
            return WaitDrawn(view, watch);
        });
        if (session->EnteredParagraph() && session->EnteredParagraph()->GetCharCount() != chars + keys)
            std::fprintf(stderr, "typed %d keys, the paragraph grew by %d\n", keys,
                         session->EnteredParagraph()->GetCharCount() - chars);
    }

    const double reference = bench::TimeIt(7, [&] {
        return bench::RunTool("mutool",
                              {"draw", "-q", "-r", QString::number(72 * scale), "-o", dir + "/ref.pnm", pdf, "1"});
    });
    std::printf("paragraph of %d characters, page at %.0f %% (%.2f pixels a point), median of %d keys\n", chars,
                zoom * 100, scale, keys);
    std::printf("%-40s %9s %9s %8s\n", "", "ours", "mutool", "ratio");
    bench::Row("key press to painted frame", ours, reference);
    bench::Row("  of which the edit (page written again)", edit, reference);
    bench::Row("the view drawing the page again alone", redraw, reference);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    return bench::TouchUpBenchMain<QApplication>(
        argc, argv, [keys](QApplication&, bench::TouchUpApp& app, const QString& dir) { return Run(app, dir, keys); });
}
