// Building the comments list of a 1,000-page document with 10 annotations on every page: the total
// time of the timed build (short slices of pages on a timer, as the pane builds when shown) and the longest
// stall of the user-interface thread meanwhile, beside `mutool show file.pdf
// 'pages/*/Annots/*/Contents'` (every comment's text) in the same run.
// Usage: bench_CommentsBench   (prints one table; not run by CI)
#include "BenchSupport.h"
#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "navpanes/comments/NavAnnotListView.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray AnnotatedPdf(int pages, int perPage)
{
    QList<QByteArray> o;
    const int firstPage = 3, firstAnnot = firstPage + pages;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + i) + " 0 R ";
    o << "<< /Type /Catalog /Pages 2 0 R >>";
    o << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    for (int i = 0; i < pages; ++i) {
        QByteArray annots;
        for (int a = 0; a < perPage; ++a)
            annots += QByteArray::number(firstAnnot + i * perPage + a) + " 0 R ";
        o << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
    }
    for (int i = 0; i < pages; ++i)
        for (int a = 0; a < perPage; ++a) {
            const QByteArray y = QByteArray::number(700 - a * 60);
            o << "<< /Type /Annot /Subtype /" + QByteArray(a % 2 ? "Square" : "Text") + " /Rect [72 " + y + " 200 " +
                     QByteArray::number(700 - a * 60 + 40) + "] /T (Reviewer) /M (D:20240102030405Z) /Contents (Page " +
                     QByteArray::number(i + 1) + " remark " + QByteArray::number(a + 1) +
                     " with a few words to wrap over the row) >>";
        }
    return bench::AssemblePdf(o);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    CWinApp app(QStringLiteral("VorelPDFBench"));
    QTemporaryDir dir;
    PDF_LoadSDK();
    const QString path = dir.filePath("comments.pdf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(AnnotatedPdf(1000, 10)) <= 0)
        return 1;
    f.close();

    CVorelPDFDoc doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    // The pane reads each page's annotations through the document window's page view, as in the
    // program: without a window the document hands out no pages and the list stays empty.
    CVorelPDFView host(&doc, nullptr);
    host.resize(1000, 700);
    host.show();
    host.OnInitialUpdate();
    CBrxEdt_NavAnnotListView pane(nullptr, &doc, host.GetPDFView());
    pane.resize(280, 700);
    pane.show();
    QElapsedTimer clock;
    bench::StallProbe probe;
    clock.start();
    pane.OnInitialUpdate();
    while (pane.IsBuilding())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double timed = clock.nsecsElapsed() / 1e9;
    const QString stalls = probe.Summary();
    size_t rows = 0;
    const size_t groups = pane.Groups().size();
    for (const auto& g : pane.Groups())
        rows += g->rows.size();
    clock.restart();
    pane.Reload();
    const double atOnce = clock.nsecsElapsed() / 1e9;
    const double mutool = bench::TimeIt(1, [&] {
        return bench::RunTool("mutool", {"show", path, "pages/*/Annots/*/Contents"});
    });
    std::printf("%-40s %11s %11s %8s\n", "1,000 pages x 10 comments", "VorelPDF", "mutool", "ratio");
    bench::Row("timed build of the list", timed, mutool);
    bench::Row("synchronous reload", atOnce, mutool);
    size_t reloaded = 0;
    for (const auto& g : pane.Groups())
        reloaded += g->rows.size();
    std::printf("rows: %zu in %zu page groups (reload: %zu); during the timed build: %s\n", rows, groups, reloaded,
                qPrintable(stalls));
    return rows == 10000 && groups == 1000 && reloaded == rows ? 0 : 1;
}
