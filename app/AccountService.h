#pragma once
// The signed-in cloud account as the rest of the program sees it. The online subsystem provides
// it (AppFactories::accountService); the application owns the one instance, restores the stored
// session on a start-up thread and tells the windows when the account changed. Every operation
// may run on any thread; the ones that talk to the service block, so the user-interface thread
// calls only the getters.
#include <QString>

#include <functional>
#include <string>

class IAccountService {
public:
    virtual ~IAccountService() = default;

    virtual bool IsSignedIn() const = 0;
    // UTF-8; empty when nobody is signed in.
    virtual std::string GetAccessToken() const = 0;
    // The account's display and login name (e-mail, else user name, else mobile); empty when
    // nobody is signed in.
    virtual QString GetUserName() const = 0;
    // errCode of the last refused login or refresh (65535 when there is none).
    virtual int GetLastErrorCode() const = 0;

    // 1 when the login and the account information that follows it succeeded.
    virtual int LoginWithPassword(const QString& account, const QString& password) = 0;
    virtual int LoginWithCode(const QString& account, const QString& code) = 0;
    // Signs in from a successful login reply fetched elsewhere (the QR-code login's poll).
    virtual void ApplyLoginReply(const std::string& replyText) = 0;
    // The stored session, checked against the service: 1 when it is still good.
    virtual int LoadSession() = 0;
    // Always signs out here; tells the service when there was a session.
    virtual void Logout() = 0;

    // Makes a request in progress end soon and refuses new ones (shut-down).
    virtual void Abort() = 0;
    // Called on the thread that made the change, after the signed-in state or the name changed.
    virtual void SetChangeListener(std::function<void()> listener) = 0;
};
