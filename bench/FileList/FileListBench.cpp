// The grid of 100 recent files: time to the first paint and until every thumbnail is in, beside
// `mutool draw -w 140 -h 187` of page 1 of the same files in the same run (target: all thumbnails
// within 1.5x of mutool), and the longest stall of the user-interface thread meanwhile (the
// thumbnails are made on workers).
//
//   bench_FileList [files]

#include "bench/BenchSupport.h"
#include "bench/inputs/BenchFiles.h"
#include "engine/PdfEngine.h"
#include "home/FileListView.h"
#include "ui/SkinImage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    PDF_LoadSDK();
    CSkinImageManager::Instance()->SetSkinFolder(QCoreApplication::applicationDirPath() + "/Skins/");
    QTemporaryDir dir;
    // Distinct files of a few text pages each.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QString("recent%1.pdf").arg(i, 3, 10, QChar('0')));
        if (!bench::MakeTextPdf(path, 1 + i % 3))
            return 1;
        files << path;
    }

    // The reference: page 1 of every file at the tile's size.
    const double mutool = bench::TimeIt(1, [&] {
        for (const QString& f : files)
            if (!bench::RunTool("mutool",
                                {"draw", "-q", "-w", "140", "-h", "187", "-o", dir.filePath("ref.png"), f, "1"}))
                return false;
        return true;
    });

    // The program has drawn text before its lists open: the font system's start-up (about 0.2 s
    // in a fresh process) is not the list's.
    {
        CFileListView warm;
        warm.resize(400, 200);
        warm.AddFile(files.front());
        warm.grab();
    }
    CFileListView view;
    view.resize(1200, 800);
    if (qEnvironmentVariableIsEmpty("BENCH_ROWS"))
        view.SetViewMode(CFileItemGroup::kGrid);
    view.show();
    QApplication::processEvents();
    bench::StallProbe stalls;
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer addTimer;
    addTimer.start();
    for (const QString& f : files)
        view.AddFile(f);
    const double adding = double(addTimer.nsecsElapsed()) / 1e9;
    QElapsedTimer paintTimer;
    paintTimer.start();
    view.repaint();
    const double paint = double(paintTimer.nsecsElapsed()) / 1e9;
    paintTimer.restart();
    view.repaint();
    std::printf("adding the entries %.3f s, first paint %.3f s, a later paint %.3f s\n", adding, paint,
                double(paintTimer.nsecsElapsed()) / 1e9);
    const double firstPaint = double(timer.nsecsElapsed()) / 1e9;
    while (!view.ThumbnailsComplete() && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double allThumbnails = double(timer.nsecsElapsed()) / 1e9;
    int made = 0;
    for (int i = 0; i < view.GetItemCount(); ++i)
        made += static_cast<CFileItemEx*>(view.GetItem(i))->HasThumbnail() ? 1 : 0;

    std::printf("files %d, thumbnails made %d\n", count, made);
    std::printf("first paint of the grid %.3f s\n", firstPaint);
    std::printf("every thumbnail in %.3f s, mutool draw of the same pages %.3f s (%.2fx)\n", allThumbnails, mutool,
                mutool > 0 ? allThumbnails / mutool : 0.0);
    std::printf("%s\n", qPrintable(stalls.Summary()));
    return made == count ? 0 : 1;
}
