#pragma once
// The three translation services on one HTTPS server on 127.0.0.1, for tests and the driver. Each
// route checks its credentials and signature the way its service does and answers with a
// translation made from the request ("<target>:<text>"), or with the service's error object.
// Every request is recorded whole (Http().Requests()).
#include "tests/servers/TestHttpServer.h"

#include <atomic>
#include <memory>
#include <string>

namespace testservers {

class TranslateTestServer {
public:
    // The credentials the routes accept.
    static constexpr const char* kGoogleKey = "AIzaSyTestKey0123456789abcdefghijklmnop"; // 39 characters
    static constexpr const char* kBaiduAppId = "20240101000000001";
    static constexpr const char* kBaiduSecret = "Test_Secret_00000001";
    static constexpr const char* kYoudaoAppKey = "0123456789abcdef";
    static constexpr const char* kYoudaoSecret = "TestYoudaoSecret0123456789ABCDEF";

    explicit TranslateTestServer(const TlsFiles& tls);

    TestHttpServer& Http() { return m_http; }
    int Port() const { return m_http.Port(); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_http.Port()); }

    // Every answer waits this long first (late services).
    void SetDelayMs(int ms) { m_delayMs = ms; }
    // Every answer waits for the gate to open (a service still being asked); null: none.
    void HoldAnswers(std::shared_ptr<ReplyGate> gate);
    // Every route answers this instead (replies in HTML, cut, chunked, huge ...); status 0: none.
    void SetOverride(ScriptedReply reply);
    void ClearOverride();

    // Form bodies and queries taken apart: the decoded value of name, empty when absent.
    static std::string FormValue(const std::string& form, const std::string& name);

private:
    ScriptedReply Answer(int service, const RecordedRequest& r);

    TestHttpServer m_http;
    std::atomic<int> m_delayMs{0};
    std::mutex m_lock;
    bool m_overridden = false;
    std::shared_ptr<ReplyGate> m_gate;
    ScriptedReply m_override;
};

} // namespace testservers
