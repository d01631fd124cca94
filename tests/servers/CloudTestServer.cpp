/*
 * Plays a cloud service in memory: each route locks the shared state, looks up or changes a few
 * maps and answers with JSON or raw bytes. Strings tie the maps together: an access token leads to
 * an account, and a task or a file leads to an object key, under which the uploaded bytes lie. An
 * upload therefore comes first: a policy route gives the key, the storage route keeps the bytes
 * under it, and only then do converting or saving accept that key. The public setters and getters
 * work on the same state under the same lock, so a test can change the answers while a client is
 * talking to the server.
 */
#include "tests/servers/CloudTestServer.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace testservers {
namespace {

ScriptedReply JsonReply(const Json::Value& v)
{
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return {200, "application/json", Json::writeString(w, v)};
}

// Without an argument "data" is still there, as JSON null.
ScriptedReply Ok(const Json::Value& data = Json::Value())
{
    Json::Value v(Json::objectValue);
    v["successful"] = true;
    v["code"] = 0;
    v["message"] = "ok";
    v["data"] = data;
    return JsonReply(v);
}

// A refusal is an HTTP 200 reply too; only the body tells it apart. Fail(1, 9) answers code 1 with
// data.errCode 9, while Fail(1003) leaves "data" out, as 0 means no errCode.
ScriptedReply Fail(int code, int errCode = 0)
{
    Json::Value v(Json::objectValue);
    v["successful"] = false;
    v["code"] = code;
    v["message"] = "refused";
    if (errCode) {
        v["data"] = Json::Value(Json::objectValue);
        v["data"]["errCode"] = errCode;
    }
    return JsonReply(v);
}

// Malformed JSON, or JSON that is no object, comes back as an empty object, so that callers can
// use get() with a default at once: JsonCpp refuses get() on an array or a plain value.
Json::Value ParseBody(const std::string& body)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(body.data(), body.data() + body.size(), &v, &errors) || !v.isObject())
        return Json::Value(Json::objectValue);
    return v;
}

// A missing parameter and an empty one look the same to the caller.
std::string Param(const RecordedRequest& r, const std::string& name)
{
    auto it = r.params.find(name);
    return it == r.params.end() ? std::string() : it->second;
}

// A file name as part of an object key, which goes into download addresses as it is: letters,
// digits, "-" and "_" only.
std::string KeySafe(std::string name)
{
    // Works byte by byte, and the dot goes too: "my plan.pdf" becomes "my_plan_pdf". The cast
    // matters because isalnum is undefined for negative char values, which bytes above 127 can be.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    return name;
}

// The value of a form field, and the file part's bytes, of a multipart body.
std::string FormField(const std::string& body, const std::string& name)
{
    const std::string marker = "name=\"" + name + "\"";
    size_t at = body.find(marker);
    if (at == std::string::npos)
        return {};
    // The blank line ends the part's own headers; the value starts right after its four bytes.
    at = body.find("\r\n\r\n", at);
    if (at == std::string::npos)
        return {};
    at += 4;
    // The line break before the next boundary belongs to the boundary, not to the value. With no
    // boundary after it, the value runs to the end of the body.
    const size_t end = body.find("\r\n--", at);
    return body.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

// All the server remembers. The methods here take no lock: their callers hold it already, and
// locking a std::mutex twice on one thread is undefined.
struct CloudTestServer::State {
    struct Token {
        std::string account;
        // An expired token stays in the map and is refused there; only quitting erases one.
        bool expired = false;
    };
    struct Task {
        std::string objectKey;
        // Answers given so far about this task, used as the index into taskStatuses.
        size_t polls = 0;
    };
    struct File {
        std::string account, name, objectKey, md5, updateTime;
        size_t size = 0;
    };
    // Mutable because const getters such as LiveTokens lock it as well.
    mutable std::mutex lock;
    std::map<std::string, CloudAccount> accounts;
    std::map<std::string, Token> tokens;          // access token -> holder
    std::map<std::string, std::string> refreshes; // refresh token -> account
    std::map<std::string, std::string> sentCodes; // account -> code sent
    std::string code = "12345";
    // Polls refused for each QR code before one succeeds: with 3, the fourth poll logs in,
    // provided qrAccount is set.
    int qrPending = 3;
    std::string qrAccount;
    std::map<std::string, int> qrPolls; // QR code -> polls so far
    // One status per poll, the last one repeating. It must never be empty, since the task route
    // indexes it with size() - 1 at most.
    std::vector<int> taskStatuses{0, 1, 1, 2};
    std::set<int> refusedConverts; // 1-based numbers of convert requests answered "successful":false
    int converts = 0;
    // When empty, a task's result is the very bytes that were uploaded for it.
    std::string resultBytes;
    std::map<std::string, std::string> objects; // object key -> bytes
    std::map<std::string, Task> tasks;
    // The map's order is the order of the file list, and ids compare as text: "F10" comes before
    // "F9".
    std::map<std::string, File> files; // id -> file
    int serial = 0;

    // One counter serves every prefix, so a number is never used twice but the ids of one kind
    // have gaps: on a fresh server a login takes T1 and R2, and the next file key starts with
    // "files/3".
    std::string Next(const std::string& prefix) { return prefix + std::to_string(++serial); }
    // Tokens are long and random, as a real service's are: a test that searches a file for one
    // (kept encrypted, it must not be found there) does not find two bytes by chance.
    static std::string Unguessable()
    {
        static std::mt19937_64 random{std::random_device{}()};
        char text[40];
        // A dash, two times 16 hex digits and the closing zero make 34 bytes, which fit the 40.
        // The casts match %llx where the generator's type is unsigned long.
        std::snprintf(text, sizeof text, "-%016llx%016llx", static_cast<unsigned long long>(random()),
                      static_cast<unsigned long long>(random()));
        return text;
    }

    // A fresh token pair for the account, as login, QR login and refresh answer it.
    Json::Value IssueTokens(const std::string& account)
    {
        // The serial number keeps tokens distinct whatever the random part gives. Tokens issued
        // earlier to the account stay valid.
        const std::string token = Next("T") + Unguessable(), refresh = Next("R") + Unguessable();
        tokens[token] = {account, false};
        refreshes[refresh] = account;
        Json::Value data(Json::objectValue);
        data["token"] = token;
        // A fixed date, which ExpireTokens does not change: a client learns of an expired token
        // from the 1003 answer.
        data["tokenExpireTime"] = "2099-12-31 23:59:59";
        data["refreshToken"] = refresh;
        return data;
    }
    // The account of a live token, or empty (expired or unknown tokens get 1003).
    std::string Holder(const RecordedRequest& r) const
    {
        // The header's whole value is the key, so the client sends the bare token with no scheme
        // word before it.
        auto it = tokens.find(r.Header("Authorization"));
        return it == tokens.end() || it->second.expired ? std::string() : it->second.account;
    }
    // Of these fields the storage route reads only "key"; "host" is the address to post the form
    // to, and the rest is fixed text.
    Json::Value Policy(const std::string& host, const std::string& key) const
    {
        Json::Value data(Json::objectValue);
        data["ossaccessKeyId"] = "test-access-key";
        data["policy"] = "test-policy";
        data["signature"] = "test-signature";
        data["callback"] = "test-callback";
        data["key"] = key;
        data["host"] = host;
        return data;
    }
};

CloudTestServer::CloudTestServer(const TlsFiles* tls) : m_http(tls), m_state(std::make_unique<State>())
{
    const std::string base = kBase;
    const std::string root = m_http.Url("");
    // Wraps a route under the base path so that it runs with the lock held from start to end. A
    // handler must therefore not call the server's public methods, which would lock again.
    // Handlers outlive this constructor, so they capture its locals by value.
    auto handle = [this, base](const std::string& method, const std::string& path, auto fn) {
        m_http.Handle(method, base + path, [this, fn](const RecordedRequest& r) {
            std::lock_guard guard(m_state->lock);
            return fn(*m_state, r);
        });
    };

    // Account: #1 login, #2 account information, #3 refresh, #4 quit, #5 check, #6 send code.
    handle("POST", "/api/login", [](State& s, const RecordedRequest& r) {
        const Json::Value body = ParseBody(r.body);
        const std::string account = body.get("account", "").asString();
        const std::string secret = body.get("codeOrPwd", "").asString();
        auto it = s.accounts.find(account);
        // A code login needs an earlier sendCode for the same account. A wrong code and one never
        // sent both give errCode 3.
        if (body.get("loginType", "").asString() == "CODE") {
            auto sent = s.sentCodes.find(account);
            if (sent == s.sentCodes.end() || sent->second != secret)
                return Fail(1, 3);
            // A code works once; a failed attempt above leaves it in place for another try.
            s.sentCodes.erase(sent);
            if (it == s.accounts.end()) // a code login registers a new account
                it = s.accounts.emplace(account, CloudAccount{account, "", "", account, ""}).first;
        } else if (it == s.accounts.end() || it->second.password.empty() || it->second.password != secret) {
            // errCode 9 means an unknown account, 1 a wrong password. An account without a
            // password lands here for any password, even an empty one.
            return Fail(1, it == s.accounts.end() ? 9 : 1);
        }
        return Ok(s.IssueTokens(account));
    });
    handle("GET", "/api/account/accountInfo", [](State& s, const RecordedRequest& r) {
        const std::string holder = s.Holder(r);
        if (holder.empty())
            return Fail(1003);
        // A QR login may issue a token to an account that was never added; the index operator then
        // creates a default entry for it.
        const CloudAccount& a = s.accounts[holder];
        Json::Value data(Json::objectValue);
        data["username"] = a.username;
        data["email"] = a.email;
        data["mobile"] = a.mobile;
        return Ok(data);
    });
    handle("POST", "/api/refresh", [](State& s, const RecordedRequest& r) {
        auto it = s.refreshes.find(Param(r, "refreshToken"));
        if (it == s.refreshes.end())
            return Fail(1, 2);
        // Copied before the erase, which destroys the string. A refresh token works once, and the
        // new pair brings its successor.
        const std::string account = it->second;
        s.refreshes.erase(it);
        return Ok(s.IssueTokens(account));
    });
    handle("POST", "/api/quit", [](State& s, const RecordedRequest& r) {
        // Quitting with an unknown token succeeds too. The refresh token issued with this one
        // stays usable.
        s.tokens.erase(r.Header("Authorization"));
        return Ok();
    });
    handle("GET", "/api/account/checkUser", [](State& s, const RecordedRequest& r) {
        auto it = s.accounts.find(Param(r, "account"));
        Json::Value data(Json::objectValue);
        data["register"] = it != s.accounts.end() ? "1" : "0";
        data["password"] = it != s.accounts.end() && !it->second.password.empty() ? "1" : "0";
        return Ok(data);
    });
    handle("POST", "/api/sendCode", [](State& s, const RecordedRequest& r) {
        const Json::Value body = ParseBody(r.body);
        const std::string account = body.get("account", "").asString();
        if (account.empty())
            return Fail(1);
        // Unknown accounts get a code as well, since a code login can register them. A second
        // request replaces the first code.
        s.sentCodes[account] = s.code;
        return Ok();
    });

    // QR-code login: #7 the picture, #8 its polls.
    handle("GET", "/api/wxLogin", [](State& s, const RecordedRequest&) {
        // A 1 x 1 PNG stands for the code's picture.
        Json::Value data(Json::objectValue);
        data["code"] = s.Next("Q");
        data["base64"] = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChw"
                         "GA60e6kgAAAABJRU5ErkJggg==";
        s.qrPolls[data["code"].asString()] = 0;
        return Ok(data);
    });
    handle("GET", "/api/wxLogin/result", [](State& s, const RecordedRequest& r) {
        auto it = s.qrPolls.find(Param(r, "code"));
        // The order counts: the poll is added before the account is checked, so polls made while
        // no account is set use up the pending ones too. An unknown code and a pending one get the
        // same answer.
        if (it == s.qrPolls.end() || ++it->second <= s.qrPending || s.qrAccount.empty())
            return Fail(0);
        // The code is spent once it has logged in; polling it again is refused.
        s.qrPolls.erase(it);
        return Ok(s.IssueTokens(s.qrAccount));
    });

    // Conversion: #9 policy, #10 storage upload, #11 nonce, #12 convert, #13 task, #14 result.
    handle("GET", "/api/oss/clientToken", [root](State& s, const RecordedRequest& r) {
        // Gives a key such as "upload/7.pdf" for ext=pdf. The conversion routes ask for no access
        // token.
        return Ok(s.Policy(root + "/storage", s.Next("upload/") + "." + Param(r, "ext")));
    });
    // The storage and download routes lie outside the base path, so they are registered directly
    // and take the lock themselves. They report errors by HTTP status, unlike the routes above.
    m_http.Handle("POST", "/storage", [this](const RecordedRequest& r) {
        std::lock_guard guard(m_state->lock);
        const std::string key = FormField(r.body, "key");
        if (key.empty() || r.body.find("name=\"file\"") == std::string::npos)
            return ScriptedReply{400, "application/json", R"({"error":"no file"})"};
        m_state->objects[key] = FormField(r.body, "file");
        Json::Value v(Json::objectValue);
        v["object"] = key;
        return JsonReply(v);
    });
    // The nonce is not kept, and the convert route does not look at it.
    handle("GET", "/api/dispatchTask/getNonceStr",
           [](State& s, const RecordedRequest&) { return Ok(Json::Value(s.Next("nonce-"))); });
    handle("POST", "/api/dispatchTask/convert", [](State& s, const RecordedRequest& r) {
        const Json::Value body = ParseBody(r.body);
        // On a const value a missing member reads as null, which the array check below refuses.
        // Only the list's first file is converted.
        const Json::Value& list = body["fileInfoList"];
        if (!list.isArray() || list.empty() || !list[0].isObject())
            return Fail(1);
        const std::string key = list[0].get("key", "").asString();
        // The counter moves only when the key names an uploaded object, so requests with an
        // unknown key do not use up a number. With 2 refused, the first and third valid requests
        // succeed.
        if (!s.objects.count(key) || s.refusedConverts.count(++s.converts))
            return Fail(1);
        const std::string id = s.Next("task-");
        s.tasks[id] = {key, 0};
        return Ok(Json::Value(id));
    });
    handle("GET", "/api/dispatchTask/info", [root](State& s, const RecordedRequest& r) {
        auto it = s.tasks.find(Param(r, "taskId"));
        if (it == s.tasks.end())
            return Fail(1);
        // With the statuses 0, 1, 1, 2 the first four polls answer just these, and each later one
        // answers 2 again.
        const size_t i = std::min(it->second.polls++, s.taskStatuses.size() - 1);
        Json::Value data(Json::objectValue);
        data["taskStatus"] = Json::Value(Json::objectValue);
        data["taskStatus"]["code"] = s.taskStatuses[i];
        // The address ends in the task's id, by which the results route finds the task again.
        if (s.taskStatuses[i] == 2)
            data["url"] = root + "/results/" + it->first;
        return Ok(data);
    });
    m_http.Handle("GET", "/results/*", [this](const RecordedRequest& r) {
        std::lock_guard guard(m_state->lock);
        auto it = m_state->tasks.find(r.path.substr(std::string("/results/").size()));
        if (it == m_state->tasks.end())
            return ScriptedReply{404, "text/plain", "no such result"};
        // The object is still there: converting checked its key, and no route erases objects.
        return ScriptedReply{200, "application/octet-stream",
                             m_state->resultBytes.empty() ? m_state->objects[it->second.objectKey]
                                                          : m_state->resultBytes};
    });

    // Cloud files: #15 list, #16 download address, #17 upload policy, #19 save, #20 update, #21 remove.
    handle("GET", "/api/file/page", [](State& s, const RecordedRequest& r) {
        const std::string holder = s.Holder(r);
        if (holder.empty())
            return Fail(1003);
        // Pages of "size" files (200 when not given), "current" counted from 1.
        const long long asked = std::atoll(Param(r, "size").c_str());
        // atoll gives 0 for a missing or non-numeric parameter, which selects the default here and
        // page 1 below.
        const long long size = asked > 0 ? asked : 200;
        const long long current = std::max(1LL, std::atoll(Param(r, "current").c_str()));
        Json::Value data(Json::objectValue), result(Json::arrayValue);
        long long index = 0;
        for (const auto& [id, f] : s.files) {
            if (f.account != holder)
                continue;
            // The index grows for skipped files too, so that it ends as the holder's total. With
            // size 2 and current 2, files 0 and 1 fall on page 0 and are skipped, while 2 and 3
            // give 1 and are listed.
            if (index++ / size != current - 1)
                continue;
            Json::Value item(Json::objectValue);
            item["id"] = id;
            item["name"] = f.name;
            item["objectKey"] = f.objectKey;
            item["md5"] = f.md5;
            item["updateTime"] = f.updateTime;
            // Sent as text, unlike the page counts below, which are numbers.
            item["size"] = std::to_string(f.size);
            result.append(item);
        }
        data["curPage"] = Json::Int64(current);
        data["pageSize"] = Json::Int64(size);
        data["totalCount"] = Json::Int64(index);
        // Rounds up, with at least one page: 5 files in pages of 2 give (5 + 1) / 2 = 3, and no
        // files give 1.
        data["totalPage"] = Json::Int64(std::max(1LL, (index + size - 1) / size));
        data["result"] = result;
        return Ok(data);
    });
    handle("GET", "/api/file/downloadUrl", [root](State& s, const RecordedRequest& r) {
        const std::string holder = s.Holder(r);
        auto it = s.files.find(Param(r, "id"));
        if (holder.empty())
            return Fail(1003);
        // Another account's file is refused just like one that does not exist.
        if (it == s.files.end() || it->second.account != holder)
            return Fail(1);
        return Ok(Json::Value(root + "/objects/" + it->second.objectKey));
    });
    m_http.Handle("GET", "/objects/*", [this](const RecordedRequest& r) {
        std::lock_guard guard(m_state->lock);
        // Keys contain slashes, as in "files/3/plan", so everything after the prefix is the key.
        auto it = m_state->objects.find(r.path.substr(std::string("/objects/").size()));
        if (it == m_state->objects.end())
            return ScriptedReply{404, "text/plain", "no such object"};
        return ScriptedReply{200, "application/octet-stream", it->second};
    });
    handle("POST", "/api/file/oss/token", [root](State& s, const RecordedRequest& r) {
        const std::string holder = s.Holder(r);
        if (holder.empty())
            return Fail(1003);
        return Ok(s.Policy(root + "/storage",
                           s.Next("files/") + "/" + KeySafe(ParseBody(r.body).get("fileName", "").asString())));
    });
    // Serves both saving and updating. The bytes must have been uploaded before; the request only
    // names their key.
    auto saveFile = [](State& s, const RecordedRequest& r, bool update) {
        const std::string holder = s.Holder(r);
        if (holder.empty())
            return Fail(1003);
        const Json::Value body = ParseBody(r.body);
        const std::string key = body.get("objectKey", "").asString();
        if (!s.objects.count(key))
            return Fail(1);
        std::string id = update ? body.get("id", "").asString() : s.Next("F");
        // The count comes first because indexing an unknown id would create an empty file.
        if (update && (!s.files.count(id) || s.files[id].account != holder))
            return Fail(1);
        State::File& f = s.files[id];
        f.account = holder;
        // An update keeps the stored name and ignores one in the request.
        if (!update)
            f.name = body.get("name", "").asString();
        f.objectKey = key;
        f.md5 = body.get("md5", "").asString();
        // The size is measured on the stored bytes, while the md5 is kept as the client sent it.
        f.size = s.objects[key].size();
        // The same time for every save and update, so it does not tell two versions apart.
        f.updateTime = "2026-12-13 01:02:03";
        Json::Value data(Json::objectValue);
        data["id"] = id;
        data["updateTime"] = f.updateTime;
        return Ok(data);
    };
    handle("POST", "/api/file/save", [saveFile](State& s, const RecordedRequest& r) { return saveFile(s, r, false); });
    handle("POST", "/api/file/update", [saveFile](State& s, const RecordedRequest& r) { return saveFile(s, r, true); });
    handle("POST", "/api/file/remove", [](State& s, const RecordedRequest& r) {
        const std::string holder = s.Holder(r);
        if (holder.empty())
            return Fail(1003);
        auto it = s.files.find(Param(r, "id"));
        if (it == s.files.end() || it->second.account != holder)
            return Fail(1);
        // Only the file's entry goes; its bytes stay and StoredObject still finds them.
        s.files.erase(it);
        return Ok();
    });
}

// Defined here because the unique_ptr can destroy State only where the type is complete.
CloudTestServer::~CloudTestServer() = default;

void CloudTestServer::AddAccount(CloudAccount account)
{
    std::lock_guard guard(m_state->lock);
    // std::move is only a cast, so the key is still intact when it is read; the members move in
    // the assignment itself. An account of the same name is replaced.
    m_state->accounts[account.account] = std::move(account);
}

// Refresh tokens are left alone, so a client can still get a new pair, and tokens issued later are
// live.
void CloudTestServer::ExpireTokens()
{
    std::lock_guard guard(m_state->lock);
    for (auto& [token, t] : m_state->tokens)
        t.expired = true;
}

// Counts for codes sent from now on; one already sent keeps its old value.
void CloudTestServer::SetVerificationCode(const std::string& code)
{
    std::lock_guard guard(m_state->lock);
    m_state->code = code;
}

// Applies to QR codes already being polled as well, with the polls they have had. An empty account
// keeps every login pending.
void CloudTestServer::SetQrLogin(int pendingPolls, const std::string& account)
{
    std::lock_guard guard(m_state->lock);
    m_state->qrPending = pendingPolls;
    m_state->qrAccount = account;
}

// Numbers count from the server's start, not from this call, so one already passed has no effect.
void CloudTestServer::RefuseConversion(int number)
{
    std::lock_guard guard(m_state->lock);
    m_state->refusedConverts.insert(number);
}

// An empty list is ignored, which keeps the one in force. Running tasks keep their poll count and
// go on from there in the new list.
void CloudTestServer::SetTaskStatuses(std::vector<int> codes)
{
    std::lock_guard guard(m_state->lock);
    if (!codes.empty())
        m_state->taskStatuses = std::move(codes);
}

// Read at download time, so it also changes the results of tasks that exist already.
void CloudTestServer::SetResultBytes(std::string bytes)
{
    std::lock_guard guard(m_state->lock);
    m_state->resultBytes = std::move(bytes);
}

std::string CloudTestServer::AddCloudFile(const std::string& account, const std::string& name, const std::string& bytes,
                                          const std::string& md5, const std::string& updateTime)
{
    std::lock_guard guard(m_state->lock);
    // The same form of key as the upload route gives, so the file downloads like one a client
    // saved.
    const std::string key = m_state->Next("files/") + "/" + KeySafe(name);
    m_state->objects[key] = bytes;
    const std::string id = m_state->Next("F");
    m_state->files[id] = {account, name, key, md5, updateTime, bytes.size()};
    return id;
}

std::vector<std::string> CloudTestServer::CloudFileIds(const std::string& account) const
{
    std::lock_guard guard(m_state->lock);
    std::vector<std::string> ids;
    for (const auto& [id, f] : m_state->files)
        if (f.account == account)
            ids.push_back(id);
    return ids;
}

// An unknown key and an object without bytes both give an empty string.
std::string CloudTestServer::StoredObject(const std::string& key) const
{
    std::lock_guard guard(m_state->lock);
    auto it = m_state->objects.find(key);
    return it == m_state->objects.end() ? std::string() : it->second;
}

int CloudTestServer::LiveTokens() const
{
    std::lock_guard guard(m_state->lock);
    int n = 0;
    for (const auto& [token, t] : m_state->tokens)
        n += t.expired ? 0 : 1;
    return n;
}

} // namespace testservers
