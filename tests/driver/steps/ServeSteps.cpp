// serve <cloud|translate|update|cups> [scenario]: starts a loopback server in the driver's process and
// points the program at it (it lives until the driver ends). Scenarios of "cloud" (any time):
//   (none)     a service without accounts;
//   account    with the account ab@cd.ef, password "p;w" (user name "Ann", mobile 13800000000);
//   signed-in  that account, signed in by the running program with its password, as the login
//              dialog does: the program keeps the session its own way.
// "translate" (program running): the three translation services over https with a test
// authority; the program's settings get their hosts and credentials. Each answers
// "<target code>:<text>".
// "update <version>" (any time; right after start for the check a second in): the download host over
// https, describing that version with the installer's true size and digest; the installer is a
// script that would write "installer-ran" into the output folder if anyone ran it.
// "cups <queue>" (right after start, before anything asks for the system's printers): a private CUPS
// scheduler with that queue, the system's default printer, writing each job to <queue>.pdf in the
// output folder.
// wait-queue <queue>: waits until the private scheduler's queue has printed every job.
// expect-request <method> <path> [body-file]: waits for a request to the served
// peers with that method and path (the query left out) that no earlier expect-request took, and
// compares its body byte for byte with the file (beside the script) when one is given.
// wait-account <0|1> [name]: waits until the start-up restore of the account has
// ended and the program is signed out (0) or signed in (1), with that account name when given.
#include "tests/driver/steps/ServeSteps.h"

#include "app/RegProfile.h"
#include "app/VorelPDFApp.h"
#include "online/Endpoints.h"
#include "platform/ProgramModule.h"
#include "tests/driver/DriverStep.h"
#include "tests/servers/TranslateTestServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <set>

namespace drive {
namespace {

struct Served {
    std::set<std::pair<int, size_t>> matched; // (server, request index) taken by an expect-request
};

Served& State()
{
    static Served served;
    return served;
}

// The peers' module, loaded by the first step that serves or looks at them; null (with the reason
// in `why`) when it is missing.
testservers::IServedPeers* Peers(QString* why = nullptr)
{
    static CProgramModule module(testservers::kServedPeersModuleFile, testservers::kServedPeersModuleEntry);
    return module.Open<testservers::IServedPeers>(why,
                                                  QStringLiteral("the served peers' module is of another version"));
}

// One test authority for the https servers of a run.
bool EnsureCertificates(testservers::IServedPeers& peers)
{
    const std::string authority = peers.Authority();
    if (!authority.empty())
        online::SetTestAuthority(QString::fromStdString(authority));
    return !authority.empty();
}

// The requests of each served peer, numbered per server (none before a peer was served).
std::vector<std::pair<int, std::vector<testservers::RecordedRequest>>> RequestsByServer()
{
    testservers::IServedPeers* peers = Peers();
    return peers ? peers->Requests() : std::vector<std::pair<int, std::vector<testservers::RecordedRequest>>>();
}

const testservers::CloudAccount kAccount{"ab@cd.ef", "p;w", "Ann", "ab@cd.ef", "13800000000"};

} // namespace

std::string OnePagePdf(const std::string& text)
{
    const std::string content = "BT /F1 24 Tf 72 720 Td (" + text + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        ">>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::vector<testservers::RecordedRequest> ServedRequests()
{
    std::vector<testservers::RecordedRequest> all;
    for (auto& [server, requests] : RequestsByServer())
        all.insert(all.end(), requests.begin(), requests.end());
    return all;
}

} // namespace drive

namespace {

drive::Result ServeTranslate(drive::Context& ctx)
{
    if (!(ctx.running && ctx.app))
        return drive::Result::Fail("translate needs the running program: start it first");
    QString why;
    testservers::IServedPeers* peers = drive::Peers(&why);
    if (!peers)
        return drive::Result::Fail(why);
    if (!drive::EnsureCertificates(*peers))
        return drive::Result::Fail("the openssl tool made no certificates");
    using T = testservers::TranslateTestServer;
    const QString host = QString::fromStdString(peers->Translate());
    CRegProfile p;
    const char* section = "Online\\Translate";
    p.SetString(section, "GoogleHost", host);
    p.SetString(section, "GoogleKey", QString::fromLatin1(T::kGoogleKey));
    p.SetString(section, "BaiduHost", host);
    p.SetString(section, "BaiduAppId", QString::fromLatin1(T::kBaiduAppId));
    p.SetString(section, "BaiduSecret", QString::fromLatin1(T::kBaiduSecret));
    p.SetString(section, "YoudaoHost", host);
    p.SetString(section, "YoudaoAppKey", QString::fromLatin1(T::kYoudaoAppKey));
    p.SetString(section, "YoudaoSecret", QString::fromLatin1(T::kYoudaoSecret));
    return drive::Result::Ok("translation services on " + host);
}

drive::Result ServeUpdate(drive::Context& ctx, const QString& version)
{
    if (version.isEmpty())
        return drive::Result::Fail("expected the version the host describes");
    QString why;
    testservers::IServedPeers* peers = drive::Peers(&why);
    if (!peers)
        return drive::Result::Fail(why);
    if (!drive::EnsureCertificates(*peers))
        return drive::Result::Fail("the openssl tool made no certificates");
    const QString marker = ctx.Resolve(QStringLiteral("installer-ran"));
    const int port =
        peers->Update(version.toStdString(), "Faster pages|Better printing|Fixes",
                      "#!/bin/sh\necho ran > '" + marker.toStdString() + "'\n" + std::string(70000, '#') + "\n");
    online::SetTestUpdateHost(port);
    return drive::Result::Ok(QStringLiteral("update host on 127.0.0.1:%1").arg(port));
}

drive::Result ServeCups(drive::Context& ctx, const QString& queue)
{
    if (queue.isEmpty())
        return drive::Result::Fail("expected the queue's name");
    QString why;
    testservers::IServedPeers* peers = drive::Peers(&why);
    if (!peers)
        return drive::Result::Fail(why);
    const QString output = QFileInfo(ctx.Resolve(queue + ".pdf")).absoluteFilePath();
    QDir().mkpath(QFileInfo(output).absolutePath());
    const bool started = peers->CupsServed();
    if (!peers->CupsQueue(queue, output, &why))
        return drive::Result::Fail(peers->CupsServed() || started ? why : "no CUPS scheduler: " + why);
    return drive::Result::Ok(QStringLiteral("queue %1 writes %2").arg(queue, output));
}

} // namespace

VOREL_DRIVER_STEP(
    "wait-queue", "wait-queue <queue>",
    [](drive::Context& ctx, const QStringList& args) {
        if (args.size() != 1)
            return drive::Result::Fail("expected the queue's name");
        testservers::IServedPeers* peers = drive::Peers();
        if (!peers || !peers->CupsServed())
            return drive::Result::Fail("no queue was served: serve cups <queue> first");
        if (peers->CupsQueueEmpty(args[0]))
            return drive::Result::Ok();
        return drive::WaitFor(ctx, "the queue still holds a job");
    },
    false);

VOREL_DRIVER_STEP(
    "serve", "serve <cloud|translate|update|cups> [account|signed-in|version|queue] [cloud files]",
    [](drive::Context& ctx, const QStringList& args) {
        if (args.isEmpty() || args.size() > 3)
            return drive::Result::Fail("expected a kind and optionally a scenario");
        if (args[0] == QLatin1String("cups"))
            return args.size() == 2 ? ServeCups(ctx, args[1]) : drive::Result::Fail("expected the queue's name");
        if (args[0] == QLatin1String("translate"))
            return args.size() == 1 ? ServeTranslate(ctx) : drive::Result::Fail("translate takes no scenario");
        if (args[0] == QLatin1String("update"))
            return args.size() == 2 ? ServeUpdate(ctx, args.value(1))
                                    : drive::Result::Fail("expected the version the host describes");
        unsigned files = 0;
        if (args[0] != QLatin1String("cloud") || (args.size() == 3 && !drive::ParseUInt(args[2], &files)))
            return drive::Result::Fail(
                "expected cloud, translate or update; cloud takes a scenario and a number of cloud files");
        const QString scenario = args.value(1);
        if (!scenario.isEmpty() && scenario != QLatin1String("account") && scenario != QLatin1String("signed-in"))
            return drive::Result::Fail("unknown scenario " + scenario);
        if (scenario == QLatin1String("signed-in") && !(ctx.running && ctx.app))
            return drive::Result::Fail("signed-in needs the running program: start it first");
        QString why;
        testservers::IServedPeers* peers = drive::Peers(&why);
        if (!peers)
            return drive::Result::Fail(why);
        const int port = peers->Cloud();
        online::SetTestEndpoints(port, false, QString());
        if (!scenario.isEmpty())
            peers->AddCloudAccount(drive::kAccount);
        if (scenario == QLatin1String("signed-in")) {
            IAccountService* account = ctx.app->GetAccountService();
            if (!account)
                return drive::Result::Fail("the program has no account service");
            if (account->LoginWithPassword(QString::fromStdString(drive::kAccount.account),
                                           QString::fromStdString(drive::kAccount.password)) != 1)
                return drive::Result::Fail(
                    QStringLiteral("the password login failed (error %1)").arg(account->GetLastErrorCode()));
        }
        // The account's cloud files: small one-page PDFs "Cloud file 1.pdf", ...
        for (unsigned i = 1; i <= files; ++i) {
            const std::string bytes = drive::OnePagePdf("Cloud file " + std::to_string(i));
            const QByteArray md5 =
                QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex();
            peers->AddCloudFile(drive::kAccount.account, "Cloud file " + std::to_string(i) + ".pdf", bytes,
                                md5.toStdString());
        }
        return drive::Result::Ok(QStringLiteral("cloud on 127.0.0.1:%1").arg(port));
    },
    false);

VOREL_DRIVER_STEP(
    "expect-request", "expect-request <method> <path> [body-file]",
    [](drive::Context& ctx, const QStringList& args) {
        if (args.size() < 2 || args.size() > 3)
            return drive::Result::Fail("expected a method, a path and optionally a body file");
        QByteArray expectedBody;
        if (args.size() == 3) {
            QFile f(QDir(ctx.scriptDir).filePath(args[2]));
            if (!f.open(QIODevice::ReadOnly))
                return drive::Result::Fail("cannot read " + f.fileName());
            expectedBody = f.readAll();
        }
        drive::Served& s = drive::State();
        QString sameRoute;
        size_t total = 0;
        for (const auto& [server, requests] : drive::RequestsByServer()) {
            total += requests.size();
            for (size_t i = 0; i < requests.size(); ++i) {
                const auto& r = requests[i];
                if (s.matched.count({server, i}) || QString::fromStdString(r.method) != args[0] ||
                    QString::fromStdString(r.path) != args[1])
                    continue;
                if (args.size() == 3 && QByteArray::fromStdString(r.body) != expectedBody) {
                    sameRoute = QString::fromStdString(r.body);
                    continue;
                }
                s.matched.insert({server, i});
                return drive::Result::Ok(QStringLiteral("request %1 of %2").arg(i + 1).arg(requests.size()));
            }
        }
        if (!ctx.Hung())
            return drive::Result::Again();
        if (!sameRoute.isEmpty())
            return drive::Result::Fail("the body differs: " + sameRoute.left(300));
        return drive::Result::Fail(QStringLiteral("no such request among %1").arg(total));
    },
    false);

VOREL_DRIVER_STEP("wait-account", "wait-account <0|1> [name]", [](drive::Context& ctx, const QStringList& args) {
    if (args.isEmpty() || args.size() > 2 || (args[0] != QLatin1String("0") && args[0] != QLatin1String("1")))
        return drive::Result::Fail("expected 0 or 1 and optionally a name");
    QString name;
    const int signedIn = ctx.app->GetAccountInfo(&name);
    const bool want = args[0] == QLatin1String("1");
    if (ctx.app->IsAccountChecked() && (signedIn != 0) == want && (args.size() < 2 || name == args[1]))
        return drive::Result::Ok(name);
    if (!ctx.Hung())
        return drive::Result::Again();
    return drive::Result::Fail(QStringLiteral("signed in %1 as \"%2\"%3")
                                   .arg(signedIn)
                                   .arg(name, ctx.app->IsAccountChecked() ? "" : ", restore still running"));
});
