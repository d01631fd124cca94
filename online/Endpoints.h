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

// True when the test hook allows plain http to the loopback host.
bool LoopbackHttpAllowed();
// CA file set by the test hook, empty when the system's authorities apply.
QString TestCaFile();

} // namespace online
