#pragma once
// What the account window tests share: the cloud test server with the account ab@cd.ef
// (password "p;w"), the program pointed at it, a session with a sealed store in a temporary
// folder, and a wait that keeps the event loop turning.
#include "online/AccountSession.h"
#include "online/Endpoints.h"
#include "online/SealedFile.h"
#include "tests/common/TestSupport.h"
#include "tests/servers/CloudTestServer.h"
#include "ui/controls/ControlClasses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using vtest::WaitUntil;

// A test file's whole contents, written or read back ("<missing>" when it cannot be read).
inline void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class CloudAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        online::SetTestEndpoints(cloud.Port(), false, {});
        cloud.AddAccount({"ab@cd.ef", "p;w", "Ann", "ab@cd.ef", ""});
    }
    void TearDown() override { online::SetTestEndpoints(0, false, {}); }
    // Requests the service received to /vorel-api/api/<path>.
    std::vector<testservers::RecordedRequest> Requests(const std::string& path) const
    {
        std::vector<testservers::RecordedRequest> out;
        for (const auto& r : cloud.Http().Requests())
            if (r.path == "/vorel-api/api/" + path)
                out.push_back(r);
        return out;
    }
    size_t Count(const std::string& path) const { return Requests(path).size(); }

    mutable testservers::CloudTestServer cloud;
    QTemporaryDir dir;
    online::CAccountSession session{
        std::make_unique<online::CSealedFileSessionStore>(dir.filePath("license"), online::NewSessionKey())};
};
