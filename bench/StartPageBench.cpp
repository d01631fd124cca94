// The start page: time to its first paint with 200 recent files, beside the bare main window
// (no start page) in the same run; the cloud list of 1,000 files fetched from the loopback
// server on a worker; the longest stall of the user-interface thread meanwhile.
//
//   bench_StartPage [recent files] [cloud files]

#include "BenchSupport.h"
#include "frame/MainFrame.h"
#include "home/FileRecordStore.h"
#include "home/HomePageWnd.h"
#include "online/CloudFileArray.h"
#include "online/CloudJson.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "tests/servers/CloudTestServer.h"
#include "ui/SkinImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Time from show to the end of the first paint of a main window, with or without a start page.
double FirstPaint(bool withStartPage)
{
    CMainFrame frame;
    if (withStartPage) {
        CMainFrameLinks links;
        links.createStartPage = [](CWnd* parent) -> CWnd* { return new CHomePageWnd(parent); };
        frame.SetLinks(links);
    }
    QElapsedTimer timer;
    timer.start();
    frame.LoadFrame();
    frame.resize(1600, 1000);
    frame.show();
    frame.grab();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int recent = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int cloudFiles = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    CSkinImageManager::Instance()->SetSkinFolder(QCoreApplication::applicationDirPath() + "/Skins/");

    CFileRecordStore store;
    for (int i = 0; i < recent; ++i) {
        const QString path = home.filePath(QString("recent%1.pdf").arg(i, 3, 10, QChar('0')));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("%PDF-1.4\n%%EOF\n");
        store.AddRecentFile(path, 0);
    }

    // Warm the font system and the skin pictures once; then alternate bare and start page runs.
    FirstPaint(true);
    std::vector<double> bare, page;
    bench::StallProbe stalls;
    for (int run = 0; run < 5; ++run) {
        bare.push_back(FirstPaint(false));
        page.push_back(FirstPaint(true));
    }
    std::printf("first paint, %d recent files: start page %.3f s, bare main window %.3f s (%.2fx)\n", recent,
                bench::Median(page), bench::Median(bare), bench::Median(page) / bench::Median(bare));

    testservers::CloudTestServer server;
    server.AddAccount({"ab@cd.ef", "p;w", "Ann", "ab@cd.ef", ""});
    for (int i = 0; i < cloudFiles; ++i)
        server.AddCloudFile("ab@cd.ef", "file" + std::to_string(i) + ".pdf", "%PDF-1.4\n");
    online::SetTestEndpoints(server.Port(), false, {});
    std::string token;
    online::CCloudFileArray array;
    std::atomic<bool> done{false};
    int fetched = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] {
        // A token from the server's own login.
        std::string reply;
        online::HttpPostJson(
            online::CloudUrl("/api/login"), QString(),
            "{\"account\":\"ab@cd.ef\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"p;w\",\"loginType\":\"PWD\"}", reply);
        online::CloudReply login;
        if (online::ParseCloudReply(reply, login))
            online::ReadJsonString(login.data, "token", token);
        fetched = array.FetchCloudFileList(token);
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    std::printf("cloud list of %d files fetched in %.3f s (%d read)\n", cloudFiles, double(timer.nsecsElapsed()) / 1e9,
                fetched);
    std::printf("%s\n", qPrintable(stalls.Summary()));
    return fetched == cloudFiles ? 0 : 1;
}
