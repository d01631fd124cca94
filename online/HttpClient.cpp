#include "online/HttpClient.h"

#include "engine/EngineCallbacks.h"
#include "online/Endpoints.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace online {
namespace {

std::atomic<long> g_testConnectMs{0};
std::atomic<long> g_testStallMs{0};
std::atomic<long> g_testTotalMs{0};

// The limits of the JSON POSTs, the upload, the JSON and small GETs, and the downloads. The
// overall limit ends a peer that keeps a call open by sending a byte now and then.
constexpr long kMinute = 60000, kHour = 60 * kMinute;
constexpr HttpTimeouts kPostLimits{5000, 5000, kMinute};
constexpr HttpTimeouts kUploadLimits{100000, 100000, kHour};
constexpr HttpTimeouts kGetLimits{30000, 60000, kMinute};
constexpr HttpTimeouts kDownloadLimits{30000, 60000, kHour};

HttpTimeouts Effective(HttpTimeouts own)
{
    const long c = g_testConnectMs.load();
    const long s = g_testStallMs.load();
    const long t = g_testTotalMs.load();
    return {c > 0 ? c : own.connectMs, s > 0 ? s : own.stallMs, t > 0 ? t : own.totalMs};
}

struct CurlCleanup {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistCleanup {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

bool HasLineBreak(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

bool IsHeaderName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c.unicode() > 0x7e || c.unicode() <= 0x20 || QStringLiteral("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    return true;
}

// Only https, or http to the loopback host while the test endpoints are set.
bool UrlAllowed(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && LoopbackHttpAllowed();
}

void AddHeader(HeaderList& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

// Extra header lines from a caller; false when one would break the request's framing or holds a
// control character.
bool AddExtraHeaders(HeaderList& list, const QString& text)
{
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0 || !IsHeaderName(line.left(colon)) || !IsSafeHeaderValue(line.mid(colon + 1)))
            return false;
        AddHeader(list, WideToUtf8(line));
    }
    return true;
}

// The state one transfer's callbacks share.
struct Transfer {
    CTransferCallback* cb = nullptr;
    std::string body;
    bool overCap = false;
    std::string contentType;
    QSaveFile* sink = nullptr;
    bool sinkFailed = false;
    // Streamed GET: where the blocks go, and whether the length was told yet.
    IHttpStreamSink* stream = nullptr;
    bool lengthTold = false;
    long long contentLength = -1;
    size_t cap = kMaxReplyBytes;
    // Upload source: the frame around the file, and the file itself.
    std::string head, tail;
    QFile* source = nullptr;
    qint64 sourceSize = 0, sourceSent = 0;
    size_t headSent = 0, tailSent = 0;
    // Stall watch: the bytes moved so far and when that last changed.
    long stallMs = 0;
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point movedAt;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->stream) {
        if (!t->lengthTold) {
            t->lengthTold = true;
            t->stream->OnLength(t->contentLength);
        }
        if (t->stream->Cancelled() || !t->stream->OnBlock(data, n)) {
            t->sinkFailed = true;
            return 0;
        }
        return n;
    }
    if (t->sink) {
        if (t->sink->write(data, qint64(n)) != qint64(n)) {
            t->sinkFailed = true;
            return 0;
        }
        return n;
    }
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0; // ends the transfer: a longer reply is refused, not cut
    }
    t->body.append(data, n);
    return n;
}

size_t OnUploadRead(char* out, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t room = size * count;
    if (t->cb && t->cb->IsCancelled())
        return CURL_READFUNC_ABORT;
    if (t->headSent < t->head.size()) {
        const size_t n = std::min(room, t->head.size() - t->headSent);
        memcpy(out, t->head.data() + t->headSent, n);
        t->headSent += n;
        return n;
    }
    if (t->sourceSent < t->sourceSize) {
        const qint64 got = t->source->read(out, qint64(std::min<size_t>(room, 65536)));
        if (got <= 0)
            return CURL_READFUNC_ABORT; // the file shrank or failed under us
        t->sourceSent += got;
        if (t->cb) {
            const float percent = float(double(t->sourceSent) / double(t->sourceSize) * 100.0);
            if (percent > 1.0f)
                t->cb->SetPos(percent);
        }
        return size_t(got);
    }
    const size_t n = std::min(room, t->tail.size() - t->tailSent);
    memcpy(out, t->tail.data() + t->tailSent, n);
    t->tailSent += n;
    return n;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t ulNow)
{
    auto* t = static_cast<Transfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (dlNow + ulNow != t->moved) {
        t->moved = dlNow + ulNow;
        t->movedAt = now;
    } else if (now - t->movedAt > std::chrono::milliseconds(t->stallMs)) {
        return 1; // nothing moved for too long: the peer is gone or stuck
    }
    if (t->stream && t->stream->Cancelled())
        return 1;
    if (!t->cb)
        return 0;
    if (t->cb->IsCancelled())
        return 1;
    // Without a declared length the progress stays indeterminate until the end.
    if (t->sink && dlTotal > 0) {
        const double percent = double(dlNow) / double(dlTotal) * 100.0;
        if (percent >= 1.0)
            t->cb->SetPos(float(percent));
    }
    return 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->contentType.clear(); // a new response (after 100 Continue) starts over
        t->contentLength = -1;
    }
    static const char kLength[] = "content-length:";
    if (line.size() > sizeof kLength - 1) {
        std::string name = line.substr(0, sizeof kLength - 1);
        for (char& c : name)
            c = char(tolower(static_cast<unsigned char>(c)));
        if (name == kLength) {
            char* end = nullptr;
            const long long v = strtoll(line.c_str() + sizeof kLength - 1, &end, 10);
            t->contentLength = v >= 0 ? v : -1;
        }
    }
    static const char kName[] = "content-type:";
    if (line.size() > sizeof kName - 1) {
        std::string name = line.substr(0, sizeof kName - 1);
        for (char& c : name)
            c = char(tolower(static_cast<unsigned char>(c)));
        if (name == kName) {
            std::string value = line.substr(sizeof kName - 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.pop_back();
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.erase(0, 1);
            t->contentType = value;
        }
    }
    return n;
}

void EnsureGlobalInit()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// A handle set up for one request to url, verifying the peer, with the limits given.
CurlHandle OpenHandle(const QString& url, Transfer& t, HttpTimeouts own)
{
    EnsureGlobalInit();
    CurlHandle h(curl_easy_init());
    if (!h)
        return h;
    const std::string u = WideToUtf8(url);
    const HttpTimeouts limits = Effective(own);
    curl_easy_setopt(h.get(), CURLOPT_URL, u.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    const QString ca = TestCaFile();
    if (!ca.isEmpty())
        curl_easy_setopt(h.get(), CURLOPT_CAINFO, ca.toLocal8Bit().constData());
    curl_easy_setopt(h.get(), CURLOPT_USERAGENT, "VorelPDF");
    // Advertise only the encodings this build can decode.
    curl_easy_setopt(h.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h.get(), CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, limits.totalMs);
    t.stallMs = limits.stallMs;
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h.get(), CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h.get(), CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, &t);
    return h;
}

// Runs the transfer; the HTTP status, or -2 when no connection was made, 0 on any other error.
long Perform(CURL* h)
{
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST)
        return -2;
    if (rc != CURLE_OK)
        return 0;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool IsJson(const std::string& type) { return type.find("application/json") != std::string::npos; }

// A GET with the caller's extra header lines (kept alive in list); null when it cannot be made.
CurlHandle OpenGet(const QString& url, Transfer& t, const QString& headers, HeaderList& list,
                   HttpTimeouts limits = kGetLimits)
{
    CurlHandle h = OpenHandle(url, t, limits);
    if (!h || !AddExtraHeaders(list, headers))
        return {};
    curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, list.get());
    return h;
}

int GetJson(const QString& url, const QString& headers, std::string& reply, CTransferCallback* cb)
{
    if (!UrlAllowed(url))
        return HttpBadUrl;
    if (cb && cb->IsCancelled())
        return HttpFailed;
    Transfer t;
    t.cb = cb;
    HeaderList list;
    CurlHandle h = OpenGet(url, t, headers, list);
    if (!h)
        return HttpNoRequest;
    const long status = Perform(h.get());
    if (status == -2)
        return HttpNoConnection;
    if (status != 200 || t.overCap || !IsJson(t.contentType))
        return HttpFailed;
    reply = std::move(t.body);
    return HttpDone;
}

// The headers every POST carries; the body goes at once, without waiting for "100 Continue".
HeaderList PostHeaders(const std::string& contentType)
{
    HeaderList list;
    AddHeader(list, "Accept: */*");
    AddHeader(list, "Content-Type: " + contentType);
    AddHeader(list, "Cache-Control: no-cache");
    AddHeader(list, "Expect:");
    return list;
}

// A POST of a body of the given type; the reply must be 200 JSON. The HttpResult codes.
int PostBytes(const QString& url, const QString& token, const std::string& contentType, const std::string& body,
              std::string& reply, CTransferCallback* cb)
{
    if (url.isEmpty() || !UrlAllowed(url) || !IsSafeHeaderValue(token))
        return HttpBadUrl;
    if (cb && cb->IsCancelled())
        return HttpFailed;
    Transfer t;
    t.cb = cb;
    CurlHandle h = OpenHandle(url, t, kPostLimits);
    if (!h)
        return HttpNoRequest;
    HeaderList list = PostHeaders(contentType);
    if (!token.isEmpty())
        AddHeader(list, "Authorization: " + WideToUtf8(token));
    curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(h.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, body.data());
    const long status = Perform(h.get());
    if (status == -2)
        return HttpNoConnection;
    if (status != 200 || t.overCap || !IsJson(t.contentType))
        return HttpFailed;
    reply = std::move(t.body);
    return HttpDone;
}

// cb (may be null) ends the request when it reports cancel.
int PostJsonBytes(const QString& url, const QString& token, const std::string& body, std::string& reply,
                  CTransferCallback* cb = nullptr)
{
    return PostBytes(url, token, "application/json", body, reply, cb) == HttpDone ? HttpDone : HttpFailed;
}

} // namespace

int HttpPostForm(const QString& url, const std::string& contentType, const std::string& body, std::string& reply,
                 CTransferCallback* cb)
{
    return PostBytes(url, QString(), contentType, body, reply, cb);
}

int HttpGetStream(const QString& url, IHttpStreamSink& sink)
{
    if (!UrlAllowed(url))
        return HttpBadUrl;
    if (sink.Cancelled())
        return HttpFailed;
    Transfer t;
    t.stream = &sink;
    HeaderList list;
    CurlHandle h = OpenGet(url, t, QString(), list, kDownloadLimits);
    if (!h)
        return HttpNoRequest;
    curl_easy_setopt(h.get(), CURLOPT_BUFFERSIZE, 65536L);
    // An error page is not the file asked for: its body never reaches the sink.
    curl_easy_setopt(h.get(), CURLOPT_FAILONERROR, 1L);
    const long status = Perform(h.get());
    if (status == -2)
        return HttpNoConnection;
    if (status != 200 || t.sinkFailed)
        return HttpFailed;
    if (!t.lengthTold)
        sink.OnLength(t.contentLength); // an empty body still tells its length
    return HttpDone;
}

int HttpGetBytes(const QString& url, size_t maxBytes, std::string& reply, CTransferCallback* cb)
{
    if (!UrlAllowed(url))
        return HttpBadUrl;
    if (cb && cb->IsCancelled())
        return HttpFailed;
    Transfer t;
    t.cb = cb;
    t.cap = maxBytes;
    HeaderList list;
    CurlHandle h = OpenGet(url, t, QString(), list);
    if (!h)
        return HttpNoRequest;
    const long status = Perform(h.get());
    if (status == -2)
        return HttpNoConnection;
    if (status != 200 || t.overCap)
        return HttpFailed;
    reply = std::move(t.body);
    return HttpDone;
}

void SetHttpTimeoutsForTesting(HttpTimeouts limits)
{
    g_testConnectMs = limits.connectMs;
    g_testStallMs = limits.stallMs;
    g_testTotalMs = limits.totalMs;
}

bool IsSafeHeaderValue(const QString& value)
{
    for (const QChar c : value)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
            return false;
    return true;
}

bool MakeHeaderLine(const QString& name, const QString& value, QString& line)
{
    line.clear();
    if (!IsHeaderName(name) || !IsSafeHeaderValue(value))
        return false;
    line = name + QStringLiteral(": ") + value;
    return true;
}

std::string WideToUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString Utf8ToWide(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

int HttpGetRaw(const QString& url, const QString& headers, std::string& reply, CTransferCallback* cb)
{
    return GetJson(url, headers, reply, cb);
}

int HttpGetText(const QString& url, const QString& headers, std::string& reply, CTransferCallback* cb)
{
    return GetJson(url, headers, reply, cb);
}

int HttpPostJson(const QString& url, const QString& token, const QString& body, std::string& reply,
                 CTransferCallback* cb)
{
    return PostJsonBytes(url, token, WideToUtf8(body), reply, cb);
}

int HttpPostEmptyJson(const QString& url, const QString& token, std::string& reply)
{
    return PostJsonBytes(url, token, std::string("{}\r\n"), reply);
}

bool BuildMultipartFrame(const QString& filePath, const QStringList& names, const QStringList& values,
                         std::string& head, std::string& tail)
{
    head.clear();
    tail.clear();
    const std::string boundary = kMultipartBoundary;
    if (names.size() == values.size()) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (HasLineBreak(names[i]) || HasLineBreak(values[i]) || names[i].contains(QLatin1Char('"')))
                return false;
            head += (i == 0 ? "--" : "\r\n--") + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                    WideToUtf8(names[i]) + "\"\r\n\r\n" + WideToUtf8(values[i]);
        }
    }
    QString fileName = QFileInfo(filePath).fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("Unknow.pdf");
    if (HasLineBreak(fileName) || fileName.contains(QLatin1Char('"')))
        return false;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? fileName.mid(dot + 1) : QStringLiteral("pdf");
    head += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            WideToUtf8(fileName) + "\"\r\nContent-Type: application/" + WideToUtf8(ext) + "\r\n\r\n";
    tail = "\r\n--" + boundary + "--\r\n";
    return true;
}

int HttpUploadMultipart(const QString& url, const QString& filePath, const QStringList& names,
                        const QStringList& values, std::string& reply, CTransferCallback* cb)
{
    if (url.isEmpty() || !UrlAllowed(url))
        return HttpFailed;
    if (cb && cb->IsCancelled())
        return HttpFailed;
    Transfer t;
    t.cb = cb;
    if (!BuildMultipartFrame(filePath, names, values, t.head, t.tail))
        return HttpFailed;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return HttpFailed;
    t.source = &file;
    t.sourceSize = file.size();
    CurlHandle h = OpenHandle(url, t, kUploadLimits);
    if (!h)
        return HttpFailed;
    HeaderList list = PostHeaders(std::string("multipart/form-data; boundary=") + kMultipartBoundary);
    curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(h.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(h.get(), CURLOPT_READFUNCTION, OnUploadRead);
    curl_easy_setopt(h.get(), CURLOPT_READDATA, &t);
    curl_easy_setopt(h.get(), CURLOPT_UPLOAD_BUFFERSIZE, 65536L);
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     curl_off_t(t.head.size() + size_t(t.sourceSize) + t.tail.size()));
    const long status = Perform(h.get());
    if (cb && cb->IsCancelled())
        return HttpFailed;
    if (status <= 0 || t.overCap)
        return HttpFailed;
    // The error body is kept too: callers show the service's own message.
    reply = std::move(t.body);
    return status == 200 && IsJson(t.contentType) ? HttpDone : HttpFailed;
}

int HttpDownloadFile(const QString& url, const QString& filePath, const QString& headers, CTransferCallback* cb)
{
    if (!UrlAllowed(url) || filePath.isEmpty())
        return HttpFailed;
    if (cb && cb->IsCancelled())
        return HttpFailed;
    QSaveFile target(filePath);
    if (!target.open(QIODevice::WriteOnly))
        return HttpFailed;
    Transfer t;
    t.cb = cb;
    t.sink = &target;
    HeaderList list;
    CurlHandle h = OpenGet(url, t, headers, list, kDownloadLimits);
    if (!h)
        return HttpFailed;
    curl_easy_setopt(h.get(), CURLOPT_BUFFERSIZE, 65536L);
    // A body of an error reply must not land in the file.
    curl_easy_setopt(h.get(), CURLOPT_FAILONERROR, 1L);
    const long status = Perform(h.get());
    if (status != 200 || t.sinkFailed) {
        target.cancelWriting();
        return HttpFailed; // the temporary file goes with target; an existing file stays as it was
    }
    if (!target.commit())
        return HttpFailed;
    if (cb)
        cb->SetPos(100.0f);
    return HttpDone;
}

} // namespace online
