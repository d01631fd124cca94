// File records in a large section: 10,000 recent files, then one file added (every record moves
// down one number) and the first removed (every record moves up one). Each operation is one batch
// of the settings store, so the file is replaced once per operation; beside it the same number of
// values written one by one without a batch, for the figure a batch saves.
//
//   bench_FileRecordBench [records]

#include "BenchSupport.h"
#include "app/RegProfile.h"
#include "home/FileRecordStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VorelPDF");
    const int records = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const QString profile = "Bench-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString file;
    {
        CRegProfile p("VorelPDFBench", profile);
        CRegProfileBatch batch(p);
        for (int i = 1; i <= records; ++i)
            p.SetString(QString("RecentFiles\\%1").arg(i), "File", QString("/files/doc%1.pdf").arg(i));
        file = p.GetStoreLocation();
    }
    CFileRecordStore store("VorelPDFBench", profile);
    const double add = bench::TimeIt(1, [&] {
        store.AddRecentFile("/files/new.pdf", 0);
        return store.GetRecentFileCount() == records + 1;
    });
    const double remove = bench::TimeIt(1, [&] {
        store.RemoveRecentFileAt(0);
        return store.GetRecentFileCount() == records;
    });
    // The cost of a write that replaces the file each time, measured on a few hundred values.
    const int unbatched = 200;
    const double oneByOne = bench::TimeIt(1, [&] {
        CRegProfile p("VorelPDFBench", profile);
        for (int i = 1; i <= unbatched; ++i)
            p.SetString(QString("RecentFiles\\%1").arg(i), "Stick", QString::number(i));
        return true;
    });
    std::printf("records %d\n", records);
    std::printf("add one (renumber all) %.3f s\n", add);
    std::printf("remove first (renumber all) %.3f s\n", remove);
    std::printf("unbatched: %.2f ms per value written -> %.0f s for one renumber\n", oneByOne * 1000 / unbatched,
                oneByOne / unbatched * records * 2);
    QFile::remove(file);
    return add < 0 || remove < 0 ? 1 : 0;
}
