#pragma once
// The download host of the update check on one HTTPS server on 127.0.0.1: the update
// description at /files/kestrionex/kestrionexsetup.ini and the installer it names at
// /files/kestrionex/setup.bin. By default the description announces the installer's true size
// and SHA-256; tests replace either, or break the transfer of the installer.
#include "tests/servers/TestHttpServer.h"

#include <string>

namespace testservers {

class UpdateTestServer {
public:
    static constexpr const char* kManifestPath = "/files/kestrionex/kestrionexsetup.ini";
    static constexpr const char* kInstallerPath = "/files/kestrionex/setup.bin";

    explicit UpdateTestServer(const TlsFiles& tls);

    TestHttpServer& Http() { return m_http; }
    int Port() const { return m_http.Port(); }

    // The installer's bytes and how its transfer goes (a fault of ScriptedReply).
    void SetInstaller(const std::string& bytes, Fault fault = Fault::None, int delayMs = 0);
    // A description of this version for the installer as it is (its size and SHA-256), with the
    // notes under key 0 and, when not empty, under key 10 (English).
    void SetRelease(const std::string& version, const std::string& notes, const std::string& englishNotes = "");
    // The description's exact text and reply (for faulty descriptions).
    void SetManifest(ScriptedReply reply);
    std::string InstallerUrl() const;

private:
    TestHttpServer m_http;
    std::string m_installer;
};

} // namespace testservers
