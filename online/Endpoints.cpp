#include "online/Endpoints.h"

#include <mutex>

namespace online {
namespace {

struct TestEndpoints {
    std::mutex lock;
    int port = 0;
    bool https = false;
    QString caFile;
    QString authority;
    int updatePort = 0;
};

TestEndpoints& Hook()
{
    static TestEndpoints hook;
    return hook;
}

} // namespace

QString CloudApiBase()
{
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    if (hook.port > 0)
        return QStringLiteral("%1://127.0.0.1:%2/vorel-api")
            .arg(hook.https ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(hook.port);
    return QStringLiteral("https://cloud.vorelpdf.com/vorel-api");
}

void SetTestEndpoints(int port, bool https, const QString& caFile)
{
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    hook.port = port;
    hook.https = https;
    // Port 0 drops the CA file along with the port; the authority set by SetTestAuthority is kept.
    hook.caFile = port > 0 ? caFile : QString();
}

void SetTestAuthority(const QString& caFile)
{
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    hook.authority = caFile;
}

QString UpdateManifestUrl()
{
    static const char kPath[] = "/files/kestrionex/kestrionexsetup.ini";
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    if (hook.updatePort > 0)
        return QStringLiteral("https://127.0.0.1:%1").arg(hook.updatePort) + QLatin1String(kPath);
    return QStringLiteral("https://download.vorelpdf.com") + QLatin1String(kPath);
}

void SetTestUpdateHost(int port)
{
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    hook.updatePort = port;
}

bool LoopbackHttpAllowed()
{
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    return hook.port > 0;
}

QString TestCaFile()
{
    TestEndpoints& hook = Hook();
    std::lock_guard guard(hook.lock);
    // The cloud hook's CA file wins; the separate authority counts only while that one is empty.
    return hook.caFile.isEmpty() ? hook.authority : hook.caFile;
}

} // namespace online
