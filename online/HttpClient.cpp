#include "online/HttpClient.h"

#include "engine/EngineCallbacks.h"
#include "online/Endpoints.h"
#include "online/HttpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace online {
namespace {

// The limits a test set, and the path they apply to (empty: every path); calls start on any thread.
std::mutex g_testMutex;
HttpTimeouts g_testLimits;
std::string g_testPath;

// The limits of the JSON POSTs, the upload, the JSON and small GETs, and the downloads. The
// overall limit ends a peer that keeps a call open by sending a byte now and then.
constexpr long kMinute = 60000, kHour = 60 * kMinute;
constexpr HttpTimeouts kPostLimits{5000, 5000, kMinute};
constexpr HttpTimeouts kUploadLimits{100000, 100000, kHour};
constexpr HttpTimeouts kGetLimits{30000, 60000, kMinute};
constexpr HttpTimeouts kDownloadLimits{30000, 60000, kHour};

bool TestPathMatches(const std::string& pattern, const std::string& path)
{
    if (pattern.empty())
        return true;
    if (pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return path == pattern;
}

HttpTimeouts Effective(HttpTimeouts own, const QString& url)
{
    std::lock_guard lock(g_testMutex);
    if (!TestPathMatches(g_testPath, QUrl(url).path().toStdString()))
        return own;
    const HttpTimeouts& t = g_testLimits;
    return {t.connectMs > 0 ? t.connectMs : own.connectMs, t.stallMs > 0 ? t.stallMs : own.stallMs,
            t.totalMs > 0 ? t.totalMs : own.totalMs};
}

// Header lines a request carries, in order.
using HeaderList = std::vector<std::string>;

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

void AddHeader(HeaderList& list, const std::string& line) { list.push_back(line); }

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

// The state of one transfer, and what it does with what the transport reports.
struct Transfer final : IHttpExchangeEvents {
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
    long long moved = -1;
    std::chrono::steady_clock::time_point movedAt;
    // The request, and the transport that makes it.
    HttpExchange exchange;
    IHttpTransport* transport = nullptr;

    bool OnBody(const char* data, size_t n) override;
    long long OnUploadRead(char* out, size_t room) override;
    bool OnProgress(long long dlTotal, long long dlNow, long long ulNow) override;
    void OnHeader(const char* data, size_t n) override;
};

bool Transfer::OnBody(const char* data, size_t n)
{
    if (stream) {
        if (!lengthTold) {
            lengthTold = true;
            stream->OnLength(contentLength);
        }
        if (stream->Cancelled() || !stream->OnBlock(data, n)) {
            sinkFailed = true;
            return false;
        }
        return true;
    }
    if (sink) {
        if (sink->write(data, qint64(n)) != qint64(n)) {
            sinkFailed = true;
            return false;
        }
        return true;
    }
    if (body.size() + n > cap) {
        overCap = true;
        return false; // ends the transfer: a longer reply is refused, not cut
    }
    body.append(data, n);
    return true;
}

long long Transfer::OnUploadRead(char* out, size_t room)
{
    if (cb && cb->IsCancelled())
        return -1;
    if (headSent < head.size()) {
        const size_t n = std::min(room, head.size() - headSent);
        memcpy(out, head.data() + headSent, n);
        headSent += n;
        return (long long)n;
    }
    if (sourceSent < sourceSize) {
        const qint64 got = source->read(out, qint64(std::min<size_t>(room, 65536)));
        if (got <= 0)
            return -1; // the file shrank or failed under us
        sourceSent += got;
        if (cb) {
            const float percent = float(double(sourceSent) / double(sourceSize) * 100.0);
            if (percent > 1.0f)
                cb->SetPos(percent);
        }
        return got;
    }
    const size_t n = std::min(room, tail.size() - tailSent);
    memcpy(out, tail.data() + tailSent, n);
    tailSent += n;
    return (long long)n;
}

bool Transfer::OnProgress(long long dlTotal, long long dlNow, long long ulNow)
{
    const auto now = std::chrono::steady_clock::now();
    if (dlNow + ulNow != moved) {
        moved = dlNow + ulNow;
        movedAt = now;
    } else if (now - movedAt > std::chrono::milliseconds(stallMs)) {
        return false; // nothing moved for too long: the peer is gone or stuck
    }
    if (stream && stream->Cancelled())
        return false;
    if (!cb)
        return true;
    if (cb->IsCancelled())
        return false;
    // Without a declared length the progress stays indeterminate until the end.
    if (sink && dlTotal > 0) {
        const double percent = double(dlNow) / double(dlTotal) * 100.0;
        if (percent >= 1.0)
            cb->SetPos(float(percent));
    }
    return true;
}

void Transfer::OnHeader(const char* data, size_t n)
{
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        contentType.clear(); // a new response (after 100 Continue) starts over
        contentLength = -1;
    }
    static const char kLength[] = "content-length:";
    if (line.size() > sizeof kLength - 1) {
        std::string name = line.substr(0, sizeof kLength - 1);
        for (char& c : name)
            c = char(tolower(static_cast<unsigned char>(c)));
        if (name == kLength) {
            char* end = nullptr;
            const long long v = strtoll(line.c_str() + sizeof kLength - 1, &end, 10);
            contentLength = v >= 0 ? v : -1;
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
            contentType = value;
        }
    }
}

// Sets up t's exchange for one request to url, with the limits given; false when the transfer
// module is missing or does not load (the reason goes to the log).
bool OpenHandle(const QString& url, Transfer& t, HttpTimeouts own)
{
    std::string error;
    t.transport = LoadHttpTransport(&error);
    if (!t.transport) {
        qWarning("online: no transfers: %s", error.c_str());
        return false;
    }
    const HttpTimeouts limits = Effective(own, url);
    t.exchange.url = WideToUtf8(url);
    t.exchange.caFile = TestCaFile().toLocal8Bit().toStdString();
    t.exchange.connectMs = limits.connectMs;
    t.exchange.totalMs = limits.totalMs;
    t.stallMs = limits.stallMs;
    return true;
}

// Runs the transfer; the HTTP status, or -2 when no connection was made, 0 on any other error.
long Perform(Transfer& t)
{
    const long status = t.transport->Perform(t.exchange, t);
    return status == IHttpTransport::kNoHandle ? 0 : status;
}

bool IsJson(const std::string& type) { return type.find("application/json") != std::string::npos; }

// The HttpResult of a performed transfer (Perform's status) whose whole reply must be a 200 within
// the size cap, and JSON when asked; on success the body moves into reply.
int TakeReply(Transfer& t, long status, bool json, std::string& reply)
{
    if (status == -2)
        return HttpNoConnection;
    if (status != 200 || t.overCap || (json && !IsJson(t.contentType)))
        return HttpFailed;
    reply = std::move(t.body);
    return HttpDone;
}

// A GET with the caller's extra header lines; false when it cannot be made.
bool OpenGet(const QString& url, Transfer& t, const QString& headers, HttpTimeouts limits = kGetLimits)
{
    return OpenHandle(url, t, limits) && AddExtraHeaders(t.exchange.headers, headers);
}

int GetJson(const QString& url, const QString& headers, std::string& reply, CTransferCallback* cb)
{
    if (!UrlAllowed(url))
        return HttpBadUrl;
    if (cb && cb->IsCancelled())
        return HttpFailed;
    Transfer t;
    t.cb = cb;
    if (!OpenGet(url, t, headers))
        return HttpNoRequest;
    return TakeReply(t, Perform(t), true, reply);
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
    if (!OpenHandle(url, t, kPostLimits))
        return HttpNoRequest;
    t.exchange.headers = PostHeaders(contentType);
    if (!token.isEmpty())
        AddHeader(t.exchange.headers, "Authorization: " + WideToUtf8(token));
    t.exchange.post = true;
    t.exchange.body = body;
    return TakeReply(t, Perform(t), true, reply);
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
    if (!OpenGet(url, t, QString(), kDownloadLimits))
        return HttpNoRequest;
    t.exchange.largeBuffer = true;
    // An error page is not the file asked for: its body never reaches the sink.
    t.exchange.failOnError = true;
    const long status = Perform(t);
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
    if (!OpenGet(url, t, QString()))
        return HttpNoRequest;
    return TakeReply(t, Perform(t), false, reply);
}

void SetHttpTimeoutsForTesting(HttpTimeouts limits, const std::string& path)
{
    std::lock_guard lock(g_testMutex);
    g_testLimits = limits;
    g_testPath = path;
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
    if (!OpenHandle(url, t, kUploadLimits))
        return HttpFailed;
    t.exchange.headers = PostHeaders(std::string("multipart/form-data; boundary=") + kMultipartBoundary);
    t.exchange.post = true;
    t.exchange.uploadSize = (long long)(t.head.size() + size_t(t.sourceSize) + t.tail.size());
    t.exchange.largeBuffer = true;
    const long status = Perform(t);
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
    if (!OpenGet(url, t, headers, kDownloadLimits))
        return HttpFailed;
    t.exchange.largeBuffer = true;
    // A body of an error reply must not land in the file.
    t.exchange.failOnError = true;
    const long status = Perform(t);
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
