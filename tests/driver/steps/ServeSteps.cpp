// serve <cloud> [scenario]: starts a loopback server in the driver's process and points the
// program at it (any time; it lives until the driver ends). Scenarios of "cloud":
//   (none)     a service without accounts;
//   account    with the account ab@cd.ef, password "p;w" (user name "Ann", mobile 13800000000);
//   signed-in  that account, signed in by the running program with its password, as the login
//              dialog does: the program keeps the session its own way.
// expect-request <method> <path> [body-file]: waits up to 10 s for a request to the served
// peers with that method and path (the query left out) that no earlier expect-request took, and
// compares its body byte for byte with the file (beside the script) when one is given.
// wait-account <0|1> [name]: waits up to 10 s until the start-up restore of the account has
// ended and the program is signed out (0) or signed in (1), with that account name when given.
#include "tests/driver/steps/ServeSteps.h"

#include "app/VorelPDFApp.h"
#include "online/Endpoints.h"
#include "tests/driver/DriverStep.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace drive {
namespace {

// True while a waiting step may try again: ten seconds from its first run. Outside the event
// loop (after "quit") the tries are paced, since nothing else runs between them.
bool KeepWaiting(const Context& ctx)
{
    static QElapsedTimer clock;
    if (ctx.turn == 0)
        clock.start();
    if (clock.elapsed() > 10000)
        return false;
    if (!ctx.running)
        QThread::msleep(10);
    return true;
}

struct Served {
    std::unique_ptr<testservers::CloudTestServer> cloud;
    size_t taken = 0;          // requests before this index were looked at by expect-request
    std::vector<bool> matched; // per request: taken by an expect-request
};

Served& State()
{
    static Served served;
    return served;
}

const testservers::CloudAccount kAccount{"ab@cd.ef", "p;w", "Ann", "ab@cd.ef", "13800000000"};

} // namespace

testservers::CloudTestServer* ServedCloud() { return State().cloud.get(); }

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
    return State().cloud ? State().cloud->Http().Requests() : std::vector<testservers::RecordedRequest>();
}

} // namespace drive

VOREL_DRIVER_STEP(
    "serve", "serve <cloud> [account|signed-in] [cloud files]",
    [](drive::Context& ctx, const QStringList& args) {
        unsigned files = 0;
        if (args.isEmpty() || args.size() > 3 || args[0] != QLatin1String("cloud") ||
            (args.size() == 3 && !drive::ParseUInt(args[2], &files)))
            return drive::Result::Fail("expected \"cloud\", optionally a scenario and a number of cloud files");
        const QString scenario = args.value(1);
        if (!scenario.isEmpty() && scenario != QLatin1String("account") && scenario != QLatin1String("signed-in"))
            return drive::Result::Fail("unknown scenario " + scenario);
        if (scenario == QLatin1String("signed-in") && !(ctx.running && ctx.app))
            return drive::Result::Fail("signed-in needs the running program: start it first");
        drive::Served& s = drive::State();
        if (!s.cloud) {
            s.cloud = std::make_unique<testservers::CloudTestServer>();
            online::SetTestEndpoints(s.cloud->Port(), false, QString());
        }
        if (!scenario.isEmpty())
            s.cloud->AddAccount(drive::kAccount);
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
            s.cloud->AddCloudFile(drive::kAccount.account, "Cloud file " + std::to_string(i) + ".pdf", bytes,
                                  md5.toStdString());
        }
        return drive::Result::Ok(QStringLiteral("cloud on 127.0.0.1:%1").arg(s.cloud->Port()));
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
        const auto requests = drive::ServedRequests();
        s.matched.resize(requests.size(), false);
        QString sameRoute;
        for (size_t i = 0; i < requests.size(); ++i) {
            const auto& r = requests[i];
            if (s.matched[i] || QString::fromStdString(r.method) != args[0] ||
                QString::fromStdString(r.path) != args[1])
                continue;
            if (args.size() == 3 && QByteArray::fromStdString(r.body) != expectedBody) {
                sameRoute = QString::fromStdString(r.body);
                continue;
            }
            s.matched[i] = true;
            return drive::Result::Ok(QStringLiteral("request %1 of %2").arg(i + 1).arg(requests.size()));
        }
        if (drive::KeepWaiting(ctx))
            return drive::Result::Again();
        if (!sameRoute.isEmpty())
            return drive::Result::Fail("the body differs: " + sameRoute.left(300));
        return drive::Result::Fail(QStringLiteral("no such request among %1").arg(requests.size()));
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
    if (drive::KeepWaiting(ctx))
        return drive::Result::Again();
    return drive::Result::Fail(QStringLiteral("signed in %1 as \"%2\"%3")
                                   .arg(signedIn)
                                   .arg(name, ctx.app->IsAccountChecked() ? "" : ", restore still running"));
});
