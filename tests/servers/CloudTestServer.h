#pragma once
// The cloud service on 127.0.0.1 for tests and the driver: accounts with passwords and
// verification codes, tokens that expire on demand and refresh, the QR-code login, conversion
// tasks with their storage upload and result, and cloud files. Everything is kept in memory; the
// storage host, result and file addresses it hands out point at the same port. Every request is
// recorded whole (Http().Requests()).
#include "tests/servers/TestHttpServer.h"

#include <memory>
#include <string>
#include <vector>

namespace testservers {

struct CloudAccount {
    std::string account; // the login name: an e-mail address or a mobile number
    std::string password;
    std::string username;
    std::string email;
    std::string mobile;
};

class CloudTestServer {
public:
    static constexpr const char* kBase = "/vorel-api";

    explicit CloudTestServer(const TlsFiles* tls = nullptr);
    ~CloudTestServer();

    TestHttpServer& Http() { return m_http; }
    int Port() const { return m_http.Port(); }

    void AddAccount(CloudAccount account);
    // Every access token issued so far answers 1003 from now on (refreshes still work).
    void ExpireTokens();
    // The code that sendCode "sends" (default "12345").
    void SetVerificationCode(const std::string& code);
    // QR polls answered "pending" before the scan succeeds (default 3), and the account it signs in.
    void SetQrLogin(int pendingPolls, const std::string& account);
    // Status codes of a conversion task's polls, the last one repeating (default 0, 1, 1, 2).
    void SetTaskStatuses(std::vector<int> codes);
    // The convert request of that number (1-based, counted from the start) is refused.
    void RefuseConversion(int number);
    // What a finished task's result address serves; empty: the uploaded file itself.
    void SetResultBytes(std::string bytes);
    // A cloud file of an account, as an earlier upload would have left it (with the MD5 text and
    // time the upload would have sent); its id.
    std::string AddCloudFile(const std::string& account, const std::string& name, const std::string& bytes,
                             const std::string& md5 = "", const std::string& updateTime = "2026-12-13 01:02:03");
    // Ids of the account's cloud files, in list order.
    std::vector<std::string> CloudFileIds(const std::string& account) const;
    // Bytes stored under an object key by an upload; empty when none.
    std::string StoredObject(const std::string& key) const;
    // Access tokens that are signed in at the service now (quit ends one).
    int LiveTokens() const;

private:
    struct State;
    TestHttpServer m_http;
    std::unique_ptr<State> m_state;
};

} // namespace testservers
