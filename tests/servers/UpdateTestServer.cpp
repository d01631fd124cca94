#include "tests/servers/UpdateTestServer.h"

#include "tests/servers/Digests.h"

namespace testservers {

UpdateTestServer::UpdateTestServer(const TlsFiles& tls) : m_http(&tls) { SetInstaller("#!/bin/sh\n"); }

std::string UpdateTestServer::InstallerUrl() const { return m_http.Url(kInstallerPath); }

void UpdateTestServer::SetInstaller(const std::string& bytes, Fault fault, int delayMs)
{
    m_installer = bytes;
    ScriptedReply r;
    r.contentType = "application/octet-stream";
    r.body = bytes;
    r.fault = fault;
    r.delayMs = delayMs;
    m_http.Script("GET", kInstallerPath, r);
}

void UpdateTestServer::SetRelease(const std::string& version, const std::string& notes, const std::string& englishNotes)
{
    std::string text = "[SetupInfo]\r\nfileurl=" + InstallerUrl() + "\r\nmd5=" + Md5Hex(m_installer) +
                       "\r\nsha256=" + Sha256Hex(m_installer) + "\r\nVersion=" + version +
                       "\r\nsize=" + std::to_string(m_installer.size()) + "\r\n[Setup_desc]\r\n0=" + notes + "\r\n";
    if (!englishNotes.empty())
        text += "10=" + englishNotes + "\r\n";
    ScriptedReply r;
    r.contentType = "application/octet-stream";
    r.body = text;
    SetManifest(r);
}

void UpdateTestServer::SetManifest(ScriptedReply reply) { m_http.Script("GET", kManifestPath, std::move(reply)); }

} // namespace testservers
