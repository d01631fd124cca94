#pragma once
// The one signed-in cloud account of the application: login, account information, token
// refresh, logout, and the restore of a stored session at start-up. Every member sits behind one
// lock and leaves it only as a copy; no request is made while the lock is held, so the
// user-interface thread never waits on the network through a getter.
#include "app/AccountService.h"
#include "online/SessionStore.h"

#include <QString>
#include <atomic>
#include <functional>
#include <json/value.h>
#include <memory>
#include <mutex>
#include <string>

namespace online {

class CAccountSession : public IAccountService {
public:
    // The code of "no error yet".
    static constexpr int kNoError = 65535;

    explicit CAccountSession(std::unique_ptr<ISessionStore> store);

    int LoginWithPassword(const QString& account, const QString& password) override;
    int LoginWithCode(const QString& account, const QString& code) override;
    // Signs in from a successful login reply obtained elsewhere (the QR-code login).
    void ApplyLoginReply(const std::string& replyText) override;
    // Start-up restore: the stored session, checked against the service.
    int LoadSession() override;
    // Asks the service to end the session when there is one; always signs out here.
    void Logout() override;
    void Abort() override;
    void SetChangeListener(std::function<void()> listener) override;

    bool IsSignedIn() const override;
    std::string GetAccessToken() const override;
    QString GetUserName() const override;
    int GetLastErrorCode() const override;

private:
    void NotifyChanged();
    int Login(const QString& account, const QString& secret, bool isCode);
    // Signs in from a successful login or refresh reply's data; false when it lacks a token.
    bool TakeTokens(const Json::Value& data);
    int FetchAccountInfo(bool mayRefresh);
    // One refresh at a time; a caller that waited behind another one's refresh uses its result.
    bool RefreshAccessToken(const std::string& expiredToken);
    void SignOutLocked();
    void SaveLocked();

    std::unique_ptr<ISessionStore> m_store;
    mutable std::mutex m_lock;
    std::mutex m_refreshLock;
    bool m_signedIn = false;
    QString m_userName;
    QString m_account;
    std::string m_accessToken;
    std::string m_tokenExpiry;
    std::string m_refreshToken;
    int m_lastError = kNoError;
    std::atomic<bool> m_aborted{false};
    std::mutex m_listenerLock;
    std::function<void()> m_listener;
};

} // namespace online
