// Transfer speed of the HTTP client beside the curl tool on the same loopback URL, same run:
// a 200 MB download into a file and a 200 MB multipart upload. Prints seconds and the ratio
// ours / reference.
//
//   bench_OnlineBench [megabytes]

#include "BenchSupport.h"
#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "tests/servers/TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 200;
    // The whole payload stays in memory, and both directions move these same bytes: 200 gives
    // 209,715,200.
    const std::string payload(size_t(megabytes) * 1024 * 1024, 'v');

    testservers::TestHttpServer server;
    online::SetTestEndpoints(server.Port(), false, {});
    server.Script("GET", "/big.bin", {200, "application/octet-stream", payload});
    server.Script("POST", "/upload", {200, "application/json", "{}"});
    const QString getUrl = QString::fromStdString(server.Url("/big.bin"));
    const QString postUrl = QString::fromStdString(server.Url("/upload"));

    QTemporaryDir dir;
    const QString source = dir.filePath("source.pdf");
    {
        // The inner scope closes the file before any upload reads it, so buffered bytes are on
        // disk by then.
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(payload.data(), qint64(payload.size())) != qint64(payload.size()))
            return 1;
    }
    const QString target = dir.filePath("target.pdf");

    std::printf("%-40s %11s %11s %8s\n", "transfer", "ours", "curl", "ratio");
    // Only a return of 1 counts as success. Both clients write to the same target path, so each
    // run replaces the file left by the one before.
    const double oursGet = bench::TimeIt(3, [&] { return online::HttpDownloadFile(getUrl, target, {}, nullptr) == 1; });
    const double curlGet = bench::TimeIt(3, [&] { return bench::RunTool("curl", {"-sSf", "-o", target, getUrl}); });
    bench::Row("download", oursGet, curlGet);

    // Shared by the three upload runs and not looked at; the return value alone decides success.
    std::string reply;
    const double oursPost =
        bench::TimeIt(3, [&] { return online::HttpUploadMultipart(postUrl, source, {}, {}, reply, nullptr) == 1; });
    const double curlPost = bench::TimeIt(3, [&] {
        // With -f curl exits with an error on an HTTP status of 400 or above, so a refused upload
        // is not taken for a finished one.
        return bench::RunTool("curl", {"-sSf", "-o", "/dev/null", "-F", "file=@" + source, postUrl});
    });
    bench::Row("multipart upload", oursPost, curlPost);
    return 0;
}
