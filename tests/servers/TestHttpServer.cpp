/*
 * Serves scripted HTTP or HTTPS replies on a free loopback port from a thread of its own, and
 * makes the certificates for it with the openssl tool. The constructor sends every GET and every
 * completely received POST to Impl::Answer, which records the request, picks the handler by method
 * and path, waits at the reply's gate if it has one, and then sends the body with the chosen
 * fault. Tests and server threads share the scripts, the records and the count of aborted uploads
 * under Impl::lock; a ReplyGate has a lock of its own.
 */
#include "tests/servers/TestHttpServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <thread>

namespace testservers {
namespace {
const std::string kFormTypeHeader = "X-Test-Form-Content-Type";
}

namespace {

// True only when the command ran and exited with 0; a missing tool makes the shell return another
// code.
bool RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

} // namespace

// Three steps, each using files of the one before: a self-signed authority, a server key with its
// signing request, and the server certificate signed by that authority. If one fails the rest are
// skipped and all names come back empty.
TlsFiles MakeTestCertificates(const std::string& dir, const std::string& serverName)
{
    const bool isIp = serverName.find_first_not_of("0123456789.") == std::string::npos;
    const std::string san = (isIp ? "IP:" : "DNS:") + serverName;
    TlsFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
    const std::string ext = dir + "/server.ext";
    if (FILE* f = std::fopen(ext.c_str(), "w")) {
        std::fprintf(f, "subjectAltName=%s\nbasicConstraints=CA:FALSE\n", san.c_str());
        std::fclose(f);
    }
    // dir and the name come from the tests themselves, never from outside.
    const bool ok =
        RunQuiet("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=VorelTestCA -keyout '" + dir +
                 "/ca.key' -out '" + files.caFile + "'") &&
        RunQuiet("openssl req -newkey rsa:2048 -nodes -subj /CN=" + serverName + " -keyout '" + files.keyFile +
                 "' -out '" + dir + "/server.csr'") &&
        RunQuiet("openssl x509 -req -days 2 -in '" + dir + "/server.csr' -CA '" + files.caFile + "' -CAkey '" + dir +
                 "/ca.key' -CAcreateserial -extfile '" + ext + "' -out '" + files.certFile + "'");
    return ok ? files : TlsFiles{};
}

// A missing header and one with an empty value both give an empty string.
std::string RecordedRequest::Header(const std::string& name) const
{
    // Header names compare without case, as HTTP has them.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

void ReplyGate::Open()
{
    {
        // The flag changes under the lock, so a waiter cannot miss the wake-up between its check
        // and its sleep. It stays set, so a Wait that begins later returns at once.
        std::lock_guard guard(m_lock);
        m_open = true;
    }
    m_opened.notify_all();
}

bool ReplyGate::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_open;
}

bool ReplyGate::TimedOut() const
{
    std::lock_guard guard(m_lock);
    return m_timedOut;
}

void ReplyGate::Wait()
{
    std::unique_lock guard(m_lock);
    // The predicate covers a gate opened beforehand and spurious wake-ups. After 30 seconds the
    // reply goes out anyway, and TimedOut lets the test tell this from a real opening.
    if (!m_opened.wait_for(guard, std::chrono::seconds(30), [this] { return m_open; }))
        m_timedOut = true;
}

struct TestHttpServer::Impl {
    // Must stay declared before the reference, which is initialized from it.
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    explicit Impl(const TlsFiles* tls)
        : owned(tls ? std::make_unique<httplib::SSLServer>(tls->certFile.c_str(), tls->keyFile.c_str())
                    : std::make_unique<httplib::Server>()),
          server(*owned)
    {
    }
    std::thread thread;
    std::atomic<bool> stopping{false}; // slow replies end when the server goes
    mutable std::mutex lock;
    // A key is exact, as "GET /a", or ends in '*' to match a prefix.
    std::map<std::string, std::function<ScriptedReply(const RecordedRequest&)>> scripts; // "METHOD path"
    std::vector<RecordedRequest> requests;
    int aborted = 0;

    void Answer(const httplib::Request& req, httplib::Response& res, std::string body)
    {
        RecordedRequest rec;
        rec.method = req.method;
        rec.path = req.path;
        // The query as it came, not decoded: "/a?x=1&y=2" gives "x=1&y=2".
        rec.query = req.target.find('?') != std::string::npos ? req.target.substr(req.target.find('?') + 1) : "";
        for (const auto& [k, v] : req.params)
            rec.params.emplace(k, v);
        // Undoes the renaming done before routing, so a test sees the form's type under its real
        // name.
        for (const auto& [k, v] : req.headers)
            rec.headers.emplace(k == kFormTypeHeader ? "Content-Type" : k, v);
        rec.body = std::move(body);
        std::function<ScriptedReply(const RecordedRequest&)> handler;
        {
            // The request is recorded before the lookup, so one answered 404 is listed too. The
            // handler is copied out and called without the lock: it may call Requests or Handle
            // itself, and a slow one does not hold up other requests.
            std::lock_guard guard(lock);
            requests.push_back(rec);
            // An exact key wins. Otherwise the first matching prefix in the map's order does,
            // which can be the shorter one: for "GET /abc", "GET /a*" sorts before "GET /ab*" and
            // answers.
            const std::string key = req.method + " " + req.path;
            auto it = scripts.find(key);
            if (it != scripts.end())
                handler = it->second;
            // "METHOD /prefix*" answers every path below the prefix.
            for (auto p = scripts.begin(); !handler && p != scripts.end(); ++p)
                if (!p->first.empty() && p->first.back() == '*' &&
                    key.compare(0, p->first.size() - 1, p->first, 0, p->first.size() - 1) == 0)
                    handler = p->second;
        }
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const ScriptedReply reply = handler(rec);
        // The request is already recorded here, so a test can see it arrive while its reply is
        // still held back.
        if (reply.gate)
            reply.gate->Wait();
        res.status = reply.status;
        switch (reply.fault) {
        case Fault::Delay:
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            [[fallthrough]];
        case Fault::None:
            res.set_content(reply.body, reply.contentType.c_str());
            break;
        case Fault::Chunked: {
            // The body is shared with the callback because httplib calls that after Answer has
            // returned and the reply is gone. A body of 2500 bytes goes out as 1000, 1000 and 500,
            // without a length announced.
            auto shared = std::make_shared<std::string>(reply.body);
            res.set_chunked_content_provider(reply.contentType, [shared](size_t offset, httplib::DataSink& sink) {
                if (offset < shared->size()) {
                    const size_t n = std::min<size_t>(1000, shared->size() - offset);
                    sink.write(shared->data() + offset, n);
                } else {
                    sink.done();
                }
                return true;
            });
            break;
        }
        case Fault::Trickle: {
            auto shared = std::make_shared<std::string>(reply.body);
            const int everyMs = reply.delayMs > 0 ? reply.delayMs : 1000;
            res.set_content_provider(shared->size(), reply.contentType,
                                     [this, shared, everyMs](size_t offset, size_t, httplib::DataSink& sink) {
                                         // One byte per interval, under the full announced length:
                                         // 3 bytes at 50 ms take about 150 ms. The wait is cut
                                         // into 10 ms steps so that it notices the server
                                         // stopping.
                                         for (int waited = 0; waited < everyMs; waited += 10) {
                                             if (stopping.load())
                                                 return false;
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         }
                                         return offset < shared->size() && sink.write(shared->data() + offset, 1);
                                     });
            break;
        }
        case Fault::CutMidBody: {
            auto shared = std::make_shared<std::string>(reply.body);
            res.set_content_provider(shared->size(), reply.contentType,
                                     [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The header announces the whole size but half is sent:
                                         // of 10 bytes, the first call writes 5, and the next
                                         // finds offset 5 and gives up.
                                         if (offset >= shared->size() / 2)
                                             return false; // drop the connection mid-body
                                         sink.write(shared->data() + offset, shared->size() / 2 - offset);
                                         return true;
                                     });
            break;
        }
        }
    }
};

TestHttpServer::TestHttpServer(const TlsFiles* tls) : m_impl(std::make_unique<Impl>(tls)), m_https(tls != nullptr)
{
    // The callbacks keep this plain pointer; it stays good because the destructor joins the server
    // thread before m_impl is freed.
    Impl* impl = m_impl.get();
    // The server would take a form body apart before any handler sees it; tests need its bytes, so
    // the form's type travels under another name until the request is recorded.
    impl->server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& headers = const_cast<httplib::Headers&>(req.headers);
        auto it = headers.find("Content-Type");
        if (it != headers.end() && it->second.rfind("multipart/", 0) == 0) {
            headers.emplace(kFormTypeHeader, it->second);
            headers.erase(it);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    impl->server.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->Answer(req, res, {}); });
    impl->server.Post(".*", [impl](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        std::string body;
        const bool whole = reader([&body](const char* data, size_t n) {
            body.append(data, n);
            return true;
        });
        // An upload that breaks off, say 400 bytes of an announced 1000, is only counted: it is
        // not recorded and no handler runs. Without a Content-Length the reader's result alone
        // decides.
        if (!whole ||
            (req.has_header("Content-Length") && body.size() != std::stoull(req.get_header_value("Content-Length")))) {
            std::lock_guard guard(impl->lock);
            ++impl->aborted;
            return;
        }
        impl->Answer(req, res, std::move(body));
    });
    // Binding comes before the thread starts, so the port is known here, and the loop below
    // returns only once the server is running, so a caller can connect straight away.
    m_port = impl->server.bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    while (!impl->server.is_running())
        std::this_thread::yield();
}

TestHttpServer::~TestHttpServer()
{
    // Set before the join: a trickling reply sees the flag and ends, where the join would
    // otherwise wait for its whole body.
    m_impl->stopping = true;
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return (m_https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

void TestHttpServer::Script(const std::string& method, const std::string& path, ScriptedReply reply)
{
    Handle(method, path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void TestHttpServer::Handle(const std::string& method, const std::string& path,
                            std::function<ScriptedReply(const RecordedRequest&)> handler)
{
    std::lock_guard guard(m_impl->lock);
    // A second handler for the same key replaces the first; a request already being answered keeps
    // the copy it took.
    m_impl->scripts[method + " " + path] = std::move(handler);
}

std::vector<RecordedRequest> TestHttpServer::Requests() const
{
    std::lock_guard guard(m_impl->lock);
    // A copy made under the lock, so the caller can go through it while further requests arrive.
    return m_impl->requests;
}

int TestHttpServer::AbortedUploads() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->aborted;
}

} // namespace testservers
