// The driver's served peers (tests/servers/ServedPeers.h) over the loopback servers.
#include "tests/servers/ServedPeers.h"

#include "platform/ProgramModule.h"
#include "tests/servers/CupsTestScheduler.h"
#include "tests/servers/TranslateTestServer.h"
#include "tests/servers/UpdateTestServer.h"

#include <QTemporaryDir>

#include <memory>

namespace testservers {
namespace {

// Each server is made by the first call that needs it and then kept, so later calls reach the same
// port and the same recorded requests.
class CServedPeers final : public IServedPeers {
public:
    std::string Authority() override
    {
        // The folder marks that the attempt was made: if openssl fails, m_tls stays empty and
        // later calls return the empty name without trying again.
        if (!m_certDir) {
            m_certDir = std::make_unique<QTemporaryDir>();
            m_tls = MakeTestCertificates(m_certDir->path().toStdString(), "127.0.0.1");
        }
        return m_tls.caFile;
    }

    int Cloud() override
    {
        if (!m_cloud)
            m_cloud = std::make_unique<CloudTestServer>();
        return m_cloud->Port();
    }

    void AddCloudAccount(const CloudAccount& account) override
    {
        // Called for its side effect: afterwards m_cloud is not null.
        Cloud();
        m_cloud->AddAccount(account);
    }

    void AddCloudFile(const std::string& account, const std::string& name, const std::string& bytes,
                      const std::string& md5) override
    {
        Cloud();
        m_cloud->AddCloudFile(account, name, bytes, md5);
    }

    std::string Translate() override
    {
        // The server is built once with m_tls as it is now, so Authority has to be called first.
        if (!m_translate)
            m_translate = std::make_unique<TranslateTestServer>(m_tls);
        return m_translate->Host();
    }

    int Update(const std::string& version, const std::string& notes, const std::string& installer) override
    {
        if (!m_update)
            m_update = std::make_unique<UpdateTestServer>(m_tls);
        // Done on every call, so a later one hands a new release to the running server while the
        // port stays the same.
        m_update->SetInstaller(installer);
        m_update->SetRelease(version, notes, "");
        return m_update->Port();
    }

    bool CupsQueue(const QString& queue, const QString& output, QString* why) override
    {
        if (!m_cups) {
            m_cups = std::make_unique<CupsTestScheduler>();
            // A scheduler that did not start is dropped: CupsServed stays false and the next call
            // tries afresh. When only the queue fails, the scheduler is kept.
            if (!m_cups->Start(why)) {
                m_cups.reset();
                return false;
            }
        }
        return m_cups->AddPdfQueue(queue, output, why);
    }

    bool CupsServed() const override { return m_cups != nullptr; }
    bool CupsQueueEmpty(const QString& queue) override { return CupsTestScheduler::QueueEmpty(queue); }

    std::vector<std::pair<int, std::vector<RecordedRequest>>> Requests() override
    {
        // Peers not started are left out but the numbers are fixed: with only cloud and update
        // running, the list holds 0 and 2.
        std::vector<std::pair<int, std::vector<RecordedRequest>>> all;
        if (m_cloud)
            all.emplace_back(0, m_cloud->Http().Requests());
        if (m_translate)
            all.emplace_back(1, m_translate->Http().Requests());
        if (m_update)
            all.emplace_back(2, m_update->Http().Requests());
        return all;
    }

private:
    // Declared before the servers, so it is destroyed after them and the certificate files outlast
    // their users.
    std::unique_ptr<QTemporaryDir> m_certDir;
    TlsFiles m_tls;
    std::unique_ptr<CloudTestServer> m_cloud;
    std::unique_ptr<TranslateTestServer> m_translate;
    std::unique_ptr<UpdateTestServer> m_update;
    std::unique_ptr<CupsTestScheduler> m_cups;
};

} // namespace
} // namespace testservers

VOREL_MODULE_ENTRY testservers::IServedPeers* VorelServedPeers(int version)
{
    // The servers live until the driver ends.
    return ModuleInterfaceFor<testservers::IServedPeers, testservers::CServedPeers>(version);
}
