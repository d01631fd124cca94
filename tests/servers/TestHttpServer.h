#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) for tests: scripted replies and faults per route,
// and a record of every request it saw, whole.
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testservers {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;                              // as sent
    std::multimap<std::string, std::string> params; // decoded
    std::multimap<std::string, std::string> headers;
    std::string body;
    bool Has(const std::string& name) const { return headers.count(name) > 0; }
    std::string Header(const std::string& name) const;
};

// How a route misbehaves.
enum class Fault {
    None,
    Chunked,    // body sent in chunks, no Content-Length
    CutMidBody, // declares the whole length, sends half, closes
    Delay,      // waits delayMs before answering
    Trickle,    // declares the whole length, then sends one byte every delayMs (1,000 when 0)
};

// Holds the replies given it until the test opens it: a service that is still being asked for as
// long as the test needs, whatever the machine's load. A held reply goes out anyway after 30 s,
// so that a client waiting for it fails its test instead of hanging it.
class ReplyGate {
public:
    void Open();
    bool IsOpen() const;
    // TRUE when a held reply went out on the time-out, not because the test opened the gate.
    bool TimedOut() const;
    // The server's side: waits for Open (or the time-out).
    void Wait();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
    bool m_timedOut = false;
};

struct ScriptedReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    Fault fault = Fault::None;
    int delayMs = 0;
    std::shared_ptr<ReplyGate> gate; // when set, the reply waits for it to open
};

// A certificate authority and a server certificate signed by it, made by the openssl tool.
struct TlsFiles {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};
// Writes them into dir; the server certificate names only serverName (an IP address or a DNS
// name). Empty files on failure.
TlsFiles MakeTestCertificates(const std::string& dir, const std::string& serverName);

class TestHttpServer {
public:
    // Plain HTTP, or HTTPS with tls's certificate.
    explicit TestHttpServer(const TlsFiles* tls = nullptr);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;

    // method "GET" or "POST"; the same reply for every request to path.
    void Script(const std::string& method, const std::string& path, ScriptedReply reply);
    // A reply made per request, for services with state. A path ending in "*" answers every path
    // that starts with the text before it (exact paths win).
    void Handle(const std::string& method, const std::string& path,
                std::function<ScriptedReply(const RecordedRequest&)> handler);
    std::vector<RecordedRequest> Requests() const;
    // Number of requests whose body arrived incomplete (the client gave up mid-upload).
    int AbortedUploads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
    bool m_https = false;
};

} // namespace testservers
