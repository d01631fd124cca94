// Page-design speed beside the reference tool in the same run: a "Page <<1 of n>>" footer stamped
// on 1,000 pages and saved, against qpdf overlaying a one-page footer on every page; the file
// growth of both; and the preview's restamp after a keystroke (scratch copy, stamp, render).
//
//   bench_PageDesignBench [source.pdf]

#include "BenchSupport.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPageDesigner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::Median;
using bench::RunTool;

// Stamps the footer (kind 2), a "DRAFT" watermark (kind 1), Bates numbers at the bottom right
// (kind 3) or a picture background (kind 0, `picture`) on every page and saves; seconds, or -1.
double StampAndSave(const QString& in, const QString& out, int kind = kDesignHeaderFooter,
                    const QString& picture = QString())
{
    QElapsedTimer timer;
    timer.start();
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    bool ok = doc->Load(in, 0) == kPdfLoadOk;
    IPdfEnginePageDesigner* designer = ok ? doc->GetPageDesigner() : nullptr;
    if (designer) {
        designer->SetFont(kind, "DejaVu Sans", kind == kDesignWatermark ? 72 : 10, 0, 0);
        if (kind == kDesignWatermark) {
            designer->SetSource(kind, kDesignSourceText, "DRAFT", QString(), QByteArray(), 0);
            designer->SetAppearance(kind, 1, 45, 0.3f);
        } else if (kind == kDesignBates) {
            designer->SetBatesNumber(6, 17, "INV-", "");
            designer->SetFooterTexts(kind, "", "", "<<Bates Number#6#17#INV->>");
        } else if (kind == kDesignBackground) {
            designer->SetSource(kind, kDesignSourceImage, QString(), picture, QByteArray(), 0);
            designer->SetAppearance(kind, 1, 0, 0.5f);
        } else {
            designer->SetFooterTexts(kind, "", "Page <<1 of n>> ", "");
        }
        for (int i = 0; ok && i < doc->GetPageCount(); ++i) {
            IPdfEnginePage* page = doc->GetPage(i);
            ok = designer->ApplyToPage(page, i, kind) == 1;
            page->Release();
        }
    }
    IPdfEngineCreator* creator = PDSDK_NewCreator();
    ok = ok && creator->Begin(doc, 12) && creator->SaveAs(out, nullptr, nullptr);
    creator->Release();
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    return ok ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString source = args.size() > 1 ? args[1] : QStringLiteral("/usr/share/doc/libtasn1-doc/libtasn1.pdf");
    if (!QFileInfo::exists(source)) {
        std::fprintf(stderr, "no source PDF: %s (pass one as the first argument)\n", qPrintable(source));
        return 2;
    }
    QTemporaryDir dir;
    const QString big = dir.filePath("thousand.pdf");
    // 1,000 pages: the source's pages repeated (qpdf takes the first 1,000 of the list).
    QStringList pages{"--empty", "--pages"};
    for (int i = 0; i < 1000; ++i)
        pages << source << QString::number(i % 10 + 1);
    pages << "--" << big;
    // The reference's footer: one page with the text, overlaid on every page.
    const QString footerPage = dir.filePath("footer.txt"), footer = dir.filePath("footer.pdf");
    {
        QFile f(footerPage);
        f.open(QIODevice::WriteOnly);
        f.write("%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 10 Tf 280 30 Td (Page 1 of 1000) Tj ET\n");
    }
    if (!RunTool("qpdf", pages) || !RunTool("mutool", {"create", "-o", footer, footerPage}))
        return 2;

    PDF_LoadSDK();
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    const qint64 inSize = QFileInfo(big).size();
    const QString ours = dir.filePath("ours.pdf"), theirs = dir.filePath("theirs.pdf");
    std::vector<double> stamp, overlay;
    for (int run = 0; run < 3; ++run) {
        stamp.push_back(StampAndSave(big, ours));
        QElapsedTimer timer;
        timer.start();
        if (!RunTool("qpdf", {big, "--overlay", footer, "--repeat=1", "--", theirs}))
            return 2;
        overlay.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    const double a = Median(stamp), b = Median(overlay);
    const QString ourWatermark = dir.filePath("ours-wm.pdf");
    std::vector<double> watermark;
    for (int run = 0; run < 3; ++run)
        watermark.push_back(StampAndSave(big, ourWatermark, kDesignWatermark));
    const double wm = Median(watermark);
    std::printf("source %s, 1000 pages, %lld bytes\n\n", qPrintable(source), (long long)inSize);
    std::printf("%-44s %9s %9s %7s\n", "work", "engine", "qpdf", "ratio");
    std::printf("%-44s %8.3fs %8.3fs %7.2f\n", "footer on 1,000 pages + save", a, b, b > 0 ? a / b : 0.0);
    std::printf("%-44s %8lld B %8lld B\n", "file growth", (long long)(QFileInfo(ours).size() - inSize),
                (long long)(QFileInfo(theirs).size() - inSize));
    std::printf("%-44s %8.3fs %8.3fs %7.2f\n", "DRAFT watermark on 1,000 pages + save", wm, b, b > 0 ? wm / b : 0.0);
    std::printf("%-44s %8lld B\n", "watermark file growth", (long long)(QFileInfo(ourWatermark).size() - inSize));

    // Bates numbers (their own number on each page) and a 3000 x 2000 JPEG background, which the
    // file must hold once.
    const QString ourBates = dir.filePath("ours-bates.pdf"), ourBackground = dir.filePath("ours-bg.pdf");
    const QString jpeg = dir.filePath("photo.jpg");
    {
        QImage photo(3000, 2000, QImage::Format_RGB888);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 3000, y * 255 / 2000, (x ^ y) & 255));
        if (!photo.save(jpeg, "JPEG", 85))
            return 2;
    }
    std::vector<double> bates, background;
    for (int run = 0; run < 3; ++run) {
        bates.push_back(StampAndSave(big, ourBates, kDesignBates));
        background.push_back(StampAndSave(big, ourBackground, kDesignBackground, jpeg));
    }
    const double bt = Median(bates), bg = Median(background);
    std::printf("%-44s %8.3fs %8.3fs %7.2f\n", "Bates numbers on 1,000 pages + save", bt, b, b > 0 ? bt / b : 0.0);
    std::printf("%-44s %8.3fs\n", "3000 x 2000 JPEG background, 1,000 pages", bg);
    std::printf("%-44s %8lld B (the JPEG is %lld B)\n", "background file growth",
                (long long)(QFileInfo(ourBackground).size() - inSize), (long long)QFileInfo(jpeg).size());

    // The preview's restamp: each keystroke changes the text, then the page is stamped on a
    // scratch copy and drawn at dialog size.
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    doc->SetStaysOpen(); // a tab's document is previewed
    doc->Load(big, 0);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    designer->SetFont(kDesignHeaderFooter, "DejaVu Sans", 10, 0, 0);
    std::vector<double> restamp;
    QString text = "Page <<1 of n>> ";
    for (int i = 0; i < 30; ++i) {
        text += QChar('a' + i % 26);
        QElapsedTimer timer;
        timer.start();
        designer->SetFooterTexts(kDesignHeaderFooter, "", text, "");
        const QImage picture = designer->RenderPreview(i % 10, kDesignHeaderFooter, 1, 276, 321);
        restamp.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (picture.isNull())
            return 2;
    }
    std::printf("%-44s %8.1f ms (median of 30; target under 50 ms)\n", "preview restamp after a keystroke",
                Median(restamp));
    std::printf("\nratio = engine / qpdf (below 1 is faster); qpdf times include starting the process.\n");
    doc->Close(0);
    PDSDK_ReleaseDocument(doc);
    PDF_UnLoadSDK();
    return 0;
}
