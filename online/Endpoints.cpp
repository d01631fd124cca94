#include "online/Endpoints.h"

#include <mutex>

namespace online {
namespace {

struct TestEndpoints {
    std::mutex lock;
    int port = 0;
    bool https = false;
    QString caFile;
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
    hook.caFile = port > 0 ? caFile : QString();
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
    return hook.caFile;
}

} // namespace online
