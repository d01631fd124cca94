#pragma once
// The HTTP functions every online feature uses. Each call is self-contained (its own transfer
// handle), synchronous, and may run on any thread. Only https is spoken, with the peer's
// certificate and host name always verified; plain http reaches 127.0.0.1 only when the test
// endpoints are set. A reply counts only when its status is 200 and, for the JSON calls, its
// type is JSON and its body arrived whole within the cap.
#include <QString>
#include <QStringList>
#include <string>

class CTransferCallback;

namespace online {

// Results of the GETs: 1 done; 0 failed, cancelled or not 200; -1 URL refused or unparsable;
// -2 no connection; -3 the request could not be made.
enum HttpResult { HttpDone = 1, HttpFailed = 0, HttpBadUrl = -1, HttpNoConnection = -2, HttpNoRequest = -3 };

// The most a JSON reply may hold; a longer one is a failed call, never a cut one.
constexpr size_t kMaxReplyBytes = 2 * 1024 * 1024;

// GET a JSON reply. headers: extra header lines separated by CR LF (may be empty); a line with a
// control character in it (see IsSafeHeaderValue) refuses the call.
int HttpGetRaw(const QString& url, const QString& headers, std::string& reply, CTransferCallback* cb);
int HttpGetText(const QString& url, const QString& headers, std::string& reply, CTransferCallback* cb);
// POST a JSON body; a non-empty token is sent as "Authorization: <token>". 1 on a 200 JSON reply.
// cb (may be null) ends the request when it reports cancel.
int HttpPostJson(const QString& url, const QString& token, const QString& body, std::string& reply,
                 CTransferCallback* cb = nullptr);
// POST "{}" CR LF.
int HttpPostEmptyJson(const QString& url, const QString& token, std::string& reply);
// POST a multipart/form-data body: the fields (when names and values match in number) and the
// file as "file". The reply is read also on an error status; the result is 1 only on 200.
int HttpUploadMultipart(const QString& url, const QString& filePath, const QStringList& names,
                        const QStringList& values, std::string& reply, CTransferCallback* cb);
// GET into a file: written to a temporary file beside it, renamed over it only when complete.
int HttpDownloadFile(const QString& url, const QString& filePath, const QString& headers, CTransferCallback* cb);
// POST a form body (contentType names it) and read a JSON reply whole; 1 on a 200 JSON reply.
int HttpPostForm(const QString& url, const std::string& contentType, const std::string& body, std::string& reply,
                 CTransferCallback* cb);

// Receives a streamed GET: the announced length once (-1 when the server names none) before the
// first block, then every block; a false answer or Cancelled() ends the transfer.
class IHttpStreamSink {
public:
    virtual ~IHttpStreamSink() = default;
    virtual void OnLength(long long total) = 0;
    virtual bool OnBlock(const char* data, size_t size) = 0;
    virtual bool Cancelled() = 0;
};
// GET streaming the body of any type to sink. HttpDone only when a 200 reply arrived whole (as
// long as announced, or up to the end without a length); a reply cut short fails.
int HttpGetStream(const QString& url, IHttpStreamSink& sink);
// GET a reply of any type into memory, at most maxBytes; HttpDone only on a whole 200 reply.
int HttpGetBytes(const QString& url, size_t maxBytes, std::string& reply, CTransferCallback* cb);

std::string WideToUtf8(const QString& text);
QString Utf8ToWide(const std::string& text);

// Time limits of a transfer: connecting, a stall (no byte moving), and the whole call from start
// to end, whatever trickles in meanwhile. Each kind of call has its own: a small JSON call ends
// within a minute, an upload or a download within an hour.
struct HttpTimeouts {
    long connectMs = 0;
    long stallMs = 0;
    long totalMs = 0;
};
// Tests only: every call uses these limits instead of its own (a zero keeps the call's own);
// all zeros restore the defaults. With a path, only the calls to that path (a path ending in '*':
// to every path below it) use them: a short stall limit for the one reply a test server holds,
// while the calls meant to succeed keep their own limits.
void SetHttpTimeoutsForTesting(HttpTimeouts limits, const std::string& path = {});

// True when value can go into a header: no control character (a line break would start a header
// line of its own), a TAB excepted.
bool IsSafeHeaderValue(const QString& value);
// "Name: value" for the extra header text of the GETs; false (and line empty) for a value that
// is not safe.
bool MakeHeaderLine(const QString& name, const QString& value, QString& line);

// The boundary of multipart bodies.
inline constexpr const char* kMultipartBoundary = "----BrxEdt_OCRPOST";

// The multipart body around the file's bytes: what goes before them and after. Empty head and
// false when a field cannot be sent (CR or LF in it, a quote in a name).
bool BuildMultipartFrame(const QString& filePath, const QStringList& names, const QStringList& values,
                         std::string& head, std::string& tail);

} // namespace online
