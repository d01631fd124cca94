#include "tests/servers/TranslateTestServer.h"

#include "tests/servers/Digests.h"

#include <json/json.h>

#include <chrono>
#include <thread>

namespace testservers {
namespace {

std::string Decode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() + 0 && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Characters of UTF-8 text (code points).
std::u32string Chars(const std::string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k)
            v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += v;
        i += n;
    }
    return out;
}

std::string Utf8(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Json(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

ScriptedReply JsonReply(const Json::Value& v, int status = 200)
{
    ScriptedReply r;
    r.status = status;
    // Not exactly "application/json": the server would compress it by itself.
    r.contentType = "application/json; charset=utf-8";
    r.body = Json(v);
    return r;
}

} // namespace

std::string TranslateTestServer::FormValue(const std::string& form, const std::string& name)
{
    size_t start = 0;
    while (start <= form.size()) {
        size_t end = form.find('&', start);
        if (end == std::string::npos)
            end = form.size();
        const std::string pair = form.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (Decode(pair.substr(0, eq)) == name)
            return eq == std::string::npos ? std::string() : Decode(pair.substr(eq + 1));
        start = end + 1;
    }
    return std::string();
}

TranslateTestServer::TranslateTestServer(const TlsFiles& tls) : m_http(&tls)
{
    m_http.Handle("GET", "/language/translate/v2", [this](const RecordedRequest& r) { return Answer(1, r); });
    m_http.Handle("POST", "/api/trans/vip/translate", [this](const RecordedRequest& r) { return Answer(4, r); });
    m_http.Handle("POST", "/api", [this](const RecordedRequest& r) { return Answer(6, r); });
}

void TranslateTestServer::SetOverride(ScriptedReply reply)
{
    std::lock_guard guard(m_lock);
    m_overridden = true;
    m_override = std::move(reply);
}

void TranslateTestServer::ClearOverride()
{
    std::lock_guard guard(m_lock);
    m_overridden = false;
}

void TranslateTestServer::HoldAnswers(std::shared_ptr<ReplyGate> gate)
{
    std::lock_guard guard(m_lock);
    m_gate = std::move(gate);
}

ScriptedReply TranslateTestServer::Answer(int service, const RecordedRequest& r)
{
    std::shared_ptr<ReplyGate> gate;
    {
        std::lock_guard guard(m_lock);
        gate = m_gate;
    }
    if (gate)
        gate->Wait();
    if (const int ms = m_delayMs.load(); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    {
        std::lock_guard guard(m_lock);
        if (m_overridden)
            return m_override;
    }
    if (service == 1) {
        const std::string q = FormValue(r.query, "q"), target = FormValue(r.query, "target");
        if (FormValue(r.query, "key") != kGoogleKey) {
            Json::Value e;
            e["error"]["code"] = 400;
            e["error"]["message"] = "API key not valid. Please pass a valid API key.";
            return JsonReply(e, 400);
        }
        Json::Value v;
        Json::Value item;
        item["translatedText"] = target + ":" + q;
        v["data"]["translations"].append(item);
        return JsonReply(v);
    }
    if (service == 4) {
        const std::string& b = r.body;
        const std::string q = FormValue(b, "q"), salt = FormValue(b, "salt");
        const std::string expected = Md5Hex(std::string(kBaiduAppId) + q + salt + kBaiduSecret);
        Json::Value v;
        if (FormValue(b, "appid") != kBaiduAppId || FormValue(b, "sign") != expected) {
            v["error_code"] = "54001";
            v["error_msg"] = "Invalid Sign";
            return JsonReply(v);
        }
        v["from"] = FormValue(b, "from");
        v["to"] = FormValue(b, "to");
        // One result per line of the text.
        size_t start = 0;
        while (start < q.size()) {
            size_t end = q.find('\n', start);
            if (end == std::string::npos)
                end = q.size();
            Json::Value item;
            item["src"] = q.substr(start, end - start);
            item["dst"] = FormValue(b, "to") + ":" + q.substr(start, end - start);
            v["trans_result"].append(item);
            start = end + 1;
        }
        return JsonReply(v);
    }
    const std::string& b = r.body;
    const std::string q = FormValue(b, "q");
    const std::u32string chars = Chars(q);
    const std::string input = chars.size() <= 20 ? q
                                                 : Utf8(chars.substr(0, 10)) + std::to_string(chars.size()) +
                                                       Utf8(chars.substr(chars.size() - 10));
    const std::string expected =
        Sha256Hex(std::string(kYoudaoAppKey) + input + FormValue(b, "salt") + FormValue(b, "curtime") + kYoudaoSecret);
    Json::Value v;
    if (FormValue(b, "appKey") != kYoudaoAppKey || FormValue(b, "signType") != "v3" ||
        FormValue(b, "sign") != expected) {
        v["errorCode"] = "202";
        return JsonReply(v);
    }
    v["errorCode"] = "0";
    v["translation"].append(FormValue(b, "to") + ":" + q);
    return JsonReply(v);
}

} // namespace testservers
