// Loading a 10,000-bookmark outline (100 top-level items of 100 children each) into the bookmarks
// pane's tree, beside `mutool show file.pdf outline` on the same file in the same run.
// Usage: bench_OutlineBench [runs]   (prints one table; not run by CI)
#include "BenchSupport.h"
#include "document/VorelPDFDoc.h"
#include "engine/PdfEngine.h"
#include "navpanes/bookmarks/NavCatalogView.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Ten pages and the outline, with a correct cross-reference table.
QByteArray BigOutlinePdf(int top, int children)
{
    QList<QByteArray> o;
    // Objects 1 to 3 are the catalog, page tree and outline root, so the pages take 4 to 13 and
    // the outline items start at 14. These numbers hold only while objects are appended to `o` in
    // that order.
    const int pages = 10, firstPage = 4, firstItem = firstPage + pages;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + i) + " 0 R ";
    o << "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>";
    // The count is written out as 10, so it has to change together with `pages`.
    o << "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>";
    // Each top-level item is followed directly by its children, so siblings at the top lie this
    // far apart: with 99 children, at objects 14, 114, 214 and so on.
    const int perTop = children + 1;
    o << "<< /Type /Outlines /First " + QByteArray::number(firstItem) + " 0 R /Last " +
             QByteArray::number(firstItem + (top - 1) * perTop) + " 0 R /Count " + QByteArray::number(top) + " >>";
    for (int i = 0; i < pages; ++i)
        o << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };
    for (int t = 0; t < top; ++t) {
        const int me = firstItem + t * perTop;
        // A negative /Count marks the item as closed in PDF, which is why the outline root counts
        // just the top-level items. For object 14 with 99 children, /First is 15 and /Last is 113.
        QByteArray item = "<< /Title (Chapter " + QByteArray::number(t + 1) + ") /Parent 3 0 R /Dest [" +
                          ref(firstPage + t % pages) + " /XYZ 0 792 0] /First " + ref(me + 1) + " /Last " +
                          ref(me + children) + " /Count -" + QByteArray::number(children);
        if (t > 0)
            item += " /Prev " + ref(me - perTop);
        if (t + 1 < top)
            item += " /Next " + ref(me + perTop);
        o << item + " >>";
        for (int c = 1; c <= children; ++c) {
            QByteArray kid = "<< /Title (Section " + QByteArray::number(t + 1) + "." + QByteArray::number(c) +
                             ") /Parent " + ref(me) + " /Dest [" + ref(firstPage + c % pages) + " /XYZ 0 400 0]";
            // Child c is object me + c. Without this guard the first child would name its own
            // parent as its previous sibling.
            if (c > 1)
                kid += " /Prev " + ref(me + c - 1);
            if (c < children)
                kid += " /Next " + ref(me + c + 1);
            o << kid + " >>";
        }
    }
    return bench::AssemblePdf(o);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    CWinApp app(QStringLiteral("VorelPDFBench"));
    // atoi gives 0 for text that is not a number; that and negative values are raised to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    PDF_LoadSDK();
    const QString path = dir.filePath("outline.pdf");
    QFile f(path);
    // 100 top-level items plus 100 x 99 children make the 10,000 bookmarks.
    if (!f.open(QIODevice::WriteOnly) || f.write(BigOutlinePdf(100, 99)) <= 0)
        return 1;
    f.close();

    CVorelPDFDoc doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    CBrxEdt_NavCatalogView pane(nullptr, &doc, nullptr);
    pane.resize(260, 600);
    // "Section 100.99" is the last item written, so a reload that stops short of the end does not
    // pass. The lookup is part of the measured time.
    const double ours = bench::TimeIt(runs, [&] {
        pane.Reload();
        return pane.FindItem("Section 100.99") != nullptr;
    });
    const double mutool = bench::TimeIt(runs, [&] { return bench::RunTool("mutool", {"show", path, "outline"}); });
    std::printf("%-40s %11s %11s %8s\n", "10,000 bookmarks", "VorelPDF", "mutool", "ratio");
    bench::Row("read the outline into the tree", ours, mutool);
    return 0;
}
