#pragma once
// Where the cloud service lives. The program speaks https to its own host only; tests and the
// driver may point it at a server on 127.0.0.1 (http, or https with their own CA file).
#include <QString>

namespace online {

// Base of the cloud API, without a trailing slash ("https://host/vorel-api").
QString CloudApiBase();

// Tests and driver only: send cloud requests to http(s)://127.0.0.1:port; caFile (may be empty)
// is the only authority trusted for https then. port 0 returns to the real service.
void SetTestEndpoints(int port, bool https, const QString& caFile);

// Tests and driver only: trust this authority (a CA file) for https to servers on 127.0.0.1
// that the cloud hook does not cover (translation services, the update host). Empty: none.
void SetTestAuthority(const QString& caFile);

// Where the update description lives ("https://host/files/kestrionex/kestrionexsetup.ini").
QString UpdateManifestUrl();
// Tests and driver only: fetch the update description from 127.0.0.1:port over https (the
// authority of SetTestAuthority). 0 returns to the real host.
void SetTestUpdateHost(int port);

// True when the test hook allows plain http to the loopback host.
bool LoopbackHttpAllowed();
// CA file set by the test hook, empty when the system's authorities apply.
QString TestCaFile();

} // namespace online
