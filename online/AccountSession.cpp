/*
 * Keeps the signed-in account's tokens and name under m_lock and mirrors them in the session
 * store. A login takes the tokens from the reply, fetches the account information with them, saves
 * and then notifies; a restore starts from the stored record instead. Requests run without m_lock,
 * so an answer is compared with the current token before it is used. m_refreshLock is taken before
 * m_lock, never the other way round. Methods ending in Locked expect the caller to hold m_lock.
 */
#include "online/AccountSession.h"

#include "engine/EngineCallbacks.h"
#include "online/CloudJson.h"
#include "online/HttpClient.h"

namespace online {
namespace {

// Ends a transfer once the session is aborted (shut-down while the restore still waits).
class AbortWatch : public CTransferCallback {
public:
    // Holds a reference to the session's own flag, so a watch must not outlive the session; the
    // one in FetchAccountInfo lives on the stack.
    explicit AbortWatch(const std::atomic<bool>& aborted) : m_aborted(aborted) {}
    int IsCancelled() override { return m_aborted.load() ? 1 : 0; }
    void SetRange(float, float) override {}
    void SetPos(float) override {}

private:
    const std::atomic<bool>& m_aborted;
};

} // namespace

CAccountSession::CAccountSession(std::unique_ptr<ISessionStore> store) : m_store(std::move(store)) {}

int CAccountSession::LoginWithPassword(const QString& account, const QString& password)
{
    return Login(account, password, false);
}

int CAccountSession::LoginWithCode(const QString& account, const QString& code) { return Login(account, code, true); }

// The result is that of the account request, not of the sign-in: when only that request fails, 0
// comes back although the session is signed in and saved. IsSignedIn tells the two apart.
int CAccountSession::Login(const QString& account, const QString& secret, bool isCode)
{
    if (m_aborted)
        return 0;
    {
        // A login that gets no answer must not show the error of an earlier one.
        std::lock_guard guard(m_lock);
        m_lastError = kNoError;
    }
    Json::Value body(Json::objectValue);
    body["account"] = WideToUtf8(account);
    body["clientType"] = "WINDOWS";
    body["codeOrPwd"] = WideToUtf8(secret);
    body["loginType"] = isCode ? "CODE" : "PWD";
    std::string text;
    CloudReply reply;
    // Without a readable answer nothing is known about the account, so an earlier session stays as
    // it was.
    if (!HttpPostJson(CloudUrl("/api/login"), {}, Utf8ToWide(WriteCompactJson(body)), text) ||
        !ParseCloudReply(text, reply))
        return 0;
    if (!reply.successful) {
        long long err = 0;
        std::lock_guard guard(m_lock);
        m_lastError = ReadJsonInt(reply.data, "errCode", err) ? int(err) : kNoError;
        m_signedIn = false;
        return 0;
    }
    if (!TakeTokens(reply.data))
        return 0;
    const int fetched = FetchAccountInfo(true);
    {
        std::lock_guard guard(m_lock);
        // Checked again because the lock was free during the request: a logout or a refused
        // refresh may have cleared the store, and saving now would write an empty session into it.
        if (m_signedIn)
            SaveLocked();
    }
    NotifyChanged();
    return fetched;
}

// Reads everything into locals first, so an incomplete reply leaves the old session untouched. An
// empty refresh token is accepted here and ends the session at the next expiry. The expiry text is
// only stored; that a token has run out is learnt from the service's reply code.
bool CAccountSession::TakeTokens(const Json::Value& data)
{
    std::string token, expiry, refresh;
    if (!ReadJsonString(data, "token", token) || !ReadJsonString(data, "tokenExpireTime", expiry) ||
        !ReadJsonString(data, "refreshToken", refresh) || token.empty())
        return false;
    std::lock_guard guard(m_lock);
    m_accessToken = std::move(token);
    m_tokenExpiry = std::move(expiry);
    m_refreshToken = std::move(refresh);
    m_signedIn = true;
    return true;
}

// An unreadable or refused reply changes nothing and notifies nobody. Otherwise this blocks on the
// account request, as Login does.
void CAccountSession::ApplyLoginReply(const std::string& replyText)
{
    CloudReply reply;
    if (!ParseCloudReply(replyText, reply) || !reply.successful || !TakeTokens(reply.data))
        return;
    FetchAccountInfo(true);
    {
        std::lock_guard guard(m_lock);
        if (m_signedIn)
            SaveLocked();
    }
    NotifyChanged();
}

int CAccountSession::LoadSession()
{
    SessionRecord record;
    if (!m_store->Load(record)) {
        std::lock_guard guard(m_lock);
        m_signedIn = false;
        return 0;
    }
    {
        std::lock_guard guard(m_lock);
        m_account = Utf8ToWide(record.account);
        m_accessToken = record.accessToken;
        m_tokenExpiry = record.tokenExpiry;
        m_refreshToken = record.refreshToken;
        m_signedIn = true;
    }
    // The stored name shows at once; the service's answer may change it or sign out.
    NotifyChanged();
    // With the service unreachable this gives 0, but the restored session stays signed in under
    // its stored name.
    const int result = FetchAccountInfo(true);
    NotifyChanged();
    return result;
}

// Works with a copy of the token taken at the start. That copy shows later whether the answer
// still belongs to the current session, and tells RefreshAccessToken which token had expired.
int CAccountSession::FetchAccountInfo(bool mayRefresh)
{
    const std::string token = GetAccessToken();
    std::string text;
    CloudReply reply;
    AbortWatch abort(m_aborted);
    QString auth;
    if (token.empty() || m_aborted || !MakeHeaderLine(QStringLiteral("Authorization"), Utf8ToWide(token), auth) ||
        HttpGetText(CloudUrl("/api/account/accountInfo"), auth, text, &abort) != HttpDone ||
        !ParseCloudReply(text, reply))
        return 0;
    if (reply.successful) {
        std::string name, email, mobile;
        if (!ReadJsonString(reply.data, "username", name) || !ReadJsonString(reply.data, "email", email) ||
            !ReadJsonString(reply.data, "mobile", mobile))
            return 0;
        std::lock_guard guard(m_lock);
        if (m_accessToken != token)
            return 0; // signed out or signed in anew meanwhile: this answer is stale
        m_userName = Utf8ToWide(name);
        // The first text that is not empty wins, in the order e-mail, user name, mobile number: no
        // e-mail and the name "anna" give "anna".
        m_account = Utf8ToWide(!email.empty() ? email : !name.empty() ? name : mobile);
        return 1;
    }
    if (reply.code != kCodeTokenExpired || !mayRefresh)
        return 0;
    // Each expiry may refresh once, then the request is tried once more.
    if (!RefreshAccessToken(token))
        return 0;
    // Passing false ends the recursion: one call makes at most two account requests and one
    // refresh.
    return FetchAccountInfo(false);
}

// m_refreshLock is held through the request, so callers with the same expired token queue up here
// and do not each use the refresh token. m_lock is held only in short stretches, which keeps the
// getters quick. True means that a different token is now in place and worth a retry.
bool CAccountSession::RefreshAccessToken(const std::string& expiredToken)
{
    std::lock_guard refreshing(m_refreshLock);
    std::string refreshToken;
    {
        std::lock_guard guard(m_lock);
        if (!m_signedIn)
            return false;
        if (m_accessToken != expiredToken)
            return true; // another caller refreshed while this one waited
        if (m_refreshToken.empty()) {
            SignOutLocked();
            return false;
        }
        refreshToken = m_refreshToken;
    }
    if (m_aborted)
        return false;
    std::string text;
    CloudReply reply;
    if (!HttpPostEmptyJson(CloudUrl("/api/refresh", {{QStringLiteral("refreshToken"), Utf8ToWide(refreshToken)}}), {},
                           text) ||
        !ParseCloudReply(text, reply))
        return false; // the service is unreachable: stay signed in, try again next time
    if (!reply.successful) {
        // The service refused the refresh token: the session is over.
        long long err = 0;
        std::lock_guard guard(m_lock);
        m_lastError = ReadJsonInt(reply.data, "errCode", err) ? int(err) : kNoError;
        SignOutLocked();
        return false;
    }
    if (!TakeTokens(reply.data))
        return false;
    // TakeTokens has locked and released m_lock itself; holding it across that call would
    // deadlock. Saving replaces the old tokens in the store, so the next start restores the new
    // ones.
    std::lock_guard guard(m_lock);
    SaveLocked();
    return true;
}

// The token is copied before SignOutLocked clears it. The local sign-out and the notification come
// first, so the user sees them without waiting for the service, whose answer is ignored.
void CAccountSession::Logout()
{
    std::string token;
    {
        std::lock_guard guard(m_lock);
        token = m_accessToken;
        SignOutLocked();
    }
    NotifyChanged();
    if (!token.empty() && !m_aborted) {
        std::string ignored;
        HttpPostEmptyJson(CloudUrl("/api/quit"), Utf8ToWide(token), ignored);
    }
}

// Only raises the flag and does not wait. Nothing lowers it again, so later logins return 0.
void CAccountSession::Abort() { m_aborted = true; }

// Waits for a listener that is just running. Once this returns, the old one is not called any
// more, so its owner may go away.
void CAccountSession::SetChangeListener(std::function<void()> listener)
{
    std::lock_guard guard(m_listenerLock);
    m_listener = std::move(listener);
}

// Runs the listener on the calling thread, which may be a worker. m_listenerLock is not recursive,
// so the listener must not set a listener or call anything that notifies.
void CAccountSession::NotifyChanged()
{
    // Called without the session's lock, so the listener may read the session.
    std::lock_guard guard(m_listenerLock);
    if (m_listener)
        m_listener();
}

// Clears the store as well, or the next start would restore the ended session. m_lastError is kept
// for the caller to read.
void CAccountSession::SignOutLocked()
{
    m_signedIn = false;
    m_accessToken.clear();
    m_tokenExpiry.clear();
    m_refreshToken.clear();
    m_account.clear();
    m_store->Clear();
}

// The values must stand in the order of SessionRecord's fields; swapped tokens would still
// compile.
void CAccountSession::SaveLocked()
{
    // A store that cannot be written only costs the next run its restore.
    m_store->Save({WideToUtf8(m_account), m_accessToken, m_tokenExpiry, m_refreshToken});
}

bool CAccountSession::IsSignedIn() const
{
    std::lock_guard guard(m_lock);
    return m_signedIn;
}

std::string CAccountSession::GetAccessToken() const
{
    std::lock_guard guard(m_lock);
    return m_accessToken;
}

QString CAccountSession::GetUserName() const
{
    std::lock_guard guard(m_lock);
    // This is the text chosen in FetchAccountInfo or restored from the store, not the service's
    // bare user name in m_userName.
    return m_account;
}

int CAccountSession::GetLastErrorCode() const
{
    std::lock_guard guard(m_lock);
    return m_lastError;
}

} // namespace online
