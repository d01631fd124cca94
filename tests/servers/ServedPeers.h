#pragma once
// The loopback peers the driver serves ("serve"), in a module of their own (vorel_test_served.so)
// that the driver loads on its first "serve": the servers' TLS stack (the HTTP library, libssl
// and libcrypto) is not mapped by every run of the driver, so a run that serves nothing starts as
// the program does.
#include "tests/servers/CloudTestServer.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace testservers {

class IServedPeers {
public:
    // Raised whenever a member's meaning changes; a module of another version is not used.
    static constexpr int kVersion = 1;

    // The test authority of the run's https peers (made once); empty when the openssl tool made
    // no certificates.
    virtual std::string Authority() = 0;
    // The cloud service, started on the first call: its port.
    virtual int Cloud() = 0;
    virtual void AddCloudAccount(const CloudAccount& account) = 0;
    virtual void AddCloudFile(const std::string& account, const std::string& name, const std::string& bytes,
                              const std::string& md5) = 0;
    // The translation services over https (after Authority), started on the first call: their host.
    virtual std::string Translate() = 0;
    // The update host over https (after Authority), started on the first call, describing `version`
    // with `installer`: its port.
    virtual int Update(const std::string& version, const std::string& notes, const std::string& installer) = 0;
    // The private CUPS scheduler, started on the first call, with a queue writing PDF files.
    virtual bool CupsQueue(const QString& queue, const QString& output, QString* why) = 0;
    virtual bool CupsServed() const = 0;
    virtual bool CupsQueueEmpty(const QString& queue) = 0;
    // The requests of each peer served so far (0 cloud, 1 translation, 2 update), in order.
    virtual std::vector<std::pair<int, std::vector<RecordedRequest>>> Requests() = 0;

protected:
    ~IServedPeers() = default;
};

// The module's file and its entry: IServedPeers* VorelServedPeers(int version).
inline constexpr const char* kServedPeersModuleFile = "vorel_test_served.so";
inline constexpr const char* kServedPeersModuleEntry = "VorelServedPeers";

} // namespace testservers
