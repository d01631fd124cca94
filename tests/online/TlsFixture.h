#pragma once
// One test authority with a server certificate for 127.0.0.1, made by the openssl tool on first
// use and shared by the HTTPS tests of this program.
#include "tests/servers/TestHttpServer.h"

#include <QTemporaryDir>

inline const testservers::TlsFiles& SharedTestTls()
{
    static QTemporaryDir dir;
    static const testservers::TlsFiles tls = testservers::MakeTestCertificates(dir.path().toStdString(), "127.0.0.1");
    return tls;
}
