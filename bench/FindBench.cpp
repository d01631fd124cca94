// Find-pane benchmark (built, not run by CI): "Next" in the find pane of a real page view, from
// page 1 of a 1,000-page file made here whose word appears only on the last page, beside
// `mutool draw -F txt` piped into grep in the same run. Prints both times and the ratio.
//
//   bench_FindBench [word]   (default: "zanzibar")

#include "docview/FindPane.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/MuTextAnnotMakers.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPages = 1000;

// One content file per page, 30 lines of filler; the needle on the last page only.
bool MakeDocument(const QString& dir, const QString& needle, QString* pdf)
{
    QStringList inputs;
    for (int p = 0; p < kPages; ++p) {
        QString content = "%%MediaBox 0 0 612 792\n%%Font F1 Helvetica\nBT /F1 10 Tf 12 TL 40 760 Td\n";
        for (int line = 0; line < 30; ++line)
            content += QString("(Line %1 of page %2: plain words without the one we look for) Tj T*\n")
                           .arg(line + 1)
                           .arg(p + 1);
        if (p == kPages - 1)
            content += "(at last the " + needle + " shows up) Tj T*\n";
        content += "ET\n";
        const QString path = QString("%1/p%2.txt").arg(dir).arg(p, 4, 10, QChar('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(content.toLatin1());
        inputs << path;
    }
    *pdf = dir + "/find1000.pdf";
    QProcess mutool;
    mutool.start("mutool", QStringList{"create", "-o", *pdf} + inputs);
    return mutool.waitForFinished(600000) && mutool.exitCode() == 0;
}

// The page (1-based) of the first line holding the needle, as mutool's text output and grep see it.
long long FindWithMutool(const QString& pdf, const QString& needle)
{
    QProcess shell;
    shell.start("sh", {"-c", QString("mutool draw -q -F txt -o - '%1' | grep -c '%2'").arg(pdf, needle)});
    if (!shell.waitForFinished(600000))
        return -1;
    return shell.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    CWinApp app(QStringLiteral("VorelPDFBench"));
    const QString needle = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("zanzibar");
    QTemporaryDir dir;
    QString pdf;
    if (!MakeDocument(dir.path(), needle, &pdf)) {
        std::fprintf(stderr, "could not make the test document (is mutool installed?)\n");
        return 1;
    }
    if (!PDF_LoadSDK())
        return 1;
    MuInstallTextAndAnnotMakers();

    int foundOnPage = -1;
    qint64 oursMs = 0;
    {
        CVorelPDFDoc doc;
        if (!doc.OnOpenDocument(pdf))
            return 1;
        CVorelPDFView host(&doc);
        host.resize(1000, 800);
        host.show();
        host.OnInitialUpdate();
        CBrxEdt_PDFView* view = host.GetPDFView();
        CFindTextDlg* pane = CPageViewInput::Of(view)->ShowFindPane();
        pane->SetSearchText(needle);

        QElapsedTimer clock;
        clock.start();
        const bool found = pane->FindNext();
        oursMs = clock.elapsed();
        foundOnPage = found ? pane->GetSearchPage() + 1 : -1;
    }

    QElapsedTimer clock;
    clock.start();
    const long long lines = FindWithMutool(pdf, needle);
    const qint64 theirsMs = clock.elapsed();

    std::printf("pages %d, \"%s\" on page %d only\n", kPages, qPrintable(needle), kPages);
    std::printf("find pane Next from page 1 : %6lld ms, found on page %d\n", (long long)oursMs, foundOnPage);
    std::printf("mutool draw -F txt | grep  : %6lld ms, %lld matching line(s)\n", (long long)theirsMs, lines);
    std::printf("ratio find pane / mutool   : %.2f\n", theirsMs > 0 ? double(oursMs) / double(theirsMs) : 0.0);
    PDF_UnLoadSDK();
    return foundOnPage == kPages && lines == 1 ? 0 : 2;
}
